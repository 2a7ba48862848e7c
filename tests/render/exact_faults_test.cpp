// Properties of exact-position pictures that single faults of their drawing
// would break while every picture still looks plausible: the full signal
// level, the hyperbolic pair's mirror, a disc's symmetry, the exponential's
// rounding.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "exact_dots.h"
#include "exact_pairs.h"
#include "portable_math.h"

namespace vorlane::render {
namespace {

ExactLayout Layout(StimulusType type, int32_t sn, CoherenceRule rule) {
  ExactLayout layout;
  layout.type = type;
  layout.width = 400;
  layout.height = 400;
  layout.shift = 12;
  layout.phi = 35;
  layout.sn = sn;
  layout.cell_area = 64;
  layout.dot_reach = 2;
  layout.research.positions = Positions::Exact;
  layout.research.coherence_rule = rule;
  return layout;
}

// At SN 100 every pair is a signal pair, under either rule: with ~1,800
// pairs, a rule that left one pair in a hundred as noise leaves ~18.
TEST(ExactSignal, FullSignalLevelMakesEveryPairSignal) {
  for (const CoherenceRule rule : {CoherenceRule::PerPair, CoherenceRule::Exact}) {
    for (uint32_t seed : {1u, 2u, 3u}) {
      std::vector<ExactPair> pairs;
      ExactPairs(Layout(kSpiral, 100, rule), seed, pairs);
      ASSERT_GT(pairs.size(), 1500u);
      size_t noise = 0;
      for (const ExactPair& p : pairs) noise += !p.signal;
      EXPECT_EQ(noise, 0u) << CoherenceRuleName(rule) << ", seed " << seed;
    }
  }
}

// A hyperbolic signal pair (P1 to P2) lies along the ray from the canvas's
// centre through its centre mirrored by the pattern's angle: at ray angle
// t, the direction -(phi + t) in the picture's coordinates (y down), modulo
// a half turn. A sign error in the mirror turns it the other way.
TEST(ExactSignal, HyperbolicSignalPairsLieAlongTheMirroredRay) {
  std::vector<ExactPair> pairs;
  const ExactLayout layout = Layout(kHyperbolic, 100, CoherenceRule::PerPair);
  ExactPairs(layout, 9, pairs);
  const double cx = layout.width / 2.0, cy = layout.height / 2.0, pi = std::acos(-1.0);
  size_t checked = 0;
  for (const ExactPair& p : pairs) {
    if (!p.signal) continue;
    const double mx = (p.p1_x + p.p2_x) / 2, my = (p.p1_y + p.p2_y) / 2;
    if (std::hypot(mx - cx, my - cy) < 1) continue;  // no ray at the centre
    const double ray = std::atan2(my - cy, mx - cx) * 180 / pi;
    const double direction = std::atan2(p.p2_y - p.p1_y, p.p2_x - p.p1_x) * 180 / pi;
    double off = std::fmod(direction + (layout.phi + ray), 180.0);
    if (off < 0) off += 180;
    EXPECT_NEAR(std::min(off, 180 - off), 0, 1e-6) << "pair at (" << mx << ", " << my << ")";
    EXPECT_NEAR(std::hypot(p.p2_x - p.p1_x, p.p2_y - p.p1_y), layout.shift, 1e-9);
    ++checked;
  }
  EXPECT_GT(checked, 1500u);
}

// A disc centred on a pixel's centre covers the pixels around it alike in x
// and y: its stamp equals its own transpose and mirror images, exactly.
TEST(ExactDotsShape, ADiscOnAPixelCentreIsSymmetricInXAndY) {
  for (const int32_t size : {1, 2, 3, 4, 5, 8, 11}) {
    ExactDots dots(DotShape::Disc, size);
    const int32_t side = 21;
    std::vector<float> levels(size_t(side) * side, 0.0f);
    dots.Add(levels, side, side, 10.5, 10.5, 100.0);
    const auto at = [&](int32_t x, int32_t y) { return levels[size_t(y) * side + size_t(x)]; };
    double total = 0;
    for (int32_t y = 0; y < side; ++y) {
      for (int32_t x = 0; x < side; ++x) {
        EXPECT_EQ(at(x, y), at(y, x)) << "size " << size << " at " << x << ", " << y;
        EXPECT_EQ(at(x, y), at(side - 1 - x, y)) << "size " << size << " at " << x << ", " << y;
        EXPECT_EQ(at(x, y), at(x, side - 1 - y)) << "size " << size << " at " << x << ", " << y;
        total += at(x, y);
      }
    }
    const double pi = std::acos(-1.0);
    EXPECT_NEAR(total, 100.0 * pi * size * size / 4, 100.0 * pi * size * size / 4 * 0.05) << "size " << size;
  }
}

// The exponential's reduction rounds to the nearest multiple of ln 2, so
// that its series sees |r| <= ln 2 / 2. Its values, as bits, at arguments
// whose multiple rounds up (where a reduction by floor would give others),
// pinned: the Gaussian dot's weights are made of them on every processor.
TEST(PortableMathPinned, ExpRoundsItsReductionToTheNearest) {
  struct Case {
    double x;
    uint64_t bits;
  };
  const Case cases[] = {
#include "portable_exp_bits.inc"
  };
  for (const Case& c : cases) {
    const double y = PortableExp(c.x);
    uint64_t bits;
    std::memcpy(&bits, &y, sizeof bits);
    EXPECT_EQ(bits, c.bits) << "exp(" << c.x << ")";
    EXPECT_NEAR(y, std::exp(c.x), std::exp(c.x) * 4e-16) << "exp(" << c.x << ")";
  }
}

}  // namespace
}  // namespace vorlane::render
