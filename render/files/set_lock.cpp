#include "set_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "failure.h"
#include "save_signals.h"
#include "save_target.h"

namespace vorlane::render {

SetLock::SetLock(const std::string& manifest) {
  const std::optional<SaveTarget> target = FindSaveTarget(manifest);
  if (!target) throw Failure(msg::CannotCreate(manifest));
  if (target->exists && !S_ISREG(target->st.st_mode)) return;
  path_ = target->path;
  // The manifest is replaced by a new file when the set is done: a lock
  // taken on a file that has meanwhile been replaced is taken again on the
  // new one.
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Until the new file is remembered for removal, a signal waits.
    const RemovalSignalsHeld signals_held;
    created_ = true;
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd_ < 0 && errno == EEXIST) {
      created_ = false;
      fd_ = ::open(path_.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    }
    if (fd_ < 0) {
      if (errno == ENOENT) continue;  // removed between the two opens
      throw Failure(msg::CannotCreate(manifest));
    }
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd_);
      fd_ = -1;
      if (created_) ::unlink(path_.c_str());
      throw Failure("another run is writing the set of '" + manifest + "'; try again when it has ended");
    }
    struct stat held {};
    struct stat named {};
    if (::fstat(fd_, &held) == 0 && ::stat(path_.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino) {
      dev_ = held.st_dev;
      ino_ = held.st_ino;
      if (created_) {
        folder_fd_ = ::open(target->folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (folder_fd_ >= 0) ticket_ = RememberTemporaryFile(folder_fd_, target->leaf);
      }
      return;
    }
    ::close(fd_);
    fd_ = -1;
  }
  throw Failure(msg::CannotCreate(manifest));
}

void SetLock::ManifestComing() {
  ForgetTemporaryFile(ticket_);
  ticket_ = -1;
}

SetLock::~SetLock() {
  ManifestComing();
  if (folder_fd_ >= 0) ::close(folder_fd_);
  if (fd_ < 0) return;
  struct stat named {};
  if (created_ && ::stat(path_.c_str(), &named) == 0 && named.st_dev == dev_ && named.st_ino == ino_ &&
      named.st_size == 0) {
    ::unlink(path_.c_str());
  }
  ::close(fd_);
}

}  // namespace vorlane::render
