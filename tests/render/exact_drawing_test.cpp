// The drawing at exact positions: lines whose ink does not depend on their
// angle, lengths with fractions, whole pairs inside every aperture edge, the
// minimum distance as a Poisson-disc sample that keeps the count, the
// hyperbolic pattern's density, renewals, derived seeds and the outer
// aperture.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "exact_lines.h"
#include "exact_pairs.h"
#include "frames.h"
#include "option_parsing.h"
#include "options.h"
#include "pair_lifetimes.h"
#include "seeds.h"
#include "set_plan.h"
#include "stimulus.h"

namespace vorlane::render {
namespace {

constexpr double kPi = 3.14159265358979323846;

Options Parse(std::vector<std::string> args) {
  args.insert(args.end(), {"--out", "unused.png"});
  return ParseOptions(args);
}

Stimulus Draw(const std::vector<std::string>& args, uint32_t seed = 7) {
  const Options options = Parse(args);
  const SetPlan plan = PlanSet(options, seed);
  return DrawStimulus(options.picture, plan.pictures.front().Request());
}

double Ink(const GreyPicture& p, int background = 255) {
  double sum = 0;
  for (uint8_t v : p.levels) sum += background - v;
  return sum;
}

// A line's shares add up to its length times its width at every angle and
// place; a picture of lines holds the same ink at every signal angle.
TEST(ExactLines, InkIsLengthTimesWidthAtEveryAngle) {
  ExactLines lines(1.7);
  for (double degrees : {0.0, 7.5, 30.0, 45.0, 60.0, 89.0, 90.0, 133.3}) {
    for (double x : {20.0, 20.5, 21.37}) {
      const double c = std::cos(degrees * kPi / 180), s = std::sin(degrees * kPi / 180);
      double sum = 0;
      for (const LineCover& cover : lines.Cover(64, 64, x, 30.25, x + 10.5 * c, 30.25 + 10.5 * s)) {
        EXPECT_GE(cover.share, 0.0);
        EXPECT_LE(cover.share, 1.0 + 1e-12);
        sum += cover.share;
      }
      EXPECT_NEAR(sum, 10.5 * 1.7, 1e-9) << degrees << " " << x;
    }
  }
  double mean = -1;
  for (const char* phi : {"0", "45", "60", "90"}) {
    const Stimulus s = Draw({"--stimulus", "parallel", "--style", "lines", "--positions", "exact", "--phi", phi,
                             "--background", "128", "--contrast", "0.5", "--coherence-rule", "exact"});
    // Every line wholly on the canvas: its ink is known exactly.
    const double expected = double(s.pairs_drawn) * 10 * 2 * (128 - BlackLevel(128, 0.5));
    EXPECT_NEAR(Ink(s.picture, 128), expected, 0.01 * expected) << phi;
    if (mean < 0) mean = Ink(s.picture, 128) / double(s.pairs_drawn);
    EXPECT_NEAR(Ink(s.picture, 128) / double(s.pairs_drawn), mean, 0.01 * mean) << phi;
  }
}

// Fractions of the shift and dot size are kept: dots 10.5 pixels apart, and
// the same from degrees.
TEST(ExactDrawing, ShiftKeepsItsFraction) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--shift-distance", "10.5", "--dot-size", "2.5"},
        std::vector<std::string>{"--pixels-per-degree", "30", "--shift-distance", "0.35deg", "--dot-size", "2.5"}}) {
    std::vector<std::string> all = args;
    all.insert(all.end(), {"--positions", "exact", "--dot-shape", "gaussian", "--sn-ratio", "50"});
    const Stimulus s = Draw(all);
    ASSERT_GT(s.exact.size(), 1000u);
    for (const ExactPair& p : s.exact) {
      ASSERT_NEAR(std::hypot(p.p1_x - p.p2_x, p.p1_y - p.p2_y), 10.5, 1e-9);
    }
  }
}

// Whole pairs: every pair drawn has both dots inside every edge (the field,
// the outer and the inner aperture), whatever its angle, so no dot is shown
// without its partner, at every level.
TEST(ExactDrawing, EveryPairIsDrawnWholeInsideTheAperture) {
  for (const char* stimulus : {"spiral", "parallel", "hyperbolic"}) {
    for (const char* sn : {"0", "100"}) {
      for (const char* phi : {"0", "90"}) {
        const Stimulus s = Draw({"--stimulus", stimulus, "--sn-ratio", sn, "--phi", phi, "--dot-shape", "disc",
                                 "--aperture-inner", "40", "--aperture-outer", "250"});
        ASSERT_GT(s.exact.size(), 1000u);
        for (const ExactPair& p : s.exact) {
          ASSERT_TRUE(p.p1_shown && p.p2_shown && p.counted);
          for (const double r : {std::hypot(p.p1_x - 300, p.p1_y - 300), std::hypot(p.p2_x - 300, p.p2_y - 300)}) {
            ASSERT_GE(r, 40 - 1e-9);
            ASSERT_LE(r, 250 + 1e-9);
          }
        }
        EXPECT_EQ(s.pairs_drawn, int64_t(s.exact.size()));
      }
    }
  }
}

// The outer aperture at pixel positions: no square beyond it.
TEST(ExactDrawing, OuterApertureOnPixels) {
  const Stimulus s = Draw({"--aperture-outer", "200"});
  for (const PairRecord& r : s.pairs) {
    if (!r.drawn) continue;
    EXPECT_LE(std::hypot(r.p1_x + 1 - 300.0, r.p1_y + 1 - 300.0), 200.0);
    EXPECT_LE(std::hypot(r.p2_x + 1 - 300.0, r.p2_y + 1 - 300.0), 200.0);
  }
  EXPECT_GT(s.pairs_drawn, 1000);
}

// The minimum distance: as many pairs as without it, the exact rule's signal
// count, and every two pairs' dots at least the distance apart at both
// levels; a density it cannot hold is refused, naming the largest.
TEST(ExactDrawing, MinDistanceKeepsTheCountAndTheDistance) {
  for (const char* stimulus : {"spiral", "hyperbolic"}) {
    for (const char* sn : {"0", "50", "100"}) {
      const std::vector<std::string> base{"--stimulus", stimulus,         "--sn-ratio", sn,  "--dot-shape",
                                          "gaussian",   "--coherence-rule", "exact",      "--block-size-x",
                                          "22",         "--block-size-y", "22"};
      std::vector<std::string> apart = base;
      apart.insert(apart.end(), {"--min-distance", "2"});
      const Stimulus plain = Draw(base), spaced = Draw(apart);
      ASSERT_EQ(spaced.exact.size(), plain.exact.size()) << stimulus << sn;
      EXPECT_EQ(spaced.signal_pairs_drawn, SignalCount(int64_t(spaced.exact.size()), std::stoi(sn)));
      const auto& e = spaced.exact;
      for (size_t a = 0; a < e.size(); ++a) {
        for (size_t b = a + 1; b < e.size(); ++b) {
          for (const auto& [x1, y1] : {std::pair{e[a].p1_x, e[a].p1_y}, std::pair{e[a].p2_x, e[a].p2_y}}) {
            for (const auto& [x2, y2] : {std::pair{e[b].p1_x, e[b].p1_y}, std::pair{e[b].p2_x, e[b].p2_y}}) {
              ASSERT_GE(std::hypot(x1 - x2, y1 - y2), 2 - 1e-9) << stimulus << sn;
            }
          }
        }
      }
    }
  }
  try {
    Draw({"--dot-shape", "gaussian", "--min-distance", "5", "--pixels-per-degree", "30"});
    FAIL() << "not refused";
  } catch (const OptionError& e) {
    EXPECT_EQ(e.option(), "min-distance");
    EXPECT_NE(std::string(e.what()).find("at most 0.00332"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("per square degree"), std::string::npos) << e.what();
  }
}

// The hyperbolic pattern's dots are as dense at every angle about the centre
// as at random angles: the mean of cos(4a + 2 phi) over the dots of a ring
// beyond the central hole (a their angle about the centre), which the
// mirror's lobes make (h / r)^2 on average, is 0 within four standard
// errors. 200 pictures give about 94,000 dots and a standard error of
// 0.0023; without the spreading the mean is about 0.02 (9 standard errors).
TEST(ExactDrawing, HyperbolicDensityHasNoLobes) {
  for (const int phi : {0, 30, 90}) {
    const Options options = Parse({"--stimulus", "hyperbolic", "--dot-shape", "gaussian", "--shift-distance", "20",
                                   "--phi", std::to_string(phi)});
    StimulusDrawer drawer(options.picture);
    const ExactLayout layout = drawer.LayoutOf({kHyperbolic, {"100", 100}, 0});
    const double hole = CentralHole(layout);
    EXPECT_DOUBLE_EQ(hole, 50);
    double sum = 0;
    int64_t n = 0;
    std::vector<ExactPair> pairs;
    for (uint32_t seed = 1; seed <= 200; ++seed) {
      ExactPairs(layout, seed, pairs);
      for (const ExactPair& p : pairs) {
        for (const auto& [x, y] : {std::pair{p.p1_x, p.p1_y}, std::pair{p.p2_x, p.p2_y}}) {
          const double dx = x - 300, dy = y - 300, r = std::hypot(dx, dy);
          if (r < hole || r > 2 * hole) continue;
          sum += std::cos(4 * std::atan2(dy, dx) + 2 * phi * kPi / 180);
          ++n;
        }
      }
    }
    const double mean = sum / double(n), se = std::sqrt(0.5 / double(n));
    EXPECT_GT(n, 80000);
    EXPECT_LT(std::fabs(mean), 4 * se) << phi << ": " << mean;
  }
}

// A shift far beyond the canvas throws no pair: the picture is the
// background at once.
TEST(ExactDrawing, ShiftBeyondTheCanvasThrowsNothing) {
  const Stimulus s = Draw({"--canvas-width", "120", "--canvas-height", "100", "--shift-distance", "10000",
                           "--dot-shape", "gaussian", "--background", "128"});
  EXPECT_TRUE(s.exact.empty());
  for (uint8_t v : s.picture.levels) ASSERT_EQ(v, 128);
}

// Renewed pairs take any noise angle, and with a minimum distance keep it
// from the living pairs in every frame.
TEST(ExactDrawing, RenewalsAreContinuousAndKeepTheDistance) {
  const Options options = Parse({"--dot-shape", "gaussian", "--sn-ratio", "0", "--min-distance", "2",
                                 "--block-size-x", "22", "--block-size-y", "22"});
  StimulusDrawer drawer(options.picture);
  LivingPairs living(drawer.LayoutOf({kSpiral, {"0", 0}, 0}), 99, 3);
  int whole = 0, renewed = 0;
  const std::vector<ExactPair> first = living.At(0);
  for (uint32_t f = 1; f <= 6; ++f) {
    const std::vector<ExactPair>& pairs = living.At(f);
    for (size_t i = 0; i < pairs.size(); ++i) {
      if (pairs[i].thrown_x == first[i].thrown_x) continue;
      ++renewed;
      whole += pairs[i].angle == std::floor(pairs[i].angle);
    }
    for (size_t a = 0; a < pairs.size(); ++a) {
      for (size_t b = a + 1; b < pairs.size(); ++b) {
        ASSERT_GE(std::hypot(pairs[a].thrown_x - pairs[b].thrown_x, pairs[a].thrown_y - pairs[b].thrown_y),
                  2 + 10 + 2.5 - 1e-9)
            << f;
      }
    }
  }
  EXPECT_GT(renewed, 1000);
  EXPECT_LT(whole, 3);
}

// Derived seeds never repeat within a set or sequence, and are the mixed
// seeds up to the first repeat.
TEST(DerivedSeeds, NoRepeatInThreeHundredThousand) {
  for (const SeedUse use : {SeedUse::Repeat, SeedUse::Frame}) {
    std::unordered_set<uint32_t> seen;
    bool repeated = false;
    for (uint32_t k = 0; k < 300000; ++k) {
      const uint32_t seed = DerivedSeed(36000000, k, use);
      if (!repeated && seed != MixedSeed(36000000, k, use)) repeated = true;
      ASSERT_TRUE(seen.insert(seed).second) << k;
    }
    EXPECT_TRUE(repeated);  // the mixed seeds of 36000000 repeat within 300,000
  }
  EXPECT_EQ(DerivedSeed(5, 3, SeedUse::Repeat), MixedSeed(5, 3, SeedUse::Repeat));
}

}  // namespace
}  // namespace vorlane::render
