#pragma once
// The record of a draw: the vorlane-render command line that makes the picture
// on screen again, file for file what the window's save would write. The window
// writes one after every draw command, so that any picture it showed can be
// remade, or made as a PNG or a set, from the command line.
#include <cstdint>
#include <iosfwd>
#include <string>

#include "settings.h"

namespace vorlane::ui {

// The command line for the picture that a draw command of `type` has just
// left: the pair style and field shape as the engine reads the selectors, the
// eight numeric fields as the form holds their texts (the renderer converts
// them as the window does, so they are not normalised, only quoted for a POSIX
// shell), the `seed` of the picture's dot field, and --out vorlane.bmp.
//
// `shown_before` is the stimulus type the selector showed before the command.
// Where it differs from `type`, the command's change of the selector ran a
// complete nested draw, and the command's own draw went on with that draw's dot
// field and random sequence: --previous-type asks the renderer to do the same,
// and `seed` must then be the nested draw's.
std::string RenderCommandLine(const SettingsForm& form, StimulusType type, int32_t shown_before, uint32_t seed);

// Writes the line and flushes it, so that a reader sees each draw as it
// happens. A stream that fails (standard output closed, a reader gone) is
// cleared and otherwise ignored: the record never stops or disturbs a draw.
void WriteRecordLine(std::ostream& out, const std::string& line);

}  // namespace vorlane::ui
