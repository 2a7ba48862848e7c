/*
 * Lays out a set in draw order (stimulus types, SN levels, repeats, frames) and checks each name
 * as it is made, so a bad name stops the plan before anything is drawn. Every name, whether
 * picture, manifest or pairs file, goes through one NameChecks. NameChecks finds the save target,
 * clears each folder of stale temporaries once, checks that the file can be written, and claims
 * the name in a shared FileSet, whose refusal callback throws on a clash. Pictures are claimed
 * first, then the manifest, then the pairs files, so a clash always names the earlier file in that
 * order.
 */
#include "set_plan.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <set>

#include "failure.h"
#include "file_set.h"
#include "frames.h"
#include "interruption.h"
#include "name_pattern.h"
#include "picture_format.h"
#include "png_encoder.h"
#include "safe_file.h"
#include "save_target.h"
#include "seeds.h"
#include "set_writer.h"
#include "stack_encoder.h"

namespace vorlane::render {

namespace fs = std::filesystem;

namespace {

// Each name of the set, found once as the save will find it: checked,
// claimed, and its folder cleared of temporary files of killed runs.
class NameChecks {
 public:
  // stage may be null. When it is given, it names the option whose file was last taken, so a
  // Failure thrown by Check or Claim can be traced to "out", "pairs" or "manifest".
  NameChecks(FileSet& files, std::string* stage) : files_(files), stage_(stage) {}
  std::string Take(const std::string& name, const char* option, const FileSet::Owner& owner,
                   const std::function<void(const FileSet::Owner&)>& refuse) {
    // Set before any check runs, so it already names this file if the check throws.
    if (stage_) *stage_ = option;
    // Laying out a large set takes a while: a signal is answered within it.
    if (++taken_ % 1024 == 0) {
      if (const int signal = RunInterruption::Signal().load(); signal != 0) throw SetStopped{signal};
    }
    const std::optional<SaveTarget> target = FindSaveTarget(name);
    // insert().second is true only the first time a folder is seen, so each folder is cleared once
    // however many names share it. No folder is cleared when no target is found.
    if (target && cleaned_.insert(target->folder).second) RemoveStaleTemporaries(target->folder);
    check_.Check(name, target);
    // refuse is expected to throw. The returned key becomes the Picture's (or the manifest's or
    // pairs file's) key.
    return files_.Claim(name, target, owner, refuse);
  }

 private:
  FileSet& files_;
  std::string* stage_;
  SaveTargetCheck check_;
  std::set<std::string> cleaned_;
  uint64_t taken_ = 0;
};

// A picture name whose extension names no format the program writes, or
// one that does not hold what the set makes of each picture: a stack when
// its frames are not numbered, a picture (or a frame) otherwise.
void CheckFormat(const std::string& file, const SequenceOptions& sequence, bool frame_files) {
  // The checks run in order and the first that fails throws.
  const std::optional<PictureFormat> format = PictureFormatOf(file);
  if (!format) {
    throw OptionError("out", "'" + file +
                                 "' is not a format vorlane-render writes; end the name in .bmp, .png, .tif, "
                                 ".tiff, .npy, .mkv or .webm");
  }
  // A format that only holds stacks needs --frames.
  if (StackOnly(*format) && !sequence.frames) {
    throw OptionError("out", "'" + file +
                                 "' holds a stack of frames: give {--frames} N, or end the name in .bmp, "
                                 ".png, .tif or .tiff");
  }
  // A stack-only format with {frame} would hold one frame per file.
  if (StackOnly(*format) && frame_files) {
    throw OptionError("out", "'" + file + "' holds a whole sequence: leave {frame} out of the name");
  }
  // value_or(1) lets a still picture through. --frames 5 with "a.png" and no {frame} is refused,
  // because the five frames would need one file.
  if (sequence.frames.value_or(1) > 1 && !frame_files && !HoldsStack(*format)) {
    throw OptionError("out", "'" + file + "' holds one picture: number the " + std::to_string(*sequence.frames) +
                                 " frames with {frame} in the name, or write a stack (.npy, .tif, .tiff, .mkv "
                                 "or .webm)");
  }
  // A stack file whose format this build does not write gets StackFormatRefusal's own message.
  if (!frame_files && sequence.frames) {
    if (const std::string refusal = StackFormatRefusal(*format); !refusal.empty()) {
      throw OptionError("out", "'" + file + "': " + refusal, false);
    }
  }
}

// The options of a sequence that need one.
void CheckSequence(const Options& options, const NamePattern& pattern) {
  const SequenceOptions& sequence = options.sequence;
  // Without --frames, each option that only means something for a sequence is refused.
  if (!sequence.frames) {
    if (pattern.Uses("frame")) throw OptionError("out", "{frame} numbers the frames of {--frames}, which is not given");
    if (sequence.frame_rate) throw OptionError("frame-rate", "is the rate of the frames of {--frames}, not given");
    if (sequence.lifetime > 0)
      throw OptionError("lifetime",
                        "is the life of pairs over the frames of {--frames}, "
                        "not given");
  }
  // Called with or without --frames.
  CheckLifetime(options.picture, sequence.lifetime);
}

}  // namespace

SetPlan PlanSet(const Options& options, uint32_t seed, std::string* file_option) {
  const PictureSettings& settings = options.picture;
  const CheckedPicture checked = CheckPicture(settings);
  SetPlan plan;
  plan.values = checked.values;
  plan.levels = checked.levels;
  const std::vector<SnLevel>& levels = checked.levels;
  const NamePattern pattern(options.set.out, "out");
  std::optional<NamePattern> pairs_pattern;
  if (options.set.pairs) pairs_pattern.emplace(*options.set.pairs, "pairs");
  CheckSequence(options, pattern);
  const SequenceOptions& sequence = options.sequence;
  // A file a frame, or a file a picture (a stack of its frames, or a still
  // picture).
  // A single frame may go to a picture's format without {frame}.
  const bool holds_stack = HoldsStack(PictureFormatOf(options.set.out).value_or(PictureFormat::Bmp));
  // --frames 1 with "a.png" gives one frame file per picture. --frames 1 with "a.tif" gives a
  // one-frame stack.
  const bool frame_files = sequence.frames && (pattern.Uses("frame") || (!holds_stack && *sequence.frames == 1));
  const uint32_t files_per_picture = frame_files ? *sequence.frames : 1;

  // Counted in 64 bits before the check. For example, 2 stimuli × 3 levels × repeat 4 × 10 frame
  // files gives 240.
  const uint64_t total = uint64_t{settings.stimuli.size()} * levels.size() * options.set.repeat * files_per_picture;
  if (total > kMaxPictures) {
    throw UsageError("the set would have " + std::to_string(total) + (frame_files ? " frame files" : " pictures") +
                     "; a set has at most " + std::to_string(kMaxPictures));
  }
  if (pairs_pattern && sequence.frames && !frame_files && pairs_pattern->Uses("frame")) {
    throw OptionError("pairs", "a stack's pairs file holds all its frames, with a frame column: leave {frame} out");
  }

  FileSet files;
  NameChecks names(files, file_option);
  // Room for each picture, one pairs file per picture when --pairs is given, and the manifest.
  files.Reserve(static_cast<size_t>(total) * (pairs_pattern ? 2 : 1) + 1);
  plan.pictures.reserve(static_cast<size_t>(total));
  // Only the dimensions that hold more than one value are suggested.
  std::string hint;  // what would tell the pictures apart
  if (levels.size() > 1) hint += " {sn}";
  if (options.set.repeat > 1) hint += " {n} or {seed}";
  if (settings.stimuli.size() > 1) hint += " {stimulus}";
  if (frame_files) hint += " {frame}";
  for (StimulusType stimulus : settings.stimuli) {
    for (const SnLevel& level : levels) {
      for (uint32_t n = 0; n < options.set.repeat; ++n) {
        // One picture: the seed itself, the window's clock reading. Several:
        // seeds derived from it, which share no structure (seeds.h).
        const uint32_t picture_seed = options.set.repeat > 1 ? DerivedSeed(seed, n, SeedUse::Repeat) : seed;
        for (uint32_t f = 0; f < files_per_picture; ++f) {
          // key is filled in by Take below, and frame or stack just after this.
          Picture p{pattern.Expand(stimulus, level.value, picture_seed, n, f),
                    {},
                    stimulus,
                    level,
                    picture_seed,
                    n,
                    {},
                    {},
                    std::nullopt,
                    0};
          if (frame_files) {
            p.frame = f;
          } else if (sequence.frames) {
            p.stack = *sequence.frames;
          }
          // The index the picture will have once pushed. The refusal message counts pictures from
          // 1.
          const size_t index = plan.pictures.size();
          // Every expanded name is checked, because the placeholders change the name.
          CheckFormat(p.file, sequence, frame_files);
          p.key = names.Take(
              p.file, "out", {FileSet::Owner::Kind::Picture, p.file, index}, [&](const FileSet::Owner& earlier) {
                // earlier.index is valid here because every claimed picture was already pushed.
                const Picture& first = plan.pictures[earlier.index];
                throw OptionError("out", "pictures " + std::to_string(earlier.index + 1) + " and " +
                                             std::to_string(index + 1) + " would both be written to '" + p.file +
                                             "' (first '" + first.file + "'); name each picture apart with" + hint);
              });
          plan.pictures.push_back(std::move(p));
        }
      }
    }
  }

  // A single picture gets a manifest only when --manifest asks for one.
  if (options.set.manifest || plan.pictures.size() > 1) {
    if (options.set.manifest) {
      plan.manifest = *options.set.manifest;
    } else {
      // For "out/a_{n}.png" the manifest is "out/manifest.csv"; a first file with no folder gives
      // "manifest.csv".
      const fs::path folder = fs::path(plan.pictures.front().file).parent_path();
      plan.manifest = (folder / "manifest.csv").string();
    }
    // Claimed after every picture, so a clash names the picture as the earlier file.
    plan.manifest_key = names.Take(plan.manifest, "manifest", {FileSet::Owner::Kind::Manifest, plan.manifest, 0},
                                   [&](const FileSet::Owner& earlier) {
                                     throw UsageError("the manifest '" + plan.manifest + "' would overwrite " +
                                                      earlier.Describe(true) + "; choose another name with --manifest");
                                   });
  }

  if (pairs_pattern) {
    for (Picture& p : plan.pictures) {
      // Expanded from the picture's own values; stacks and stills expand {frame} as 0.
      p.pairs_file = pairs_pattern->Expand(p.stimulus, p.sn.value, p.seed, p.n, p.frame.value_or(0));
      p.pairs_key =
          names.Take(p.pairs_file, "pairs", {FileSet::Owner::Kind::PairsFile, p.pairs_file, 0},
                     [&](const FileSet::Owner& earlier) {
                       throw OptionError("pairs", "'" + p.pairs_file + "' would overwrite " + earlier.Describe(false) +
                                                      "; name each pairs file apart with the placeholders of {--out}");
                     });
    }
  }

  // The canvas size is checked once, and PNG names are looked at only when PNG cannot take that
  // size.
  if (!PngTakesSize(plan.values.CanvasWidth, plan.values.CanvasHeight)) {
    for (const Picture& p : plan.pictures) {
      if (PictureFormatOf(p.file) == PictureFormat::Png)
        CheckPngSize(plan.values.CanvasWidth, plan.values.CanvasHeight, p.file);
    }
  }
  // On success the stage is left at "out".
  if (file_option) *file_option = "out";
  return plan;
}

}  // namespace vorlane::render
