#pragma once
// Writes a file so that the file it replaces is never lost: the data goes to a
// temporary file in the same folder, which takes the target's name only when
// it is complete and on disk. On any failure the old file is untouched and no
// partial file remains.
#include <cstddef>
#include <string>

namespace vorlane {

class SafeFileWriter {
 public:
  // Fails with "ファイル %s を作成できません" when the target could not be
  // written: an empty name, a folder, a missing folder, a file that may not be
  // written, a name the system refuses.
  explicit SafeFileWriter(const std::string& file_name);
  ~SafeFileWriter();
  SafeFileWriter(const SafeFileWriter&) = delete;
  SafeFileWriter& operator=(const SafeFileWriter&) = delete;

  // Fails with "ストリームへの書き込みエラー" (a full disk, a size limit).
  void Write(const void* data, size_t size);
  // Puts the file in place under its name.
  void Commit();

 private:
  void Discard() noexcept;

  std::string name_;       // as given, for messages
  std::string target_;     // the path that is replaced (links followed)
  std::string temp_path_;  // empty when writing straight to a device
  int fd_ = -1;
  bool committed_ = false;
  unsigned mode_ = 0;
  bool keep_owner_ = false;
  unsigned uid_ = 0, gid_ = 0;
};

}  // namespace vorlane
