#pragma once
// What vorlane-render tells its user: a failure named by the option it comes
// from, with the window's message and a short English explanation, and
// warnings for values the window takes but that make no stimulus.
#include <ostream>
#include <string>

#include "render_options.h"
#include "set_plan.h"
#include "stimulus.h"

namespace vorlane::render {

inline constexpr const char* kProgram = "vorlane-render";

// "--sn-ratio: '0.5' は数値ではありません (not a whole number: ...)": the
// window's message (from Failure) after the option it comes from and before
// its explanation. file_option names the option of a file that cannot be
// created or written.
std::string DescribeFailure(const std::string& message, const Options& options, const std::string& file_option);

// Refuses settings that give a picture with no pixels, and smooth dots
// larger than kMaxSmoothDot pixels (whose coverage tables would not fit in
// memory); throws Failure.
void CheckCanvas(const SetPlan& plan, const ResearchOptions& research);
inline constexpr int32_t kMaxSmoothDot = 1024;

// One line on err per value that makes no sense for a stimulus: an SN level
// below 0 or above 100, a dot size of 0 or below (for dots), dots in the
// background's own level.
void WarnAboutSettings(const SetPlan& plan, const ResearchOptions& research, std::ostream& err);

// After a picture: warns when no partner point of its pairs lies on the canvas.
bool WarnIfPartnersLeave(const Stimulus& stimulus, const SetPlan& plan, std::ostream& err);

}  // namespace vorlane::render
