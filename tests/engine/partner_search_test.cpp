// The fast partner search against the step-by-step walk, which stays here as
// the reference: every result must be identical.
#include "partner_search.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "failure.h"
#include "real_math.h"

namespace vorlane {
namespace {

#if defined(VORLANE_SANITIZED) || !VORLANE_X87
constexpr int kRandomCases = 800;  // the walk is slow without optimisation, and in software reals
constexpr bool kLongestWalks = false;
#else
constexpr bool kLongestWalks = true;
constexpr int kRandomCases = 6000;
#endif

struct Case {
  Point dot, centre;
  int32_t S;
};

void ExpectSameAsWalk(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const Point walk = RadialPartnerWalk(c.dot, c.centre, c.S);
    const Point fast = RadialPartner(c.dot, c.centre, c.S);
    ASSERT_EQ(fast, walk) << "dot (" << c.dot.x << "," << c.dot.y << ") centre (" << c.centre.x << "," << c.centre.y
                          << ") S " << c.S << ": fast (" << fast.x << "," << fast.y << ") walk (" << walk.x << ","
                          << walk.y << ")";
  }
}

const std::vector<int32_t> kShifts = {-10001, -10000, -9999, -5000, -10, -1,  0,   1,   2,   3,    5,    7,
                                      10,     11,     13,    50,    99,  100, 101, 299, 500, 1000, 1001, 10001};

TEST(PartnerSearch, RandomDotsOnCanvasesUpTo2000) {
  std::mt19937 rng(20261215);
  std::vector<Case> cases;
  for (int n = 0; n < kRandomCases; ++n) {
    const int32_t w = std::uniform_int_distribution<int32_t>(1, 2000)(rng);
    const int32_t h = std::uniform_int_distribution<int32_t>(1, 2000)(rng);
    const Point dot{std::uniform_int_distribution<int32_t>(0, w - 1)(rng),
                    std::uniform_int_distribution<int32_t>(0, h - 1)(rng)};
    const int32_t S = std::uniform_int_distribution<int32_t>(-10001, 10001)(rng);
    cases.push_back({dot, {w / 2, h / 2}, S});
  }
  ExpectSameAsWalk(cases);
}

TEST(PartnerSearch, DotsNextToTheCentre) {
  std::vector<Case> cases;
  const Point centre{1000, 1000};
  for (int32_t dx = -3; dx <= 3; ++dx)
    for (int32_t dy = -3; dy <= 3; ++dy)
      for (int32_t S : {-10001, -10000, -1, 0, 1, 2, 3, 5, 10, 11, 100, 1001, 10001})
        cases.push_back({{centre.x + dx, centre.y + dy}, centre, S});
  // The longest walks: a dot one pixel out and the largest shift.
  // (Ten million steps each: left to the x87 path, where they take a second.)
  for (Point d : {Point{1001, 1000}, Point{1000, 999}, Point{999, 1001}, Point{1002, 999}})
    if (kLongestWalks) cases.push_back({d, centre, 10000});
  ExpectSameAsWalk(cases);
}

TEST(PartnerSearch, DotsOnTheAxesAndDiagonals) {
  std::vector<Case> cases;
  const Point centre{300, 300};
  for (int32_t r : {4, 5, 7, 10, 33, 50, 100, 299, 300}) {
    for (auto [ux, uy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}, std::pair{1, 1},
                          std::pair{-1, 1}, std::pair{1, -1}, std::pair{-1, -1}}) {
      for (int32_t S : kShifts) cases.push_back({{centre.x + ux * r, centre.y + uy * r}, centre, S});
      if (r >= 50) cases.push_back({{centre.x + ux * r, centre.y + uy * r}, centre, 10000});
    }
  }
  ExpectSameAsWalk(cases);
}

TEST(PartnerSearch, DotsAtTheEdgesOfLargeCanvases) {
  std::vector<Case> cases;
  for (auto [w, h] : {std::pair{2000, 2000}, std::pair{1999, 2000}, std::pair{601, 600}, std::pair{2000, 1}}) {
    const Point centre{w / 2, h / 2};
    for (Point d : {Point{0, 0}, Point{w - 1, 0}, Point{0, h - 1}, Point{w - 1, h - 1}, Point{0, h / 2},
                    Point{w - 1, h / 3}, Point{w / 3, 0}, Point{w / 2 + 1, h - 1}})
      for (int32_t S : kShifts) cases.push_back({d, centre, S});
    cases.push_back({{0, 0}, centre, 10000});
    cases.push_back({{w - 1, h - 1}, centre, 9999});
  }
  ExpectSameAsWalk(cases);
}

// Where nothing wraps the fast search never walks; where the products wrap it
// falls back to a bounded walk, which must still end quickly and never read
// or write anything but its own numbers.
TEST(PartnerSearch, FarOutDotsEndQuickly) {
  for (Point d : {Point{INT32_MAX, INT32_MIN}, Point{2100000, 5}, Point{-2147483000, 0}, Point{1 << 30, 1 << 30}}) {
    for (int32_t S : {10, 10000, 0, -5}) {
      try {
        (void)RadialPartner(d, {0, 0}, S);
      } catch (const Failure& f) {
        EXPECT_STREQ(f.what(), "不正な浮動小数点数演算命令");  // a wrapped sum of squares
      }
    }
  }
  EXPECT_EQ(RadialPartner({2000000, 0}, {0, 0}, 10), RadialPartnerWalk({2000000, 0}, {0, 0}, 10.0));
  EXPECT_EQ(RadialPartner({-2000000, -1999999}, {0, 0}, 9999), RadialPartnerWalk({-2000000, -1999999}, {0, 0}, 9999.0));
}

// The last decision, taken in integers, against the walk's own doubles.
bool WalkDecides(int32_t S, int64_t a, int64_t b) {
  const auto err = [&](int64_t sq) {
    const double dist = ToDouble(Sqrt(static_cast<Real>(sq)));
    return ToDouble(Fabs(static_cast<Real>(S) - static_cast<Real>(dist)));
  };
  return err(b) > err(a);
}

TEST(PartnerSearch, LastDecisionForEverySmallShift) {
#if defined(VORLANE_SANITIZED) || !VORLANE_X87
  constexpr int32_t kLargest = 25;  // the sanitizers, and SoftReal's roots, cost more
#else
  constexpr int32_t kLargest = 60;
#endif
  for (int32_t S = 1; S <= kLargest; ++S) {
    const int64_t s2 = int64_t{S} * S;
    for (int64_t a = 0; a <= s2; ++a)
      for (int64_t b = s2 + 1; b <= int64_t{S + 3} * (S + 3); ++b)
        ASSERT_EQ(WalkStopsBeforeK(S, a, b), WalkDecides(S, a, b)) << S << " " << a << " " << b;
  }
}

TEST(PartnerSearch, LastDecisionNearTheTieForLargeShifts) {
  for (int32_t S : {100, 255, 256, 999, 1000, 4097, 9999, 10000}) {
    const int64_t s2 = int64_t{S} * S;
    for (int64_t j = 0; j < 400; ++j) {
      for (int64_t m = 1; m < 400; ++m) {
        const int64_t a = s2 - j * (S / 50 + 1), b = s2 + m * (S / 50 + 1);
        ASSERT_EQ(WalkStopsBeforeK(S, a, b), WalkDecides(S, a, b)) << S << " " << a << " " << b;
      }
    }
    // Perfect squares around S: the errors are exact, and equal for j = m.
    for (int64_t j = 0; j <= 5; ++j)
      for (int64_t m = 1; m <= 5; ++m) {
        const int64_t a = (S - j) * (S - j), b = (S + m) * (S + m);
        ASSERT_EQ(WalkStopsBeforeK(S, a, b), WalkDecides(S, a, b)) << S << " " << j << " " << m;
        ASSERT_EQ(WalkStopsBeforeK(S, a, b), m > j);
      }
  }
}

}  // namespace
}  // namespace vorlane
