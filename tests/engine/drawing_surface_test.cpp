#include "drawing_surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <random>
#include <vector>

#include "failure.h"
#include "surface_test.h"

namespace vorlane {
namespace {

using testing::BlackPixels;
using testing::BlankForDrawing;
using testing::PixelSet;

struct RectCase {
  int32_t x1, y1, x2, y2;
  PixelSet painted;
};

class RectangleRule : public ::testing::TestWithParam<RectCase> {};

TEST_P(RectangleRule, PaintsExactlyTheCoveredPixels) {
  const RectCase& c = GetParam();
  DrawingSurface s = BlankForDrawing(40, 40);
  s.Rectangle(c.x1, c.y1, c.x2, c.y2);
  EXPECT_EQ(BlackPixels(s), c.painted);
}

PixelSet Block(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  PixelSet out;
  for (int32_t x = x0; x <= x1; ++x)
    for (int32_t y = y0; y <= y1; ++y) out.insert({x, y});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Table, RectangleRule,
                         ::testing::Values(RectCase{10, 20, 12, 22, Block(10, 20, 11, 21)},  // a dot of side 2
                                           RectCase{12, 22, 10, 20, Block(10, 20, 11, 21)},  // corners in either order
                                           RectCase{10, 20, 10, 22, {}}, RectCase{10, 20, 13, 20, {}},
                                           RectCase{10, 20, 7, 17, Block(7, 17, 9, 19)},     // side -3
                                           RectCase{5, 6, 6, 7, {{5, 6}}},                   // side 1 paints its pixel
                                           RectCase{5, 6, 4, 5, {{4, 5}}},                   // side -1 too
                                           RectCase{38, 38, 42, 42, Block(38, 38, 39, 39)},  // partly outside
                                           RectCase{-3, -3, 1, 1, Block(0, 0, 0, 0)}, RectCase{-10, -10, -2, -2, {}},
                                           RectCase{40, 0, 50, 10, {}},
                                           RectCase{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, Block(0, 0, 39, 39)}));

TEST(Rectangle, OutlineTakesPenInsideTakesBrush) {
  DrawingSurface s(10, 10);
  s.Pen.Color = kBlack;
  s.Brush.Color = kWhite;
  s.Rectangle(1, 1, 5, 5);  // covers 1..4
  PixelSet outline = Block(1, 1, 4, 4);
  outline.erase({2, 2});
  outline.erase({2, 3});
  outline.erase({3, 2});
  outline.erase({3, 3});
  EXPECT_EQ(BlackPixels(s), outline);
}

struct LineCase {
  int32_t x0, y0, x1, y1;
  PixelSet painted;
};

class LineRule : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineRule, PaintsFromStartUpToButExcludingTheEnd) {
  const LineCase& c = GetParam();
  DrawingSurface s = BlankForDrawing(20, 20);
  s.MoveTo(c.x0, c.y0);
  s.LineTo(c.x1, c.y1);
  EXPECT_EQ(BlackPixels(s), c.painted);
  EXPECT_EQ(s.PenX(), c.x1);
  EXPECT_EQ(s.PenY(), c.y1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LineRule,
    ::testing::Values(LineCase{5, 5, 5, 5, {}}, LineCase{0, 0, 3, 0, {{0, 0}, {1, 0}, {2, 0}}},
                      LineCase{-10, 4, 2, 4, {{0, 4}, {1, 4}}}, LineCase{3, 0, 0, 0, {{3, 0}, {2, 0}, {1, 0}}},
                      LineCase{0, 0, 0, 3, {{0, 0}, {0, 1}, {0, 2}}}, LineCase{0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}}},
                      LineCase{0, 0, 4, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},  // nearest pixel on the minor axis
                      LineCase{4, 4, 0, 6, {{4, 4}, {3, 5}, {2, 5}, {1, 6}}},  // a tie takes the larger value
                      LineCase{25, 25, 30, 30, {}}));

TEST(LineTo, ContinuesFromItsEndPoint) {
  DrawingSurface s = BlankForDrawing(10, 10);
  s.MoveTo(0, 0);
  s.LineTo(2, 0);
  s.LineTo(2, 2);
  EXPECT_EQ(BlackPixels(s), (PixelSet{{0, 0}, {1, 0}, {2, 0}, {2, 1}}));
}

TEST(LineTo, AcrossTheWholeCoordinateRangeOnlyTouchesTheSurface) {
  DrawingSurface s = BlankForDrawing(8, 8);
  s.MoveTo(INT32_MIN, 3);
  s.LineTo(INT32_MAX, 3);
  PixelSet row;
  for (int32_t x = 0; x < 8; ++x) row.insert({x, 3});
  EXPECT_EQ(BlackPixels(s), row);
  s.MoveTo(INT32_MIN, INT32_MIN);
  s.LineTo(INT32_MAX, INT32_MAX);  // the diagonal through the origin
  for (int32_t x = 0; x < 8; ++x) row.insert({x, x});
  EXPECT_EQ(BlackPixels(s), row);
}

// A clear fills in blocks copied onto what follows; every pixel must still
// take the colour, whatever the count and colour (white is a byte fill, any
// other colour goes through the copies), and a span drawn after it too.
TEST(Fill, EveryPixelTakesTheColourWhateverTheCount) {
  for (const Color colour : {kWhite, kBlack, Color{0x123456}}) {
    for (const auto& [w, h] : {std::pair{1, 1}, {63, 1}, {64, 1}, {65, 1}, {129, 3}, {600, 600}, {1000, 7}}) {
      DrawingSurface s = BlankForDrawing(w, h);
      s.Fill(colour);
      for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) ASSERT_EQ(s.PixelAt(x, y), colour) << w << "x" << h << " at " << x << "," << y;
      if (w < 3) continue;
      // A span in a colour of unequal bytes.
      s.Pen.Color = s.Brush.Color = Color{0x00FF80};
      s.Rectangle(1, 0, w - 1, 1);
      for (int32_t x = 0; x < w; ++x) ASSERT_EQ(s.PixelAt(x, 0), x >= 1 && x < w - 1 ? Color{0x00FF80} : colour) << x;
    }
  }
}

TEST(SizeChange, KeepsTheSharedAreaAndFillsTheRestWithTheBrush) {
  DrawingSurface s = BlankForDrawing(600, 600);
  s.Rectangle(0, 0, 600, 600);  // all black
  s.Brush.Color = kWhite;
  s.SetWidth(800);
  s.SetHeight(400);
  EXPECT_EQ(s.Width(), 800);
  EXPECT_EQ(s.Height(), 400);
  EXPECT_EQ(s.PixelAt(599, 399), kBlack);
  EXPECT_EQ(s.PixelAt(600, 0), kWhite);
  EXPECT_EQ(s.PixelAt(799, 399), kWhite);
  s.SetWidth(600);
  s.SetHeight(600);
  EXPECT_EQ(s.PixelAt(599, 399), kBlack);
  EXPECT_EQ(s.PixelAt(0, 400), kWhite);
  EXPECT_EQ(s.PixelAt(599, 599), kWhite);
  EXPECT_EQ(s.Pen.Color, kBlack);
}

// Every way to one size gives the same pixels: SetWidth then SetHeight on a
// surface of its own memory, SetSize, and both on a surface that moves its
// rows within the memory of a larger one it took on (TakeMemory), growing
// and shrinking each side, with a brush that is neither black nor white.
TEST(SizeChange, OneStepAndMovedRowsGiveWhatTwoStepsGive) {
  const auto drawn = [](int32_t w, int32_t h) {
    DrawingSurface s = BlankForDrawing(w, h);
    std::mt19937 random(7);
    for (int k = 0; k < 40; ++k) {
      s.Pen.Color = s.Brush.Color = Color(random() & 0xFFFFFF);
      const int32_t x = int32_t(random() % uint32_t(w)), y = int32_t(random() % uint32_t(h));
      s.Rectangle(x, y, x + 1 + int32_t(random() % 9), y + 1 + int32_t(random() % 9));
    }
    s.Brush.Color = Color{0x3060C0};
    return s;
  };
  const std::pair<int32_t, int32_t> from{37, 23};
  for (auto [w, h] : {std::pair{50, 40}, std::pair{20, 40}, std::pair{50, 10}, std::pair{20, 10}, std::pair{37, 60},
                      std::pair{60, 23}, std::pair{0, 5}, std::pair{5, 0}}) {
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
    DrawingSurface two = drawn(from.first, from.second);
    two.SetWidth(w);
    two.SetHeight(h);
    DrawingSurface one = drawn(from.first, from.second);
    one.SetSize(w, h);
    EXPECT_EQ(one.Pixels(), two.Pixels());
    EXPECT_EQ(one.Width(), two.Width());
    EXPECT_EQ(one.Height(), two.Height());
    for (bool in_one_step : {false, true}) {
      DrawingSurface large(120, 120);
      DrawingSurface moved = drawn(from.first, from.second);
      moved.TakeMemory(large);
      EXPECT_GE(moved.Capacity(), size_t{120 * 120});
      if (in_one_step) {
        moved.SetSize(w, h);
      } else {
        moved.SetWidth(w);
        moved.SetHeight(h);
      }
      EXPECT_EQ(moved.Pixels(), two.Pixels());
    }
  }
  // A size too large for either step fails where that step does: the second
  // (the first one kept), or the first (though the new size would hold).
  DrawingSurface s = drawn(20, 10);
  EXPECT_THROW(s.SetSize(200000, 100000), Failure);
  EXPECT_EQ(s.Width(), 200000);
  EXPECT_EQ(s.Height(), 10);
  DrawingSurface tall = drawn(20, 2000);
  EXPECT_THROW(tall.SetSize(200000, 1), Failure);
  EXPECT_EQ(tall.Width(), 20);
  EXPECT_EQ(tall.Height(), 2000);
}

// A surface much smaller than its memory gives the memory back.
TEST(SizeChange, AMuchSmallerSizeGivesMemoryBack) {
  DrawingSurface s(1000, 1000);
  s.SetSize(1000, 900);
  EXPECT_EQ(s.Capacity(), size_t{1000 * 1000});
  s.SetSize(100, 100);
  EXPECT_LT(s.Capacity(), size_t{1000 * 1000} / 4);
}

TEST(SizeChange, ZeroOrNegativeGivesAnEmptySurfaceThatStillTakesDrawing) {
  DrawingSurface s = BlankForDrawing(10, 10);
  s.SetWidth(-600);
  EXPECT_EQ(s.Width(), 0);
  EXPECT_TRUE(s.Pixels().empty());
  s.Rectangle(-5, -5, 5, 5);
  s.MoveTo(0, 0);
  s.LineTo(5, 5);
  s.Fill(kWhite);
  s.SetWidth(10);
  EXPECT_EQ(s.Pixels().size(), 100u);
}

TEST(SizeChange, TooLargeFailsAndKeepsSizeAndPixels) {
  DrawingSurface s = BlankForDrawing(20, 10);
  s.Rectangle(0, 0, 1, 1);
  for (auto [w, h] : {std::pair{INT32_MAX, 10}, std::pair{20, 100000000}}) {
    try {
      if (w != 20)
        s.SetWidth(w);
      else
        s.SetHeight(h);
      FAIL() << "no failure for " << w << " x " << h;
    } catch (const Failure& f) {
      EXPECT_STREQ(f.what(), "システム リソースが足りません");
    }
    EXPECT_EQ(s.Width(), 20);
    EXPECT_EQ(s.Height(), 10);
    EXPECT_EQ(BlackPixels(s), (PixelSet{{0, 0}}));
  }
}

// The pixels of LineTo from (x0, y0) to (x1, y1) on a w x h surface, straight
// from the rule: step j of n lies j pixels along the major axis, at the
// coordinate nearest the straight line on the other (a tie to the larger
// value). Walks the major axis of the surface, so it serves lines of any length.
std::vector<std::pair<int32_t, int32_t>> LinePixels(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int32_t w,
                                                    int32_t h) {
  std::vector<std::pair<int32_t, int32_t>> out;
  const int64_t dx = x1 - x0, dy = y1 - y0, n = std::max(std::llabs(dx), std::llabs(dy));
  if (n == 0) return out;
  const bool x_major = std::llabs(dx) >= std::llabs(dy);
  for (int64_t m = 0; m < (x_major ? w : h); ++m) {
    const int64_t j = x_major ? (dx > 0 ? m - x0 : x0 - m) : (dy > 0 ? m - y0 : y0 - m);
    if (j < 0 || j >= n) continue;
    const __int128 num = 2 * static_cast<__int128>(j) * (x_major ? dy : dx) + n, den = 2 * static_cast<__int128>(n);
    __int128 q = num / den;
    if (num % den != 0 && num < 0) --q;
    const int64_t minor = (x_major ? y0 : x0) + static_cast<int64_t>(q);
    const int64_t px = x_major ? m : minor, py = x_major ? minor : m;
    if (px >= 0 && py >= 0 && px < w && py < h) out.push_back({int32_t(px), int32_t(py)});
  }
  return out;
}

// The surface skips spans that cannot change anything and walks only the part
// of a line that falls on it; a plain model that paints every covered pixel
// must always agree with it, for short lines and squares, for long ones that
// come from far off at every angle, and at the ends of the 32-bit range.
TEST(DrawingSurface, AgreesWithAPixelByPixelModelOverRandomDrawing) {
  constexpr int32_t W = 23, H = 17;
  std::mt19937 rng(7);
  const auto uniform = [&](int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(rng); };
  const auto clamp32 = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  const auto coord = [&]() -> int32_t {
    switch (uniform(0, 9)) {
      case 0: return int32_t(uniform(-3000, 3000));
      case 1: return int32_t(uniform(INT32_MIN, INT32_MAX));
      case 2: return uniform(0, 1) ? INT32_MIN : INT32_MAX;
      default: return int32_t(uniform(-8, 30));
    }
  };
  // Two points: anywhere, or far apart on a line through the surface.
  const auto ends = [&]() -> std::array<int32_t, 4> {
    if (uniform(0, 2) > 0) return {coord(), coord(), coord(), coord()};
    const int64_t ax = uniform(-2, W + 1), ay = uniform(-2, H + 1), ux = uniform(-999, 999), uy = uniform(-999, 999);
    const int64_t s1 = uniform(0, 1 << 23), s2 = uniform(0, 1 << 23);
    return {clamp32(ax - ux * s1), clamp32(ay - uy * s1), clamp32(ax + ux * s2), clamp32(ay + uy * s2)};
  };
  DrawingSurface s(W, H);
  std::vector<Color> model(W * H, kWhite);
  Color pen = kBlack, brush = kWhite;
  const auto paint = [&](int64_t x, int64_t y, Color c) {
    if (x >= 0 && y >= 0 && x < W && y < H) model[size_t(y * W + x)] = c;
  };
  int lines_on_surface = 0;
  for (int step = 0; step < 30000; ++step) {
    switch (uniform(0, 9)) {
      case 0: pen = s.Pen.Color = rng() % 2 ? kBlack : kWhite; break;
      case 1: brush = s.Brush.Color = rng() % 2 ? kBlack : kWhite; break;
      case 2:
        s.Fill(pen);
        std::fill(model.begin(), model.end(), pen);
        break;
      case 3:
      case 4:
      case 5: {
        const auto [x0, y0, x1, y1] = ends();
        if (uniform(0, 3) > 0) s.MoveTo(x0, y0);  // or go on from where the last line ended
        const int32_t from_x = s.PenX(), from_y = s.PenY();
        s.LineTo(x1, y1);
        ASSERT_EQ(s.PenX(), x1);
        ASSERT_EQ(s.PenY(), y1);
        const auto pixels = LinePixels(from_x, from_y, x1, y1, W, H);
        lines_on_surface += !pixels.empty();
        for (const auto& [px, py] : pixels) paint(px, py, pen);
        break;
      }
      default: {
        const auto [x1, y1, x2, y2] = ends();
        s.Rectangle(x1, y1, x2, y2);
        const int64_t l = std::min(x1, x2), r = int64_t{std::max(x1, x2)} - 1;
        const int64_t t = std::min(y1, y2), b = int64_t{std::max(y1, y2)} - 1;
        for (int64_t y = std::max<int64_t>(t, 0); y <= std::min<int64_t>(b, H - 1); ++y)
          for (int64_t x = std::max<int64_t>(l, 0); x <= std::min<int64_t>(r, W - 1); ++x)
            paint(x, y, x == l || x == r || y == t || y == b ? pen : brush);
      }
    }
    for (int32_t y = 0; y < H; ++y)
      for (int32_t x = 0; x < W; ++x) ASSERT_EQ(s.PixelAt(x, y), model[size_t(y * W + x)]) << "step " << step;
  }
  EXPECT_GT(lines_on_surface, 3000);  // the far-off lines did cross the surface
}

}  // namespace
}  // namespace vorlane
