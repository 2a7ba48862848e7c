#include "run_registry.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <unordered_map>

#include "failure.h"

namespace vorlane::render {

uint64_t KeyHash(const std::string& key) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : key) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  return h;
}

std::string RunRegistry::Folder() { return "/tmp/vorlane-runs-" + std::to_string(::geteuid()); }

namespace {

constexpr const char* kRecordPrefix = "run-";

// The folder, made when missing; usable only when it is a real folder of
// this user's that nobody else may write into.
int OpenFolder() {
  const std::string folder = RunRegistry::Folder();
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return -1;
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// A whole file's bytes.
bool ReadAll(int fd, std::vector<uint64_t>& hashes) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_size % 8 != 0) return false;
  hashes.resize(size_t(st.st_size) / 8);
  auto* p = reinterpret_cast<char*>(hashes.data());
  size_t left = size_t(st.st_size);
  while (left > 0) {
    const ssize_t n = ::pread(fd, p, left, st.st_size - off_t(left));
    if (n <= 0) return false;
    p += n;
    left -= size_t(n);
  }
  return true;
}

bool WriteAll(int fd, const std::vector<uint64_t>& hashes) {
  const auto* p = reinterpret_cast<const char*>(hashes.data());
  size_t left = hashes.size() * 8;
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    left -= size_t(n);
  }
  return true;
}

// Holds the folder's own lock while a run looks at the records and adds its
// own, so that two runs starting at once see each other.
struct FolderLock {
  explicit FolderLock(int folder) : fd(::openat(folder, "lock", O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600)) {
    if (fd >= 0 && ::flock(fd, LOCK_EX) != 0) {
      ::close(fd);
      fd = -1;
    }
  }
  ~FolderLock() {
    if (fd >= 0) ::close(fd);
  }
  int fd;
};

}  // namespace

RunRegistry::RunRegistry(const std::vector<std::string>& keys, const std::vector<std::string>& names) {
  const int folder = OpenFolder();
  if (folder < 0) return;
  const FolderLock lock(folder);
  if (lock.fd < 0) {
    ::close(folder);
    return;
  }
  std::unordered_map<uint64_t, size_t> mine;
  mine.reserve(keys.size());
  for (size_t k = 0; k < keys.size(); ++k) mine.emplace(KeyHash(keys[k]), k);

  // Every record: a run that has ended leaves one whose lock is free.
  std::vector<std::string> records;
  if (DIR* dir = ::fdopendir(::dup(folder))) {
    while (const dirent* entry = ::readdir(dir)) {
      if (std::string_view(entry->d_name).rfind(kRecordPrefix, 0) == 0) records.emplace_back(entry->d_name);
    }
    ::closedir(dir);
  }
  std::vector<uint64_t> theirs;
  for (const std::string& record : records) {
    const int fd = ::openat(folder, record.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    if (::flock(fd, LOCK_SH | LOCK_NB) == 0) {
      ::unlinkat(folder, record.c_str(), 0);  // its run has ended
      ::close(fd);
      continue;
    }
    const bool read = ReadAll(fd, theirs);
    ::close(fd);
    if (!read) continue;
    size_t first = keys.size();
    for (uint64_t h : theirs) {
      if (const auto it = mine.find(h); it != mine.end()) first = std::min(first, it->second);
    }
    if (first < keys.size()) {
      ::close(folder);
      throw Failure("another run is writing '" + names[first] + "'; try again when it has ended");
    }
  }

  // This run's record, locked for as long as it runs.
  std::mt19937_64 random(std::random_device{}());
  for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
    const std::string name = kRecordPrefix + std::to_string(::getpid()) + "-" + std::to_string(random() % 1000000);
    const int fd = ::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      break;
    }
    std::vector<uint64_t> hashes;
    hashes.reserve(mine.size());
    for (const auto& [h, k] : mine) hashes.push_back(h);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !WriteAll(fd, hashes)) {
      ::unlinkat(folder, name.c_str(), 0);
      ::close(fd);
      break;
    }
    fd_ = fd;
    path_ = Folder() + "/" + name;
  }
  ::close(folder);
}

RunRegistry::~RunRegistry() {
  if (fd_ < 0) return;
  ::unlink(path_.c_str());
  ::close(fd_);
}

}  // namespace vorlane::render
