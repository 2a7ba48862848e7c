#include "safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <mutex>

#include "failure.h"

namespace vorlane {

namespace {

// A file-size limit must end a save with the write-error message, not kill
// the program with SIGXFSZ.
void IgnoreFileSizeSignal() {
  static std::once_flag once;
  std::call_once(once, [] { std::signal(SIGXFSZ, SIG_IGN); });
}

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

}  // namespace

SafeFileWriter::SafeFileWriter(const std::string& file_name) : SafeFileWriter(file_name, false) {}

std::unique_ptr<SafeFileWriter> SafeFileWriter::ForReplace(const std::string& file_name) {
  std::unique_ptr<SafeFileWriter> writer(new SafeFileWriter(file_name, true));
  if (writer->in_place_refused_) writer.reset();
  return writer;
}

SafeFileWriter::SafeFileWriter(const std::string& file_name, bool replace_only) : name_(file_name) {
  IgnoreFileSizeSignal();
  const auto cannot_create = [&] { return Failure(msg::CannotCreate(name_)); };
  if (name_.empty() || name_.find('\0') != std::string::npos) throw cannot_create();

  target_ = name_;
  struct stat st {};
  if (::lstat(target_.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    // Saving through a link replaces the file it points to, not the link.
    std::error_code ec;
    target_ = std::filesystem::weakly_canonical(target_, ec).string();
    if (ec || target_.empty()) throw cannot_create();
  }

  mode_ = 0666u & ~CurrentUmask();
  if (::stat(target_.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode) || ::access(target_.c_str(), W_OK) != 0) throw cannot_create();
    if (!S_ISREG(st.st_mode)) {
      // A device or pipe is written in place; there is nothing to replace.
      if (replace_only) {
        in_place_refused_ = true;
        return;
      }
      fd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
      if (fd_ < 0) throw cannot_create();
      return;
    }
    mode_ = st.st_mode & 07777u;
    keep_owner_ = ::geteuid() == 0;
    uid_ = st.st_uid;
    gid_ = st.st_gid;
  } else if (errno != ENOENT) {
    throw cannot_create();
  }

  std::filesystem::path folder = std::filesystem::path(target_).parent_path();
  if (folder.empty()) folder = ".";
  std::string templ = (folder / ".vorlane-save-XXXXXX").string();
  fd_ = ::mkostemp(templ.data(), O_CLOEXEC);
  if (fd_ < 0) throw cannot_create();
  temp_path_ = templ;
}

SafeFileWriter::~SafeFileWriter() {
  if (!committed_) Discard();
}

void SafeFileWriter::Discard() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_path_.empty()) ::unlink(temp_path_.c_str());
  temp_path_.clear();
}

void SafeFileWriter::Write(const void* data, size_t size) {
  const auto* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd_, p, size);
    if (n < 0 && errno == EINTR) continue;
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
  if (fd_ < 0) throw Failure(msg::kWriteError);  // a failed write already removed the file
  if (temp_path_.empty()) {
    const int rc = ::close(fd_);
    fd_ = -1;
    finished_ = true;
    committed_ = true;  // written in place: nothing is left to remove or rename
    if (rc != 0) throw Failure(msg::kWriteError);
    return;
  }
  // A full disk may show itself only when the data goes to disk.
  if (::fsync(fd_) != 0) {
    Discard();
    throw Failure(msg::kWriteError);
  }
  if (keep_owner_ && ::fchown(fd_, uid_, gid_) != 0) {
    // The file stays the saver's own; its permission bits still follow.
  }
  ::fchmod(fd_, mode_);
  const int rc = ::close(fd_);
  fd_ = -1;
  if (rc != 0) {
    Discard();
    throw Failure(msg::kWriteError);
  }
  finished_ = true;
}

void SafeFileWriter::Commit() {
  Finish();
  if (temp_path_.empty()) return;
  if (::rename(temp_path_.c_str(), target_.c_str()) != 0) {
    Discard();
    throw Failure(msg::CannotCreate(name_));
  }
  temp_path_.clear();
  committed_ = true;
}

}  // namespace vorlane
