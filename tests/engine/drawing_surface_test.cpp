#include "drawing_surface.h"

#include <gtest/gtest.h>

#include <algorithm>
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

INSTANTIATE_TEST_SUITE_P(
    Table, RectangleRule,
    ::testing::Values(RectCase{10, 20, 12, 22, Block(10, 20, 11, 21)},  // a dot of side 2
                      RectCase{12, 22, 10, 20, Block(10, 20, 11, 21)},  // corners in either order
                      RectCase{10, 20, 10, 22, {}}, RectCase{10, 20, 13, 20, {}},
                      RectCase{10, 20, 7, 17, Block(7, 17, 9, 19)},     // side -3
                      RectCase{5, 6, 6, 7, {{5, 6}}},                  // side 1 paints its pixel
                      RectCase{5, 6, 4, 5, {{4, 5}}},                  // side -1 too
                      RectCase{38, 38, 42, 42, Block(38, 38, 39, 39)},  // partly outside
                      RectCase{-3, -3, 1, 1, Block(0, 0, 0, 0)},
                      RectCase{-10, -10, -2, -2, {}}, RectCase{40, 0, 50, 10, {}},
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
                      LineCase{0, 0, 0, 3, {{0, 0}, {0, 1}, {0, 2}}},
                      LineCase{0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}}},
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
      if (w != 20) s.SetWidth(w);
      else s.SetHeight(h);
      FAIL() << "no failure for " << w << " x " << h;
    } catch (const Failure& f) {
      EXPECT_STREQ(f.what(), "システム リソースが足りません");
    }
    EXPECT_EQ(s.Width(), 20);
    EXPECT_EQ(s.Height(), 10);
    EXPECT_EQ(BlackPixels(s), (PixelSet{{0, 0}}));
  }
}

// The surface skips spans that cannot change anything; a plain model that
// paints every covered pixel must always agree with it.
TEST(DrawingSurface, AgreesWithAPixelByPixelModelOverRandomDrawing) {
  constexpr int32_t W = 23, H = 17;
  std::mt19937 rng(7);
  const auto coord = [&] { return std::uniform_int_distribution<int32_t>(-8, 30)(rng); };
  DrawingSurface s(W, H);
  std::vector<Color> model(W * H, kWhite);
  Color pen = kBlack, brush = kWhite;
  const auto paint = [&](int64_t x, int64_t y, Color c) {
    if (x >= 0 && y >= 0 && x < W && y < H) model[size_t(y * W + x)] = c;
  };
  for (int step = 0; step < 20000; ++step) {
    switch (std::uniform_int_distribution<int>(0, 9)(rng)) {
      case 0: pen = s.Pen.Color = rng() % 2 ? kBlack : kWhite; break;
      case 1: brush = s.Brush.Color = rng() % 2 ? kBlack : kWhite; break;
      case 2:
        s.Fill(pen);
        std::fill(model.begin(), model.end(), pen);
        break;
      case 3: {
        const int32_t x = coord(), y = coord();
        s.MoveTo(x, y);
        const int32_t x2 = coord(), y2 = coord();
        DrawingSurface line(W, H);  // the line's pixels, found on a surface of its own
        line.Pen.Color = kBlack;
        line.MoveTo(x, y);
        line.LineTo(x2, y2);
        s.LineTo(x2, y2);
        for (int32_t py = 0; py < H; ++py)
          for (int32_t px = 0; px < W; ++px)
            if (line.PixelAt(px, py) == kBlack) paint(px, py, pen);
        break;
      }
      default: {
        const int32_t x1 = coord(), y1 = coord(), x2 = coord(), y2 = coord();
        s.Rectangle(x1, y1, x2, y2);
        const int32_t l = std::min(x1, x2), r = std::max(x1, x2) - 1, t = std::min(y1, y2), b = std::max(y1, y2) - 1;
        for (int32_t y = t; y <= b; ++y)
          for (int32_t x = l; x <= r; ++x) paint(x, y, x == l || x == r || y == t || y == b ? pen : brush);
      }
    }
    for (int32_t y = 0; y < H; ++y)
      for (int32_t x = 0; x < W; ++x) ASSERT_EQ(s.PixelAt(x, y), model[size_t(y * W + x)]) << "step " << step;
  }
}

}  // namespace
}  // namespace vorlane
