#include "render_run.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "entropy_seed.h"
#include "failure.h"
#include "frames.h"
#include "interruption.h"
#include "test_hooks.h"
#include "landing_record.h"
#include "manifest.h"
#include "messages.h"
#include "option_parsing.h"
#include "option_table.h"
#include "options.h"
#include "pairs_file.h"
#include "refusals.h"
#include "picture_encoder.h"
#include "picture_format.h"
#include "run_registry.h"
#include "safe_file.h"
#include "save_target.h"
#include "set_plan.h"
#include "set_writer.h"
#include "spill_file.h"
#include "stack_encoder.h"
#include "stimulus.h"
#include "version.h"

namespace vorlane::render {

namespace {

inline constexpr const char* kProgram = "vorlane-render";

// A failure while writing one kind of file, to name the option it comes from
// (a name of the option table).
struct FileStage {
  std::string option = "out";
};

// What a worker learns of picture number index while making it, read on the
// calling thread once the picture is in place.
struct PictureNotes {
  // One per manifest line: the picture's, or each frame's of a stack.
  std::vector<DrawnPicture> drawn;
  std::vector<Warning> warnings;  // for the first picture of each stimulus type
};

// The frame rate a video is shown at when none is given.
constexpr double kDefaultVideoFrameRate = 60;

// One worker's drawer and encoder. Without a research option the file holds
// the engine's surface exactly as the window saves it; with one, the grey
// picture drawn from the pairs. The frames of a sequence come from its
// frame drawer, a file a frame or all in one stack.
class StimulusMaker : public PictureMaker {
 public:
  // stack_progress: where a set of one stack shows its frames' progress, or
  // null.
  StimulusMaker(const Options& options, const SetPlan& plan, const std::string& command_line,
                const std::vector<bool>& warn_at, std::vector<PictureNotes>& notes, const std::atomic<int>* cancel,
                std::ostream* stack_progress)
      : stack_progress_(stack_progress),
        options_(options),
        command_line_(command_line),
        frames_(options.picture, options.sequence.lifetime),
        plan_(plan),
        pairs_(options.set.pairs.has_value()),
        warn_at_(warn_at),
        notes_(notes) {
    frames_.Drawer().SetCancel(cancel);
  }

  void Make(const Picture& p, size_t index, std::vector<OutputFile>& files) override {
    if (p.stack > 0) {
      MakeStack(p, index, files);
      return;
    }
    // The pairs only for what reads them: a pairs file, the partners'
    // warning. The manifest's counts are the draw's own.
    const bool read_pairs = pairs_ || warn_at_[index];
    const Stimulus& stimulus = p.frame ? frames_.Draw(p.Request(), *p.frame, false, read_pairs)
                                       : Drawer().Draw(p.Request(), false, read_pairs);
    PictureNotes& notes = notes_[index];  // this worker's alone until the picture is handed over
    notes.drawn.assign(1, DrawnPicture{stimulus.pairs_drawn, stimulus.signal_pairs_drawn});
    if (warn_at_[index]) Warn(stimulus, notes);
    files.resize(pairs_ ? 2 : 1);
    files[0].name = p.file;
    files[0].stream = nullptr;
    // Each file that has room for text carries its own record.
    const PngText record = PictureRecord(plan_, options_, index, command_line_);
    if (Drawer().ChangesPicture()) {
      encoder_.Encode(stimulus.picture, p.file, files[0].bytes, &record);
    } else {
      encoder_.Encode(Drawer().Surface(), p.file, files[0].bytes, &record);
    }
    if (pairs_) {
      // Streamed into its file: a pairs file may be larger than the memory
      // the program has to spare.
      files[1].name = p.pairs_file;
      files[1].bytes.clear();
      files[1].stream = [&stimulus, frame = p.frame](const OutputFile::Sink& sink) {
        WritePairsText(stimulus, sink, frame);
      };
    }
  }

 private:
  StimulusDrawer& Drawer() { return frames_.Drawer(); }

  void Warn(const Stimulus& stimulus, PictureNotes& notes) const {
    notes.warnings.clear();
    if (auto partners = PartnersWarning(stimulus, plan_.values)) notes.warnings.push_back(*partners);
    if (auto nothing = NothingDrawnWarning(stimulus, options_.picture, plan_.values)) {
      notes.warnings.push_back(*nothing);
    }
  }

  // A stack: its frames drawn as its file is written, one at a time, so that
  // a stack never holds more than one drawn frame (a video holds its file in
  // memory until it ends, a TIFF waits on disk, an NPY file nothing). The
  // pairs of the frames are written as they come into a spill file beside
  // their file, which follows and copies it.
  void MakeStack(const Picture& p, size_t index, std::vector<OutputFile>& files) {
    files.resize(pairs_ ? 2 : 1);
    files[0].name = p.file;
    files[0].bytes.clear();
    pairs_spill_.reset();
    files[0].stream = [this, &p, index,
                       record = PictureRecord(plan_, options_, index, command_line_)](const OutputFile::Sink& sink) {
      PictureNotes& notes = notes_[index];
      notes.drawn.assign(p.stack, DrawnPicture{});
      const double rate = options_.sequence.frame_rate.value_or(kDefaultVideoFrameRate);
      StackEncoder stack(p.file, plan_.values.CanvasWidth, plan_.values.CanvasHeight, p.stack, rate, &record, sink);
      if (pairs_)
        pairs_spill_ = std::make_unique<SpillFile>(std::filesystem::path(p.pairs_file).parent_path().string());
      for (uint32_t f = 0; f < p.stack; ++f) {
        const bool warn = warn_at_[index] && f == 0;
        const Stimulus& frame = frames_.Draw(p.Request(), f, true, pairs_ || warn);
        notes.drawn[f] = DrawnPicture{frame.pairs_drawn, frame.signal_pairs_drawn};
        if (warn) Warn(frame, notes);
        if (pairs_) {
          WritePairsText(
              frame, [&](const char* data, size_t size) { pairs_spill_->Append(data, size); }, f, f == 0);
        }
        stack.Add(frame.picture);
        ShowStackProgress(f + 1, p.stack);
      }
      stack.Finish();
    };
    if (pairs_) {
      files[1].name = p.pairs_file;
      files[1].bytes.clear();
      files[1].stream = [this](const OutputFile::Sink& sink) {
        pairs_spill_->CopyTo(sink);
        pairs_spill_.reset();
      };
    }
  }

  // The frames drawn of a set's only stack, as a set shows its pictures: at
  // most a hundred times in all.
  void ShowStackProgress(uint32_t done, uint32_t total) const {
    if (stack_progress_ == nullptr ||
        (done != total && uint64_t(done) * 100 / total == uint64_t(done - 1) * 100 / total))
      return;
    *stack_progress_ << '\r' << kProgram << ": frame " << done << " of " << total << std::flush;
    if (done == total) *stack_progress_ << '\n';
  }

  std::ostream* stack_progress_;
  const Options& options_;
  const std::string& command_line_;
  FrameDrawer frames_;
  PictureEncoder encoder_;
  const SetPlan& plan_;
  bool pairs_;
  const std::vector<bool>& warn_at_;
  std::vector<PictureNotes>& notes_;
  std::unique_ptr<SpillFile> pairs_spill_;  // a stack's pairs file, as its frames come
};

// The processors this process may run on.
int ProcessorCount() {
  cpu_set_t set;
  if (::sched_getaffinity(0, sizeof(set), &set) == 0) return std::max(CPU_COUNT(&set), 1);
  return int(std::max(std::thread::hardware_concurrency(), 1u));
}

// Workers for the set: as asked, but no more than there are pictures, and
// few enough that their memory (surfaces, file bytes, dot field, pairs and,
// for a research picture, its levels) stays within what one worker of the
// largest size takes, so that a set that fits in memory with one job fits
// with many.
// The stack a new thread reserves.
uint64_t ThreadStackBytes() {
  rlimit stack{};
  if (::getrlimit(RLIMIT_STACK, &stack) == 0 && stack.rlim_cur != RLIM_INFINITY) return stack.rlim_cur;
  return uint64_t{8} << 20;
}

// The address space the process holds now.
uint64_t AddressSpaceBytes() {
  std::ifstream statm("/proc/self/statm");
  uint64_t pages = 0;
  statm >> pages;
  return pages * uint64_t(::sysconf(_SC_PAGESIZE));
}

int Jobs(const Options& options, const SetPlan& plan, bool pairs_files) {
  const uint64_t asked = options.set.jobs > 0 ? options.set.jobs : uint64_t(ProcessorCount());
  const StimulusSettings& v = plan.values;
  const auto side = [](int32_t n) { return uint64_t(std::max(n, 0)); };
  const auto cells = [](int32_t canvas, int32_t block) {
    return uint64_t(std::max(canvas, 0)) / uint64_t(std::max<int64_t>(std::llabs(int64_t{block}), 1)) + 1;
  };
  const uint64_t pixels = side(v.CanvasWidth) * side(v.CanvasHeight);
  const uint64_t cell_count = cells(v.CanvasWidth, v.BlockSizeX) * cells(v.CanvasHeight, v.BlockSizeY);
  // Surface and file bytes; the dot field, a pair record and its keys per
  // cell; a pairs file's line per cell.
  uint64_t per_worker = pixels * 4u * 2u + cell_count * (6u * 4u + sizeof(PairRecord) + 16u);
  if (pairs_files) per_worker += cell_count * 128u;
  // The scratch surface, the levels as doubles and the grey picture.
  if (options.picture.research.ChangesPicture()) per_worker += pixels * (4u + 8u + 1u);
  // A TIFF stack holds its pages (a byte a pixel at most) until it ends,
  // and then its file's bytes as they are written.
  if (!plan.pictures.empty() && plan.pictures.front().stack > 0 &&
      PictureFormatOf(plan.pictures.front().file) == PictureFormat::Tiff) {
    per_worker += pixels * plan.pictures.front().stack * 2u;
  }
  // Each worker's thread reserves its stack, which counts against a limit on
  // the address space.
  per_worker += ThreadStackBytes();
  uint64_t budget = std::max<uint64_t>(DrawingSurface::kMaxPixelBytes * 2u, per_worker);
  uint64_t per_worker_space = per_worker;
  // A limit on the address space (ulimit -v) holds what the process has
  // already and what its other threads reserve: the workers take at most
  // half of what is left, so that a set that fits with one job fits with
  // many.
  rlimit space{};
  if (::getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY) {
    // A thread that finds the heap busy gets a heap of its own from the C
    // library, which reserves 64 MiB of address space (glibc's arenas):
    // how many do depends on how the threads meet, so each is counted.
    constexpr uint64_t kThreadHeapBytes = uint64_t{64} << 20;
    per_worker_space += kThreadHeapBytes;
    // The flush threads and the rest (whose little memory one heap holds).
    const uint64_t used = AddressSpaceBytes() + 10u * ThreadStackBytes() + kThreadHeapBytes;
    const uint64_t left = space.rlim_cur > used ? space.rlim_cur - used : 0;
    budget = std::min(budget, left / 2);
  }
  return int(
      std::clamp<uint64_t>(std::min(asked, budget / per_worker_space), 1, std::max<size_t>(plan.pictures.size(), 1)));
}

// Draws and writes the set on the workers, putting each picture and its pairs
// file in place in set order, and its manifest line right after; written
// counts the pictures in place.
void DrawAndWrite(const Options& options, const SetPlan& plan, const std::string& command_line, std::ostream& err,
                  bool show_progress, bool show_stack_progress, ManifestJournal* journal, LandingRecord* landing,
                  size_t& written,
                  FileStage& stage) {
  const size_t total = plan.pictures.size();
  // The partners' warning comes once per stimulus type, from its first picture.
  std::vector<bool> warn_at(total, false);
  std::set<StimulusType> partners_checked;
  for (size_t k = 0; k < total; ++k) warn_at[k] = partners_checked.insert(plan.pictures[k].stimulus).second;
  std::vector<PictureNotes> notes(total);
  SetWriterOptions set_options;
  set_options.jobs = Jobs(options, plan, options.set.pairs.has_value());
  set_options.files_per_picture = options.set.pairs ? 2 : 1;
  set_options.stop = &RunInterruption::Signal();
  // The landing picture's manifest lines, recorded ahead of its files.
  std::string lines;
  set_options.before_landing = [&](size_t k, const std::vector<SafeFileWriter::Identity>& files) {
    const Picture& p = plan.pictures[k];
    lines.clear();
    if (journal) {
      // A stack has a line per frame; any other file one line.
      for (size_t f = 0; f < notes[k].drawn.size(); ++f) {
        lines += ManifestLine(plan, options, k, notes[k].drawn[f], command_line,
                              p.stack > 0 ? std::optional<uint32_t>(uint32_t(f)) : p.frame);
      }
    }
    if (landing) {
      std::vector<LandingFile> landing_files;
      for (size_t j = 0; j < files.size(); ++j) {
        landing_files.push_back({j == 0 ? p.key : p.pairs_key, files[j].device, files[j].inode});
      }
      stage.option = "manifest";
      landing->Begin(landing_files, lines);
      stage.option = "out";
    }
    KillPoint("landing-recorded", k);
  };
  stage.option = "out";
  WriteSet(
      plan.pictures, set_options,
      [&] {
        return std::make_unique<StimulusMaker>(options, plan, command_line, warn_at, notes, set_options.stop,
                                               show_stack_progress ? &err : nullptr);
      },
      [&](size_t n) {
        const size_t k = n - 1;
        written = n;
        for (const Warning& warning : notes[k].warnings) {
          err << kProgram << ": warning: " << DescribeWarning(warning, Spelling::CommandLine) << '\n';
        }
        KillPoint("files-placed", k);
        if (journal) {
          stage.option = "manifest";
          journal->AddLines(lines);
          KillPoint("line-written", k);
          if (landing) landing->End();
          stage.option = "out";
        }
        if (show_progress) err << '\r' << kProgram << ": picture " << n << " of " << total << std::flush;
      },
      [&](size_t, size_t file) { stage.option = file == 0 ? "out" : "pairs"; });
}

void PrintUsageError(std::ostream& err, const std::string& reason) {
  err << kProgram << ": " << reason << "\nTry '" << kProgram << " --help'\n";
}

}  // namespace

uint32_t EntropySeedSource::NewSeed() { return EntropySeed(); }

int RunRender(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, SeedSource& seeds,
              bool show_progress) {
  Options options;
  SetPlan plan;
  CheckedPicture checked;
  FileStage stage;
  std::optional<RunRegistry> registry;
  std::optional<ManifestJournal> journal;
  std::optional<LandingRecord> landing;
  const RunInterruption interruption;
  ArmTestHooks();
  const std::string command_line = CommandLine(args);
  const auto fail = [&](const Failure& e) {
    err << kProgram << ": " << DescribeFailure(e, Spelling::CommandLine, stage.option) << '\n';
    return kExitFailure;
  };
  try {
    options = ParseOptions(args);
    if (options.help) {
      errno = 0;
      out << UsageText() << std::flush;
      // A reader that stopped early (`--help | head`) is no failure: it read
      // what it wanted. A full disk still is.
      if (!out && errno != EPIPE) throw Failure("the usage could not be written to standard output");
      return kExitOk;
    }
    if (options.version) {
      out << kProgram << ' ' << kVersion << '\n';
      return kExitOk;
    }
    const uint32_t seed = options.picture.seed ? *options.picture.seed : seeds.NewSeed();
    plan = PlanSet(options, seed, &stage.option);
    checked = {plan.values, plan.levels};
    // No other run writes any of these files meanwhile; then the old
    // manifest, if any, may be replaced only when it records nothing but
    // this set's files.
    // A device (/dev/null, /dev/full) is no file of a set: any number of runs
    // may write to it at once. (A FIFO is: two runs would mix their bytes.)
    std::vector<std::string> keys, names;
    const auto record = [&](const std::string& key, const std::string& name) {
      struct stat st {};
      if (::stat(key.c_str(), &st) == 0 && (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))) return;
      keys.push_back(key);
      names.push_back(name);
    };
    for (const Picture& p : plan.pictures) {
      record(p.key, p.file);
      if (!p.pairs_file.empty()) record(p.pairs_key, p.pairs_file);
    }
    if (!plan.manifest.empty()) record(plan.manifest_key, plan.manifest);
    if (!keys.empty()) registry.emplace(keys, names, std::filesystem::path(keys.front()).parent_path().string());
    // What a run killed while a picture landed left is settled first.
    if (!plan.manifest.empty()) SettleLanding(plan.manifest_key);
    CheckExistingManifest(plan);
    if (!options.picture.seed) {
      // A seed that nobody sees cannot make the pictures again.
      out << "seed: " << seed << std::endl;
      if (!out) throw Failure("the seed could not be written to standard output");
    }
    stage.option = "manifest";
    if (!plan.manifest.empty()) {
      journal.emplace(plan, options, command_line);
      struct stat st {};
      if (::stat(plan.manifest_key.c_str(), &st) == 0 && S_ISREG(st.st_mode)) landing.emplace(plan.manifest_key);
    }
    stage.option = "out";
  } catch (const SetStopped& stopped) {
    err << kProgram << ": interrupted before the first picture\n";
    return 128 + stopped.value;
  } catch (const UsageError& e) {
    PrintUsageError(err, e.what());
    return kExitUsage;
  } catch (const OptionError& e) {
    if (e.usage()) {
      PrintUsageError(err, DescribeOptionError(e, Spelling::CommandLine));
      return kExitUsage;
    }
    err << kProgram << ": " << DescribeOptionError(e, Spelling::CommandLine) << '\n';
    return kExitFailure;
  } catch (const Failure& e) {
    return fail(e);
  } catch (const std::bad_alloc&) {
    return fail(Failure(msg::kOutOfResources));
  }

  for (const Warning& warning : SettingsWarnings(options.picture, checked)) {
    err << kProgram << ": warning: " << DescribeWarning(warning, Spelling::CommandLine) << '\n';
  }
  // A set of one long stack shows its frames instead.
  const bool show_stack_progress = show_progress && plan.pictures.size() == 1 && plan.pictures[0].stack > 1;
  show_progress = show_progress && plan.pictures.size() > 1;
  size_t written = 0;
  const auto stopped_after = [&] {
    return "after " + std::to_string(written) + " of " + std::to_string(plan.pictures.size()) + " pictures" +
           (journal ? "; the manifest lists them" : "");
  };
  const auto interrupted = [&](int signal) {
    if (show_progress || show_stack_progress) err << '\n';
    try {
      if (journal) journal->Finish();
    } catch (const Failure&) {
      // The lines already written stay, on disk or not.
    }
    err << kProgram << ": interrupted " << stopped_after() << '\n';
    return 128 + signal;
  };
  try {
    DrawAndWrite(options, plan, command_line, err, show_progress, show_stack_progress, journal ? &*journal : nullptr,
                 landing ? &*landing : nullptr, written, stage);
    stage.option = "manifest";
    if (journal) journal->Finish();
  } catch (const SetStopped& stopped) {
    return interrupted(stopped.value);
  } catch (const std::exception& e) {
    // A failure that a signal brought about (a write it interrupted) is the
    // signal's.
    if (const int signal = RunInterruption::Signal().load(); signal != 0) return interrupted(signal);
    if (show_progress || show_stack_progress) err << '\n';
    const auto* failure = dynamic_cast<const Failure*>(&e);
    if (dynamic_cast<const std::bad_alloc*>(&e)) {
      // Named by the canvas whose pictures took more than there is.
      err << kProgram << ": "
          << PictureOutOfMemory(plan.values.CanvasWidth, plan.values.CanvasHeight, Spelling::CommandLine).message
          << '\n';
    } else {
      fail(failure ? *failure : Failure(e.what()));
    }
    if (written > 0) err << kProgram << ": stopped " << stopped_after() << '\n';
    return kExitFailure;
  }
  if (show_progress) err << '\n';
  return kExitOk;
}

}  // namespace vorlane::render
