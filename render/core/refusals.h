#pragma once
// The core's exceptions turned into the front door's typed refusals: the one
// place where an unknown setting, a refused value, a failure of the engine or
// memory that gives out is worded for a front end.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "vorlane/vorlane.h"

namespace vorlane::render {

// A keyword that names no setting of a call: nearest is the nearest
// setting's table name ("sn-ratio" for "sn"), or empty.
struct UnknownSetting : std::runtime_error {
  UnknownSetting(std::string given, std::string near)
      : std::runtime_error("unknown setting '" + given + "'"), keyword(std::move(given)), nearest(std::move(near)) {}
  std::string keyword;
  std::string nearest;
};

// "unknown setting 'sn'; did you mean 'sn_ratio'?" or, on the command line,
// "unknown option '--sn'; did you mean --sn-ratio?".
std::string UnknownText(std::string_view given, std::string_view nearest, api::Spelling spelling);

// The refusal of memory that gives out for a picture of width x height
// pixels, named by the canvas option of its larger side.
api::Refusal PictureOutOfMemory(int64_t width, int64_t height, api::Spelling spelling);

// The refusal of memory that gives out for frames of that shape, named by
// the frames option, with the figure.
api::Refusal FramesOutOfMemory(const api::FrameShape& shape, api::Spelling spelling);

// The refusal of the exception being handled (call it in a catch block):
// UnknownSetting, OptionError, UsageError, Failure (a file's failure named
// by file_option), std::bad_alloc. Rethrows anything else.
api::Refusal RefusalOfCurrent(api::Spelling spelling, std::string_view file_option = "");

}  // namespace vorlane::render
