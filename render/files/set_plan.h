#pragma once
// The plan of a stimulus set: every picture with its files, stimulus type, SN
// level and seed, made and checked before anything is drawn or written.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "options.h"
#include "picture_check.h"
#include "stimulus.h"

namespace vorlane::render {

struct Picture {
  std::string file;  // the expanded output name
  std::string key;   // the file's absolute, normalised path
  StimulusType stimulus;
  SnLevel sn;
  uint32_t seed;
  uint32_t n;              // index within the repeats of its level, from 0
  std::string pairs_file;  // empty without --pairs
  std::string pairs_key;   // its absolute, normalised path
  // Of a sequence (--frames), seed being the sequence's: the frame the file
  // holds, when it holds one ({frame} in its name); the frames it holds, when
  // it is a stack (0 otherwise).
  std::optional<uint32_t> frame = std::nullopt;
  uint32_t stack = 0;
  PictureSpec Request() const { return {stimulus, sn, seed}; }
};

struct SetPlan {
  // In the order they are drawn: stimulus types in the order given, then SN
  // levels, then repeats.
  std::vector<Picture> pictures;
  // The converted numeric settings (SNRatio the first level's; each picture
  // has its own) and the levels.
  StimulusSettings values;
  std::vector<SnLevel> levels;
  std::string manifest;  // empty when the set gets none
  std::string manifest_key;
};

// Checks the picture settings (CheckPicture: Failure naming its fields,
// OptionError), lays out the set from the seed S, and checks every name as
// it comes, so that a refusal answers at once whatever the set's size: its
// format (OptionError), that the save could write it (Failure "ファイル %s
// を作成できません"; *file_option then names the option of the file: "out",
// "pairs" or "manifest"), and that no two of the set's files are one file
// (OptionError, UsageError: two pictures, a picture and a pairs file, the
// manifest and either). A PNG side above what PNG takes is refused too
// (Failure). The temporary files that runs ended by kill -9 left in the
// set's folders are removed. With --frames, each picture is a sequence:
// a file a frame ({frame} in the name) or one stack file (a format that
// holds stacks; StackFormatRefusal's message for one this build does not
// write), refused (OptionError) otherwise, and so is a lifetime that cannot
// hold (CheckLifetime).
SetPlan PlanSet(const Options& options, uint32_t seed, std::string* file_option = nullptr);

}  // namespace vorlane::render
