#include "render_run.h"

#include <new>
#include <optional>

#include "failure.h"
#include "manifest.h"
#include "pattern_engine.h"
#include "picture_writer.h"
#include "render_form.h"
#include "render_options.h"
#include "save_target.h"
#include "set_lock.h"
#include "set_plan.h"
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

void DrawAndWrite(const Options& options, const SetPlan& plan, std::ostream& err, bool show_progress,
                  size_t& written) {
  RenderForm form;
  // Every field but the SN ratio, which is set per picture below.
  for (const FieldInfo& info : kFields) {
    if (info.field != Field::SNRatio) form.SetText(info.field, options.Text(info.field));
  }
  form.SetSelector(Selector::PairStyle, options.pair_style);
  form.SetSelector(Selector::FieldShape, options.field_shape);

  DrawingSurface surface(kStartPictureWidth, kStartPictureHeight);
  FixedClock clock;
  RandomSource random(clock);
  PatternEngine engine(form, surface, random);
  const size_t total = plan.pictures.size();
  for (const Picture& p : plan.pictures) {
    form.SetText(Field::SNRatio, p.sn.text);
    // The selector already shows the type: the draw is a single pass.
    form.SetSelector(Selector::StimulusType, p.stimulus);
    clock.Set(p.seed);
    engine.Draw(p.stimulus);
    WritePicture(surface, p.file);
    ++written;
    if (show_progress) err << '\r' << kProgram << ": picture " << written << " of " << total << std::flush;
  }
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
