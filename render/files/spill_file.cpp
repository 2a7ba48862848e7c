/*
 * Keeps an unnamed temporary file open by its descriptor, made with O_TMPFILE where the platform
 * defines it and otherwise with mkostemp and unlinked at once, and writes and reads it at offsets
 * with pwrite and pread. Small appends gather in pending_. WriteAt, ReadAt and CopyTo each flush
 * them first, and Flush writes them at size_, so they always land at the file's end. size_ is the
 * highest offset written, so Size is that plus what still waits.
 */
#include "spill_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "failure.h"

namespace vorlane::render {

SpillFile::SpillFile(const std::string& folder) {
  const std::string where = folder.empty() ? "." : folder;
#ifdef O_TMPFILE
  fd_ = ::open(where.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
#endif
  // fd_ is still -1 here where O_TMPFILE is not defined or the open failed, and either case takes
  // the named route.
  if (fd_ < 0) {
    // A file system without unnamed files: a named one, unlinked at once.
    std::string name = where + "/.vorlane-spill-XXXXXX";
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ >= 0) ::unlink(name.c_str());
  }
  if (fd_ < 0) throw Failure(msg::kWriteError);
}

SpillFile::~SpillFile() {
  if (fd_ >= 0) ::close(fd_);
}

namespace {
// Appends gathered before a write: a pairs file comes a line at a time.
constexpr size_t kBlock = size_t{1} << 20;
}  // namespace

void SpillFile::Append(const void* data, size_t size) {
  pending_.append(static_cast<const char*>(data), size);
  // With kBlock at 1 << 20, appends of 100-byte lines first reach a write on the 10486th append,
  // at 1048600 bytes.
  if (pending_.size() >= kBlock) Flush();
}

void SpillFile::Flush() {
  if (pending_.empty()) return;
  Put(size_, pending_.data(), pending_.size());
  pending_.clear();
}

void SpillFile::WriteAt(uint64_t offset, const void* data, size_t size) {
  Flush();
  Put(offset, static_cast<const char*>(data), size);
}

void SpillFile::Put(uint64_t offset, const char* bytes, size_t size) {
  while (size > 0) {
    const ssize_t n = ::pwrite(fd_, bytes, size, off_t(offset));
    // A signal that came before anything was written: the same write is tried again.
    if (n < 0 && errno == EINTR) continue;
    // A return of 0 would never move forward, so it fails as an error does.
    if (n <= 0) throw Failure(msg::kWriteError);
    bytes += n;
    size -= size_t(n);
    offset += uint64_t(n);
    // size_ only grows: a rewrite inside the file leaves it unchanged.
    if (offset > size_) size_ = offset;
  }
}

size_t SpillFile::ReadAt(uint64_t offset, void* data, size_t size) {
  Flush();
  auto* bytes = static_cast<char*>(data);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd_, bytes + done, size - done, off_t(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw Failure(msg::kWriteError);
    // End of file: the caller gets fewer than size bytes.
    if (n == 0) break;
    done += size_t(n);
  }
  return done;
}

void SpillFile::CopyTo(const std::function<void(const char* data, size_t size)>& sink) {
  Flush();
  std::vector<char> block(kBlock);
  for (uint64_t offset = 0; offset < size_;) {
    const size_t n = ReadAt(offset, block.data(), block.size());
    if (n == 0) throw Failure(msg::kWriteError);  // the file is shorter than written
    sink(block.data(), n);
    offset += n;
  }
}

}  // namespace vorlane::render
