#include "render_run.h"

#include <sys/stat.h>

#include <filesystem>
#include <new>
#include <set>

#include "failure.h"
#include "manifest.h"
#include "pattern_engine.h"
#include "picture_writer.h"
#include "render_form.h"
#include "render_options.h"
#include "set_plan.h"

namespace vorlane::render {

namespace {

constexpr const char* kProgram = "vorlane-render";

// Refuses, before anything is drawn, a name whose folder does not exist or
// that names a folder: the save would fail there with the same message.
void CheckTargets(const SetPlan& plan) {
  namespace fs = std::filesystem;
  std::set<std::string> good_folders;
  const auto check = [&](const std::string& file, const std::string& key) {
    struct stat st {};
    if (file.empty() || (::stat(key.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) {
      throw Failure(msg::CannotCreate(file));
    }
    const std::string folder = fs::path(key).parent_path().string();
    if (good_folders.count(folder)) return;
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) throw Failure(msg::CannotCreate(file));
    good_folders.insert(folder);
  };
  for (const Picture& p : plan.pictures) check(p.file, p.key);
  if (!plan.manifest.empty()) check(plan.manifest, plan.manifest_key);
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
  try {
    options = ParseOptions(args);
    if (options.help) {
      out << UsageText();
      return kExitOk;
    }
    const uint32_t seed = options.seed ? *options.seed : clock.MillisecondsSinceMidnight();
    plan = PlanSet(options, seed);
    CheckTargets(plan);
    if (!options.seed) out << "seed: " << seed << std::endl;
  } catch (const UsageError& e) {
    err << kProgram << ": " << e.what() << "\n\n" << UsageText();
    return kExitUsage;
  } catch (const Failure& e) {
    err << e.what() << '\n';
    return kExitFailure;
  }

  show_progress = show_progress && plan.pictures.size() > 1;
  size_t written = 0;
  try {
    DrawAndWrite(options, plan, err, show_progress, written);
    if (!plan.manifest.empty()) WriteManifest(plan);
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
