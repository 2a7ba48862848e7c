/*
 * Turns engine failures, option errors and warnings into the text a front end shows. Spell is the
 * one place an option name gets its front end's form, and SpellNames applies it to the "{--name}"
 * marks inside a message. DescribeFailure recognises a known set of engine and file messages,
 * names the option of the failure's first field and adds an English explanation; any other message
 * passes through unexplained. The warning builders return Warning values that hold the plain
 * option name and raw text, which DescribeWarning spells only when it is shown.
 */
#include "messages.h"

#include <algorithm>
#include <climits>

#include "option_table.h"

namespace vorlane::api {

// "sn-ratio" becomes "--sn-ratio" on the command line and "sn_ratio" as a keyword, every hyphen
// replaced.
std::string Spell(std::string_view option, Spelling spelling) {
  if (spelling == Spelling::CommandLine) return "--" + std::string(option);
  std::string keyword(option);
  std::replace(keyword.begin(), keyword.end(), '-', '_');
  return keyword;
}

}  // namespace vorlane::api

namespace vorlane::render {

std::string SpellNames(const std::string& message, Spelling spelling) {
  std::string text = message;
  size_t from = 0;
  // Each pass searches from `from`, which moves past the text just put in, so a spelled name is
  // never searched again. A name the option table lacks is left as written and skipped. An
  // unclosed brace ends the loop with the rest unchanged. As a keyword, "needs
  // {--pixels-per-degree}" becomes "needs pixels_per_degree".
  for (size_t open; (open = text.find("{--", from)) != std::string::npos;) {
    const size_t close = text.find('}', open);
    if (close == std::string::npos) break;
    const std::string name = text.substr(open + 3, close - open - 3);
    if (!FindOption(name)) {
      from = close + 1;
      continue;
    }
    const std::string spelled = Spell(name, spelling);
    text.replace(open, close - open + 1, spelled);
    from = open + spelled.size();
  }
  return text;
}

namespace {

bool IsNotANumber(const std::string& message) {
  // A message that starts with a quote and holds the not-a-number phrase. The size test demands at
  // least an opening quote, a character and more.
  return message.size() > 2 && message.front() == '\'' && message.find("' は数値ではありません") != std::string::npos;
}

}  // namespace

std::string DescribeFailure(const Failure& failure, Spelling spelling, std::string_view file_option) {
  const std::string& message = failure.message();
  const std::vector<Field>& fields = failure.fields();
  std::string option;
  std::string why;
  // Without a field there is no option to name, so the message falls through to the plain layout
  // at the end.
  if (IsNotANumber(message) && !fields.empty()) {
    option = OptionOf(fields.front()).name;
    if (spelling == Spelling::Keyword) {
      // The window's message quotes the whole text; so does the explanation.
      const std::string quoted = message.substr(0, message.find("' は数値ではありません") + 1);
      return Spell(option, spelling) + ": " + quoted + " is not a whole number (" + message + ")";
    }
    why = "not a whole number: decimal digits with an optional sign, or hexadecimal after $, x, X, 0x or 0X";
  } else if (message == msg::kDivisionByZero) {
    if (!fields.empty()) option = OptionOf(fields.front()).name;
    why = "a block size of 0 divides the canvas into no cells";
  } else if (message == msg::kIntOverflow) {
    if (!fields.empty()) option = OptionOf(fields.front()).name;
    why = "-2147483648 divided by a block size of -1 overflows";
  } else if (message == msg::kInvalidFloatOp) {
    why = "an invalid real operation: the settings lie outside what the engine is made for";
  } else if (message.rfind("ファイル ", 0) == 0) {
    option = file_option;
    why = "the file cannot be created: its folder is missing, it is a folder, or it may not be written";
  } else if (message == msg::kWriteError) {
    option = file_option;
    why = "writing the file failed, for instance on a full disk";
  } else if (message == msg::kOutOfResources) {
    if (!fields.empty()) option = OptionOf(fields.front()).name;
    why = "not enough memory for the picture";
  }
  const std::string name = option.empty() ? std::string() : Spell(option, spelling) + ": ";
  // Keywords put the English explanation first and the engine's message in parentheses, and the
  // command line does the reverse. Without an explanation, the option name and the message stand
  // alone.
  if (spelling == Spelling::Keyword && !why.empty()) return name + why + " (" + message + ")";
  return name + message + (why.empty() ? std::string() : " (" + why + ")");
}

std::string DescribeOptionError(const OptionError& error, Spelling spelling) {
  return Spell(error.option(), spelling) + ": " + SpellNames(error.what(), spelling);
}

std::vector<Warning> SettingsWarnings(const PictureSettings& settings, const CheckedPicture& checked) {
  std::vector<Warning> warnings;
  // Both start at the far extremes so that the first level replaces them. The empty checks below
  // keep these unread values out of any warning.
  int32_t low = INT32_MAX, high = INT32_MIN;
  for (const SnLevel& level : checked.levels) {
    low = std::min(low, level.value);
    high = std::max(high, level.value);
  }
  if (!checked.levels.empty() && low < 0) {
    warnings.push_back({"sn-ratio", std::to_string(low) + " is below 0; it draws as 0, all pairs noise"});
  }
  if (!checked.levels.empty() && high > 100) {
    warnings.push_back({"sn-ratio", std::to_string(high) + " is above 100; it draws as 100, all pairs signal"});
  }
  const int32_t dot_size = checked.values.DotSize;
  if (settings.pair_style == kDots && dot_size <= 0) {
    warnings.push_back({"dot-size", std::to_string(dot_size) +
                                        (dot_size == 0 ? " draws no dots at all"
                                                       : " is below 0; the dots are drawn up and to the left of "
                                                         "their points")});
  }
  const ResearchOptions& r = settings.research;
  // Needs more than one level: a single level cannot vary within the set.
  if (checked.levels.size() > 1 && PositionsOf(r, settings.pair_style) == Positions::Pixels) {
    warnings.push_back(PixelLevelsWarning());
  }
  // A contrast of 0 already hides every dot, so the polarity warning is given only for a nonzero
  // contrast.
  if (r.contrast == 0) {
    warnings.push_back({"contrast", "0 draws every dot in the background's level"});
  } else if ((r.polarity == Polarity::Black && r.background == 0) ||
             (r.polarity == Polarity::White && r.background == 255)) {
    warnings.push_back({"polarity", std::string(PolarityName(r.polarity)) + " dots on a background of " +
                                        std::to_string(r.background) + " do not show"});
  }
  return warnings;
}

Warning PixelLevelsWarning() {
  return {"positions",
          "pixels: the mean luminance of pictures on whole pixels varies with the signal level (the rounded "
          "pairs' ink and overlap follow their orientation), a cue besides orientation; {--positions} exact draws "
          "every style without it"};
}

std::optional<Warning> PartnersWarning(const Stimulus& stimulus, const StimulusSettings& values) {
  // Pictures drawn without their pairs have none to judge, so they get no warning.
  if (stimulus.pairs.empty() || stimulus.partner_on_canvas) return std::nullopt;
  return Warning{"shift-distance",
                 std::to_string(values.ShiftDistance) + " puts every partner point outside the canvas"};
}

std::optional<Warning> NothingDrawnWarning(const Stimulus& stimulus, const PictureSettings& settings,
                                           const StimulusSettings& values) {
  // The zero tests keep the divisions below from dividing by zero.
  if (stimulus.pairs_drawn > 0 || values.BlockSizeX == 0 || values.BlockSizeY == 0) return std::nullopt;
  // A grid with no cell is not blamed: a canvas 100 wide with a block size of 200 has 0 cells and
  // no warning.
  if (values.CanvasWidth / values.BlockSizeX <= 0 || values.CanvasHeight / values.BlockSizeY <= 0) return std::nullopt;
  // A positive inner aperture is named first; only without one is the field's shape blamed.
  if (settings.research.aperture_inner > 0) {
    return Warning{"aperture-inner", std::to_string(settings.research.aperture_inner) +
                                         " leaves no room for a pair: the picture shows no dot"};
  }
  return Warning{"field",
                 std::string(FieldShapeName(settings.field_shape)) + " takes no pair of the picture: it shows no dot"};
}

std::string DescribeWarning(const Warning& warning, Spelling spelling) {
  return Spell(warning.option, spelling) + ": " + SpellNames(warning.text, spelling);
}

}  // namespace vorlane::render
