#pragma once
// The pairs of a research picture drawn at exact positions, where the only
// thing the signal level and the pattern type change is the orientation of
// the pairs:
//
//  - A pair is drawn whole or not at all, by its centre alone: its centre
//    lies where both its dots lie in the aperture at every orientation (at
//    least half the shift inside the outer edge, the field's circle or the
//    canvas and the outer aperture, and at least half the shift beyond the
//    central radius). No dot is ever shown without its partner, and which
//    pairs are drawn does not depend on their angles, so neither the pairs
//    drawn, the dots shown nor the orphans (none) follow the level.
//  - Only centres that can show a pair are thrown: uniformly over the region
//    above, one pair per grid cell's area on average (a fixed number of
//    throws over its bounding box, those outside it dropped), so that a
//    picture costs what its aperture holds, whatever the shift.
//  - Each pair lies at its exact place and angle: half the shift distance
//    each way from its centre, along the ray from the canvas's exact centre
//    through it (or to the right, for the parallel pattern), turned (or, for
//    the hyperbolic pattern, mirrored) by its angle. Nothing is rounded to a
//    pixel. Turning a ray's pair keeps its dots' density: beyond the central
//    hole (CentralHole) the dots of spiral and parallel pairs are exactly as
//    dense as those of pairs at random angles. Mirroring does not: a
//    hyperbolic pair's angle about the centre is therefore drawn from the
//    density 1 - 2 (h / r)^2 cos(4 a + 2 theta) (h half the shift, r its
//    radius, a its angle about the centre, theta its own angle), which
//    cancels the mirror's four lobes of density to within (h / r)^4. The
//    central radius is at least twice the shift, where that is below 0.4 %,
//    for every type alike.
//  - Within half a shift of each edge (the central hole's and the outer
//    one's), the density against the radius follows the orientations: pairs
//    along the edge keep both dots a little inside it, pairs across it
//    reach it. That band is the price of never showing a dot without its
//    partner; a soft edge (--aperture-edge) of a shift or more fades it.
//  - With a minimum distance, the centres are a Poisson-disc sample (thrown
//    one by one, each kept when it is far enough from those kept before)
//    with a radius that keeps any two pairs' dots apart at every
//    orientation; as many as without it. A density it cannot hold is refused
//    (CheckMinDistance).
//
// Everything is drawn from random streams of the picture's seed, and every
// number is computed with +, -, *, / and square roots (portable_math.h), so
// that every processor draws the same picture.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "research_options.h"
#include "settings.h"

namespace vorlane::render {

// One pair at exact positions: the pair before its turn (dot and partner,
// centred on the pair's centre) and after it (P1 the turned partner, P2 the
// turned dot), and which of its dots are shown (both, for every pair given).
struct ExactPair {
  double dot_x, dot_y, partner_x, partner_y, p1_x, p1_y, p2_x, p2_y;
  double angle;                 // degrees
  double thrown_x, thrown_y;    // its centre as thrown (the hyperbolic pattern's is then turned)
  bool signal;   // among the signal pairs
  bool counted;  // drawn: the pairs the coherence counts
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

// How close a pair's centre comes to the canvas's centre: the inner
// aperture plus half the shift, and at least twice the shift.
double CentralRadius(const ExactLayout& layout);
// The radius within which the dots' density differs from the rest (0 when
// it never does): the central radius plus half the shift.
double CentralHole(const ExactLayout& layout);

// The distance kept between pair centres for the minimum distance: it, plus
// the shift and a quarter shift more (a hyperbolic pair's angle about the
// centre moves with its own by up to an eighth of a shift), for every type.
double CentreSpacing(const ExactLayout& layout);
// The most dots per square pixel the minimum distance holds: pair centres
// cover at most 40 % of the plane with discs of half the centre spacing (a
// random sequential packing jams at 54.7 %; below 40 % it ends quickly).
double MaxMinDistanceDensity(const ExactLayout& layout);

// The pairs of the picture of that seed, in the order they are drawn.
void ExactPairs(const ExactLayout& layout, uint32_t seed, std::vector<ExactPair>& pairs);

// Pair centres kept apart: a grid of cells as wide as the spacing, each
// listing the centres in it by their slot.
class CentreGrid {
 public:
  explicit CentreGrid(double spacing) : d_(spacing), d2_(spacing * spacing) {}
  // No centre but the slot's own closer than the spacing.
  bool Clear(double x, double y, int64_t except = -1) const;
  void Add(double x, double y, int64_t slot);
  void Remove(double x, double y, int64_t slot);

 private:
  struct Entry {
    double x, y;
    int64_t slot;
  };
  int64_t Cell(double v) const;
  static uint64_t Key(int64_t i, int64_t j) { return (uint64_t(i) << 32) ^ uint64_t(uint32_t(j)); }
  double d_, d2_;
  std::unordered_map<uint64_t, std::vector<Entry>> cells_;
};

// Puts a new pair in the place of one of ExactPairs' pairs (a pair of a
// sequence whose pairs live a number of frames): a new centre thrown as the
// first frame's are, a new angle (the signal angle, jittered anew, for a
// signal pair; any noise angle otherwise, not only whole degrees) and a new
// polarity. Its role (signal) stays. Everything is drawn from a stream of
// its own for (seed, slot, generation). With a minimum distance, the centre
// keeps away from the living pairs' thrown centres in grid (which holds
// the slot's own old one, replaced by the new one); where no such place is found in
// many throws, the pair stays where it was.
void RenewExactPair(const ExactLayout& layout, uint32_t seed, uint32_t slot, uint32_t generation, ExactPair& pair,
                    CentreGrid* grid = nullptr);

}  // namespace vorlane::render
