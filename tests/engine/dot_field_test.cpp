/*
 * Tests how PatternEngine::NewDotField lays a grid of BlockSize cells over the canvas and puts one
 * random dot in each, and how DotField::Reserve sizes its six grids. Columns form the outer loop,
 * and each cell draws X before Y from a RandomSource that is reseeded from the fixture's clock.
 * Comparing the final seed with SeedAfter counts the draws a step made. Other cases check that a
 * failing step leaves everything as the steps before it left it, and that a grid or canvas too
 * large for memory leaves the previous dots and picture untouched.
 */
#include "dot_field.h"

#include <gtest/gtest.h>

#include "engine_fixture.h"

namespace vorlane {
namespace {

using testing::EngineFixture;
using testing::SeedAfter;

// With the defaults the 600 by 600 canvas and 10-pixel blocks give 60 by 60 cells centred on (300,
// 300); each dot lies inside its own cell.
TEST(NewDotField, DefaultsTileTheSurfaceWithOneDotPerCell) {
  EngineFixture f;
  f.engine.NewDotField();
  const DotField& d = f.engine.Dots();
  EXPECT_EQ(d.CenterX, 300);
  EXPECT_EQ(d.CenterY, 300);
  for (int32_t e = 0; e < 60; ++e) {
    for (int32_t i = 0; i < 60; ++i) {
      EXPECT_GE(d.DotX(e, i), 10 * e);
      EXPECT_LE(d.DotX(e, i), 10 * e + 9);
      EXPECT_GE(d.DotY(e, i), 10 * i);
      EXPECT_LE(d.DotY(e, i), 10 * i + 9);
    }
  }
  EXPECT_EQ(f.random.Seed(), SeedAfter(12345678, 2 * 60 * 60));  // two draws per cell
  EXPECT_EQ(f.surface.Width(), 600);
  EXPECT_EQ(f.surface.Pen.Color, kBlack);
  EXPECT_EQ(f.surface.Brush.Color, kBlack);
  // The form's fields are read in this order, which the failure table below relies on.
  EXPECT_EQ(f.form.read_log, "BlockSizeX BlockSizeY DotSize CanvasWidth CanvasHeight ");
}

TEST(NewDotField, DrawsXThenYCellByCellColumnMajor) {
  EngineFixture f;
  f.form.Set(Field::CanvasWidth, "20");
  f.form.Set(Field::CanvasHeight, "30");
  f.engine.NewDotField();
  // A second source on the same clock starts from the same seed, so replaying its draws in cell
  // order gives each dot: first X, then Y.
  RandomSource replay(f.clock);
  replay.Randomize();
  const DotField& d = f.engine.Dots();
  // 2 columns, 3 rows, centre (10, 15): columns start at 0 and 10, rows at 5, 15, 25.
  for (int32_t e = 0; e < 2; ++e) {
    for (int32_t i = 0; i < 3; ++i) {
      // The grid is aligned so a cell starts at the centre: centre 15 with 10-pixel rows puts rows
      // at 5, 15 and 25, and centre 10 puts columns at 0 and 10.
      EXPECT_EQ(d.DotX(e, i), replay.Random(10) + 10 * e);
      EXPECT_EQ(d.DotY(e, i), replay.Random(10) + 5 + 10 * i);
    }
  }
}

TEST(NewDotField, SameClockReadingGivesTheSameField) {
  EngineFixture a, b;
  a.engine.NewDotField();
  b.engine.NewDotField();
  for (int32_t e = 0; e < 60; ++e)
    for (int32_t i = 0; i < 60; ++i) {
      ASSERT_EQ(a.engine.Dots().DotX(e, i), b.engine.Dots().DotX(e, i));
      ASSERT_EQ(a.engine.Dots().DotY(e, i), b.engine.Dots().DotY(e, i));
    }
  // One clock tick later must change at least one dot in row 0 of the 60 columns.
  b.clock.Set(12345679);
  b.engine.NewDotField();
  int differing = 0;
  for (int32_t e = 0; e < 60; ++e) differing += a.engine.Dots().DotX(e, 0) != b.engine.Dots().DotX(e, 0);
  EXPECT_GT(differing, 0);
}

struct GridCase {
  const char* width;
  int32_t center_x;
  // first_x above last_x marks a case with no columns: only the centre and the seed are checked.
  int32_t first_x, last_x;  // the span of x the cells cover, or columns <= 0
  int64_t draws;
};

class GridGeometry : public ::testing::TestWithParam<GridCase> {};

// Worked cases: width 605 gives centre 302, so columns start at 302 mod 10 = 2, and 60 columns
// cover 2 to 601. Width 610 gives centre 305, and 61 columns cover 5 to 614, past the canvas edge.
// columns is derived from that span.
TEST_P(GridGeometry, CellsStartAtTheCentreColumn) {
  const GridCase& c = GetParam();
  EngineFixture f;
  f.form.Set(Field::CanvasWidth, c.width);
  f.engine.NewDotField();
  const DotField& d = f.engine.Dots();
  EXPECT_EQ(d.CenterX, c.center_x);
  EXPECT_EQ(f.random.Seed(), SeedAfter(12345678, c.draws));
  if (c.first_x > c.last_x) return;
  const int32_t columns = (c.last_x - c.first_x + 1) / 10;
  for (int32_t e = 0; e < columns; ++e) {
    for (int32_t i = 0; i < 60; ++i) {
      EXPECT_GE(d.DotX(e, i), c.first_x + 10 * e);
      EXPECT_LE(d.DotX(e, i), c.first_x + 10 * e + 9);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Table, GridGeometry,
                         ::testing::Values(GridCase{"605", 302, 2, 601, 2 * 60 * 60},
                                           GridCase{"610", 305, 5, 614, 2 * 61 * 60},
                                           GridCase{"1200", 600, 0, 1199, 2 * 120 * 60},  // beyond 101 columns
                                           GridCase{"5", 2, 1, 0, 0},                     // no columns, no draws
                                           GridCase{"-600", -300, 1, 0, 0}));

// 121 columns by 2000 rows goes beyond any 101-cell grid; the smaller redraw that follows must
// leave cell (120, 1999) as it was, so the grids are neither cleared nor shrunk.
TEST(NewDotField, GridsFollowTheSettingsBeyond101CellsAndKeepOldCells) {
  EngineFixture f;
  f.form.Set(Field::CanvasWidth, "1210");
  f.form.Set(Field::CanvasHeight, "2000");
  f.form.Set(Field::BlockSizeY, "1");  // 121 x 2000 cells
  f.engine.NewDotField();
  EXPECT_GE(f.engine.Dots().DotX.Columns(), 121);
  EXPECT_GE(f.engine.Dots().DotY.Rows(), 2000);
  const int32_t corner = f.engine.Dots().DotX(120, 1999);
  f.form.Set(Field::CanvasWidth, "600");
  f.form.Set(Field::CanvasHeight, "600");
  f.form.Set(Field::BlockSizeY, "10");
  f.engine.NewDotField();
  EXPECT_EQ(f.engine.Dots().DotX(120, 1999), corner);  // outside the current grid: untouched
}

// The cell limit applies to the grid asked for now. An earlier wide grid and
// a later tall one together would pass it; the tall one alone does not, and
// must work as it does on a fresh start.
TEST(DotFieldReserve, TheLimitIsTheGridAskedForNow) {
  DotField d;
  d.Reserve(40000, 1);
  d.DotX(39999, 0) = 7;
  d.P2Y(5, 0) = 11;
  // Keeping 40000 columns would need 40,000,000 cells, so the grids must now hold at least 600 by
  // 1000 while staying within kMaxCells.
  EXPECT_NO_THROW(d.Reserve(600, 1000));  // 40000 x 1000 would be 40 million cells
  for (const Grid* g : {&d.DotX, &d.DotY, &d.P1X, &d.P1Y, &d.P2X, &d.P2Y}) {
    EXPECT_GE(g->Columns(), 600);
    EXPECT_GE(g->Rows(), 1000);
    EXPECT_LE(int64_t{g->Columns()} * g->Rows(), DotField::kMaxCells);
  }
  // Cell (5, 0) lies inside both shapes, so its value survives each change of shape.
  EXPECT_EQ(d.P2Y(5, 0), 11);  // a cell of both grids keeps its value
  EXPECT_NO_THROW(d.Reserve(40000, 1));
  EXPECT_EQ(d.P2Y(5, 0), 11);

  // Above the limit: refused, and nothing changes.
  const int32_t columns = d.DotX.Columns(), rows = d.DotX.Rows();
  try {
    // 8193 * 4096 = 33,558,528 cells goes over kMaxCells; the grid shape and the stored values
    // must stay as they were.
    d.Reserve(8193, 4096);  // 2^25 + 4096 cells
    ADD_FAILURE() << "accepted";
  } catch (const Failure& f) {
    EXPECT_STREQ(f.what(), "システム リソースが足りません");
  }
  EXPECT_EQ(d.DotX.Columns(), columns);
  EXPECT_EQ(d.DotX.Rows(), rows);
  EXPECT_EQ(d.P2Y(5, 0), 11);
}

TEST(PatternDraw, AWideDrawDoesNotStopALaterTallOne) {
  EngineFixture f;
  f.form.Set(Field::BlockSizeX, "1");
  f.form.Set(Field::BlockSizeY, "1");
  f.form.Set(Field::CanvasWidth, "40000");
  f.form.Set(Field::CanvasHeight, "1");
  // First 40,000 cells in one row, then 600,000 cells in 1000 rows; the second draw must succeed
  // and make three draws a cell, 1,800,000 in all.
  EXPECT_EQ(f.Run([&] { f.engine.DrawSpiral(); }), "");
  f.form.Set(Field::CanvasWidth, "600");
  f.form.Set(Field::CanvasHeight, "1000");
  f.clock.Set(4242);
  EXPECT_EQ(f.Run([&] { f.engine.DrawSpiral(); }), "");
  EXPECT_EQ(f.random.Seed(), SeedAfter(4242, 600 * 1000 * 3));  // every cell: its dot and its angle
  EXPECT_EQ(f.surface.Width(), 600);
  EXPECT_EQ(f.surface.Height(), 1000);
}

TEST(NewDotField, NegativeCanvasAndBlockOnOneAxisStayInsideTheGrids) {
  EngineFixture f;
  f.form.Set(Field::CanvasWidth, "-600");
  f.form.Set(Field::BlockSizeX, "-10");
  // A negative width divided by a negative block gives a positive column count of 60 around centre
  // -300, while the surface width becomes 0; Run returning "" means no failure.
  EXPECT_EQ(f.Run([&] { f.engine.NewDotField(); }), "");
  EXPECT_EQ(f.engine.Dots().CenterX, -300);
  EXPECT_EQ(f.surface.Width(), 0);
}

// Each failure leaves exactly what the steps before it did.
struct FailCase {
  Field field;
  const char* text;
  const char* message;
  Color pen;             // pen colour left behind
  bool surface_resized;  // the new canvas size was applied
};

class NewDotFieldFailure : public ::testing::TestWithParam<FailCase> {};

TEST_P(NewDotFieldFailure, StopsAtItsStepAndChangesNothingAfterIt) {
  const FailCase& c = GetParam();
  EngineFixture f;
  f.engine.NewDotField();
  // A copy of the dots from a good draw, so the failing call can be shown to leave the centre and
  // the dots unchanged.
  const DotField before = f.engine.Dots();
  f.form.Set(Field::CanvasWidth, "300");
  f.form.Set(c.field, c.text);
  f.clock.Set(999);
  EXPECT_EQ(f.Run([&] { f.engine.NewDotField(); }), c.message);
  // The seed is exactly the new clock reading, so the reseed happens before any field is read and
  // no draw comes before the failure.
  EXPECT_EQ(f.random.Seed(), 999u);  // reseeded, nothing drawn from it
  // Failing on either BlockSize or on DotSize leaves the pen white, while failing on CanvasHeight
  // leaves it black. The pen therefore turns black between those reads. A completed draw leaves
  // the brush black, yet every failure here leaves it white.
  EXPECT_EQ(f.surface.Pen.Color, c.pen);
  EXPECT_EQ(f.surface.Brush.Color, kWhite);
  // Only the division by a zero block size comes after the new canvas width of 300 has been
  // applied to the surface.
  EXPECT_EQ(f.surface.Width(), c.surface_resized ? 300 : 600);
  EXPECT_EQ(f.engine.Dots().CenterX, before.CenterX);
  EXPECT_EQ(f.engine.Dots().DotX(5, 5), before.DotX(5, 5));
  EXPECT_EQ(f.engine.Dots().DotY(59, 59), before.DotY(59, 59));
}

INSTANTIATE_TEST_SUITE_P(
    Table, NewDotFieldFailure,
    ::testing::Values(FailCase{Field::BlockSizeX, "ten", "'ten' は数値ではありません", kWhite, false},
                      FailCase{Field::BlockSizeY, "", "'' は数値ではありません", kWhite, false},
                      FailCase{Field::DotSize, "abc", "'abc' は数値ではありません", kWhite, false},
                      FailCase{Field::CanvasHeight, "6 00", "'6 00' は数値ではありません", kBlack, false},
                      FailCase{Field::BlockSizeX, "0", "ゼロによる除算", kBlack, true},
                      FailCase{Field::BlockSizeY, "0", "ゼロによる除算", kBlack, true}));

TEST(NewDotField, MostNegativeCanvasOverMinusOneOverflows) {
  EngineFixture f;
  f.form.Set(Field::CanvasWidth, "-2147483648");
  f.form.Set(Field::BlockSizeX, "-1");
  // -2147483648 / -1 does not fit in 32 bits, and the engine reports it as an integer overflow
  // rather than wrapping.
  EXPECT_EQ(f.Run([&] { f.engine.NewDotField(); }), "整数のオーバーフロー");
}

TEST(NewDotField, GridsTooLargeForMemoryFailAndChangeNothing) {
  EngineFixture f;
  f.engine.NewDotField();
  const int32_t dot = f.engine.Dots().DotX(3, 4);
  f.form.Set(Field::CanvasWidth, "-2147483647");
  f.form.Set(Field::BlockSizeX, "-1");
  f.form.Set(Field::CanvasHeight, "-2147483647");
  // -2147483647 / -1 gives 2,147,483,647 columns and as many rows; the grids are refused, and the
  // earlier centre and dots stay.
  f.form.Set(Field::BlockSizeY, "-1");  // 2^31 - 1 columns and rows on an empty surface
  EXPECT_EQ(f.Run([&] { f.engine.NewDotField(); }), "システム リソースが足りません");
  EXPECT_EQ(f.engine.Dots().CenterX, 300);
  EXPECT_EQ(f.engine.Dots().DotX(3, 4), dot);
}

// Canvases the machine cannot hold: the out-of-memory message, and the
// picture and dots of the draw before stay exactly as they were.
TEST(PatternDraw, ACanvasTooLargeForMemoryKeepsThePreviousPicture) {
  struct Case {
    const char *width, *height, *block;
  };
  // 100,000 squared pixels is too large for the surface; 8000 squared cells at block 1 is 64
  // million cells, too large for the grids.
  for (const Case& c : {Case{"100000", "100000", "10"},  // the surface
                        Case{"8000", "8000", "1"}}) {    // the grids: 64 million cells
    EngineFixture f;
    f.engine.DrawSpiral();
    const std::vector<uint32_t> picture = f.surface.Pixels();
    const int32_t dot = f.engine.Dots().DotX(30, 30), p1 = f.engine.Dots().P1Y(12, 40);
    f.form.Set(Field::CanvasWidth, c.width);
    f.form.Set(Field::CanvasHeight, c.height);
    f.form.Set(Field::BlockSizeX, c.block);
    f.form.Set(Field::BlockSizeY, c.block);
    EXPECT_EQ(f.Run([&] { f.engine.DrawSpiral(); }), "システム リソースが足りません") << c.width;
    EXPECT_EQ(f.surface.Width(), 600);
    EXPECT_EQ(f.surface.Height(), 600);
    // The pixels, the size, the dots and the centre all have to match the earlier spiral.
    EXPECT_TRUE(f.surface.Pixels() == picture);
    EXPECT_EQ(f.engine.Dots().DotX(30, 30), dot);
    EXPECT_EQ(f.engine.Dots().P1Y(12, 40), p1);
    EXPECT_EQ(f.engine.Dots().CenterX, 300);
  }
}

}  // namespace
}  // namespace vorlane
