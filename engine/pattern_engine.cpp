#include "pattern_engine.h"

#include "int32_math.h"
#include "partner_search.h"

namespace vorlane {

// The order of the steps below is what a failing command leaves behind: the
// fields are read in a fixed order, so of several bad texts the first one read
// is the one reported, and the colours are set where they are because a resize
// fills what it adds with the brush. The brush is still white at the resize;
// when the command then fails (a block size of 0), the picture shows white
// where the canvas grew. Black comes only after the resize, for the pairs.
void PatternEngine::NewDotField() {
  EnsureExtendedPrecision();
  random_.Randomize();
  surface_.Pen.Color = kWhite;
  surface_.Brush.Color = kWhite;
  // Block sizes and dot size first: a bad text here leaves the surface as it
  // was, with pen and brush white.
  const int32_t block_x = ReadField(form_, Field::BlockSizeX);
  const int32_t block_y = ReadField(form_, Field::BlockSizeY);
  ReadField(form_, Field::DotSize);  // not used, but a bad text stops the command here
  surface_.Pen.Color = kBlack;       // a bad canvas size below leaves the pen black, the brush white
  const int32_t width = ReadField(form_, Field::CanvasWidth);
  const int32_t height = ReadField(form_, Field::CanvasHeight);
  // Room for the grid first: a dot field too large for memory must leave the
  // picture as it was. A division that fails does so below, after the resize.
  if (Divides(width, block_x) && Divides(height, block_y)) {
    const int32_t columns = width / block_x, rows = height / block_y;
    if (columns > 0 && rows > 0) dots_.Reserve(columns, rows);
  }
  surface_.SetWidth(width);  // what the resize adds takes the white brush
  surface_.SetHeight(height);
  // A block size of 0 fails here, after the resize: the new size stays.
  const int32_t columns = Div(width, block_x);
  const int32_t rows = Div(height, block_y);
  const bool has_cells = columns > 0 && rows > 0;
  dots_.CenterX = Div(width, 2);
  dots_.CenterY = Div(height, 2);
  surface_.Brush.Color = kBlack;
  if (!has_cells) return;

  // Column e starts at CenterX + (e - columns div 2) * block_x, so that column
  // columns div 2 starts exactly at the centre; likewise for rows.
  const int32_t x0 = WrapSub(dots_.CenterX, WrapMul(Div(columns, 2), block_x));
  const int32_t y0 = WrapSub(dots_.CenterY, WrapMul(Div(rows, 2), block_y));
  for (int32_t e = 0; e < columns; ++e) {
    const int32_t column_x = WrapAdd(x0, WrapMul(e, block_x));
    int32_t* const dot_x = &dots_.DotX(e, 0);  // plain pointers, as in Draw
    int32_t* const dot_y = &dots_.DotY(e, 0);
    for (int32_t i = 0; i < rows; ++i) {
      dot_x[i] = WrapAdd(random_.Random(block_x), column_x);
      dot_y[i] = WrapAdd(random_.Random(block_y), WrapAdd(y0, WrapMul(i, block_y)));
    }
  }
}

void PatternEngine::Draw(StimulusType type) {
  tally_ = {};
  NewDotField();
  if (ReadSelector(form_, Selector::StimulusType) != type) form_.SetStimulusType(type);

  // Clear: what Rectangle(0, 0, CanvasWidth, CanvasHeight) paints with pen and
  // brush white, as one fill of the surface that NewDotField just sized.
  surface_.Pen.Color = kWhite;
  surface_.Brush.Color = kWhite;
  surface_.Fill(kWhite);
  surface_.Pen.Color = kBlack;
  surface_.Brush.Color = kBlack;  // black from here on: every pair is drawn with pen and brush of one colour

  // The draw's own reads, in a fixed order that decides which bad field is
  // reported first. NewDotField has read five of them already, so a bad text
  // among those stopped it; of the other three the SN ratio is reported before
  // the shift distance, and that before phi. The renderer's set plan converts
  // its texts in the same order, so that it reports what the window would.
  StimulusSettings s;
  s.DotSize = ReadField(form_, Field::DotSize);
  s.BlockSizeX = ReadField(form_, Field::BlockSizeX);
  s.BlockSizeY = ReadField(form_, Field::BlockSizeY);
  s.CanvasWidth = ReadField(form_, Field::CanvasWidth);
  s.CanvasHeight = ReadField(form_, Field::CanvasHeight);
  s.SNRatio = ReadField(form_, Field::SNRatio);
  const int32_t columns = Div(s.CanvasWidth, s.BlockSizeX);
  const int32_t rows = Div(s.CanvasHeight, s.BlockSizeY);
  s.ShiftDistance = ReadField(form_, Field::ShiftDistance);
  s.Phi = ReadField(form_, Field::Phi);
  if (columns <= 0 || rows <= 0) return;
  dots_.Reserve(columns, rows);  // the counts NewDotField used; never outside the grids

  const PairMaker make_pair(type, {dots_.CenterX, dots_.CenterY}, s.ShiftDistance);
  const AngleTable angles(s.Phi);
  // Read once: nothing can change a selection while the draw runs.
  const int32_t field_shape = ReadSelector(form_, Selector::FieldShape);
  const int32_t pair_style = ReadSelector(form_, Selector::PairStyle);

  for (int32_t e = 0; e < columns; ++e) {
    // The column's cells through plain pointers: a store to one grid then
    // makes the compiler reload nothing of the others.
    const int32_t* const dot_x = &dots_.DotX(e, 0);
    const int32_t* const dot_y = &dots_.DotY(e, 0);
    int32_t* const p1x = &dots_.P1X(e, 0);
    int32_t* const p1y = &dots_.P1Y(e, 0);
    int32_t* const p2x = &dots_.P2X(e, 0);
    int32_t* const p2y = &dots_.P2Y(e, 0);
    for (int32_t i = 0; i < rows; ++i) {
      const Point dot{dot_x[i], dot_y[i]};
      const Point partner = make_pair.Partner(dot);
      bool signal;
      const int32_t angle = ChoosePairAngle(random_, s.Phi, s.SNRatio, signal);
      const PairEnds ends = make_pair.Ends(dot, partner, angles.For(angle));
      p1x[i] = ends.p1.x;
      p1y[i] = ends.p1.y;
      p2x[i] = ends.p2.x;
      p2y[i] = ends.p2.y;
      if (InsideField(ends, s.CanvasWidth, s.CanvasHeight, field_shape)) {
        DrawPair(surface_, ends, s.DotSize, pair_style);
        ++tally_.pairs_drawn;
        tally_.signal_pairs_drawn += signal;
      }
    }
  }
}

}  // namespace vorlane
