/*
 * Checks the engine's drawing of pair patterns by replaying each draw. The replay uses the stored
 * dot field, a random source restarted at the seed the dot field left, and the pair rules; stored
 * end points and pixels must match it. At chosen angles, the end points are also checked against a
 * literal long double rule using the x87's fcos and fsin. Further tests cover draws per cell,
 * repeatability, spiral and hyperbolic agreement, the nested draw a type change triggers, bad
 * texts and extreme settings.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <set>
#include <string>
#include <tuple>

#include "engine_fixture.h"
#include "pair_rules.h"
#include "surface_test.h"

namespace vorlane {
namespace {

using testing::EngineFixture;
using testing::SeedAfter;

// The form's read log records field names in read order, so a concatenation of these two strings
// tells how many dot field and draw passes ran and in what order.
constexpr const char* kDotFieldReadLog = "BlockSizeX BlockSizeY DotSize CanvasWidth CanvasHeight ";
constexpr const char* kDrawReadLog =
    "DotSize BlockSizeX BlockSizeY CanvasWidth CanvasHeight SNRatio ShiftDistance Phi ";

// Replays a draw from its dot field: the angle choices from the random source
// as it stood after NewDotField, the pair rules, and the picture they give.
struct Replay {
  // Columns outer, rows inner, the same order the test walks with its running index n.
  std::vector<PairEnds> ends;  // cell order
  DrawingSurface picture;
};

// A fresh RandomSource on a FixedClock, after Randomize, starts at seed_after_dots. It then
// consumes one angle choice per cell in the engine's own order, so any change in cell order or
// draw count shows up as different end points.
Replay ReplayDraw(const EngineFixture& f, StimulusType type, uint32_t seed_after_dots, int32_t columns, int32_t rows,
                  int32_t phi, int32_t sn, int32_t shift, int32_t dot_size) {
  // A blank surface of the engine's size, so the whole pixel array can be compared, not just the
  // drawn pairs.
  Replay r{{}, testing::BlankForDrawing(f.surface.Width(), f.surface.Height())};
  FixedClock clock(seed_after_dots);
  RandomSource random(clock);
  random.Randomize();
  const DotField& d = f.engine.Dots();
  const PairMaker make(type, {d.CenterX, d.CenterY}, shift);
  for (int32_t e = 0; e < columns; ++e) {
    for (int32_t i = 0; i < rows; ++i) {
      // Each ChoosePairAngle call advances the random source, so this must run for every cell,
      // drawn or not.
      const PairEnds ends = make({d.DotX(e, i), d.DotY(e, i)}, TrigOf(ChoosePairAngle(random, phi, sn)));
      r.ends.push_back(ends);
      const int32_t field = f.form.Selected(Selector::FieldShape), style = f.form.Selected(Selector::PairStyle);
      // Every cell's ends are recorded, but only pairs that pass InsideField reach the picture.
      if (InsideField(ends, f.surface.Width(), f.surface.Height(), field)) DrawPair(r.picture, ends, dot_size, style);
    }
  }
  return r;
}

using DrawCase = std::tuple<StimulusType, int32_t /*style*/, int32_t /*field*/, const char* /*sn*/>;

class PatternDraw : public ::testing::TestWithParam<DrawCase> {};

// Runs for every combination of type, style, field shape and SN text in the table below.
TEST_P(PatternDraw, StoresEveryCellAndDrawsThePairsInsideTheField) {
  const auto [type, style, field, sn] = GetParam();
  EngineFixture f;
  f.form.Set(Selector::StimulusType, type);
  f.form.Set(Selector::PairStyle, style);
  f.form.Set(Selector::FieldShape, field);
  f.form.Set(Field::SNRatio, sn);
  f.form.Set(Field::CanvasWidth, "640");  // 64 x 60 cells; circle centre (320, 300)
  f.engine.Draw(type);
  // Exactly one dot field read followed by one draw read: a single pass.
  EXPECT_EQ(f.form.read_log, std::string(kDotFieldReadLog) + kDrawReadLog);
  EXPECT_EQ(f.form.type_changes, 0);  // the selector already showed the type: one pass

  // The dot field uses two draws per cell, so 2 × 64 × 60 = 7680 steps from 12345678 give the seed
  // the angle choices start from.
  const uint32_t seed_after_dots = SeedAfter(12345678, 2 * 64 * 60);
  // Phi 60, shift 10 and dot size 2 are not set above, so they must equal what the fixture's form
  // holds for those fields.
  const Replay r = ReplayDraw(f, type, seed_after_dots, 64, 60, 60, std::stoi(sn), 10, 2);
  const DotField& d = f.engine.Dots();
  size_t n = 0;
  for (int32_t e = 0; e < 64; ++e)
    for (int32_t i = 0; i < 60; ++i, ++n)
      ASSERT_EQ((PairEnds{{d.P1X(e, i), d.P1Y(e, i)}, {d.P2X(e, i), d.P2Y(e, i)}}), r.ends[n]) << e << "," << i;
  EXPECT_EQ(f.surface.Pixels(), r.picture.Pixels());
  EXPECT_EQ(f.surface.Pen.Color, kBlack);
  // The engine must leave the pen and brush black after drawing.
  EXPECT_EQ(f.surface.Brush.Color, kBlack);
}

// 3 types × 2 styles × 2 field shapes × 3 SN texts gives 36 cases.
INSTANTIATE_TEST_SUITE_P(AllKinds, PatternDraw,
                         ::testing::Combine(::testing::Values(kSpiral, kParallel, kHyperbolic), ::testing::Values(0, 1),
                                            ::testing::Values(0, 1), ::testing::Values("100", "40", "0")));

// The end points of one signal pair by the rules written out once more, in
// plain extended arithmetic: the partner by the literal walk, the angle in
// radians, the x87 fcos and fsin (or the C library's functions), the half
// vector and midpoint, the turn or mirror, each coordinate rounded half to even
// in the default rounding mode, the parallel pattern's offset last.
PairEnds LiteralEnds(StimulusType type, Point dot, Point centre, int32_t phi, bool x87) {
  // A parallel partner is always 10 pixels to the right; the other types take the radial partner
  // from the step-by-step walk.
  const Point q = type == kParallel ? Point{dot.x + 10, dot.y} : RadialPartnerWalk(dot, centre, 10.0);
  const long double theta = static_cast<long double>(phi) * 3.141592653589793238462643383279502884L / 180;
  long double c = std::cos(theta), s = std::sin(theta);
#if defined(__x86_64__) || defined(__i386__)
  if (x87) {
    // The "=t" constraint puts theta on the top of the x87 stack and reads the result from there,
    // overriding the library value computed above.
    __asm__("fcos" : "=t"(c) : "0"(theta));
    __asm__("fsin" : "=t"(s) : "0"(theta));
  }
#else
  (void)x87;
#endif
  // Half vector and midpoint come from integer differences and sums, so they are exact in long
  // double, e.g. dot x 3 and partner x 8 give hx 2.5 and mx 5.5.
  const long double hx = static_cast<long double>(q.x - dot.x) / 2, hy = static_cast<long double>(q.y - dot.y) / 2;
  const long double mx = static_cast<long double>(dot.x + q.x) / 2, my = static_cast<long double>(dot.y + q.y) / 2;
  long double u, w;
  // The mirror. When hy is 0, u and w are the negations of the turn's values, which swaps the two
  // ends; the spiral and hyperbolic test relies on this.
  if (type == kHyperbolic) {
    const long double sy = s * hy, cx = c * hx, sx = s * hx, cy = c * hy;
    u = sy - cx;
    w = sx + cy;
  } else {
    // The turn. Each product is stored before the sums, so every product is rounded to long double
    // on its own.
    const long double cx = c * hx, sy = s * hy, cy = c * hy, sx = s * hx;
    u = cx + sy;
    w = cy - sx;
  }
  // Every coordinate of a parallel pair is moved back by 5, after rounding.
  const int32_t offset = type == kParallel ? 5 : 0;
  // nearbyintl in the default mode rounds halves to even: 2.5 gives 2 and 3.5 gives 4.
  const auto round = [&](long double v) { return static_cast<int32_t>(std::nearbyintl(v)) - offset; };
  // The two ends lie symmetrically about the midpoint, one at plus and one at minus the turned or
  // mirrored half vector.
  return {{round(mx + u), round(my + w)}, {round(mx - u), round(my - w)}};
}

using TieCase = std::tuple<StimulusType, int32_t /*phi*/, bool /*the library's trig gives other pixels*/>;

class PatternDrawAtPhi : public ::testing::TestWithParam<TieCase> {};

// The defaults at angles whose sine and cosine the x87 and the C library give
// with different last bits. Every stored end point equals the literal rule
// with fcos and fsin; where the library's functions would move some pixels
// (phi 270 for the turned and mirrored pairs, 330 for the parallel ones) the
// dot field of this clock reading meets such a pair.
TEST_P(PatternDrawAtPhi, EndPointsFollowTheX87Functions) {
#if LDBL_MANT_DIG != 64 || !(defined(__x86_64__) || defined(__i386__))
  // Without the 64-bit mantissa, fcos and fsin cannot be reproduced here, so the test is skipped
  // rather than weakened.
  GTEST_SKIP() << "the literal rule needs the x87's long double (the picture corpus covers this processor)";
#endif
  const auto [type, phi, library_differs] = GetParam();
  EngineFixture f;
  f.form.Set(Selector::StimulusType, type);
  f.form.Set(Field::Phi, std::to_string(phi));
  f.engine.Draw(type);
  const DotField& d = f.engine.Dots();
  int library_cells = 0;
  for (int32_t e = 0; e < 60; ++e) {
    for (int32_t i = 0; i < 60; ++i) {
      const Point dot{d.DotX(e, i), d.DotY(e, i)};
      if (dot == Point{300, 300}) continue;  // the centre's own partner is a choice, not a rule
      const PairEnds x87 = LiteralEnds(type, dot, {300, 300}, phi, true);
      // Every other cell's stored ends must equal the fcos and fsin rule exactly.
      ASSERT_EQ((PairEnds{{d.P1X(e, i), d.P1Y(e, i)}, {d.P2X(e, i), d.P2Y(e, i)}}), x87) << e << "," << i;
      // Counts cells where the library's cos and sin would give different pixels.
      if (!(LiteralEnds(type, dot, {300, 300}, phi, false) == x87)) ++library_cells;
    }
  }
  // The flag says whether such cells must exist for this type and angle; when it is false, none
  // may.
  if (!library_differs) {
    EXPECT_EQ(library_cells, 0);
  } else {
#if defined(__GLIBC__)
    // glibc's cosl and sinl reduce the angle their own way; mingw-w64's
    // compute with fcos and fsin themselves, and agree with the x87.
    EXPECT_GT(library_cells, 0);
#endif
  }
}

// Angles 90, -90, 270 and 330, plus 2000000000, which makes fcos and fsin reduce a very large
// argument.
INSTANTIATE_TEST_SUITE_P(Table, PatternDrawAtPhi,
                         ::testing::Values(TieCase{kSpiral, 270, true}, TieCase{kHyperbolic, 270, true},
                                           TieCase{kParallel, 270, false}, TieCase{kSpiral, 90, false},
                                           TieCase{kParallel, 90, false}, TieCase{kHyperbolic, 90, false},
                                           TieCase{kSpiral, -90, false}, TieCase{kParallel, -90, false},
                                           TieCase{kHyperbolic, -90, false}, TieCase{kSpiral, 330, false},
                                           TieCase{kParallel, 330, true}, TieCase{kHyperbolic, 330, false},
                                           TieCase{kSpiral, 2000000000, false}, TieCase{kParallel, 2000000000, false},
                                           TieCase{kHyperbolic, 2000000000, false}));

TEST(PatternDraw, SignalRatioDecidesTheNumberOfRandomDraws) {
  // An SN of 100 or more takes one angle draw per cell and 0 or less takes two. For example, SN 0
  // on 60 × 60 cells gives 3600 × (2 + 2) = 14400 draws, counting the two dot field draws per
  // cell.
  for (auto [sn, per_cell] : {std::pair{"100", 1}, std::pair{"1000", 1}, std::pair{"0", 2}, std::pair{"-3", 2}}) {
    EngineFixture f;
    f.form.Set(Field::SNRatio, sn);
    f.engine.DrawSpiral();
    EXPECT_EQ(f.random.Seed(), SeedAfter(12345678, 3600 * (2 + per_cell))) << sn;
  }
}

TEST(PatternDraw, SameClockReadingGivesTheSamePicture) {
  for (StimulusType type : {kSpiral, kParallel, kHyperbolic}) {
    EngineFixture a, b;
    a.form.Set(Selector::StimulusType, type);
    b.form.Set(Selector::StimulusType, type);
    a.engine.Draw(type);
    b.engine.Draw(type);
    // Two fixtures with the same clock reading must give identical pixels.
    EXPECT_EQ(a.surface.Pixels(), b.surface.Pixels());
    // The set of distinct pixel values must hold exactly white and black.
    std::set<uint32_t> colours(a.surface.Pixels().begin(), a.surface.Pixels().end());
    EXPECT_EQ(colours.size(), 2u) << "black pairs on white";
  }
}

TEST(PatternDraw, SpiralAndHyperbolicShareDotsAndAngleChoices) {
  EngineFixture s, h;
  s.form.Set(Field::SNRatio, "50");
  h.form.Set(Field::SNRatio, "50");
  h.form.Set(Selector::StimulusType, kHyperbolic);
  s.engine.DrawSpiral();
  h.engine.DrawHyperbolic();
  // Both types must consume the random source identically.
  EXPECT_EQ(s.random.Seed(), h.random.Seed());
  const DotField &a = s.engine.Dots(), &b = h.engine.Dots();
  int horizontal = 0, vertical = 0;
  for (int32_t e = 0; e < 60; ++e) {
    for (int32_t i = 0; i < 60; ++i) {
      ASSERT_EQ(a.DotX(e, i), b.DotX(e, i));
      ASSERT_EQ(a.DotY(e, i), b.DotY(e, i));
      // On the centre's row hy is 0, so the mirror negates the half vector and the hyperbolic ends
      // are the spiral's ends swapped.
      if (a.DotY(e, i) == 300 && a.DotX(e, i) != 300) {
        ++horizontal;
        EXPECT_EQ(b.P1X(e, i), a.P2X(e, i));
        EXPECT_EQ(b.P1Y(e, i), a.P2Y(e, i));
        EXPECT_EQ(b.P2X(e, i), a.P1X(e, i));
        EXPECT_EQ(b.P2Y(e, i), a.P1Y(e, i));
      }
      // On the centre's column hx is 0, so the turn and the mirror give the same vector and the
      // ends are equal.
      if (a.DotX(e, i) == 300 && a.DotY(e, i) != 300) {
        ++vertical;
        EXPECT_EQ(b.P1X(e, i), a.P1X(e, i));
        EXPECT_EQ(b.P1Y(e, i), a.P1Y(e, i));
        EXPECT_EQ(b.P2X(e, i), a.P2X(e, i));
        EXPECT_EQ(b.P2Y(e, i), a.P2Y(e, i));
      }
    }
  }
  // Both checks must have met at least one cell, or they would pass vacuously.
  EXPECT_GT(horizontal, 0);
  EXPECT_GT(vertical, 0);
}

TEST(PatternDraw, ChangingTheTypeRunsACompleteNestedDrawFirst) {
  EngineFixture f;
  int nested = 0;
  f.form.on_type_change = [&](int32_t type) {
    ++nested;
    // Selecting the new type calls this handler, which runs a whole draw inside the outer one.
    f.engine.Draw(static_cast<StimulusType>(type));  // what the selector's handler does
  };
  f.engine.DrawParallel();
  EXPECT_EQ(nested, 1);
  EXPECT_EQ(f.form.Selected(Selector::StimulusType), kParallel);
  // The outer pass reads the dot field, the nested pass then runs completely, and only afterwards
  // does the outer pass read its draw fields.
  EXPECT_EQ(f.form.read_log, std::string(kDotFieldReadLog) + kDotFieldReadLog + kDrawReadLog + kDrawReadLog);
  // The outer pass draws from the random source where the nested pass left it.
  EXPECT_EQ(f.random.Seed(), SeedAfter(12345678, 3600 * 2 + 3600 + 3600));
  f.form.read_log.clear();
  f.engine.DrawParallel();
  // The selector already shows parallel, so the second draw runs a single pass with no nested
  // draw.
  EXPECT_EQ(nested, 1);
  EXPECT_EQ(f.form.read_log, std::string(kDotFieldReadLog) + kDrawReadLog);
}

// The bad phi text fails inside the nested draw, and the outer pass must not go on to read its
// draw fields.
TEST(PatternDraw, AFailureInTheNestedDrawEndsBothPasses) {
  EngineFixture f;
  f.form.Set(Field::Phi, "sixty");
  int nested = 0;
  f.form.on_type_change = [&](int32_t type) {
    ++nested;
    f.engine.Draw(static_cast<StimulusType>(type));
  };
  EXPECT_EQ(f.Run([&] { f.engine.DrawHyperbolic(); }), "'sixty' は数値ではありません");
  EXPECT_EQ(nested, 1);
  // The selector keeps the new type even though the draw failed.
  EXPECT_EQ(f.form.Selected(Selector::StimulusType), kHyperbolic);
  EXPECT_EQ(f.form.read_log, std::string(kDotFieldReadLog) + kDotFieldReadLog + kDrawReadLog);
}

TEST(PatternDraw, ABadTextAfterTheClearLeavesWhiteAndThePreviousEndPoints) {
  for (auto [pattern, bad] : {std::pair{kSpiral, Field::SNRatio}, std::pair{kParallel, Field::ShiftDistance},
                              std::pair{kHyperbolic, Field::Phi}, std::pair{kParallel, Field::SNRatio}}) {
    // A structured binding cannot be captured by a lambda before C++20, hence the copy.
    const StimulusType type = pattern;  // a lambda below takes it
    EngineFixture f;
    f.form.Set(Selector::StimulusType, type);
    f.engine.Draw(type);
    const DotField before = f.engine.Dots();
    f.form.Set(bad, "1 0");
    EXPECT_EQ(f.Run([&] { f.engine.Draw(type); }), "'1 0' は数値ではありません");
    // The bad text is read after the surface was cleared, so the surface is left all white.
    EXPECT_TRUE(testing::BlackPixels(f.surface).empty());
    // Samples every 7th column and 5th row, 108 cells; the stored end points from the earlier draw
    // must be unchanged.
    for (int32_t e = 0; e < 60; e += 7)
      for (int32_t i = 0; i < 60; i += 5) {
        EXPECT_EQ(f.engine.Dots().P1X(e, i), before.P1X(e, i));
        EXPECT_EQ(f.engine.Dots().P2Y(e, i), before.P2Y(e, i));
      }
  }
}

TEST(PatternDraw, ABadTextInNewDotFieldKeepsThePreviousPicture) {
  EngineFixture f;
  f.engine.DrawSpiral();
  const auto picture = f.surface.Pixels();
  f.form.Set(Field::BlockSizeX, "x");
  // The bad text fails while the dot field is built, before any clearing, so the earlier picture
  // must remain.
  EXPECT_EQ(f.Run([&] { f.engine.DrawSpiral(); }), "'x' は数値ではありません");
  EXPECT_EQ(f.surface.Pixels(), picture);
}

TEST(PatternDraw, NoCellsLeaveOnlyTheWhiteSurface) {
  for (const char* width : {"5", "-600"}) {
    EngineFixture f;
    f.engine.DrawSpiral();
    f.form.Set(Field::CanvasWidth, width);
    f.form.Set(Field::CanvasHeight, "400");
    f.engine.DrawHyperbolic();
    // A width of 5 or -600 yields no cells, yet the earlier spiral picture must still be cleared.
    EXPECT_TRUE(testing::BlackPixels(f.surface).empty()) << width;
  }
}

// Settings outside anything the tool is made for still end in a picture or in
// one of the tool's messages: never a crash, a hang or an access outside an
// array (the sanitizer build runs this too).
struct WildCase {
  // Each field is the text put into the form field of the same name, so non-numeric or
  // out-of-range texts also reach the engine.
  const char* canvas_w;
  const char* canvas_h;
  const char* block_x;
  const char* block_y;
  const char* dot;
  const char* shift;
  const char* phi;
  const char* sn;
};

class WildSettings : public ::testing::TestWithParam<WildCase> {};

// Each case runs for every type and both pair styles: six draws, each on a fresh fixture.
TEST_P(WildSettings, EndInAPictureOrAMessage) {
  const WildCase& c = GetParam();
  for (StimulusType type : {kSpiral, kParallel, kHyperbolic}) {
    for (int32_t style : {0, 1}) {
      EngineFixture f;
      f.form.Set(Field::CanvasWidth, c.canvas_w);
      f.form.Set(Field::CanvasHeight, c.canvas_h);
      f.form.Set(Field::BlockSizeX, c.block_x);
      f.form.Set(Field::BlockSizeY, c.block_y);
      f.form.Set(Field::DotSize, c.dot);
      f.form.Set(Field::ShiftDistance, c.shift);
      f.form.Set(Field::Phi, c.phi);
      f.form.Set(Field::SNRatio, c.sn);
      f.form.Set(Selector::StimulusType, type);
      f.form.Set(Selector::PairStyle, style);
      const std::string m = f.Run([&] { f.engine.Draw(type); });
      static const std::set<std::string> kMessages = {"", "ゼロによる除算", "整数のオーバーフロー",
                                                      "不正な浮動小数点数演算命令", "システム リソースが足りません"};
      // Any other outcome, including a message not in this set, fails the case.
      EXPECT_TRUE(kMessages.count(m)) << m;
    }
  }
}

// Zero, negative, extreme and huge sizes, shifts, angles and SN ratios, including texts with a
// leading $.
INSTANTIATE_TEST_SUITE_P(
    Table, WildSettings,
    ::testing::Values(WildCase{"0", "0", "10", "10", "2", "10", "60", "100"},
                      WildCase{"-600", "-600", "-10", "-10", "2", "10", "60", "50"},
                      WildCase{"600", "600", "-10", "10", "2", "10", "60", "100"},
                      WildCase{"600", "600", "0", "10", "2", "10", "60", "100"},
                      WildCase{"600", "600", "10", "10", "2", "10001", "60", "100"},
                      WildCase{"600", "600", "10", "10", "2", "-10001", "60", "100"},
                      WildCase{"600", "600", "10", "10", "2", "10000", "60", "100"},
                      WildCase{"600", "600", "10", "10", "-2147483648", "2147483647", "2000000000", "0"},
                      WildCase{"600", "600", "10", "10", "2147483647", "-2147483648", "-2000000000", "-100"},
                      WildCase{"600", "600", "1", "1", "2", "10", "60", "100"},
                      WildCase{"1200", "1200", "10", "10", "-3", "10", "60", "100"},
                      WildCase{"2147483647", "1", "1000000", "1", "2", "10", "60", "100"},
                      WildCase{"1", "2147483647", "1", "100000000", "2", "10", "60", "100"},
                      WildCase{"-2147483647", "600", "-1", "10", "2", "10", "60", "100"},
                      WildCase{"2000000", "60", "1000", "10", "2", "10", "45", "50"},
                      WildCase{"600", "600", "2147483647", "2147483647", "2", "10", "60", "100"},
                      WildCase{"600", "600", "-2147483648", "-2147483648", "2", "10", "60", "100"},
                      WildCase{"-2147483648", "-2147483648", "-2147483647", "-2147483647", "2", "3", "3", "3"},
                      WildCase{"$7FFFFFFF", "3", "$40000000", "1", "5", "7", "9", "50"},
                      WildCase{"600", "600", "2", "10", "601201002", "0", "10", "10"},  // 18000 huge dots
                      WildCase{"600", "600", "2", "2", "-599", "10", "60", "100"}));

}  // namespace
}  // namespace vorlane
