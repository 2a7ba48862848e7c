#pragma once
// What the front ends tell their users: a failure named by the setting it
// comes from, with the window's message and a short English explanation, and
// warnings for values the window takes but that make no stimulus. Each front
// end spells a setting its own way: "--sn-ratio" on the command line,
// "sn_ratio" in Python.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "failure.h"
#include "options.h"
#include "vorlane/vorlane.h"
#include "picture_check.h"
#include "stimulus.h"
#include "warning.h"

namespace vorlane::render {

using api::Spell;
using api::Spelling;

// The message with every "{--option-name}" of it spelled: a message names
// another option so, and each front end spells it its own way.
std::string SpellNames(const std::string& message, Spelling spelling);

// A failure of the engine or of a file, named by its field's option (or, for
// a file, by file_option, a name of the option table):
//   command line: "--sn-ratio: '0.5' は数値ではありません (not a whole number: ...)"
//   Python:       "sn_ratio: '0.5' is not a whole number ('0.5' は数値ではありません)"
std::string DescribeFailure(const Failure& failure, Spelling spelling, std::string_view file_option = "");

// "--background: '256' is not ..." or "background: '256' is not ...".
std::string DescribeOptionError(const OptionError& error, Spelling spelling);


// One warning per value that makes no sense for a stimulus: an SN level below
// 0 or above 100, a dot size of 0 or below (for dots), dots in the
// background's own level.
std::vector<Warning> SettingsWarnings(const PictureSettings& settings, const CheckedPicture& checked);

// Pictures at pixel positions whose level varies (a set of several levels,
// or calls at another level than the last): their mean luminance varies with
// the level, which exact positions avoid. Said once.
Warning PixelLevelsWarning();

// After a picture drawn with its pairs: a warning when no partner point lies
// on the canvas.
std::optional<Warning> PartnersWarning(const Stimulus& stimulus, const StimulusSettings& values);

// After a picture: a warning when it draws no pair at all (an inner aperture
// larger than the field, say), though its grid has cells.
std::optional<Warning> NothingDrawnWarning(const Stimulus& stimulus, const PictureSettings& settings,
                                           const StimulusSettings& values);

// "--sn-ratio: 150 is above 100; ..." or "sn_ratio: 150 is above 100; ...".
std::string DescribeWarning(const Warning& warning, Spelling spelling);

}  // namespace vorlane::render
