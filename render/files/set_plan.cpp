#include "set_plan.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <set>

#include "failure.h"
#include "file_set.h"
#include "name_pattern.h"
#include "picture_format.h"
#include "png_encoder.h"
#include "safe_file.h"
#include "save_target.h"
#include "seeds.h"

namespace vorlane::render {

namespace fs = std::filesystem;

namespace {

// Each name of the set, found once as the save will find it: checked,
// claimed, and its folder cleared of temporary files of killed runs.
class NameChecks {
 public:
  NameChecks(FileSet& files, std::string* stage) : files_(files), stage_(stage) {}
  std::string Take(const std::string& name, const char* option, const FileSet::Owner& owner,
                   const std::function<void(const FileSet::Owner&)>& refuse) {
    if (stage_) *stage_ = option;
    const std::optional<SaveTarget> target = FindSaveTarget(name);
    if (target && cleaned_.insert(target->folder).second) RemoveStaleTemporaries(target->folder);
    check_.Check(name, target);
    return files_.Claim(name, target, owner, refuse);
  }

 private:
  FileSet& files_;
  std::string* stage_;
  SaveTargetCheck check_;
  std::set<std::string> cleaned_;
};

// A picture name whose extension names no format the program writes.
void CheckFormat(const std::string& file) {
  if (!PictureFormatOf(file)) {
    throw OptionError("out", "'" + file +
                                 "' is not a format vorlane-render writes; end the name in .bmp, .png, .tif "
                                 "or .tiff");
  }
}

}  // namespace

SetPlan PlanSet(const Options& options, uint32_t seed, std::string* file_option) {
  const PictureSettings& settings = options.picture;
  const CheckedPicture checked = CheckPicture(settings);
  SetPlan plan;
  plan.values = checked.values;
  plan.levels = checked.levels;
  const std::vector<SnLevel>& levels = checked.levels;
  const uint64_t total = uint64_t{settings.stimuli.size()} * levels.size() * options.set.repeat;
  if (total > kMaxPictures) {
    throw UsageError("the set would have " + std::to_string(total) + " pictures; a set has at most " +
                     std::to_string(kMaxPictures));
  }

  const NamePattern pattern(options.set.out, "out");
  std::optional<NamePattern> pairs_pattern;
  if (options.set.pairs) pairs_pattern.emplace(*options.set.pairs, "pairs");

  FileSet files;
  NameChecks names(files, file_option);
  files.Reserve(static_cast<size_t>(total) * (pairs_pattern ? 2 : 1) + 1);
  plan.pictures.reserve(static_cast<size_t>(total));
  std::string hint;  // what would tell the pictures apart
  if (levels.size() > 1) hint += " {sn}";
  if (options.set.repeat > 1) hint += " {n} or {seed}";
  if (settings.stimuli.size() > 1) hint += " {stimulus}";
  for (StimulusType stimulus : settings.stimuli) {
    for (const SnLevel& level : levels) {
      for (uint32_t n = 0; n < options.set.repeat; ++n) {
        // One picture: the seed itself, the window's clock reading. Several:
        // seeds derived from it, which share no structure (seeds.h).
        const uint32_t picture_seed = options.set.repeat > 1 ? DerivedSeed(seed, n, SeedUse::Repeat) : seed;
        Picture p{pattern.Expand(stimulus, level.value, picture_seed, n), {}, stimulus, level, picture_seed, n, {}, {}};
        const size_t index = plan.pictures.size();
        CheckFormat(p.file);
        p.key = names.Take(
            p.file, "out", {FileSet::Owner::Kind::Picture, p.file, index}, [&](const FileSet::Owner& earlier) {
              const Picture& first = plan.pictures[earlier.index];
              throw OptionError("out", "pictures " + std::to_string(earlier.index + 1) + " and " +
                                           std::to_string(index + 1) + " would both be written to '" + p.file +
                                           "' (first '" + first.file + "'); name each picture apart with" + hint);
            });
        plan.pictures.push_back(std::move(p));
      }
    }
  }

  if (options.set.manifest || plan.pictures.size() > 1) {
    if (options.set.manifest) {
      plan.manifest = *options.set.manifest;
    } else {
      const fs::path folder = fs::path(plan.pictures.front().file).parent_path();
      plan.manifest = (folder / "manifest.csv").string();
    }
    plan.manifest_key = names.Take(plan.manifest, "manifest", {FileSet::Owner::Kind::Manifest, plan.manifest, 0},
                                   [&](const FileSet::Owner& earlier) {
                                     throw UsageError("the manifest '" + plan.manifest + "' would overwrite " +
                                                      earlier.Describe(true) + "; choose another name with --manifest");
                                   });
  }

  if (pairs_pattern) {
    for (Picture& p : plan.pictures) {
      p.pairs_file = pairs_pattern->Expand(p.stimulus, p.sn.value, p.seed, p.n);
      p.pairs_key =
          names.Take(p.pairs_file, "pairs", {FileSet::Owner::Kind::PairsFile, p.pairs_file, 0},
                     [&](const FileSet::Owner& earlier) {
                       throw OptionError("pairs", "'" + p.pairs_file + "' would overwrite " + earlier.Describe(false) +
                                                      "; name each pairs file apart with the placeholders of {--out}");
                     });
    }
  }

  if (!PngTakesSize(plan.values.CanvasWidth, plan.values.CanvasHeight)) {
    for (const Picture& p : plan.pictures) {
      if (PictureFormatOf(p.file) == PictureFormat::Png)
        CheckPngSize(plan.values.CanvasWidth, plan.values.CanvasHeight, p.file);
    }
  }
  if (file_option) *file_option = "out";
  return plan;
}

}  // namespace vorlane::render
