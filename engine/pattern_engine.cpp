#include "pattern_engine.h"

#include "int32_math.h"
#include "partner_search.h"
#include "read_order.h"

namespace vorlane {

namespace {

// Values of the fields read so far, by field.
struct FieldValues {
  int32_t values[kFieldCount] = {};
  int32_t& operator[](Field f) { return values[static_cast<size_t>(f)]; }
};

// Whether the grid of the canvas fits: a dot field too large for memory must
// fail before anything changes.
bool GridTooLarge(int32_t width, int32_t block_x, int32_t height, int32_t block_y) {
  if (!Divides(width, block_x) || !Divides(height, block_y)) return false;
  const int32_t columns = width / block_x, rows = height / block_y;
  return columns > 0 && rows > 0 && !DotField::Holds(columns, rows);
}

}  // namespace

// The order of the steps below is what a failing command leaves behind: the
// fields are read in a fixed order, so of several bad texts the first one read
// is the one reported, and the colours are set where they are because a resize
// fills what it adds with the brush. The brush is still white at the resize;
// when the command then fails (a block size of 0), the picture shows white
// where the canvas grew. Black comes only after the resize, for the pairs.
void PatternEngine::NewDotField() {
  EnsureExtendedPrecision();
  random_.Randomize();
  seed_ = random_.Seed();
  surface_.Pen.Color = kWhite;
  surface_.Brush.Color = kWhite;
  FieldValues v;
  for (Field f : kDotFieldReads) {
    // Block sizes and dot size first: a bad text there leaves the surface as
    // it was, with pen and brush white. A bad canvas size leaves the pen
    // black, the brush white.
    if (f == Field::CanvasWidth) surface_.Pen.Color = kBlack;
    v[f] = ReadField(form_, f);
  }
  const int32_t block_x = v[Field::BlockSizeX], block_y = v[Field::BlockSizeY];
  const int32_t width = v[Field::CanvasWidth], height = v[Field::CanvasHeight];
  // Room for the grid first: a dot field too large for memory must leave the
  // picture as it was. A division that fails does so below, after the resize.
  if (Divides(width, block_x) && Divides(height, block_y)) {
    const int32_t columns = width / block_x, rows = height / block_y;
    if (columns > 0 && rows > 0) dots_.Reserve(columns, rows);
  }
  surface_.SetSize(width, height);  // what the resize adds takes the white brush
  // A block size of 0 fails here, after the resize: the new size stays.
  const int32_t columns = Div(width, Field::CanvasWidth, block_x, Field::BlockSizeX);
  const int32_t rows = Div(height, Field::CanvasHeight, block_y, Field::BlockSizeY);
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

void PatternEngine::Draw(StimulusType type, PairReceiver* receiver) {
  tally_ = {};
  NewDotField();
  if (ReadSelector(form_, Selector::StimulusType) != type) form_.SetStimulusType(type);
  tally_ = {};  // again after a nested draw, which counted its own pairs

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
  // the shift distance, and that before phi. The counts come between the SN
  // ratio and the shift distance; their divisions cannot fail here, since
  // NewDotField made the same ones.
  FieldValues v;
  for (Field f : kDrawReads) v[f] = ReadField(form_, f);
  StimulusSettings s;
  for (const FieldInfo& info : kFields) s.Set(info.field, v[info.field]);
  const int32_t columns = Div(s.CanvasWidth, s.BlockSizeX);
  const int32_t rows = Div(s.CanvasHeight, s.BlockSizeY);
  if (columns <= 0 || rows <= 0) return;
  dots_.Reserve(columns, rows);  // the counts NewDotField used; never outside the grids
  if (receiver != nullptr) {
    DrawCells<true>(type, s, columns, rows, receiver);
  } else {
    DrawCells<false>(type, s, columns, rows, nullptr);
  }
}

template <bool kReceive>
void PatternEngine::DrawCells(StimulusType type, const StimulusSettings& s, int32_t columns, int32_t rows,
                              PairReceiver* receiver) {
  const PairMaker make_pair(type, {dots_.CenterX, dots_.CenterY}, s.ShiftDistance);
  const AngleTable angles(s.Phi);
  // Read once: nothing can change a selection while the draw runs.
  const int32_t field_shape = ReadSelector(form_, Selector::FieldShape);
  const int32_t pair_style = ReadSelector(form_, Selector::PairStyle);
  if constexpr (kReceive) {
    receiver->Begin(
        DrawFrame{type, s, columns, rows, {dots_.CenterX, dots_.CenterY}, pair_style, field_shape, make_pair, seed_});
  }

  for (int32_t e = 0; e < columns; ++e) {
    if (cancel_ != nullptr && cancel_->load(std::memory_order_relaxed) != 0) throw DrawCancelled{};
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
      const AngleTrig& trig = angles.For(angle);
      const PairEnds ends = make_pair.Ends(dot, partner, trig);
      p1x[i] = ends.p1.x;
      p1y[i] = ends.p1.y;
      p2x[i] = ends.p2.x;
      p2y[i] = ends.p2.y;
      const bool inside = InsideField(ends, s.CanvasWidth, s.CanvasHeight, field_shape);
      if (inside) {
        DrawPair(surface_, ends, s.DotSize, pair_style);
        ++tally_.pairs_drawn;
        tally_.signal_pairs_drawn += signal;
      }
      if constexpr (kReceive) {
        receiver->Take(CellPair{e, i, dot, partner, signal, angle, make_pair.Exact(dot, partner, trig), ends, inside});
      }
    }
  }
}

StimulusSettings CheckDrawSettings(const std::function<int32_t(Field)>& read, int32_t start_width,
                                   int32_t start_height) {
  // NewDotField's reads, then what it meets: room for the grid, the resize
  // (the new width at the old height first, then the new height), the two
  // divisions.
  FieldValues v;
  for (Field f : kDotFieldReads) v[f] = read(f);
  const int32_t block_x = v[Field::BlockSizeX], block_y = v[Field::BlockSizeY];
  const int32_t width = v[Field::CanvasWidth], height = v[Field::CanvasHeight];
  // The canvas is to blame, its larger side first: the front ends name it.
  const auto too_large = [&] {
    return width >= height ? Failure(msg::kOutOfResources, {Field::CanvasWidth, Field::CanvasHeight})
                           : Failure(msg::kOutOfResources, {Field::CanvasHeight, Field::CanvasWidth});
  };
  if (GridTooLarge(width, block_x, height, block_y)) throw too_large();
  if (!DrawingSurface::Holds(width, start_height) || !DrawingSurface::Holds(width, height)) throw too_large();
  (void)start_width;  // the width changes first, so the old width never matters
  Div(width, Field::CanvasWidth, block_x, Field::BlockSizeX);
  Div(height, Field::CanvasHeight, block_y, Field::BlockSizeY);
  // The draw's reads; the five above convert again as they did.
  for (Field f : kDrawReads) v[f] = read(f);
  StimulusSettings s;
  for (const FieldInfo& info : kFields) s.Set(info.field, v[info.field]);
  return s;
}

}  // namespace vorlane
