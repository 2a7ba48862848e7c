#pragma once
// A file without a name, in a given folder, for what a stack writes as it
// goes but hands over only at its end (its pairs text, a TIFF whose pages
// libtiff links back): memory stays that of one frame however long the
// stack, and the file goes with its descriptor, even when the program is
// killed. In the folder of the file it becomes, so that it takes room where
// that file will.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace vorlane::render {

class SpillFile {
 public:
  // Opens it in folder (the current one when empty). Fails (Failure, the
  // write-error message) where no file can be made there.
  explicit SpillFile(const std::string& folder);
  ~SpillFile();
  SpillFile(const SpillFile&) = delete;
  SpillFile& operator=(const SpillFile&) = delete;

  // Writes size bytes at offset, or at the end; reads up to size bytes from
  // offset, giving how many it read. Fail (Failure) as a full disk does.
  // Appends are gathered into blocks before they are written.
  void WriteAt(uint64_t offset, const void* data, size_t size);
  void Append(const void* data, size_t size);
  size_t ReadAt(uint64_t offset, void* data, size_t size);
  uint64_t Size() const { return size_ + pending_.size(); }

  // Hands the whole file to sink, in blocks.
  void CopyTo(const std::function<void(const char* data, size_t size)>& sink);

 private:
  void Flush();
  void Put(uint64_t offset, const char* data, size_t size);
  int fd_ = -1;
  uint64_t size_ = 0;  // written to the file
  std::string pending_;  // appended, not yet written

};

}  // namespace vorlane::render
