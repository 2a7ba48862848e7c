#pragma once
// Writes a file so that the file it replaces is never lost: the data goes to a
// temporary file in the same folder, which takes the target's name only when
// it is complete and on disk. On any failure the old file is untouched and no
// partial file remains.
#include <cstddef>
#include <memory>
#include <string>

namespace vorlane {

class SafeFileWriter {
 public:
  // Fails with "ファイル %s を作成できません" when the target could not be
  // written: an empty name, a folder, a missing folder, a file that may not be
  // written, a name the system refuses.
  explicit SafeFileWriter(const std::string& file_name);
  // For a writer that prepares files ahead of their turn: a writer when the
  // target is replaced through a temporary file, nothing (and the target
  // untouched) when it would be written in place (a device, a pipe), which
  // must then wait for its turn. Fails as the constructor does.
  static std::unique_ptr<SafeFileWriter> ForReplace(const std::string& file_name);
  ~SafeFileWriter();
  SafeFileWriter(const SafeFileWriter&) = delete;
  SafeFileWriter& operator=(const SafeFileWriter&) = delete;

  // Fails with "ストリームへの書き込みエラー" (a full disk, a size limit).
  void Write(const void* data, size_t size);
  // Puts the data on disk and closes the file; the target is not touched yet.
  // Fails with the write-error message, the temporary file then removed.
  // Several writers may finish at once from different threads.
  void Finish();
  // Puts the file in place under its name, finishing it first if Finish was
  // not called.
  void Commit();

 private:
  SafeFileWriter(const std::string& file_name, bool replace_only);
  void Discard() noexcept;

  std::string name_;       // as given, for messages
  std::string target_;     // the path that is replaced (links followed)
  std::string temp_path_;  // empty when writing straight to a device
  int fd_ = -1;
  bool finished_ = false;
  bool committed_ = false;
  bool in_place_refused_ = false;  // ForReplace met a target written in place
  unsigned mode_ = 0;
  bool keep_owner_ = false;
  unsigned uid_ = 0, gid_ = 0;
};

}  // namespace vorlane
