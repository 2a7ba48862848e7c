#include "draw_record.h"

#include <ostream>

#include "shell_quote.h"

namespace vorlane::ui {
namespace {

// The renderer's words for the selectors' items. A type beyond the three
// (which no item of the window's selector shows) is written as its number,
// which the renderer refuses rather than draw something else.
std::string StimulusName(int32_t type) {
  switch (type) {
    case kSpiral: return "spiral";
    case kParallel: return "parallel";
    case kHyperbolic: return "hyperbolic";
    default: return std::to_string(type);
  }
}

}  // namespace

std::string RenderCommandLine(const SettingsForm& form, StimulusType type, int32_t shown_before, uint32_t seed) {
  std::string line = "vorlane-render --stimulus " + StimulusName(type);
  if (shown_before != type) line += " --previous-type " + ShellQuote(StimulusName(shown_before));
  // Named as the engine reads them: anything but lines draws dots, anything
  // but circular draws the square field.
  line += ReadSelector(form, Selector::PairStyle) == kLines ? " --style lines" : " --style dots";
  line += ReadSelector(form, Selector::FieldShape) == kCircular ? " --field circular" : " --field square";
  for (const FieldInfo& info : kFields) {
    line += ' ';
    line += info.option;
    line += ' ';
    line += ShellQuote(form.FieldText(info.field));
  }
  line += " --seed " + std::to_string(seed);
  line += " --out vorlane.bmp";
  return line;
}

void WriteRecordLine(std::ostream& out, const std::string& line) {
  out << line << '\n' << std::flush;
  // Forgotten at once: a later line may reach a reader again, and a stream left
  // failed would swallow it.
  out.clear();
}

}  // namespace vorlane::ui
