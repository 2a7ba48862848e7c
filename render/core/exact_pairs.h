#pragma once
// The pairs of a research picture drawn at exact positions, where the only
// thing the signal level and the pattern type change is the orientation of
// the pairs:
//
//  - Pair centres are thrown independently and uniformly over a field that
//    reaches beyond the aperture by half a pair and a dot, one pair per grid
//    cell's area on average. (A dot field of one dot per cell, the window's,
//    places neighbouring pairs apart by its grid; pairs of one orientation
//    then meet each other less often than pairs at random angles, and the
//    overlap of dots, the mean level and the contrast follow the signal
//    level.)
//  - Each pair lies at its exact place and angle: half the shift distance
//    each way from its centre, along the ray from the canvas's exact centre
//    through it (or to the right, for the parallel pattern), turned (or, for
//    the hyperbolic pattern, mirrored) by its angle. Nothing is rounded to a
//    pixel, so the signal orientation is the asked one and signal and noise
//    pairs have one length.
//  - Each dot is shown where its own final place lies in the aperture: in the
//    field (the circle of radius height / 2, or the canvas) and at least the
//    central radius from the canvas's centre, the inner aperture or half the
//    shift distance, whichever is larger. (Within half the shift distance of
//    the centre the dots of spiral and hyperbolic pairs cannot be spread as
//    evenly as elsewhere; beyond it their density is that of pairs at random
//    angles, exactly.)
//  - Optionally no dot of a pair comes closer than a minimum distance to a
//    dot of another: a pair that would is thrown again.
//
// Everything is drawn from random streams of the picture's seed, and every
// number is computed with +, -, *, / and square roots (portable_math.h), so
// that every processor draws the same picture.
#include <cstdint>
#include <vector>

#include "research_options.h"
#include "settings.h"

namespace vorlane::render {

// One pair at exact positions: the pair before its turn (dot and partner,
// centred on the pair's centre) and after it (P1 the turned partner, P2 the
// turned dot), and which of its dots are shown.
struct ExactPair {
  double dot_x, dot_y, partner_x, partner_y, p1_x, p1_y, p2_x, p2_y;
  double angle;  // degrees
  bool signal;   // among the signal pairs
  bool counted;  // its centre lies in the aperture: the pairs the coherence counts
  bool p1_shown, p2_shown;
  uint8_t polarity;  // as PairRecord's
};

struct ExactLayout {
  StimulusType type = kSpiral;
  int32_t width = 0, height = 0;  // the canvas
  int32_t field_shape = kCircular;
  double shift = 0;  // the pair's length
  int32_t phi = 0;
  int32_t sn = 100;
  double cell_area = 100;  // pixels per pair: the block's area
  double dot_reach = 0;    // how far a dot's pixels reach from its centre
  ResearchOptions research;
};

// The central radius within which no dot is shown.
double CentralRadius(const ExactLayout& layout);

// The pairs of the picture of that seed, in the order they are drawn.
void ExactPairs(const ExactLayout& layout, uint32_t seed, std::vector<ExactPair>& pairs);

// Puts a new pair in the place of one of ExactPairs' pairs (a pair of a
// sequence whose pairs live a number of frames): a new centre, thrown until
// it lies within the aperture when the old one did and beyond it when not
// (so counted stays), a new angle (the signal angle, jittered anew, for a
// signal pair; a new noise angle otherwise) and a new polarity. Its role
// (signal) stays. Everything is drawn from a stream of its own for (seed,
// slot, generation). Not for a minimum distance, which the new pair would
// have to keep from the others.
void RenewExactPair(const ExactLayout& layout, uint32_t seed, uint32_t slot, uint32_t generation, ExactPair& pair);

}  // namespace vorlane::render
