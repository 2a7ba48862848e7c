#pragma once
// Writes a file so that the file it replaces is never lost: the data goes to
// a temporary file in the target's folder, unnamed where the file system
// allows it (so that even a killed program leaves nothing behind), which
// takes the target's name only when it is complete and on disk. On any
// failure the old file is untouched and no partial file remains.
//
// Two targets are written in place instead, because a replace would change
// what the user has: a file with more than one hard link (the other names
// would keep the old picture), and a writable file whose folder takes no new
// file (or, in a sticky folder, one that the user may not replace). There, as
// with a device or a pipe, a failed write leaves what was written.
//
// A saving program calls SetUpSignalsForSaving (save_signals.h) at start.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "save_target.h"

namespace vorlane {

class SafeFileWriter {
 public:
  // Fails with "ファイル %s を作成できません" when the target could not be
  // written: an empty name, a folder, a missing folder, a file that may not be
  // written, a name the system refuses, a pipe that nobody reads, a link that
  // may not be followed (FindSaveTarget).
  explicit SafeFileWriter(const std::string& file_name);
  // For a writer that prepares files ahead of their turn: a writer when the
  // target is replaced through a temporary file, nothing (and the target
  // untouched) when it would be written in place (a device, a pipe, a file
  // with several links or in a folder that takes no new file), which must
  // then wait for its turn. Fails as the constructor does.
  static std::unique_ptr<SafeFileWriter> ForReplace(const std::string& file_name);
  // Without Commit, drops the new content (a file written in place keeps
  // what was written).
  ~SafeFileWriter();
  SafeFileWriter(const SafeFileWriter&) = delete;
  SafeFileWriter& operator=(const SafeFileWriter&) = delete;

  // Fails with "ストリームへの書き込みエラー" (a full disk, a size limit, a
  // reader that quit).
  void Write(const void* data, size_t size);
  // Puts the written data on disk; the old file, if any, is still the one
  // seen under the name. Fails as Write does, the temporary file then
  // removed. Several writers may finish at once from different threads.
  void Finish();
  // Finishes if that is not done, then puts the file in place under its name.
  // Fails with "ファイル %s を作成できません" when the name cannot be taken
  // (a folder put there meanwhile); the old file stays.
  void Commit();
  // Commit, keeping the file open for more to be added at its end (a record
  // written as it grows); the descriptor is the caller's to close.
  int CommitKeepingOpen();

  // Puts several files in place together, in their order: all of them or,
  // when one cannot take its name, none (each target keeps what it held), as
  // far as the file system can swap two names at once. Files written in place
  // (a device, a pipe, a file with several links) are finished first and
  // cannot be taken back. On failure *failed is the index of the file that
  // failed.
  static void CommitTogether(const std::vector<SafeFileWriter*>& writers, size_t* failed);

  // The file that will take the name (its device and inode), known before
  // it does; 0, 0 for a file written in place. A record written ahead of a
  // commit can so tell afterwards whether the name is the new file.
  struct Identity {
    uint64_t device = 0;
    uint64_t inode = 0;
  };
  Identity NewFile() const;

 private:
  enum class Mode { UnnamedTemporary, NamedTemporary, InPlace, Device };
  SafeFileWriter(const std::string& file_name, bool replace_only);
  void CreateTemporary();
  void OpenInPlace();
  void PlaceUnnamed();
  void NameTemporary();
  void Discard() noexcept;
  void Close() noexcept;

  std::string name_;  // as given, for messages
  SaveTarget target_;
  Mode mode_ = Mode::UnnamedTemporary;
  int folder_fd_ = -1;
  int fd_ = -1;
  std::string temp_name_;  // a named temporary file in the folder
  int temp_ticket_ = -1;   // its place among the files a signal removes
  bool finished_ = false;
  bool committed_ = false;
  bool replace_only_ = false;
  bool in_place_refused_ = false;  // ForReplace met a target written in place
  unsigned file_mode_ = 0;
  bool keep_owner_ = false;
};

// The two calls at which a save reaches the disk and the name, replaceable
// so that tests can make them fail as a failing disk or a racing program
// would. The program never changes them.
struct SafeFileCalls {
  int (*fsync)(int fd);
  int (*renameat)(int old_folder, const char* old_name, int new_folder, const char* new_name);
  // renameat2, for the two names swapped or taken at once of CommitTogether.
  int (*renameat2)(int old_folder, const char* old_name, int new_folder, const char* new_name, unsigned flags);
  // False makes every save use a named temporary file, as on a file system
  // without unnamed ones.
  bool unnamed_temporary;
  // Called in CommitTogether after each file of the group takes its name,
  // with how many have.
  void (*placed)(size_t count);
  // Called when a named temporary file has just been created, before the
  // save takes its lock: where another run's clean-up may meet it.
  void (*temporary_created)(int folder_fd, const char* name);
};
SafeFileCalls& SafeFileCallsForTesting();

// Removes the named temporary files that saves of programs ended by kill -9
// left in the folder: a save holds a lock on its temporary file while it
// runs, so one whose lock is free has nobody left to finish it. Only names
// of the exact form a save makes (".vorlane-save-" and six letters or
// digits) that are regular files of this user are touched. Where the file
// system has unnamed temporary files (almost always) there are none.
void RemoveStaleTemporaries(const std::string& folder);

// A write that a caught signal interrupts is tried again, unless check (when
// set) says the program is ending: a write blocked on a pipe that nobody
// reads then fails with the write error instead of holding the program.
void SetWriteGivesUp(bool (*check)());

}  // namespace vorlane
