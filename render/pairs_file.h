#pragma once
// The pairs file of a picture (--pairs): a CSV with one row per cell, enough
// to draw the same stimulus as vectors elsewhere or to analyse responses per
// dipole.
#include <string>
#include <vector>

#include "render_options.h"
#include "set_plan.h"
#include "stimulus.h"

namespace vorlane::render {

// "column,row,dot_x,dot_y,partner_x,partner_y,p1_x,p1_y,p2_x,p2_y,angle,signal,drawn,polarity"
// and one row per pair: signal and drawn 0 or 1; polarity black, white,
// black-white or white-black (P1's colour first); the angle in degrees,
// shortest exact decimal form.
std::string PairsText(const Stimulus& stimulus);

// PairRecord::polarity as the pairs file writes it: "black", "white",
// "black-white" or "white-black".
const char* PolarityWord(uint8_t polarity);

// A number in its shortest decimal form that reads back to the same double.
std::string ShortDecimal(double value);

// The pairs file of every picture of the plan, expanded from the --pairs
// pattern (empty when there is none). Refuses (UsageError) names that put two
// files of the set, or a pairs file and a picture or the manifest, in one
// file.
std::vector<std::string> PairsFileNames(const Options& options, const SetPlan& plan);

}  // namespace vorlane::render
