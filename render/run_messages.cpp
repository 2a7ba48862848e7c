/*
 * Turns the window's failure messages and doubtful settings into what vorlane-render tells its
 * user. DescribeFailure recognises a message, finds the option behind it from the options' texts
 * or converted values, and appends an English reason; fields are walked in the draw's read order
 * so the named option is the one whose failure the draw meets first. CheckCanvas throws before
 * drawing, while the warning functions only write lines to err.
 */
#include "run_messages.h"

#include <algorithm>
#include <climits>

#include "failure.h"
#include "int_conversion.h"
#include "set_plan.h"

namespace vorlane::render {

namespace {

// The options of the numeric fields in the order a draw reads them, so that a
// text that two fields share is put on the one the window reports.
constexpr std::array<Field, kFieldCount> kReadOrder{Field::BlockSizeX,    Field::BlockSizeY,   Field::DotSize,
                                                    Field::CanvasWidth,   Field::CanvasHeight, Field::SNRatio,
                                                    Field::ShiftDistance, Field::Phi};

// True only when StrToInt refuses the text with Failure; any other exception passes through.
bool Fails(const std::string& text) {
  try {
    StrToInt(text);
    return false;
  } catch (const Failure&) {
    return true;
  }
}

// The option whose text (or one part of an SN range) is the text the message
// quotes.
std::string OptionOfText(const std::string& message, const Options& options) {
  // The first match in read order wins: if --dot-size and --phi both hold 'abc', the message names
  // --dot-size, whose text the draw converts first.
  for (Field field : kReadOrder) {
    const std::string option(Info(field).option);
    const std::string& text = options.Text(field);
    if (msg::NotANumber(text) == message && Fails(text)) return option;
    // SnLevels converts each colon-separated part alone, so a quoted part such as 'x' in '1:x:5'
    // is matched here.
    if (field == Field::SNRatio) {
      size_t start = 0;
      while (true) {
        const size_t colon = text.find(':', start);
        const std::string part = text.substr(start, colon == std::string::npos ? colon : colon - start);
        if (msg::NotANumber(part) == message && Fails(part)) return option;
        if (colon == std::string::npos) break;
        start = colon + 1;
      }
    }
  }
  return "";
}

int32_t ValueOr(const Options& options, Field field, int32_t fallback) {
  try {
    return StrToInt(options.Text(field));
  } catch (const Failure&) {
    return fallback;
  }
}

}  // namespace

std::string DescribeFailure(const std::string& message, const Options& options, const std::string& file_option) {
  std::string option;
  std::string why;
  if (message.size() > 2 && message.front() == '\'' && message.find("' は数値ではありません") != std::string::npos) {
    option = OptionOfText(message, options);
    why = "not a whole number: decimal digits with an optional sign, or hexadecimal after $, x, X, 0x or 0X";
  } else if (message == msg::kDivisionByZero) {
    // The fallback of 1 keeps an unconvertible X size from being blamed; X is named only when it
    // converts to 0.
    option = ValueOr(options, Field::BlockSizeX, 1) == 0 ? "--block-size-x" : "--block-size-y";
    why = "a block size of 0 divides the canvas into no cells";
  } else if (message == msg::kIntOverflow) {
    // INT32_MIN divided by -1 is the only overflowing division; width is named only when both its
    // values give it, otherwise height.
    const bool x = ValueOr(options, Field::CanvasWidth, 0) == INT32_MIN && ValueOr(options, Field::BlockSizeX, 0) == -1;
    option = x ? "--canvas-width" : "--canvas-height";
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
    why = "not enough memory for the picture";
  }
  // An unrecognised message is returned unchanged; a not-a-number message for '0.5' in the SN
  // field becomes '--sn-ratio: ' followed by the message and the whole-number explanation in
  // brackets.
  std::string text = option.empty() ? message : option + ": " + message;
  if (!why.empty()) text += " (" + why + ")";
  return text;
}

void CheckCanvas(const SetPlan& plan, const ResearchOptions& research) {
  const StimulusSettings& v = plan.values;
  // Only disc and Gaussian dots in the dot style are bounded, on both signs: a DotSize of -2000 is
  // refused as well as 2000, and this check comes before the canvas check.
  if (research.dot_shape != DotShape::Square && plan.pair_style == kDots &&
      (v.DotSize > kMaxSmoothDot || v.DotSize < -kMaxSmoothDot)) {
    throw Failure("--dot-size: " + std::to_string(v.DotSize) + " (" + std::string(DotShapeName(research.dot_shape)) +
                  " dots are drawn up to " + std::to_string(kMaxSmoothDot) + " pixels)");
  }
  CheckCanvasHasPixels(v);
}

void WarnAboutSettings(const SetPlan& plan, const ResearchOptions& research, std::ostream& err) {
  // Start at the opposite extremes; with no pictures they stay there, which the empty checks below
  // keep from being reported.
  int32_t low = INT32_MAX, high = INT32_MIN;
  for (const Picture& p : plan.pictures) {
    low = std::min(low, p.sn.value);
    high = std::max(high, p.sn.value);
  }
  if (!plan.pictures.empty() && low < 0) {
    err << kProgram << ": warning: --sn-ratio: " << low << " is below 0; it draws as 0, all pairs noise\n";
  }
  if (!plan.pictures.empty() && high > 100) {
    err << kProgram << ": warning: --sn-ratio: " << high << " is above 100; it draws as 100, all pairs signal\n";
  }
  // Other pair styles get no dot-size warning.
  if (plan.pair_style == kDots && plan.values.DotSize <= 0) {
    err << kProgram << ": warning: --dot-size: " << plan.values.DotSize
        << (plan.values.DotSize == 0 ? " draws no dots at all\n"
                                     : " is below 0; the dots are drawn up and to the left of their points\n");
  }
  // The polarity warning is given only when the contrast is not 0; mixed and opposite polarities
  // never get it.
  if (research.contrast == 0) {
    err << kProgram << ": warning: --contrast: 0 draws every dot in the background's level\n";
  } else if ((research.polarity == Polarity::Black && research.background == 0) ||
             (research.polarity == Polarity::White && research.background == 255)) {
    err << kProgram << ": warning: --polarity: " << PolarityName(research.polarity) << " dots on a background of "
        << research.background << " do not show\n";
  }
}

bool WarnIfPartnersLeave(const Stimulus& stimulus, const SetPlan& plan, std::ostream& err) {
  if (stimulus.pairs.empty()) return false;
  const int32_t w = plan.values.CanvasWidth, h = plan.values.CanvasHeight;
  // A single partner inside 0..w-1 by 0..h-1 silences the warning; the result tells the caller
  // whether a line was written.
  const bool any_on = std::any_of(stimulus.pairs.begin(), stimulus.pairs.end(), [&](const PairRecord& r) {
    return r.partner_x >= 0 && r.partner_x < w && r.partner_y >= 0 && r.partner_y < h;
  });
  if (any_on) return false;
  err << kProgram << ": warning: --shift-distance: " << plan.values.ShiftDistance
      << " puts every partner point outside the canvas\n";
  return true;
}

}  // namespace vorlane::render
