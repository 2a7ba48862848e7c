#pragma once
// Writes the pictures of a set on several threads with the outcome of one:
// the same files, put in place in set order, the same progress, and on a
// failure the same message with exactly the pictures before the failing one
// in place.
//
// Each worker owns a PictureMaker (its own engine) and turns pictures into
// file bytes, then into complete temporary files. A few flush threads put
// those on disk side by side, so that no picture waits for the one before it
// to reach the disk. The calling thread takes the pictures in set order and
// renames each over its target, only once it is complete and on disk. A
// target written in place (a device, a pipe) is opened and written only in
// its turn, after every picture before it is in place.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "safe_file.h"
#include "set_plan.h"

namespace vorlane::render {

// One file a picture makes: its name and its content.
struct OutputFile {
  std::string name;
  std::vector<uint8_t> bytes;
  // Instead of bytes, for a large file: writes the content piece by piece to
  // the sink it is given, so that it is never whole in memory.
  using Sink = std::function<void(const char* data, size_t size)>;
  std::function<void(const Sink&)> stream;
};

// Draws and encodes pictures; one per worker, used by that worker alone.
class PictureMaker {
 public:
  virtual ~PictureMaker() = default;
  // Makes the files of the set's picture number index: files[0] is the
  // picture's own file, any others (a record of its pairs, say) follow, in
  // the order they are put in place. files is the worker's own, kept from
  // picture to picture so that its memory is reused: resize it and replace
  // each name and content. Fails as the draw or an encoder does. Anything
  // else to keep per picture goes into storage indexed by index, which the
  // calling thread may read in on_written.
  virtual void Make(const Picture& picture, size_t index, std::vector<OutputFile>& files) = 0;
};

struct SetWriterOptions {
  int jobs = 1;  // workers; at least one
  // Pictures made ahead of the one being put in place; 0 picks a bound from
  // the number of jobs. Bounds the memory, open files and temporary space:
  // never more than WindowLimit allows.
  size_t window = 0;
  // The files each picture makes (its own and, say, its pairs file).
  size_t files_per_picture = 1;
  // A flag that, once not 0, stops the set: no picture is started or put in
  // place after it, those in flight are dropped, and WriteSet throws
  // SetStopped. The makers may look at it too, to give up a long picture.
  const std::atomic<int>* stop = nullptr;
  // Threads that put complete temporary files on disk.
  int flush_threads = 8;
  // Called on the calling thread just before picture index's files take
  // their names, with the file that will take each name (SafeFileWriter's
  // NewFile), in the picture's file order: for a record written ahead.
  std::function<void(size_t index, const std::vector<SafeFileWriter::Identity>& files)> before_landing;
};

// Writes every picture. new_maker is called once per worker, on the calling
// thread, before any picture is made. on_written is called on the calling
// thread after each picture's files are in place, with the number of
// pictures in place so far. The first failure in set order (of a picture's
// making, or of one of its files, in order) is thrown once everything before
// it is in place; nothing after it is put in place and no temporary file
// stays. When that failure is one of a picture's files, on_failed_file (when
// given) is called first with the picture's index and the file's number in
// its files.
// The set stopped by SetWriterOptions::stop; value is the flag's.
struct SetStopped {
  int value;
};

// The most pictures in flight with files_per_picture files each: each file
// in flight holds two descriptors (the file and its folder) and one place
// among the temporary files a signal removes; both must stay within what the
// process has.
size_t WindowLimit(size_t files_per_picture);

void WriteSet(const std::vector<Picture>& pictures, const SetWriterOptions& options,
              const std::function<std::unique_ptr<PictureMaker>()>& new_maker,
              const std::function<void(size_t written)>& on_written,
              const std::function<void(size_t index, size_t file)>& on_failed_file = nullptr);

}  // namespace vorlane::render
