#include "safe_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <string_view>

#include "failure.h"
#include "save_signals.h"

namespace vorlane {

namespace {
std::atomic<bool (*)()> g_write_gives_up{nullptr};
constexpr const char* kTemporaryPrefix = ".vorlane-save-";
}  // namespace

void SetWriteGivesUp(bool (*check)()) { g_write_gives_up = check; }

namespace {

// A name of the exact form a save gives its temporary file: the prefix and
// six letters or digits. A user's own file that merely starts alike
// (".vorlane-save-notes.txt") is none.
bool IsTemporaryName(std::string_view name) {
  const std::string_view prefix = kTemporaryPrefix;
  if (name.size() != prefix.size() + 6 || name.substr(0, prefix.size()) != prefix) return false;
  for (const char c : name.substr(prefix.size())) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

// Whether the name in the folder is still the file open as fd.
bool NameIsFile(int folder_fd, const char* name, int fd) {
  struct stat by_name {}, open {};
  return ::fstatat(folder_fd, name, &by_name, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &open) == 0 &&
         by_name.st_dev == open.st_dev && by_name.st_ino == open.st_ino;
}

}  // namespace

void RemoveStaleTemporaries(const std::string& folder) {
  const int dir_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) return;
  DIR* dir = ::fdopendir(dir_fd);
  if (dir == nullptr) {
    ::close(dir_fd);
    return;
  }
  while (const dirent* entry = ::readdir(dir)) {
    if (!IsTemporaryName(entry->d_name)) continue;
    const int fd = ::openat(dir_fd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    // A save holds its temporary file's lock from before the file is its
    // own (SafeFileWriter::CreateTemporary): a free lock is a dead save's.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && NameIsFile(dir_fd, entry->d_name, fd)) {
      ::unlinkat(dir_fd, entry->d_name, 0);
    }
    ::close(fd);
  }
  ::closedir(dir);
}

SafeFileCalls& SafeFileCallsForTesting() {
  static SafeFileCalls calls{::fsync, ::renameat, ::renameat2, true, nullptr, nullptr};
  return calls;
}

namespace {

// The mask can only be read by setting it: two writers on different threads
// must not read each other's momentary 0, or a file would be made writable
// by everyone.
unsigned CurrentUmask() {
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  const mode_t m = ::umask(0);
  ::umask(m);
  return m;
}

// A fresh name for a temporary file; O_EXCL settles any clash.
std::string TemporaryName() {
  static std::atomic<unsigned> counter{0};
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  unsigned long long v = (static_cast<unsigned long long>(::getpid()) << 32) ^
                         static_cast<unsigned long long>(now.tv_nsec) ^ (counter.fetch_add(1) * 0x9E3779B9ull);
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string name = kTemporaryPrefix;
  for (int i = 0; i < 6; ++i, v /= 62) name += kChars[v % 62];
  return name;
}

void ClearNonBlocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

// In a sticky folder only the file's owner, the folder's owner and root may
// replace a file: anyone else could write it but not rename over it.
bool ReplaceRefused(int folder_fd, const struct stat& file) {
  struct stat dir {};
  if (::fstat(folder_fd, &dir) != 0 || !(dir.st_mode & S_ISVTX)) return false;
  const uid_t me = ::geteuid();
  return me != 0 && file.st_uid != me && dir.st_uid != me;
}

}  // namespace

SafeFileWriter::SafeFileWriter(const std::string& file_name) : SafeFileWriter(file_name, false) {}

std::unique_ptr<SafeFileWriter> SafeFileWriter::ForReplace(const std::string& file_name) {
  std::unique_ptr<SafeFileWriter> writer(new SafeFileWriter(file_name, true));
  if (writer->in_place_refused_) writer.reset();
  return writer;
}

SafeFileWriter::SafeFileWriter(const std::string& file_name, bool replace_only)
    : name_(file_name), replace_only_(replace_only) {
  SetUpSignalsForSaving();
  const auto cannot_create = [&] { return Failure(msg::CannotCreate(name_)); };
  std::optional<SaveTarget> target = FindSaveTarget(name_);
  if (!target) throw cannot_create();
  target_ = std::move(*target);

  file_mode_ = 0666u & ~CurrentUmask();
  if (target_.exists) {
    if (S_ISDIR(target_.st.st_mode)) throw cannot_create();
    if (!S_ISREG(target_.st.st_mode)) {
      // A device or pipe is written where it is. Opening does not wait for
      // a reader: a pipe that nobody reads cannot take the picture.
      mode_ = Mode::Device;
      if (replace_only_) {
        in_place_refused_ = true;
        return;
      }
      fd_ = ::open(target_.path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
      if (fd_ < 0) throw cannot_create();
      ClearNonBlocking(fd_);
      return;
    }
    // A read-only file is not replaced, though its folder would allow it.
    if (::faccessat(AT_FDCWD, target_.path.c_str(), W_OK, AT_EACCESS) != 0) throw cannot_create();
    file_mode_ = target_.st.st_mode & 07777u;
    keep_owner_ = ::geteuid() == 0;
  }

  folder_fd_ = ::open(target_.folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd_ < 0) throw cannot_create();
  if (target_.exists && (target_.st.st_nlink > 1 || ReplaceRefused(folder_fd_, target_.st))) {
    OpenInPlace();
    return;
  }
  CreateTemporary();
  if (fd_ >= 0) return;
  if (target_.exists && (errno == EACCES || errno == EPERM)) {
    OpenInPlace();
    return;
  }
  throw cannot_create();
}

void SafeFileWriter::CreateTemporary() {
  if (SafeFileCallsForTesting().unnamed_temporary) {
    fd_ = ::openat(folder_fd_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd_ >= 0) {
      ::flock(fd_, LOCK_EX | LOCK_NB);  // for the moments it has a temporary name
      mode_ = Mode::UnnamedTemporary;
      return;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return;
  }
  mode_ = Mode::NamedTemporary;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = TemporaryName();
    const RemovalSignalsHeld held;
    fd_ = ::openat(folder_fd_, name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ < 0) {
      if (errno != EEXIST) return;
      continue;
    }
    if (const auto hook = SafeFileCallsForTesting().temporary_created) hook(folder_fd_, name.c_str());
    // The lock is held while the save runs: a later run finds a temporary
    // file whose lock is free only when its save was ended by kill -9. The
    // name is visible a moment before the lock is taken, and another run's
    // clean-up may take the lock first and remove the file: the file is
    // the save's own only when its lock is taken and its name is still it.
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0 && NameIsFile(folder_fd_, name.c_str(), fd_)) {
      temp_name_ = std::move(name);
      temp_ticket_ = RememberTemporaryFile(folder_fd_, temp_name_);
      return;
    }
    // The clean-up removes it, or has.
    ::close(fd_);
    fd_ = -1;
  }
  errno = EEXIST;
}

void SafeFileWriter::OpenInPlace() {
  mode_ = Mode::InPlace;
  if (replace_only_) {
    in_place_refused_ = true;
    return;
  }
  fd_ = ::openat(folder_fd_, target_.leaf.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd_ < 0) throw Failure(msg::CannotCreate(name_));
  ClearNonBlocking(fd_);
}

SafeFileWriter::~SafeFileWriter() {
  if (!committed_) Discard();
  if (folder_fd_ >= 0) ::close(folder_fd_);
}

void SafeFileWriter::Discard() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_name_.empty()) ::unlinkat(folder_fd_, temp_name_.c_str(), 0);
  temp_name_.clear();
  ForgetTemporaryFile(temp_ticket_);
  temp_ticket_ = -1;
}

void SafeFileWriter::Write(const void* data, size_t size) {
  const auto* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = fd_ < 0 ? -1 : ::write(fd_, p, size);
    if (n < 0 && errno == EINTR) {
      const auto gives_up = g_write_gives_up.load();
      if (gives_up == nullptr || !gives_up()) continue;
    }
    if (n <= 0) {
      Discard();
      throw Failure(msg::kWriteError);
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
}

void SafeFileWriter::Finish() {
  if (finished_) return;
  if (fd_ < 0) throw Failure(msg::kWriteError);
  if (mode_ != Mode::Device) {
    // A full disk may show itself only when the data goes to disk.
    if (SafeFileCallsForTesting().fsync(fd_) != 0) {
      Discard();
      throw Failure(msg::kWriteError);
    }
  }
  if (mode_ == Mode::UnnamedTemporary || mode_ == Mode::NamedTemporary) {
    if (keep_owner_ && ::fchown(fd_, target_.st.st_uid, target_.st.st_gid) != 0) {
      // The file stays the saver's own; its permission bits still follow.
    }
    ::fchmod(fd_, file_mode_);
  }
  finished_ = true;
}

void SafeFileWriter::Commit() {
  Finish();
  switch (mode_) {
    case Mode::Device:
    case Mode::InPlace: {
      const int rc = ::close(fd_);
      fd_ = -1;
      committed_ = true;
      if (rc != 0) throw Failure(msg::kWriteError);
      return;
    }
    case Mode::UnnamedTemporary:
      if (temp_name_.empty()) {
        PlaceUnnamed();
        break;
      }
      [[fallthrough]];  // named already (NameTemporary): renamed as a named one
    case Mode::NamedTemporary:
      if (SafeFileCallsForTesting().renameat(folder_fd_, temp_name_.c_str(), folder_fd_, target_.leaf.c_str()) != 0) {
        Discard();
        throw Failure(msg::CannotCreate(name_));
      }
      temp_name_.clear();
      break;
  }
  ForgetTemporaryFile(temp_ticket_);
  temp_ticket_ = -1;
  // The data is on disk: closing has nothing left to report.
  Close();
  committed_ = true;
}

int SafeFileWriter::CommitKeepingOpen() {
  const int kept = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
  if (kept < 0) throw Failure(msg::CannotCreate(name_));
  try {
    Commit();
  } catch (...) {
    ::close(kept);
    throw;
  }
  return kept;
}

SafeFileWriter::Identity SafeFileWriter::NewFile() const {
  struct stat st {};
  if (mode_ == Mode::InPlace || mode_ == Mode::Device || fd_ < 0 || ::fstat(fd_, &st) != 0) return {};
  return {uint64_t(st.st_dev), uint64_t(st.st_ino)};
}

void SafeFileWriter::Close() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

// A finished unnamed file takes a temporary name, from which it can be
// swapped with its target.
void SafeFileWriter::NameTemporary() {
  if (mode_ != Mode::UnnamedTemporary || !temp_name_.empty()) return;
  const std::string proc = "/proc/self/fd/" + std::to_string(fd_);
  for (int attempt = 0;; ++attempt) {
    std::string name = TemporaryName();
    const RemovalSignalsHeld held;
    if (::linkat(AT_FDCWD, proc.c_str(), folder_fd_, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
        (errno == ENOENT && ::linkat(fd_, "", folder_fd_, name.c_str(), AT_EMPTY_PATH) == 0)) {
      temp_name_ = std::move(name);
      temp_ticket_ = RememberTemporaryFile(folder_fd_, temp_name_);
      return;
    }
    if (errno != EEXIST || attempt == 100) {
      Discard();
      throw Failure(msg::CannotCreate(name_));
    }
  }
}

void SafeFileWriter::CommitTogether(const std::vector<SafeFileWriter*>& writers, size_t* failed) {
  size_t current = 0;
  std::vector<size_t> replaced;
  try {
    // Every file's data on disk before any name changes.
    for (current = 0; current < writers.size(); ++current) writers[current]->Finish();
    for (current = 0; current < writers.size(); ++current) {
      SafeFileWriter& w = *writers[current];
      if (w.mode_ == Mode::Device || w.mode_ == Mode::InPlace) {
        w.Commit();
      } else {
        replaced.push_back(current);
      }
    }
    if (replaced.size() == 1) {
      current = replaced.front();
      writers[current]->Commit();
      return;
    }
    for (size_t k : replaced) {
      current = k;
      writers[k]->NameTemporary();
    }
  } catch (...) {
    if (failed) *failed = current;
    throw;
  }
  // Each temporary swapped with its target (the old file then under the
  // temporary name, to be removed at the end or swapped back), or moved to
  // a name that nothing held.
  struct Placed {
    SafeFileWriter* writer;
    bool swapped;
  };
  std::vector<Placed> placed;
  const auto undo = [&] {
    for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
      SafeFileWriter& w = *it->writer;
      if (it->swapped) {
        SafeFileCallsForTesting().renameat2(w.folder_fd_, w.temp_name_.c_str(), w.folder_fd_, w.target_.leaf.c_str(),
                                            RENAME_EXCHANGE);
      } else if (::renameat(w.folder_fd_, w.target_.leaf.c_str(), w.folder_fd_, w.temp_name_.c_str()) != 0) {
        ::unlinkat(w.folder_fd_, w.target_.leaf.c_str(), 0);
      }
    }
  };
  for (size_t k : replaced) {
    SafeFileWriter& w = *writers[k];
    const auto calls = SafeFileCallsForTesting();
    int rc =
        calls.renameat2(w.folder_fd_, w.temp_name_.c_str(), w.folder_fd_, w.target_.leaf.c_str(), RENAME_NOREPLACE);
    bool swapped = false;
    if (rc != 0 && errno == EEXIST) {
      rc = calls.renameat2(w.folder_fd_, w.temp_name_.c_str(), w.folder_fd_, w.target_.leaf.c_str(), RENAME_EXCHANGE);
      swapped = rc == 0;
      struct stat old {};
      if (swapped &&
          (::fstatat(w.folder_fd_, w.temp_name_.c_str(), &old, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(old.st_mode))) {
        // What the target held was no file (a folder put there meanwhile):
        // it goes back where it was.
        calls.renameat2(w.folder_fd_, w.temp_name_.c_str(), w.folder_fd_, w.target_.leaf.c_str(), RENAME_EXCHANGE);
        rc = -1;
        swapped = false;
      }
    }
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) && placed.empty()) {
      // A file system that cannot swap two names: one after the other.
      size_t count = 0;
      for (size_t j : replaced) {
        try {
          writers[j]->Commit();
        } catch (...) {
          if (failed) *failed = j;
          throw;
        }
        if (calls.placed) calls.placed(++count);
      }
      return;
    }
    if (rc != 0) {
      undo();
      for (size_t j : replaced) writers[j]->Discard();
      if (failed) *failed = k;
      throw Failure(msg::CannotCreate(w.name_));
    }
    placed.push_back({&w, swapped});
    if (calls.placed) calls.placed(placed.size());
  }
  for (const Placed& p : placed) {
    SafeFileWriter& w = *p.writer;
    if (p.swapped) ::unlinkat(w.folder_fd_, w.temp_name_.c_str(), 0);  // the old file
    w.temp_name_.clear();
    ForgetTemporaryFile(w.temp_ticket_);
    w.temp_ticket_ = -1;
    w.Close();
    w.committed_ = true;
  }
}

// An unnamed file gets a name by a link. A new file is linked under the
// target's name directly, so that nothing else ever shows; an existing one
// can only be replaced by a rename, from a temporary name that a caught
// signal removes.
void SafeFileWriter::PlaceUnnamed() {
  const std::string proc = "/proc/self/fd/" + std::to_string(fd_);
  const auto link_as = [&](const std::string& name) {
    if (::linkat(AT_FDCWD, proc.c_str(), folder_fd_, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    // Without /proc the file's descriptor itself may be linked.
    return errno == ENOENT && ::linkat(fd_, "", folder_fd_, name.c_str(), AT_EMPTY_PATH) == 0;
  };
  const auto fail = [&] {
    Discard();
    return Failure(msg::CannotCreate(name_));
  };
  if (!target_.exists) {
    if (link_as(target_.leaf)) return;
    // A file that appeared meanwhile is replaced as any other.
    if (errno != EEXIST) throw fail();
  }
  for (int attempt = 0;; ++attempt) {
    std::string name = TemporaryName();
    const RemovalSignalsHeld held;
    if (link_as(name)) {
      temp_name_ = std::move(name);
      temp_ticket_ = RememberTemporaryFile(folder_fd_, temp_name_);
      break;
    }
    if (errno != EEXIST || attempt == 100) throw fail();
  }
  if (SafeFileCallsForTesting().renameat(folder_fd_, temp_name_.c_str(), folder_fd_, target_.leaf.c_str()) != 0) {
    throw fail();
  }
  temp_name_.clear();
}

}  // namespace vorlane
