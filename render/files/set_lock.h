#pragma once
// Keeps two runs of vorlane-render from writing one set at once, which would
// leave pictures of both runs under a manifest that lists one: a run holds
// an exclusive lock on the set's manifest from before its first picture to
// its end.
#include <sys/types.h>

#include <string>

namespace vorlane::render {

class SetLock {
 public:
  // Takes the lock on the manifest file, first creating it empty where it
  // does not exist yet. Fails with a message naming the manifest while
  // another run holds it, or with "ファイル %s を作成できません" where the file
  // cannot be opened. A device or pipe as the manifest is not locked.
  explicit SetLock(const std::string& manifest);
  // Lets go; an empty manifest that this lock created and that the run did
  // not replace is removed again, as it is when a signal ends the run.
  ~SetLock();
  // Called just before the manifest is written: from then on a signal that
  // ends the run leaves the file.
  void ManifestComing();
  SetLock(const SetLock&) = delete;
  SetLock& operator=(const SetLock&) = delete;

 private:
  std::string path_;
  int fd_ = -1;
  bool created_ = false;
  int folder_fd_ = -1;  // while a signal would remove the empty manifest
  int ticket_ = -1;
  dev_t dev_ = 0;
  ino_t ino_ = 0;
};

}  // namespace vorlane::render
