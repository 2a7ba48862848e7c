/*
 * Lays out a stimulus set before anything is drawn. PlanSet converts the numeric texts in the
 * order the window's draw reads them, checking the dot field's room and divisions where the draw
 * meets them, expands SN levels and output names, and refuses names that land on one file. Two
 * names meet when KeyOf gives them one key, or when they reach one existing hard-linked file with
 * equal device and inode; the manifest is checked against the pictures the same way.
 */
#include "set_plan.h"

#include <filesystem>
#include <map>
#include <unordered_map>

#include "dot_field.h"
#include "drawing_surface.h"
#include "failure.h"
#include "int32_math.h"
#include "int_conversion.h"
#include "picture_writer.h"
#include "render_form.h"
#include "save_target.h"

namespace vorlane::render {

namespace fs = std::filesystem;

std::vector<SnLevel> SnLevels(const std::string& text) {
  // No colon: one level whose text is kept exactly as typed, so the field shows what the user
  // wrote.
  if (text.find(':') == std::string::npos) return {{text, StrToInt(text)}};

  std::vector<std::string> parts;
  size_t start = 0;
  // Every colon splits, so '0::10' gives an empty middle part and '0:50:100:5' gives four parts,
  // refused below.
  for (size_t colon; (colon = text.find(':', start)) != std::string::npos; start = colon + 1) {
    parts.push_back(text.substr(start, colon - start));
  }
  parts.push_back(text.substr(start));
  if (parts.size() != 3) throw UsageError("--sn-ratio: '" + text + "' is not FROM:TO:STEP");
  const int64_t from = StrToInt(parts[0]);
  const int64_t to = StrToInt(parts[1]);
  const int64_t step = StrToInt(parts[2]);
  if (step <= 0) throw UsageError("--sn-ratio: STEP must be above 0 in '" + text + "'");

  // 64-bit arithmetic: no value between FROM and TO leaves the 32-bit range.
  const int64_t count = (from <= to ? to - from : from - to) / step + 1;
  if (static_cast<uint64_t>(count) > kMaxPictures) {
    throw UsageError("--sn-ratio: '" + text + "' gives " + std::to_string(count) + " levels; a set has at most " +
                     std::to_string(kMaxPictures) + " pictures");
  }
  std::vector<SnLevel> levels;
  levels.reserve(static_cast<size_t>(count));
  for (int64_t k = 0; k < count; ++k) {
    // Every value lies between FROM and TO, both 32-bit, so the cast keeps it.
    const auto value = static_cast<int32_t>(from <= to ? from + k * step : from - k * step);
    // The field shows the value as decimal text, as the ramp writes it.
    levels.push_back({std::to_string(value), value});
  }
  return levels;
}

NamePattern::NamePattern(const std::string& pattern) {
  size_t pos = 0;
  while (pos < pattern.size()) {
    // A stretch before the next '{', or to the end when there is none, becomes a literal part;
    // substr with npos takes the rest.
    const size_t open = pattern.find('{', pos);
    if (open != pos) {
      parts_.emplace_back(Part::Literal, pattern.substr(pos, open - pos));
      if (open == std::string::npos) break;
    }
    // A '}' with no '{' before it stays literal; '{a{b}' reads the name 'a{b', refused as unknown,
    // and '{}' is refused for its empty name.
    const size_t close = pattern.find('}', open);
    if (close == std::string::npos) {
      throw UsageError("--out: '{' without '}' in '" + pattern + "'");
    }
    const std::string name = pattern.substr(open + 1, close - open - 1);
    Part part;
    if (name == "sn") {
      part = Part::Sn;
    } else if (name == "seed") {
      part = Part::Seed;
    } else if (name == "stimulus") {
      part = Part::Stimulus;
    } else if (name == "n") {
      part = Part::N;
    } else {
      throw UsageError("--out: unknown placeholder '{" + name +
                       "}'; the placeholders are {sn}, {seed}, {stimulus} and {n}");
    }
    parts_.emplace_back(part, std::string());
    pos = close + 1;
  }
}

bool NamePattern::Uses(std::string_view placeholder) const {
  // An unknown name maps to Literal, which the loop never reports, so Uses answers false for it.
  const Part wanted = placeholder == "sn"         ? Part::Sn
                      : placeholder == "seed"     ? Part::Seed
                      : placeholder == "stimulus" ? Part::Stimulus
                      : placeholder == "n"        ? Part::N
                                                  : Part::Literal;
  for (const auto& [part, text] : parts_) {
    if (part == wanted && part != Part::Literal) return true;
  }
  return false;
}

// 'set/{sn}_{n}.png' with SN -5 and n 2 gives 'set/-5_2.png'; an empty pattern gives an empty
// name.
std::string NamePattern::Expand(StimulusType stimulus, int32_t sn, uint32_t seed, uint32_t n) const {
  std::string name;
  for (const auto& [part, text] : parts_) {
    switch (part) {
      case Part::Literal: name += text; break;
      case Part::Sn: name += std::to_string(sn); break;
      case Part::Seed: name += std::to_string(seed); break;
      case Part::Stimulus: name += StimulusName(stimulus); break;
      case Part::N: name += std::to_string(n); break;
    }
  }
  return name;
}

namespace {

// The file a name finally reaches, found as a save will find it; a name that
// reaches none (a missing folder) is taken as written, made absolute, so
// that two such names of one file still meet. The save refuses those later.
std::optional<SaveTarget> KeyOf(const std::string& name, std::string& key) {
  // A found target's path is the key, so names that reach one file by different spellings share
  // it.
  std::optional<SaveTarget> target = FindSaveTarget(name);
  if (target) {
    key = target->path;
    return target;
  }
  std::error_code ec;
  const fs::path absolute = fs::absolute(name, ec);
  key = ec ? name : absolute.lexically_normal().string();
  return target;
}

// Two names of one file with several hard links: equal device and inode.
using FileId = std::pair<dev_t, ino_t>;
std::optional<FileId> HardLinkedFile(const std::optional<SaveTarget>& target) {
  // Only an existing file with two or more links gets an id; other names are told apart by their
  // keys alone.
  if (!target || !target->exists || target->st.st_nlink < 2) return std::nullopt;
  return FileId{target->st.st_dev, target->st.st_ino};
}

}  // namespace

std::string PathKey(const std::string& name) {
  std::string key;
  KeyOf(name, key);
  return key;
}

namespace {

// What the window's draw meets after the five texts its new dot field reads
// and before the three texts read after it, in its order: room for the grid,
// room for the picture (resized from the start-up picture, the new width at
// the old height first, then the new height), then the two divisions.
void CheckDotField(const StimulusSettings& v) {
  // The grid's room is checked only when both divisions can be made and give at least one column
  // and one row.
  if (Divides(v.CanvasWidth, v.BlockSizeX) && Divides(v.CanvasHeight, v.BlockSizeY)) {
    const int32_t columns = v.CanvasWidth / v.BlockSizeX, rows = v.CanvasHeight / v.BlockSizeY;
    if (columns > 0 && rows > 0 && !DotField::Holds(columns, rows)) throw Failure(msg::kOutOfResources);
  }
  // Both sizes of the resize, the new width at the start-up height and then the full picture, must
  // fit.
  if (!DrawingSurface::Holds(v.CanvasWidth, kStartPictureHeight) ||
      !DrawingSurface::Holds(v.CanvasWidth, v.CanvasHeight)) {
    throw Failure(msg::kOutOfResources);
  }
  // The divisions come after the room checks, so a canvas too large for memory is reported before
  // a block size of 0.
  Div(v.CanvasWidth, v.BlockSizeX);
  Div(v.CanvasHeight, v.BlockSizeY);
}

}  // namespace

void CheckCanvasHasPixels(const StimulusSettings& v) {
  if (v.CanvasWidth <= 0) {
    throw Failure("--canvas-width: " + std::to_string(v.CanvasWidth) +
                  " (a picture needs a canvas at least 1 pixel wide)");
  }
  if (v.CanvasHeight <= 0) {
    throw Failure("--canvas-height: " + std::to_string(v.CanvasHeight) +
                  " (a picture needs a canvas at least 1 pixel high)");
  }
}

SetPlan PlanSet(const Options& options, uint32_t seed) {
  SetPlan plan;
  plan.pair_style = options.pair_style;
  plan.field_shape = options.field_shape;

  // The order in which a draw reads the fields and meets its failures, so
  // that of several faults the one the window would report is reported.
  StimulusSettings& v = plan.values;
  v.BlockSizeX = StrToInt(options.Text(Field::BlockSizeX));
  v.BlockSizeY = StrToInt(options.Text(Field::BlockSizeY));
  v.DotSize = StrToInt(options.Text(Field::DotSize));
  v.CanvasWidth = StrToInt(options.Text(Field::CanvasWidth));
  v.CanvasHeight = StrToInt(options.Text(Field::CanvasHeight));
  // Between the five texts and the SN text, as in the draw: a canvas with no room is reported
  // before an SN text that is not a number.
  CheckDotField(v);
  const std::vector<SnLevel> levels = SnLevels(options.Text(Field::SNRatio));
  // SnLevels never returns an empty list; the first level stands for SNRatio in the shared
  // settings.
  v.SNRatio = levels.front().value;
  v.ShiftDistance = StrToInt(options.Text(Field::ShiftDistance));
  v.Phi = StrToInt(options.Text(Field::Phi));

  const uint64_t total = uint64_t{options.stimuli.size()} * levels.size() * options.repeat;
  if (total > kMaxPictures) {
    throw UsageError("the set would have " + std::to_string(total) + " pictures; a set has at most " +
                     std::to_string(kMaxPictures));
  }

  const NamePattern pattern(options.out);
  plan.pictures.reserve(static_cast<size_t>(total));
  std::unordered_map<std::string, size_t> by_key;
  by_key.reserve(static_cast<size_t>(total));
  std::map<FileId, size_t> by_file;
  for (StimulusType stimulus : options.stimuli) {
    for (const SnLevel& level : levels) {
      for (uint32_t n = 0; n < options.repeat; ++n) {
        // For example seed 4294967295 with n 1 gives seed 0.
        const uint32_t picture_seed = seed + n;  // unsigned: wraps past 2^32 - 1
        Picture p{pattern.Expand(stimulus, level.value, picture_seed, n), {}, stimulus, level, picture_seed, n};
        const std::optional<FileId> id = HardLinkedFile(KeyOf(p.file, p.key));
        const size_t index = plan.pictures.size();
        std::optional<size_t> earlier;
        // A repeated key is a clash; only a fresh key is then compared by device and inode, so
        // by_file holds the first picture of each linked file.
        if (const auto [it, fresh] = by_key.emplace(p.key, index); !fresh) {
          earlier = it->second;
        } else if (id) {
          if (const auto [linked, fresh_file] = by_file.emplace(*id, index); !fresh_file) earlier = linked->second;
        }
        if (earlier) {
          const Picture& first = plan.pictures[*earlier];
          std::string hint;
          // The hint lists only placeholders that vary in this set: with several levels and one
          // repeat, pictures 1 and 2 differ by SN alone.
          if (levels.size() > 1) hint += " {sn}";
          if (options.repeat > 1) hint += " {n} or {seed}";
          if (options.stimuli.size() > 1) hint += " {stimulus}";
          throw UsageError("--out: pictures " + std::to_string(*earlier + 1) + " and " + std::to_string(index + 1) +
                           " would both be written to '" + p.file + "' (first '" + first.file +
                           "'); name each picture apart with" + hint);
        }
        plan.pictures.push_back(std::move(p));
      }
    }
  }

  // A single picture gets a manifest only when one is asked for.
  if (options.manifest || plan.pictures.size() > 1) {
    if (options.manifest) {
      plan.manifest = *options.manifest;
    } else {
      // Beside the first picture; for a bare name such as 'a.png' the parent is empty and the
      // manifest is 'manifest.csv'.
      const fs::path folder = fs::path(plan.pictures.front().file).parent_path();
      plan.manifest = (folder / "manifest.csv").string();
    }
    const std::optional<FileId> id = HardLinkedFile(KeyOf(plan.manifest, plan.manifest_key));
    std::optional<size_t> picture;
    // The manifest clashes with a picture by equal key or, when both are hard-linked, by one
    // device and inode.
    if (const auto it = by_key.find(plan.manifest_key); it != by_key.end()) {
      picture = it->second;
    } else if (const auto linked = id ? by_file.find(*id) : by_file.end(); linked != by_file.end()) {
      picture = linked->second;
    }
    if (picture) {
      throw UsageError("the manifest '" + plan.manifest + "' would overwrite picture " + std::to_string(*picture + 1) +
                       " '" + plan.pictures[*picture].file + "'; choose another name with --manifest");
    }
  }

  // The pixel check comes after every name check, so a name clash is reported before an empty
  // canvas.
  CheckCanvasHasPixels(v);
  // Only when PngTakesSize refuses the size is each picture whose name IsPngName accepts passed to
  // CheckPngSize.
  if (!PngTakesSize(v.CanvasWidth, v.CanvasHeight)) {
    for (const Picture& p : plan.pictures) {
      if (IsPngName(p.file)) CheckPngSize(v.CanvasWidth, v.CanvasHeight, p.file);
    }
  }
  return plan;
}

}  // namespace vorlane::render
