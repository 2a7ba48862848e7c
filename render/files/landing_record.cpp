#include "landing_record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <sstream>

#include "failure.h"

namespace vorlane::render {

namespace {

// The record's text: a line "file <device> <inode> <length>" and the key
// per file, then "lines <length>" and the lines, then "end". A record cut
// short by a kill has no "end", and was cut before any file was renamed.
constexpr const char* kEnd = "end\n";

bool WriteWhole(int fd, const std::string& text, off_t at) {
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    const ssize_t n = ::pwrite(fd, p, left, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    at += n;
    left -= size_t(n);
  }
  return true;
}

bool ReadWhole(const std::string& path, std::string& text) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[65536];
  text.clear();
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
    if (n > 0) text.append(buffer, size_t(n));
  }
  ::close(fd);
  return n == 0;
}

struct Landing {
  std::vector<LandingFile> files;
  std::string lines;
};

bool Parse(const std::string& text, Landing& landing) {
  std::istringstream in(text);
  std::string word;
  while (in >> word) {
    size_t length = 0;
    if (word == "file") {
      LandingFile file;
      if (!(in >> file.device >> file.inode >> length) || in.get() != '\n') return false;
      file.key.resize(length);
      if (!in.read(file.key.data(), std::streamsize(length)) || in.get() != '\n') return false;
      landing.files.push_back(std::move(file));
    } else if (word == "lines") {
      if (!(in >> length) || in.get() != '\n') return false;
      landing.lines.resize(length);
      if (!in.read(landing.lines.data(), std::streamsize(length))) return false;
    } else {
      return word == "end";
    }
  }
  return false;
}

bool IsNewFile(const LandingFile& file) {
  struct stat st {};
  return ::lstat(file.key.c_str(), &st) == 0 && uint64_t(st.st_dev) == file.device &&
         uint64_t(st.st_ino) == file.inode;
}

// Adds the lines to the manifest unless it ends with them already.
void AddMissingLines(const std::string& manifest_key, const std::string& lines) {
  std::string text;
  if (!ReadWhole(manifest_key, text)) throw Failure(msg::CannotCreate(manifest_key));
  if (text.size() >= lines.size() && text.compare(text.size() - lines.size(), lines.size(), lines) == 0) return;
  const int fd = ::open(manifest_key.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) throw Failure(msg::CannotCreate(manifest_key));
  const bool written = WriteWhole(fd, lines, 0) && ::fsync(fd) == 0;
  ::close(fd);
  if (!written) throw Failure(msg::kWriteError);
}

}  // namespace

std::string LandingRecordName(const std::string& manifest_key) {
  const std::filesystem::path manifest(manifest_key);
  return (manifest.parent_path() / ("." + manifest.filename().string() + ".landing")).string();
}

LandingRecord::LandingRecord(const std::string& manifest_key) : path_(LandingRecordName(manifest_key)) {
  fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
}

LandingRecord::~LandingRecord() {
  if (fd_ < 0) return;
  ::unlink(path_.c_str());
  ::close(fd_);
}

void LandingRecord::Begin(const std::vector<LandingFile>& files, const std::string& lines) {
  if (fd_ < 0) return;
  std::string text;
  for (const LandingFile& f : files) {
    text += "file " + std::to_string(f.device) + ' ' + std::to_string(f.inode) + ' ' + std::to_string(f.key.size()) +
            '\n' + f.key + '\n';
  }
  text += "lines " + std::to_string(lines.size()) + '\n' + lines + kEnd;
  // Emptied first: a kill while it is written leaves a record without its
  // end, which the next run drops (no file has been renamed yet).
  if (::ftruncate(fd_, 0) != 0 || !WriteWhole(fd_, text, 0)) throw Failure(msg::kWriteError);
}

void LandingRecord::End() {
  if (fd_ >= 0 && ::ftruncate(fd_, 0) != 0) throw Failure(msg::kWriteError);
}

void SettleLanding(const std::string& manifest_key) {
  const std::string record = LandingRecordName(manifest_key);
  std::string text;
  if (!ReadWhole(record, text)) return;
  Landing landing;
  if (Parse(text, landing)) {
    size_t in_place = 0;
    for (const LandingFile& f : landing.files) in_place += f.inode == 0 || IsNewFile(f);
    if (in_place == landing.files.size()) {
      AddMissingLines(manifest_key, landing.lines);
    } else {
      // A picture without its pairs file (or the other way round) goes.
      for (const LandingFile& f : landing.files) {
        if (f.inode != 0 && IsNewFile(f)) ::unlink(f.key.c_str());
      }
    }
  }
  ::unlink(record.c_str());
}

}  // namespace vorlane::render
