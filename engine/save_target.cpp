#include "save_target.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <deque>

#include "failure.h"

namespace vorlane {

namespace {

// The system's own bound on links followed in one name.
constexpr int kMaxLinks = 40;

void Split(const std::string& text, std::deque<std::string>& into_front) {
  std::deque<std::string> parts;
  size_t start = 0;
  for (size_t slash; (slash = text.find('/', start)) != std::string::npos; start = slash + 1) {
    parts.push_back(text.substr(start, slash - start));
  }
  parts.push_back(text.substr(start));
  into_front.insert(into_front.begin(), parts.begin(), parts.end());
}

std::string Join(const std::string& folder, const std::string& leaf) {
  return folder == "/" ? "/" + leaf : folder + "/" + leaf;
}

std::string Parent(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

// The rule of fs.protected_symlinks: a link in a sticky folder that others
// may write into is followed only by its owner or when the folder's owner
// owns it, so that a link planted in /tmp cannot steer a save.
bool MayFollow(const std::string& folder, const struct stat& link) {
  struct stat dir {};
  if (::stat(folder.c_str(), &dir) != 0) return false;
  if (!(dir.st_mode & S_ISVTX) || !(dir.st_mode & S_IWOTH)) return true;
  return link.st_uid == ::geteuid() || link.st_uid == dir.st_uid;
}

std::optional<SaveTarget> Fail(int error) {
  errno = error;
  return std::nullopt;
}

bool NoMoreParts(const std::deque<std::string>& rest) { return rest.empty(); }

}  // namespace

std::optional<SaveTarget> FindSaveTarget(const std::string& name) {
  if (name.empty() || name.find('\0') != std::string::npos) return Fail(ENOENT);
  std::string resolved;
  if (name.front() == '/') {
    resolved = "/";
  } else {
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd) == nullptr) return std::nullopt;
    resolved = cwd;
  }
  std::deque<std::string> rest;
  Split(name, rest);
  int links = 0;

  while (!rest.empty()) {
    const std::string part = std::move(rest.front());
    rest.pop_front();
    // A name ending in '/' or "/." ends at a folder, never at a file to
    // create: the loop ends there.
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      resolved = Parent(resolved);
      continue;
    }
    const std::string candidate = Join(resolved, part);
    struct stat st {};
    if (::lstat(candidate.c_str(), &st) != 0) {
      if (errno != ENOENT || !NoMoreParts(rest)) return std::nullopt;
      return SaveTarget{candidate, resolved, part, false, {}};
    }
    if (S_ISLNK(st.st_mode)) {
      if (!MayFollow(resolved, st)) return Fail(EACCES);
      if (++links > kMaxLinks) return Fail(ELOOP);
      // An array, as `cwd` above: the hardened build checks the length given
      // against its size.
      char link[PATH_MAX];
      const ssize_t n = ::readlink(candidate.c_str(), link, sizeof link);
      if (n <= 0 || size_t(n) >= sizeof link) return Fail(n == 0 ? ENOENT : ENAMETOOLONG);
      const std::string target(link, size_t(n));
      if (target.front() != '/' && resolved.rfind("/proc/", 0) == 0) {
        // A link of /proc such as "pipe:[1234]": only the system can follow
        // it, to a device or pipe that is written where it is.
        struct stat followed {};
        if (!NoMoreParts(rest) || ::stat(candidate.c_str(), &followed) != 0) return Fail(ENOENT);
        if (S_ISREG(followed.st_mode) || S_ISDIR(followed.st_mode)) return Fail(ENOENT);
        return SaveTarget{candidate, resolved, part, true, followed};
      }
      if (target.front() == '/') resolved = "/";
      Split(target, rest);
      continue;
    }
    if (S_ISDIR(st.st_mode)) {
      resolved = candidate;
      continue;
    }
    if (!NoMoreParts(rest)) return Fail(ENOTDIR);
    return SaveTarget{candidate, resolved, part, true, st};
  }
  // The name ends at a folder.
  struct stat st {};
  if (::stat(resolved.c_str(), &st) != 0) return std::nullopt;
  return SaveTarget{resolved, Parent(resolved), resolved.substr(resolved.rfind('/') + 1), true, st};
}

namespace {

// Whether a new file may be made in the folder: an unnamed file is created
// and dropped, which leaves nothing behind; where the file system has none,
// the permission bits decide.
bool MayCreateIn(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd >= 0) {
    ::close(fd);
    return true;
  }
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return false;
  return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

}  // namespace

void SaveTargetCheck::Check(const std::string& name) { Check(name, FindSaveTarget(name)); }

void SaveTargetCheck::Check(const std::string& name, const std::optional<SaveTarget>& target) {
  const auto cannot_create = [&] { return Failure(msg::CannotCreate(name)); };
  if (!target) throw cannot_create();
  if (target->exists) {
    if (S_ISDIR(target->st.st_mode)) throw cannot_create();
    // A file that exists is replaced, or written in place where its folder
    // takes no new file: either way it must be writable.
    if (::faccessat(AT_FDCWD, target->path.c_str(), W_OK, AT_EACCESS) != 0) throw cannot_create();
    return;
  }
  if (creatable_folders_.count(target->folder)) return;
  if (!MayCreateIn(target->folder)) throw cannot_create();
  creatable_folders_.insert(target->folder);
}

}  // namespace vorlane
