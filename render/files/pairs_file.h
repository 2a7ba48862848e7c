#pragma once
// The pairs file of a picture (--pairs): a CSV with one row per cell, enough
// to draw the same stimulus as vectors elsewhere or to analyse responses per
// dipole.
#include <functional>
#include <optional>
#include <string>

#include "stimulus.h"

namespace vorlane::render {

// "column,row,dot_x,dot_y,partner_x,partner_y,p1_x,p1_y,p2_x,p2_y,angle,signal,drawn,polarity,p1_shown,p2_shown"
// and one row per pair: signal, drawn and shown 0 or 1; polarity black,
// white, black-white or white-black (P1's colour first); the angle in
// degrees, shortest exact decimal form. At pixel positions the places are
// whole pixels, each the top-left corner of its dot, and a drawn pair shows
// both dots; at exact positions (exact_pairs.h) they are the dots' exact
// centres, column counts the pairs (row is 0), drawn is counted, and each
// dot is shown where it lies in the aperture.
// Of a frame of a sequence (--frames), each row starts with a frame column,
// the frame's index: a stack's pairs file holds the rows of all its frames,
// the header once (header false for all but the first frame).
std::string PairsText(const Stimulus& stimulus, std::optional<uint32_t> frame = std::nullopt);

// The same text, a piece at a time (about 64 KB each) to the sink, so that a
// large file is never whole in memory.
void WritePairsText(const Stimulus& stimulus, const std::function<void(const char*, size_t)>& sink,
                    std::optional<uint32_t> frame = std::nullopt, bool header = true);

}  // namespace vorlane::render
