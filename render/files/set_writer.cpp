#include "set_writer.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>

#include "failure.h"
#include "safe_file.h"
#include "save_signals.h"

namespace vorlane::render {

namespace {

// One file of a picture between its making and its renaming.
struct FileSlot {
  std::string name;
  std::unique_ptr<SafeFileWriter> writer;  // null: written in place, in its turn, from bytes
  std::vector<uint8_t> bytes;
  std::exception_ptr error;  // its writing failed; the files after it were not tried
};

// One picture between its making and its renaming.
struct Slot {
  enum class State {
    kEmpty,     // not made yet
    kWritten,   // complete temporary files, some not yet on disk
    kFinished,  // every temporary file on disk (or failed), waiting to be renamed
    kFailed,    // the making failed: no file
  };
  State state = State::kEmpty;
  std::vector<FileSlot> files;
  size_t unflushed = 0;  // temporary files the flush threads have yet to finish
  std::exception_ptr error;
};

class ParallelSet {
 public:
  ParallelSet(const std::vector<Picture>& pictures, const SetWriterOptions& options)
      : pictures_(pictures),
        stop_flag_(options.stop),
        before_landing_(options.before_landing),
        window_(
            std::min(options.window > 0 ? options.window : std::max<size_t>(16, 4 * size_t(std::max(options.jobs, 1))),
                     WindowLimit(options.files_per_picture))),
        slots_(window_),
        end_(pictures.size()) {}

  ~ParallelSet() { Stop(); }

  void Start(std::vector<std::unique_ptr<PictureMaker>> makers, int flush_threads) {
    makers_ = std::move(makers);
    try {
      for (auto& maker : makers_) threads_.emplace_back([this, m = maker.get()] { Work(*m); });
    } catch (const std::system_error&) {
      // Fewer workers than asked: the set is only slower.
    }
    if (threads_.empty()) throw Failure(msg::kOutOfResources);
    try {
      for (int i = 0; i < flush_threads; ++i) {
        threads_.emplace_back([this] { Flush(); });
        ++flushers_;
      }
    } catch (const std::system_error&) {
      // Fewer flush threads: with none, the renaming thread flushes.
    }
  }

  void Run(const std::function<void(size_t)>& on_written, const std::function<void(size_t, size_t)>& on_failed_file) {
    for (size_t i = 0; i < pictures_.size(); ++i) {
      Slot slot = Take(i);
      if (Stopped()) throw SetStopped{stop_flag_->load()};
      if (slot.state == Slot::State::kFailed) std::rethrow_exception(slot.error);
      // A picture's files go in place together or not at all: those written
      // in place (a device, a pipe) first, in their turn, then the others
      // at once.
      std::vector<SafeFileWriter*> together;
      std::vector<size_t> together_index;
      std::vector<std::unique_ptr<SafeFileWriter>> in_place;
      for (size_t j = 0; j < slot.files.size(); ++j) {
        if (!slot.files[j].error) continue;
        if (on_failed_file) on_failed_file(i, j);
        std::rethrow_exception(slot.files[j].error);
      }
      for (size_t j = 0; j < slot.files.size(); ++j) {
        FileSlot& file = slot.files[j];
        try {
          if (file.writer) {
            together.push_back(file.writer.get());
            together_index.push_back(j);
          } else {
            in_place.push_back(std::make_unique<SafeFileWriter>(file.name));
            in_place.back()->Write(file.bytes.data(), file.bytes.size());
            together.push_back(in_place.back().get());
            together_index.push_back(j);
          }
        } catch (...) {
          if (on_failed_file) on_failed_file(i, j);
          throw;
        }
      }
      if (before_landing_) {
        std::vector<SafeFileWriter::Identity> identities(slot.files.size());
        for (size_t t = 0; t < together.size(); ++t) identities[together_index[t]] = together[t]->NewFile();
        before_landing_(i, identities);
      }
      size_t failed = 0;
      try {
        SafeFileWriter::CommitTogether(together, &failed);
      } catch (...) {
        if (on_failed_file) on_failed_file(i, together_index[failed]);
        throw;
      }
      {
        std::lock_guard lock(mutex_);
        committed_ = i + 1;
      }
      room_.notify_one();
      on_written(i + 1);
    }
  }

  // Ends the threads and removes every temporary file not renamed.
  void Stop() noexcept {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    room_.notify_all();
    flush_queued_.notify_all();
    for (std::thread& t : threads_) t.join();
    threads_.clear();
    for (Slot& s : slots_) s = Slot{};
  }

 private:
  Slot& At(size_t i) { return slots_[i % window_]; }
  bool Stopped() const { return stop_flag_ != nullptr && stop_flag_->load(std::memory_order_relaxed) != 0; }

  // The slot of picture i once it is ready to be put in place, emptied.
  Slot Take(size_t i) {
    std::unique_lock lock(mutex_);
    const auto ready = [&] {
      const Slot::State s = At(i).state;
      return s == Slot::State::kFinished || s == Slot::State::kFailed || (s == Slot::State::kWritten && flushers_ == 0);
    };
    // A stop asked for by a signal is seen within a tenth of a second, even
    // while a long picture is drawn.
    while (!ready()) {
      if (Stopped()) {
        stop_ = true;
        room_.notify_all();
        throw SetStopped{stop_flag_->load()};
      }
      slot_ready_.wait_for(lock, std::chrono::milliseconds(100));
    }
    Slot slot = std::move(At(i));
    At(i) = Slot{};
    return slot;
  }

  void Work(PictureMaker& maker) {
    std::vector<OutputFile> outputs;
    while (true) {
      size_t i;
      {
        std::unique_lock lock(mutex_);
        room_.wait(lock, [&] { return stop_ || next_ >= end_ || next_ < committed_ + window_; });
        if (stop_ || next_ >= end_ || Stopped()) return;
        i = next_++;
      }
      // Another worker may take the next picture too.
      room_.notify_one();
      Slot slot;
      bool failed = false;
      try {
        maker.Make(pictures_[i], i, outputs);
        slot.state = Slot::State::kWritten;
      } catch (...) {
        slot.error = std::current_exception();
        slot.state = Slot::State::kFailed;
        failed = true;
      }
      if (!failed) {
        slot.files.resize(outputs.size());
        for (size_t j = 0; j < outputs.size() && !failed; ++j) {
          FileSlot& file = slot.files[j];
          file.name = outputs[j].name;
          try {
            file.writer = SafeFileWriter::ForReplace(file.name);
            OutputFile& output = outputs[j];
            if (file.writer && output.stream) {
              output.stream([&](const char* data, size_t size) { file.writer->Write(data, size); });
              ++slot.unflushed;
            } else if (file.writer) {
              file.writer->Write(output.bytes.data(), output.bytes.size());
              ++slot.unflushed;
            } else if (output.stream) {
              // Written in place in its turn: kept until then.
              file.bytes.clear();
              output.stream(
                  [&](const char* data, size_t size) { file.bytes.insert(file.bytes.end(), data, data + size); });
            } else {
              file.bytes = std::move(output.bytes);
            }
          } catch (...) {
            file.writer.reset();
            file.error = std::current_exception();
            failed = true;
          }
        }
        if (slot.unflushed == 0) slot.state = Slot::State::kFinished;
      }
      const size_t to_flush = slot.unflushed;
      {
        std::lock_guard lock(mutex_);
        // Pictures after a failing one are never put in place: none is made.
        if (failed) end_ = std::min(end_, i + 1);
        if (At(i).state != Slot::State::kEmpty) {
          // The window let a picture in before the one a window back was
          // taken: its slot is still held. The set stops here, loudly, rather
          // than put one picture's files under another's name.
          slot = Slot{};
          slot.state = Slot::State::kFailed;
          slot.error = std::make_exception_ptr(std::logic_error("the set's window overran its slots"));
          end_ = 0;
          stop_ = true;
          At(i).error = slot.error;
          At(i).state = Slot::State::kFailed;
          room_.notify_all();
          slot_ready_.notify_all();
          return;
        }
        At(i) = std::move(slot);
        for (size_t j = 0; j < At(i).files.size(); ++j) {
          if (At(i).files[j].writer) to_flush_.emplace_back(i, j);
        }
      }
      for (size_t k = 0; k < to_flush; ++k) flush_queued_.notify_one();
      slot_ready_.notify_one();
    }
  }

  void Flush() {
    while (true) {
      std::pair<size_t, size_t> item;
      SafeFileWriter* writer;
      {
        std::unique_lock lock(mutex_);
        flush_queued_.wait(lock, [&] { return stop_ || !to_flush_.empty(); });
        if (stop_) return;
        item = to_flush_.front();
        to_flush_.pop_front();
        writer = At(item.first).files[item.second].writer.get();
      }
      // The slot stays kWritten meanwhile, so nothing else touches the file.
      std::exception_ptr error;
      try {
        writer->Finish();
      } catch (...) {
        error = std::current_exception();
      }
      {
        std::lock_guard lock(mutex_);
        Slot& slot = At(item.first);
        if (error) {
          slot.files[item.second].error = error;
          end_ = std::min(end_, item.first + 1);
        }
        if (--slot.unflushed == 0) slot.state = Slot::State::kFinished;
      }
      slot_ready_.notify_one();
    }
  }

  const std::vector<Picture>& pictures_;
  const std::atomic<int>* stop_flag_;
  const std::function<void(size_t, const std::vector<SafeFileWriter::Identity>&)> before_landing_;
  const size_t window_;
  std::vector<std::unique_ptr<PictureMaker>> makers_;
  std::vector<std::thread> threads_;
  int flushers_ = 0;

  std::mutex mutex_;
  std::condition_variable slot_ready_;    // the renaming thread waits here
  std::condition_variable room_;          // workers wait here for the window to move
  std::condition_variable flush_queued_;  // flush threads wait here
  // Guarded by mutex_:
  std::vector<Slot> slots_;                         // picture i in slot i % window_
  std::deque<std::pair<size_t, size_t>> to_flush_;  // picture, file
  size_t next_ = 0;                                 // the next picture a worker takes
  size_t end_;                                      // no picture from here on is made
  size_t committed_ = 0;                            // pictures in place
  bool stop_ = false;
};

}  // namespace

size_t WindowLimit(size_t files_per_picture) {
  rlimit files{};
  const uint64_t descriptors =
      ::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY ? files.rlim_cur : 1024;
  // Half the descriptors, the rest left to the program; two per file.
  const uint64_t by_descriptors = descriptors / 2 / 2;
  const uint64_t by_places = uint64_t(kTemporaryFilePlaces) / 2;
  return size_t(std::max<uint64_t>(1, std::min(by_descriptors, by_places) / std::max<size_t>(files_per_picture, 1)));
}

void WriteSet(const std::vector<Picture>& pictures, const SetWriterOptions& options,
              const std::function<std::unique_ptr<PictureMaker>()>& new_maker,
              const std::function<void(size_t written)>& on_written,
              const std::function<void(size_t index, size_t file)>& on_failed_file) {
  if (pictures.empty()) return;
  const size_t jobs = std::clamp<size_t>(size_t(std::max(options.jobs, 1)), 1, pictures.size());
  std::vector<std::unique_ptr<PictureMaker>> makers;
  for (size_t j = 0; j < jobs; ++j) makers.push_back(new_maker());
  ParallelSet set(pictures, options);
  set.Start(std::move(makers), std::max(options.flush_threads, 0));
  set.Run(on_written, on_failed_file);
}

}  // namespace vorlane::render
