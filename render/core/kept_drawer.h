#pragma once
// The drawer each thread keeps from one call to the next, as the renderer
// keeps its drawer through a set: a staircase's pictures, which change only
// the SN ratio, the seed or the type, and a trial's frames draw on the same
// surfaces instead of mapping fresh memory for every call. Settings of
// another size or kind get a new drawer that takes the old one's memory
// (StimulusDrawer::TakeMemory), unless the new picture is much smaller: then
// the memory is given back first. Per thread, so threads share nothing.
#include <cstdint>
#include <optional>

#include "messages.h"
#include "options.h"
#include "stimulus.h"

namespace vorlane::render {

// The calling thread's drawer for the settings. pixels: the settings'
// canvas (width x height), checked.
StimulusDrawer& ThreadDrawer(const PictureSettings& settings, int64_t pixels);

// Whether the partners of the type were looked at since the thread's drawer
// was made: reading a picture's pairs for them costs more than its draw, so
// they are looked at once per drawer and type, and what they warned of kept.
bool PartnersLookedAt(StimulusType type);
void MarkPartnersLookedAt(StimulusType type, const std::optional<Warning>& warning);
// What the type's partners warned of when they were looked at.
std::optional<Warning> PartnersWarningOf(StimulusType type);

// Drops the thread's drawer: after a draw that failed, so that nothing of
// it reaches a later picture.
void ForgetThreadDrawer();

// A picture whose drawer's memory is more than this many times what the
// next picture needs gets a new drawer of its own size.
inline constexpr int64_t kShrinkFactor = 4;

}  // namespace vorlane::render
