#include "render_run.h"

#include <sched.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <thread>

#include "failure.h"
#include "manifest.h"
#include "pattern_engine.h"
#include "picture_writer.h"
#include "render_form.h"
#include "render_options.h"
#include "save_target.h"
#include "set_lock.h"
#include "set_plan.h"
#include "set_writer.h"
#include "version.h"

namespace vorlane::render {

namespace {

constexpr const char* kProgram = "vorlane-render";

// Refuses, before anything is drawn, a name that the save would refuse: each
// is followed as the save will follow it (links, ".."), and a file must be
// creatable in its folder, or the file there writable.
void CheckTargets(const SetPlan& plan) {
  SaveTargetCheck check;
  for (const Picture& p : plan.pictures) check.Check(p.file);
  if (!plan.manifest.empty()) check.Check(plan.manifest);
}

// One worker's engine: the window's form, surface, clock and random source.
class EngineMaker : public PictureMaker {
 public:
  explicit EngineMaker(const Options& options) : random_(clock_), engine_(form_, surface_, random_) {
    // Every field but the SN ratio, which is set per picture.
    for (const FieldInfo& info : kFields) {
      if (info.field != Field::SNRatio) form_.SetText(info.field, options.Text(info.field));
    }
    form_.SetSelector(Selector::PairStyle, options.pair_style);
    form_.SetSelector(Selector::FieldShape, options.field_shape);
  }

  void Make(const Picture& p, size_t, std::vector<OutputFile>& files) override {
    form_.SetText(Field::SNRatio, p.sn.text);
    // The selector already shows the type: the draw is a single pass.
    form_.SetSelector(Selector::StimulusType, p.stimulus);
    clock_.Set(p.seed);
    engine_.Draw(p.stimulus);
    files.resize(1);
    files[0].name = p.file;
    encoder_.Encode(surface_, p.file, files[0].bytes);
  }

 private:
  RenderForm form_;
  DrawingSurface surface_{kStartPictureWidth, kStartPictureHeight};  // as the window's picture starts
  FixedClock clock_;
  RandomSource random_;
  PatternEngine engine_;
  PictureEncoder encoder_;
};

// The processors this process may run on.
int ProcessorCount() {
  cpu_set_t set;
  if (::sched_getaffinity(0, sizeof(set), &set) == 0) return std::max(CPU_COUNT(&set), 1);
  return int(std::max(std::thread::hardware_concurrency(), 1u));
}

// Workers for the set: as asked, but no more than there are pictures, and
// few enough that their memory (surface, file bytes and dot field each) stays
// within what one worker of the largest size takes, so that a set that fits
// in memory with one job fits with many.
int Jobs(const Options& options, const SetPlan& plan) {
  const uint64_t asked = options.jobs > 0 ? options.jobs : uint64_t(ProcessorCount());
  const StimulusSettings& v = plan.values;
  const auto side = [](int32_t n) { return uint64_t(std::max(n, 0)); };
  const auto cells = [](int32_t canvas, int32_t block) {
    return uint64_t(std::max(canvas, 0)) / uint64_t(std::max<int64_t>(std::llabs(int64_t{block}), 1)) + 1;
  };
  const uint64_t per_worker = side(v.CanvasWidth) * side(v.CanvasHeight) * 4u * 2u +
                              cells(v.CanvasWidth, v.BlockSizeX) * cells(v.CanvasHeight, v.BlockSizeY) * 6u * 4u;
  const uint64_t budget = std::max<uint64_t>(DrawingSurface::kMaxPixelBytes * 2u, per_worker);
  return int(std::clamp<uint64_t>(std::min(asked, budget / per_worker), 1, std::max<size_t>(plan.pictures.size(), 1)));
}

void DrawAndWrite(const Options& options, const SetPlan& plan, std::ostream& err, bool show_progress, size_t& written) {
  SetWriterOptions set_options;
  set_options.jobs = Jobs(options, plan);
  const size_t total = plan.pictures.size();
  WriteSet(
      plan.pictures, set_options, [&] { return std::make_unique<EngineMaker>(options); },
      [&](size_t n) {
        written = n;
        if (show_progress) err << '\r' << kProgram << ": picture " << written << " of " << total << std::flush;
      });
}

}  // namespace

int RunRender(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, Clock& clock,
              bool show_progress) {
  Options options;
  SetPlan plan;
  std::optional<SetLock> lock;
  try {
    options = ParseOptions(args);
    if (options.help) {
      out << UsageText() << std::flush;
      if (!out) throw Failure(std::string(kProgram) + ": the usage could not be written to standard output");
      return kExitOk;
    }
    if (options.version) {
      out << kProgram << ' ' << kVersion << '\n';
      return kExitOk;
    }
    const uint32_t seed = options.seed ? *options.seed : clock.MillisecondsSinceMidnight();
    plan = PlanSet(options, seed);
    CheckTargets(plan);
    if (!plan.manifest.empty()) lock.emplace(plan.manifest);
    if (!options.seed) {
      // A seed that nobody sees cannot make the pictures again.
      out << "seed: " << seed << std::endl;
      if (!out) throw Failure(std::string(kProgram) + ": the seed could not be written to standard output");
    }
  } catch (const UsageError& e) {
    err << kProgram << ": " << e.what() << "\n\n" << UsageText();
    return kExitUsage;
  } catch (const Failure& e) {
    err << e.what() << '\n';
    return kExitFailure;
  } catch (const std::bad_alloc&) {
    err << msg::kOutOfResources << '\n';
    return kExitFailure;
  }

  show_progress = show_progress && plan.pictures.size() > 1;
  size_t written = 0;
  try {
    DrawAndWrite(options, plan, err, show_progress, written);
    if (!plan.manifest.empty()) {
      if (lock) lock->ManifestComing();
      WriteManifest(plan);
    }
  } catch (const std::exception& e) {
    if (show_progress) err << '\n';
    err << (dynamic_cast<const std::bad_alloc*>(&e) ? msg::kOutOfResources : e.what()) << '\n';
    if (written > 0) {
      err << kProgram << ": stopped after " << written << " of " << plan.pictures.size()
          << " pictures; no manifest was written\n";
    }
    return kExitFailure;
  }
  if (show_progress) err << '\n';
  return kExitOk;
}

}  // namespace vorlane::render
