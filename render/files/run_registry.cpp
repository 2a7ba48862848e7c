/*
 * Keeps runs from writing the same files at once by way of lock-guarded record files. The
 * constructor opens one or more record folders and holds each folder's "lock" file. It reads every
 * "run-" record in them, deleting those no run still locks, and compares the 64-bit key hashes
 * they hold with this run's. On a match it throws; otherwise it writes its own record of hashes in
 * each folder and keeps it exclusively locked until the destructor removes it.
 */
#include "run_registry.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <random>
#include <unordered_map>

#include "failure.h"

namespace vorlane::render {

// Each byte is XORed in and then multiplied by the FNV prime, so the order of bytes matters; two
// different keys that hash alike are treated as the same file.
uint64_t KeyHash(const std::string& key) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : key) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  return h;
}

namespace {

// A function-local static, so tests can set it before any run without depending on the order
// static objects start up in.
std::string& FolderForTesting() {
  static std::string folder;
  return folder;
}

}  // namespace

std::string RunRegistry::Folder() {
  if (!FolderForTesting().empty()) return FolderForTesting();
  // One folder per effective user id, so users never share records.
  return "/tmp/vorlane-runs-" + std::to_string(::geteuid());
}

void RunRegistry::SetFolderForTesting(const std::string& folder) { FolderForTesting() = folder; }

namespace {

constexpr const char* kRecordPrefix = "run-";

// The folder, made when missing; usable only when it is a real folder of
// this user's that nobody else may write into.
int OpenFolder(const std::string& folder) {
  // An existing entry at that name is accepted here, since the checks below decide whether it may
  // be used: O_NOFOLLOW refuses a link, and the owner and mode must be this user's alone.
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
  // A record holds whole 8-byte hashes in native byte order: 24 bytes read as 3 hashes, while 20
  // bytes is refused as not a record.
  if (::fstat(fd, &st) != 0 || st.st_size % 8 != 0) return false;
  hashes.resize(size_t(st.st_size) / 8);
  auto* p = reinterpret_cast<char*>(hashes.data());
  size_t left = size_t(st.st_size);
  while (left > 0) {
    // The offset is what has been read so far: of 16 bytes with 10 left, the next read starts at
    // 6. A read of 0 bytes or an error gives false.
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
    // A write cut short by a signal is tried again; a partial write goes on from where it stopped.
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
    // Blocks until no other run is scanning or recording in this folder.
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

// A folder of the records, open and locked.
struct OpenRegistry {
  std::string path;
  int fd;
  std::unique_ptr<FolderLock> lock;
};

// The folders to record in: the first, or where it is not the user's own,
// every fallback that is.
std::vector<OpenRegistry> OpenFolders(const std::string& beside) {
  std::vector<OpenRegistry> open;
  const auto add = [&](const std::string& path) {
    const int fd = OpenFolder(path);
    if (fd < 0) return;
    auto lock = std::make_unique<FolderLock>(fd);
    if (lock->fd < 0) {
      ::close(fd);  // a file system without locks
      return;
    }
    open.push_back({path, fd, std::move(lock)});
  };
  add(RunRegistry::Folder());
  // The fallbacks are tried only when the first folder cannot be used, and then every usable one
  // gets a record.
  if (!open.empty()) return open;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] == '/') {
    add(std::string(runtime) + "/vorlane-runs");
  }
  if (!beside.empty()) add(beside + "/.vorlane-runs");
  return open;
}

}  // namespace

RunRegistry::RunRegistry(const std::vector<std::string>& keys, const std::vector<std::string>& names,
                         const std::string& beside) {
  std::vector<OpenRegistry> open = OpenFolders(beside);
  const auto close_all = [&] {
    for (OpenRegistry& o : open) {
      o.lock.reset();
      ::close(o.fd);
    }
  };
  if (open.empty()) {
    throw Failure("'" + Folder() +
                  "' is not a folder of this user's alone, and no other folder for the record of runs is "
                  "(XDG_RUNTIME_DIR, or .vorlane-runs beside the set): runs writing the same files could not be "
                  "kept apart");
  }
  // Maps each hash to its key's index, so the file reported is the first in key order; emplace
  // keeps the first index of a repeated hash.
  std::unordered_map<uint64_t, size_t> mine;
  mine.reserve(keys.size());
  for (size_t k = 0; k < keys.size(); ++k) mine.emplace(KeyHash(keys[k]), k);

  for (const OpenRegistry& o : open) {
    // Every record: a run that has ended leaves one whose lock is free.
    std::vector<std::string> records;
    if (DIR* dir = ::fdopendir(::dup(o.fd))) {
      while (const dirent* entry = ::readdir(dir)) {
        if (std::string_view(entry->d_name).rfind(kRecordPrefix, 0) == 0) records.emplace_back(entry->d_name);
      }
      ::closedir(dir);
    }
    std::vector<uint64_t> theirs;
    for (const std::string& record : records) {
      const int fd = ::openat(o.fd, record.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
      if (fd < 0) continue;
      // A shared lock can be had only when no run holds the exclusive lock taken at recording,
      // which marks the run as ended.
      if (::flock(fd, LOCK_SH | LOCK_NB) == 0) {
        ::unlinkat(o.fd, record.c_str(), 0);  // its run has ended
        ::close(fd);
        continue;
      }
      const bool read = ReadAll(fd, theirs);
      ::close(fd);
      if (!read) continue;
      // keys.size() stands for "no file shared".
      size_t first = keys.size();
      for (uint64_t h : theirs) {
        if (const auto it = mine.find(h); it != mine.end()) first = std::min(first, it->second);
      }
      if (first < keys.size()) {
        close_all();
        throw Failure("another run is writing '" + names[first] + "'; try again when it has ended");
      }
    }
  }

  // This run's record in each folder, locked for as long as it runs.
  std::vector<uint64_t> hashes;
  hashes.reserve(mine.size());
  for (const auto& [h, k] : mine) hashes.push_back(h);
  std::mt19937_64 random(std::random_device{}());
  for (const OpenRegistry& o : open) {
    int recorded = -1;
    for (int attempt = 0; attempt < 100 && recorded < 0; ++attempt) {
      // The pid alone could repeat across folders' stale records, so a random suffix is added and
      // O_EXCL guarantees a fresh name; a taken name is retried up to 100 times.
      const std::string name = kRecordPrefix + std::to_string(::getpid()) + "-" + std::to_string(random() % 1000000);
      const int fd = ::openat(o.fd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (fd < 0) {
        if (errno == EEXIST) continue;
        break;
      }
      // The lock is taken before the hashes are written, so a scanning run never deletes the
      // record as ended.
      if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !WriteAll(fd, hashes)) {
        ::unlinkat(o.fd, name.c_str(), 0);
        ::close(fd);
        break;
      }
      recorded = fd;
      fds_.push_back(fd);
      paths_.push_back(o.path + "/" + name);
      folders_.push_back(o.path);
    }
    if (recorded < 0) {
      close_all();
      throw Failure("the record of this run could not be written in '" + o.path + "'");
    }
  }
  // Only the folder locks are released: the record descriptors stay open in fds_, keeping their
  // locks for the run's lifetime.
  close_all();
}

RunRegistry::~RunRegistry() {
  // Closing a descriptor frees its record's lock; the file is unlinked first so no run reads it in
  // between.
  for (size_t k = 0; k < fds_.size(); ++k) {
    ::unlink(paths_[k].c_str());
    ::close(fds_[k]);
  }
}

}  // namespace vorlane::render
