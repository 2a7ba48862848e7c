/*
 * Checks PairMaker. For the parallel kind, Partner is the dot moved right by the shift, and the
 * call turns that pair by the angle and offsets it by half the shift. The spiral and hyperbolic
 * kinds take their partner along the line from the centre.
 */
#include "pair_maker.h"

#include <gtest/gtest.h>

namespace vorlane {
namespace {

// The shift, the angle in degrees, and the two expected end points for the dot (100, 200).
struct ParallelCase {
  int32_t shift, phi;
  Point p1, p2;
};

class ParallelPairs : public ::testing::TestWithParam<ParallelCase> {};

TEST_P(ParallelPairs, PartnerToTheRightTurnedThenReducedByHalfTheShift) {
  const ParallelCase& c = GetParam();
  const PairMaker make(kParallel, {300, 300}, c.shift);
  EXPECT_EQ(make.Partner({100, 200}), (Point{100 + c.shift, 200}));
  EXPECT_EQ(make({100, 200}, TrigOf(c.phi)), (PairEnds{c.p1, c.p2}));
}

// With shift 10 at angle 0, the ends lie 10 apart across and 5 up: (105, 195) and (95, 195). Shift
// -10 reverses both, and shift 0 leaves both ends on the dot at any angle.
INSTANTIATE_TEST_SUITE_P(
    Table, ParallelPairs,
    ::testing::Values(ParallelCase{10, 0, {105, 195}, {95, 195}}, ParallelCase{10, 90, {100, 190}, {100, 200}},
                      ParallelCase{10, 30, {104, 193}, {96, 197}}, ParallelCase{5, 0, {103, 198}, {98, 198}},
                      ParallelCase{5, 90, {100, 196}, {100, 200}},  // 4 apart, ties to even
                      ParallelCase{7, 0, {103, 196}, {96, 196}}, ParallelCase{0, 0, {100, 200}, {100, 200}},
                      ParallelCase{0, 137, {100, 200}, {100, 200}}, ParallelCase{-10, 0, {95, 205}, {105, 205}}));

TEST(ParallelPairs, IgnoresTheCentre) {
  for (Point centre : {Point{300, 300}, Point{100, 200}, Point{-7, 9}}) {
    EXPECT_EQ(PairMaker(kParallel, centre, 10)({100, 200}, TrigOf(0)), (PairEnds{{105, 195}, {95, 195}}));
  }
}

// Both kinds find the same partner, (309, 312) for (303, 304), yet their ends differ at 45
// degrees.
TEST(PairMaker, SpiralAndHyperbolicUseTheRadialPartner) {
  const PairMaker spiral(kSpiral, {300, 300}, 10), hyperbolic(kHyperbolic, {300, 300}, 10);
  EXPECT_EQ(spiral.Partner({303, 304}), (Point{309, 312}));
  EXPECT_EQ(hyperbolic.Partner({303, 304}), (Point{309, 312}));
  EXPECT_EQ(spiral({360, 380}, TrigOf(45)), (PairEnds{{368, 385}, {358, 383}}));
  EXPECT_EQ(hyperbolic({360, 380}, TrigOf(45)), (PairEnds{{364, 389}, {362, 379}}));
}

}  // namespace
}  // namespace vorlane
