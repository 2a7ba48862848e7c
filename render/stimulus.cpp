#include "stimulus.h"

#include <algorithm>
#include <cmath>

#include "aperture.h"
#include "dot_shapes.h"
#include "int32_math.h"
#include "int_conversion.h"
#include "pair_rules.h"
#include "random_streams.h"

namespace vorlane::render {

namespace {

Color GreyColor(uint8_t level) { return Color{level} | (Color{level} << 8) | (Color{level} << 16); }

// The trig of a jittered angle, converted as the engine converts whole
// degrees: multiplied by pi first, then divided by 180.
AngleTrig TrigOfDegrees(double degrees) {
  const Real theta = static_cast<Real>(degrees) * kPi / 180.0L;
  return {std::cos(theta), std::sin(theta)};
}

// round-half-even(n * sn / 100), kept within 0 .. n.
int64_t ExactSignalCount(int64_t n, int32_t sn) {
  if (sn <= 0) return 0;
  if (sn >= 100) return n;
  const int64_t q = n * sn;
  int64_t k = q / 100;
  const int64_t rest = q % 100;
  if (rest > 50 || (rest == 50 && k % 2 == 1)) ++k;
  return k;
}

uint8_t PairPolarity(Polarity polarity, Stream& stream) {
  switch (polarity) {
    case Polarity::Black: return kPairBlack;
    case Polarity::White: return kPairWhite;
    case Polarity::Mixed: return stream.Below(2) == 0 ? kPairBlack : kPairWhite;
    case Polarity::Opposite: return stream.Below(2) == 0 ? kPairBlackWhite : kPairWhiteBlack;
  }
  return kPairBlack;
}

bool P1IsBlack(uint8_t polarity) { return polarity == kPairBlack || polarity == kPairBlackWhite; }
bool P2IsBlack(uint8_t polarity) { return polarity == kPairBlack || polarity == kPairWhiteBlack; }

}  // namespace

StimulusDrawer::StimulusDrawer(const Options& options)
    : research_(options.research),
      pair_style_(options.pair_style),
      field_shape_(options.field_shape),
      // From the window's start-up picture, so that the first draw resizes
      // from where the window's first draw does.
      surface_(kStartPictureWidth, kStartPictureHeight),
      random_(clock_),
      engine_(form_, surface_, random_) {
  // Every field but the SN ratio, which each picture sets.
  for (const FieldInfo& info : kFields) {
    if (info.field != Field::SNRatio) form_.SetText(info.field, options.Text(info.field));
  }
  form_.SetSelector(Selector::PairStyle, options.pair_style);
  form_.SetSelector(Selector::FieldShape, options.field_shape);
}

const Stimulus& StimulusDrawer::Draw(const Picture& picture, bool always_grey, bool read_pairs) {
  form_.SetText(Field::SNRatio, picture.sn.text);
  // The selector already shows the type: the draw is a single pass.
  form_.SetSelector(Selector::StimulusType, picture.stimulus);
  clock_.Set(picture.seed);
  engine_.Draw(picture.stimulus);
  if (read_pairs || research_.ChangesPicture()) {
    ReadPairs(picture);
  } else {
    result_.pairs.clear();
    result_.pairs_drawn = engine_.LastDraw().pairs_drawn;
    result_.signal_pairs_drawn = engine_.LastDraw().signal_pairs_drawn;
  }
  if (research_.ChangesPicture()) {
    DrawResearchPicture();
  } else if (always_grey) {
    result_.picture = FromSurface(surface_);
  } else {
    result_.picture = GreyPicture{};
  }
  return result_;
}

void StimulusDrawer::ReadPairs(const Picture& picture) {
  // The draw has converted every one of these texts already.
  StimulusSettings& s = values_;
  s.DotSize = ReadField(form_, Field::DotSize);
  s.BlockSizeX = ReadField(form_, Field::BlockSizeX);
  s.BlockSizeY = ReadField(form_, Field::BlockSizeY);
  s.CanvasWidth = ReadField(form_, Field::CanvasWidth);
  s.CanvasHeight = ReadField(form_, Field::CanvasHeight);
  s.SNRatio = picture.sn.value;
  s.ShiftDistance = ReadField(form_, Field::ShiftDistance);
  s.Phi = ReadField(form_, Field::Phi);

  result_.pairs.clear();
  result_.pairs_drawn = result_.signal_pairs_drawn = 0;
  const int32_t columns = Div(s.CanvasWidth, s.BlockSizeX);
  const int32_t rows = Div(s.CanvasHeight, s.BlockSizeY);
  if (columns <= 0 || rows <= 0) return;
  const size_t cells = size_t(columns) * size_t(rows);

  // The engine's random source, replayed: the dot field's two draws per
  // cell, then each cell's pair decision (ChoosePairAngle's draws).
  FixedClock replay_clock(picture.seed);
  RandomSource replay(replay_clock);
  replay.Randomize();
  for (size_t k = 0; k < 2 * cells; ++k) replay.Random(1);

  Stream polarity_stream(picture.seed, StreamId::Polarity);
  Stream jitter_stream(picture.seed, StreamId::Jitter);
  Stream coherence_stream(picture.seed, StreamId::Coherence);
  const bool exact = research_.coherence_rule == CoherenceRule::Exact;
  const bool jitter = research_.orientation_jitter != 0;

  const DotField& dots = engine_.Dots();
  const PairMaker maker(picture.stimulus, {dots.CenterX, dots.CenterY}, s.ShiftDistance);
  const int32_t offset = maker.Offset();
  const AngleTable angles(s.Phi);
  // From an end point to the centre of what is drawn there.
  const double dot_offset = pair_style_ == kLines ? 0.5 : s.DotSize / 2.0;

  result_.pairs.resize(cells);
  keys_.resize(cells);
  jitter_z_.assign(cells, 0.0);
  for (int32_t e = 0; e < columns; ++e) {
    for (int32_t i = 0; i < rows; ++i) {
      const size_t index = size_t(e) * size_t(rows) + size_t(i);
      PairRecord& r = result_.pairs[index];
      const Point dot{dots.DotX(e, i), dots.DotY(e, i)};
      const Point partner = maker.Partner(dot);
      r.column = e;
      r.row = i;
      r.dot_x = dot.x;
      r.dot_y = dot.y;
      r.partner_x = partner.x;
      r.partner_y = partner.y;
      // ChoosePairAngle's draws, with the branch it took.
      r.signal = replay.Random(100) + 1 <= s.SNRatio;
      int32_t whole_angle = r.signal ? s.Phi : replay.Random(180);
      if (exact) {
        // The rank among the drawn pairs and the noise angle belong to the
        // cell, not to the level: the signal pairs of a level are among those
        // of every higher level.
        keys_[index] = coherence_stream.Next();
        whole_angle = static_cast<int32_t>(coherence_stream.Below(180));
      }
      r.angle = whole_angle;
      const double z = jitter ? jitter_stream.Gaussian() : 0.0;
      r.polarity = PairPolarity(research_.polarity, polarity_stream);
      const bool inner_ok = OutsideInnerAperture(dot, partner, offset, dot_offset, research_.aperture_inner,
                                                 s.CanvasWidth, s.CanvasHeight);
      jitter_z_[index] = z;
      if (exact) {
        // Field membership from the pair before it is turned: turning keeps
        // the midpoint, so the count does not depend on the angles.
        const PairEnds untouched{{WrapSub(partner.x, offset), WrapSub(partner.y, offset)},
                                 {WrapSub(dot.x, offset), WrapSub(dot.y, offset)}};
        r.drawn = inner_ok && InsideField(untouched, s.CanvasWidth, s.CanvasHeight, field_shape_);
        r.signal = false;
        continue;  // angle and end points once the signal pairs are chosen
      }
      PairEnds ends{{dots.P1X(e, i), dots.P1Y(e, i)}, {dots.P2X(e, i), dots.P2Y(e, i)}};
      if (jitter && r.signal) {
        r.angle = s.Phi + research_.orientation_jitter * z;
        ends = maker.Ends(dot, partner, TrigOfDegrees(r.angle));
      }
      r.p1_x = ends.p1.x;
      r.p1_y = ends.p1.y;
      r.p2_x = ends.p2.x;
      r.p2_y = ends.p2.y;
      r.drawn = inner_ok && InsideField(ends, s.CanvasWidth, s.CanvasHeight, field_shape_);
    }
  }

  if (exact) {
    // The signal pairs: the drawn pairs of the lowest keys, as many as the
    // level asks of the pairs drawn.
    std::vector<uint32_t>& order = order_;
    order.clear();
    for (size_t k = 0; k < cells; ++k) {
      if (result_.pairs[k].drawn) order.push_back(static_cast<uint32_t>(k));
    }
    const int64_t wanted = ExactSignalCount(static_cast<int64_t>(order.size()), s.SNRatio);
    std::nth_element(order.begin(), order.begin() + wanted, order.end(),
                     [&](uint32_t a, uint32_t b) { return keys_[a] != keys_[b] ? keys_[a] < keys_[b] : a < b; });
    for (int64_t k = 0; k < wanted; ++k) result_.pairs[order[size_t(k)]].signal = true;
    for (size_t k = 0; k < cells; ++k) {
      PairRecord& r = result_.pairs[k];
      if (!r.drawn) r.signal = false;
      const Point dot{r.dot_x, r.dot_y}, partner{r.partner_x, r.partner_y};
      PairEnds ends;
      if (r.signal && jitter) {
        r.angle = s.Phi + research_.orientation_jitter * jitter_z_[k];
        ends = maker.Ends(dot, partner, TrigOfDegrees(r.angle));
      } else {
        if (r.signal) r.angle = s.Phi;
        ends = maker.Ends(dot, partner, angles.For(static_cast<int32_t>(r.angle)));
      }
      r.p1_x = ends.p1.x;
      r.p1_y = ends.p1.y;
      r.p2_x = ends.p2.x;
      r.p2_y = ends.p2.y;
    }
  }

  for (const PairRecord& r : result_.pairs) {
    result_.pairs_drawn += r.drawn;
    result_.signal_pairs_drawn += r.drawn && r.signal;
  }
}

void StimulusDrawer::DrawResearchPicture() {
  const int32_t width = surface_.Width(), height = surface_.Height();
  const StimulusSettings& s = values_;
  const double black = BlackLevel(research_.background, research_.contrast);
  const double white = WhiteLevel(research_.background, research_.contrast);
  const auto level = [&](bool is_black) { return is_black ? black : white; };
  const size_t size = size_t(width) * size_t(height);

  if (research_.dot_shape == DotShape::Square || pair_style_ == kLines) {
    // Squares and lines as the engine draws them, each in its dot's grey,
    // in the engine's order.
    scratch_.SetWidth(width);
    scratch_.SetHeight(height);
    scratch_.Fill(GreyColor(static_cast<uint8_t>(research_.background)));
    const auto use = [&](bool is_black) {
      scratch_.Pen.Color = scratch_.Brush.Color = GreyColor(LevelByte(level(is_black)));
    };
    for (const PairRecord& r : result_.pairs) {
      if (!r.drawn) continue;
      if (pair_style_ == kLines) {
        if (P1IsBlack(r.polarity) == P2IsBlack(r.polarity)) {
          use(P1IsBlack(r.polarity));
          scratch_.MoveTo(r.p2_x, r.p2_y);
          scratch_.LineTo(r.p1_x, r.p1_y);
        } else {
          // One line, P2's half in P2's colour and P1's half in P1's.
          const int32_t mx = RoundToPixel((static_cast<Real>(r.p1_x) + r.p2_x) / 2);
          const int32_t my = RoundToPixel((static_cast<Real>(r.p1_y) + r.p2_y) / 2);
          use(P2IsBlack(r.polarity));
          scratch_.MoveTo(r.p2_x, r.p2_y);
          scratch_.LineTo(mx, my);
          use(P1IsBlack(r.polarity));
          scratch_.LineTo(r.p1_x, r.p1_y);
        }
        continue;
      }
      use(P1IsBlack(r.polarity));
      scratch_.Rectangle(r.p1_x, r.p1_y, WrapAdd(r.p1_x, s.DotSize), WrapAdd(r.p1_y, s.DotSize));
      use(P2IsBlack(r.polarity));
      scratch_.Rectangle(r.p2_x, r.p2_y, WrapAdd(r.p2_x, s.DotSize), WrapAdd(r.p2_y, s.DotSize));
    }
    levels_.resize(size);
    const auto& pixels = scratch_.Pixels();
    for (size_t k = 0; k < size; ++k) levels_[k] = pixels[k] & 0xFFu;
  } else {
    // Discs and Gaussian blobs laid over the background in the engine's
    // order, each covering its pixels by its alpha.
    levels_.assign(size, static_cast<double>(research_.background));
    if (stamp_size_ != s.DotSize || !stamp_made_) {
      stamp_ = MakeDotStamp(research_.dot_shape, s.DotSize);
      stamp_size_ = s.DotSize;
      stamp_made_ = true;
    }
    const auto blend = [&](int32_t x, int32_t y, double dot_level) {
      const int64_t x0 = int64_t{x} + stamp_.left, y0 = int64_t{y} + stamp_.top;
      for (int32_t j = 0; j < stamp_.height; ++j) {
        const int64_t py = y0 + j;
        if (py < 0 || py >= height) continue;
        for (int32_t i = 0; i < stamp_.width; ++i) {
          const int64_t px = x0 + i;
          if (px < 0 || px >= width) continue;
          const double a = stamp_.alpha[size_t(j) * size_t(stamp_.width) + size_t(i)];
          double& v = levels_[size_t(py) * size_t(width) + size_t(px)];
          v += (dot_level - v) * a;
        }
      }
    };
    for (const PairRecord& r : result_.pairs) {
      if (!r.drawn) continue;
      blend(r.p1_x, r.p1_y, level(P1IsBlack(r.polarity)));
      blend(r.p2_x, r.p2_y, level(P2IsBlack(r.polarity)));
    }
  }

  if (research_.aperture_edge > 0) {
    const std::vector<float> envelope =
        ApertureEnvelope(width, height, field_shape_ == kCircular, research_.aperture_inner, research_.aperture_edge);
    const double bg = research_.background;
    for (size_t k = 0; k < size; ++k) levels_[k] = bg + (levels_[k] - bg) * envelope[k];
  }
  DrawFixation(levels_, width, height, research_.fixation, FixationLevel(research_.background));

  GreyPicture& picture = result_.picture;
  picture.width = width;
  picture.height = height;
  picture.levels.resize(size);
  picture.two_level = true;
  for (size_t k = 0; k < size; ++k) {
    const uint8_t b = LevelByte(levels_[k]);
    picture.levels[k] = b;
    picture.two_level = picture.two_level && (b == 0 || b == 255);
  }
}

Stimulus DrawStimulus(const Options& options, const Picture& picture) {
  StimulusDrawer drawer(options);
  return drawer.Draw(picture, true);
}

}  // namespace vorlane::render
