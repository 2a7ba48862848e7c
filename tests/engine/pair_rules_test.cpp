#include "pair_rules.h"

#include <gtest/gtest.h>

#include "pair_maker.h"
#include "partner_search.h"
#include "pattern_engine.h"
#include "surface_test.h"

namespace vorlane {
namespace {

// One row of a table of signal pairs: the dot, its partner, the angle and the
// expected end points.
struct PairCase {
  Point dot, partner;
  int32_t angle;
  Point p1, p2;
};

std::ostream& operator<<(std::ostream& os, const PairCase& c) {
  return os << "dot (" << c.dot.x << "," << c.dot.y << ") angle " << c.angle;
}

class SpiralPairs : public ::testing::TestWithParam<PairCase> {};

TEST_P(SpiralPairs, PartnerSearchAndTurnGiveTheTable) {
  const PairCase& c = GetParam();
  const Point centre{300, 300};
  EXPECT_EQ(RadialPartnerWalk(c.dot, centre, 10.0), c.partner);
  EXPECT_EQ(RadialPartner(c.dot, centre, 10), c.partner);
  const PairEnds ends = TurnPair(c.dot, c.partner, TrigOf(c.angle));
  EXPECT_EQ(ends.p1, c.p1);
  EXPECT_EQ(ends.p2, c.p2);
}

INSTANTIATE_TEST_SUITE_P(Table, SpiralPairs,
                         ::testing::Values(PairCase{{310, 300}, {320, 300}, 0, {320, 300}, {310, 300}},
                                           PairCase{{310, 300}, {320, 300}, 60, {318, 296}, {312, 304}},
                                           PairCase{{310, 300}, {320, 300}, 90, {315, 295}, {315, 305}},
                                           PairCase{{290, 300}, {280, 300}, 60, {282, 304}, {288, 296}},
                                           PairCase{{303, 304}, {309, 312}, 0, {309, 312}, {303, 304}},
                                           PairCase{{303, 304}, {309, 312}, 90, {310, 305}, {302, 311}},
                                           PairCase{{301, 300}, {311, 300}, 0, {311, 300}, {301, 300}},
                                           PairCase{{10, 10}, {3, 3}, 0, {3, 3}, {10, 10}}));

// The hyperbolic table, with the spiral pair of the same dot and angle.
struct MirrorCase {
  Point dot, partner;
  int32_t angle;
  PairEnds hyperbolic, spiral;
};

class HyperbolicPairs : public ::testing::TestWithParam<MirrorCase> {};

TEST_P(HyperbolicPairs, MirrorAndTurnGiveTheTable) {
  const MirrorCase& c = GetParam();
  EXPECT_EQ(RadialPartner(c.dot, {300, 300}, 10), c.partner);
  EXPECT_EQ(MirrorPair(c.dot, c.partner, TrigOf(c.angle)), c.hyperbolic);
  EXPECT_EQ(TurnPair(c.dot, c.partner, TrigOf(c.angle)), c.spiral);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HyperbolicPairs,
    ::testing::Values(MirrorCase{{360, 380}, {366, 388}, 0, {{360, 388}, {366, 380}}, {{366, 388}, {360, 380}}},
                      MirrorCase{{360, 380}, {366, 388}, 90, {{367, 387}, {359, 381}}, {{367, 381}, {359, 387}}},
                      MirrorCase{{360, 380}, {366, 388}, 45, {{364, 389}, {362, 379}}, {{368, 385}, {358, 383}}},
                      MirrorCase{{240, 220}, {234, 212}, 0, {{240, 212}, {234, 220}}, {{234, 212}, {240, 220}}},
                      MirrorCase{{400, 300}, {410, 300}, 0, {{400, 300}, {410, 300}}, {{410, 300}, {400, 300}}},
                      MirrorCase{{400, 300}, {410, 300}, 90, {{405, 305}, {405, 295}}, {{405, 295}, {405, 305}}},
                      MirrorCase{{300, 400}, {300, 410}, 90, {{305, 405}, {295, 405}}, {{305, 405}, {295, 405}}}));

// On the axes through the centre the two geometries relate simply, at every angle.
TEST(HyperbolicPairs, OnTheAxesTheyExchangeOrEqualTheSpiralEnds) {
  for (int32_t angle = -360; angle <= 360; angle += 7) {
    const AngleTrig t = TrigOf(angle);
    for (Point dot : {Point{340, 300}, Point{257, 300}}) {
      const Point q = RadialPartner(dot, {300, 300}, 10);
      const PairEnds s = TurnPair(dot, q, t), h = MirrorPair(dot, q, t);
      EXPECT_EQ(h.p1, s.p2) << angle;
      EXPECT_EQ(h.p2, s.p1) << angle;
    }
    for (Point dot : {Point{300, 341}, Point{300, 222}}) {
      const Point q = RadialPartner(dot, {300, 300}, 10);
      EXPECT_EQ(MirrorPair(dot, q, t), TurnPair(dot, q, t)) << angle;
    }
  }
}

// End points that fall on a rounding tie or just beside one, where the last
// bits of the sine and cosine decide; the C library's cosl and sinl give the
// other pixel. At 270 degrees (dot (20, 374)): u = c*(-5) - 1.5 with
// c = 7 * 2^-65, so u lies 8.75 units of 2^-63 below -1.5 and rounds to 9,
// which carries Mx - u = 16.5 past the tie to 17; the library's c rounds u to
// 8 units, exactly half a unit of 16.5, and the tie gives 16. At 330 degrees
// (parallel, dot (0, 6)): w = 5 * (0.5 + 2^-63) lands on 2.5 + 2^-61, half a
// unit of 8.5 above it, and My + w ties to 8 (3 after the half-shift offset);
// the library's sine, 0.5 + 3 * 2^-64, gives 9 (4).
TEST(PairEndsAtTies, FollowTheX87SineAndCosine) {
  const Point centre{300, 300};
  const AngleTrig t270 = TrigOf(270), t330 = TrigOf(330);
  EXPECT_EQ(RadialPartner({20, 374}, centre, 10), (Point{10, 377}));
  EXPECT_EQ(TurnPair({20, 374}, {10, 377}, t270), (PairEnds{{13, 370}, {17, 380}}));
  EXPECT_EQ(TurnPair({20, 375}, {10, 378}, t270), (PairEnds{{13, 372}, {17, 382}}));
  EXPECT_EQ(RadialPartner({20, 198}, centre, 10), (Point{10, 195}));
  EXPECT_EQ(MirrorPair({20, 198}, {10, 195}, t270), (PairEnds{{17, 202}, {13, 192}}));
  const PairMaker parallel(kParallel, centre, 10);
  EXPECT_EQ(parallel({0, 6}, t330), (PairEnds{{4, 3}, {-4, -2}}));
  EXPECT_EQ(parallel({0, 12}, t330), (PairEnds{{4, 9}, {-4, 5}}));
}

TEST(PartnerSearch, ShiftsOutsideTheSearchRange) {
  const Point centre{300, 300}, dot{345, 260};
  for (int32_t S : {0, -1, -10000}) {
    EXPECT_EQ(RadialPartnerWalk(dot, centre, S), dot) << S;
    EXPECT_EQ(RadialPartner(dot, centre, S), dot) << S;
  }
  for (int32_t S : {10001, -10001, INT32_MAX, INT32_MIN}) {
    EXPECT_EQ(RadialPartnerWalk(dot, centre, S), (Point{0, 0})) << S;
    EXPECT_EQ(RadialPartner(dot, centre, S), (Point{0, 0})) << S;
  }
  // At angle 0 a partner of (0, 0) gives P1 = (0, 0) and P2 = the dot.
  EXPECT_EQ(TurnPair(dot, {0, 0}, TrigOf(0)), (PairEnds{{0, 0}, dot}));
  EXPECT_EQ(MirrorPair(dot, {0, 0}, TrigOf(0)), (PairEnds{{dot.x, 0}, {0, dot.y}}));
}

TEST(PartnerSearch, ADotAtTheCentreIsItsOwnPartner) {
  const Point centre{300, 300};
  for (int32_t S : {10, 1, 10000, 0, -5}) {
    EXPECT_EQ(RadialPartnerWalk(centre, centre, S), centre);
    EXPECT_EQ(RadialPartner(centre, centre, S), centre);
  }
  EXPECT_EQ(RadialPartner(centre, centre, 10001), (Point{0, 0}));
}

TEST(ChoosePairAngle, SignalTakesOneDrawNoiseTwo) {
  FixedClock clock(42);
  RandomSource r(clock), replay(clock);
  for (int32_t sn : {-5, 0, 1, 37, 99, 100, 1000}) {
    for (int n = 0; n < 200; ++n) {
      const int32_t draw = replay.Random(100);
      const int32_t expected = draw + 1 <= sn ? 60 : replay.Random(180);
      ASSERT_EQ(ChoosePairAngle(r, 60, sn), expected) << sn;
      ASSERT_EQ(r.Seed(), replay.Seed());
    }
  }
}

TEST(InsideField, CircleOfHalfTheHeightAroundTheExactCentre) {
  const int32_t circular = 1;
  // 600 x 600: midpoint (0, 300) lies on the circle, (-1, 300) outside.
  EXPECT_TRUE(InsideField({{0, 299}, {0, 301}}, 600, 600, circular));
  EXPECT_FALSE(InsideField({{-1, 299}, {-1, 301}}, 600, 600, circular));
  // 800 x 600: centre (400, 300), radius 300.
  EXPECT_TRUE(InsideField({{100, 300}, {100, 300}}, 800, 600, circular));
  EXPECT_FALSE(InsideField({{99, 300}, {99, 300}}, 800, 600, circular));
  EXPECT_TRUE(InsideField({{700, 300}, {700, 300}}, 800, 600, circular));
  // A size of 601 puts the centre at 300.5: midpoint 300.5 of (300, 301).
  EXPECT_TRUE(InsideField({{300, 0}, {301, 1}}, 601, 601, circular));  // distance 300.0 exactly
  EXPECT_FALSE(InsideField({{0, 0}, {0, 0}}, 600, -600, circular));
  for (int32_t square : {0, 2, -1}) EXPECT_TRUE(InsideField({{-5000, 0}, {-5000, 0}}, 600, 600, square));
}

TEST(DrawPair, DotsAreTwoSquaresLinesRunFromP2ToP1) {
  using testing::BlackPixels;
  using testing::PixelSet;
  DrawingSurface dots = testing::BlankForDrawing(20, 20);
  DrawPair(dots, {{2, 3}, {10, 12}}, 2, 0);
  EXPECT_EQ(BlackPixels(dots), (PixelSet{{2, 3}, {3, 3}, {2, 4}, {3, 4}, {10, 12}, {11, 12}, {10, 13}, {11, 13}}));
  DrawingSurface one = testing::BlankForDrawing(20, 20);
  DrawPair(one, {{2, 3}, {10, 12}}, 1, 0);  // a dot size of 1 still shows dots
  EXPECT_EQ(BlackPixels(one), (PixelSet{{2, 3}, {10, 12}}));
  DrawingSurface line = testing::BlankForDrawing(20, 20);
  DrawPair(line, {{5, 1}, {2, 1}}, 2, 1);
  EXPECT_EQ(BlackPixels(line), (PixelSet{{2, 1}, {3, 1}, {4, 1}}));
  EXPECT_EQ(line.PenX(), 5);
}

}  // namespace
}  // namespace vorlane
