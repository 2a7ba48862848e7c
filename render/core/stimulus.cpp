#include "stimulus.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "aperture.h"
#include "dot_shapes.h"
#include "int32_math.h"
#include "pair_rules.h"
#include "random_streams.h"

namespace vorlane::render {

const char* PolarityWord(uint8_t polarity) {
  switch (polarity) {
    case kPairWhite: return "white";
    case kPairBlackWhite: return "black-white";
    case kPairWhiteBlack: return "white-black";
    default: return "black";
  }
}

namespace {

Color GreyColor(uint8_t level) { return Color{level} | (Color{level} << 8) | (Color{level} << 16); }

// The trig of a jittered angle, converted as the engine converts whole
// degrees (multiplied by pi first, then divided by 180), with the engine's
// own cosine and sine.
AngleTrig TrigOfDegrees(double degrees) {
  const Real theta = static_cast<Real>(degrees) * kPi / static_cast<Real>(180);
  return {Cos(theta), Sin(theta)};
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

void SetEnds(PairRecord& r, const PairEnds& ends) {
  r.p1_x = ends.p1.x;
  r.p1_y = ends.p1.y;
  r.p2_x = ends.p2.x;
  r.p2_y = ends.p2.y;
}

}  // namespace

// The research options' own random streams of one picture, each derived from
// its seed: they change nothing the engine draws.
struct StimulusDrawer::Streams {
  explicit Streams(uint32_t seed)
      : polarity(seed, StreamId::Polarity), jitter(seed, StreamId::Jitter), coherence(seed, StreamId::Coherence) {}
  Stream polarity, jitter, coherence;
};

StimulusDrawer::StimulusDrawer(const PictureSettings& settings)
    : research_(settings.research),
      pair_style_(settings.pair_style),
      field_shape_(settings.field_shape),
      previous_type_(settings.previous_type),
      // From the window's start-up picture, so that the first draw resizes
      // from where the window's first draw does.
      surface_(kStartPictureWidth, kStartPictureHeight),
      random_(clock_),
      engine_(form_, surface_, random_) {
  // Every field but the SN ratio, which each picture sets.
  for (const FieldInfo& info : kFields) {
    if (info.field != Field::SNRatio) form_.Set(info.field, settings.Text(info.field));
  }
  form_.Set(Selector::PairStyle, settings.pair_style);
  form_.Set(Selector::FieldShape, settings.field_shape);
  // The window's selector change: a complete draw of the new type, inside the
  // draw that made it.
  form_.on_type_change = [this](int32_t type) { engine_.Draw(static_cast<StimulusType>(type)); };
  exact_ = PositionsOf(research_, pair_style_) == Positions::Exact;
  if (exact_) {
    const StimulusSettings values = CheckPicture(settings).values;
    values_ = values;
    // The dot size (a line's width) and the shift with their fractions.
    const double size = ExactLength(settings, Field::DotSize, values.DotSize);
    exact_dots_.emplace(research_.dot_shape, size);
    if (pair_style_ == kLines) exact_lines_.emplace(size);
    layout_.width = values.CanvasWidth;
    layout_.height = values.CanvasHeight;
    layout_.field_shape = field_shape_;
    layout_.shift = ExactLength(settings, Field::ShiftDistance, values.ShiftDistance);
    layout_.phi = values.Phi;
    layout_.cell_area =
        research_.density ? 2.0 / *research_.density : std::fabs(double(values.BlockSizeX) * double(values.BlockSizeY));
    layout_.dot_reach = exact_lines_ ? std::fabs(size) / 2 : exact_dots_->Reach();
    layout_.research = research_;
  }
}

StimulusDrawer::~StimulusDrawer() = default;

const Stimulus& StimulusDrawer::Draw(const PictureSpec& picture, bool always_grey, bool read_pairs) {
  if (exact_) {
    DrawAtExactPositions(picture);
    return result_;
  }
  result_.exact.clear();
  form_.Set(Field::SNRatio, picture.sn.text);
  // The selector shows the type already (a single pass), or the type the
  // window showed before its draw.
  form_.Set(Selector::StimulusType, previous_type_ ? *previous_type_ : picture.stimulus);
  clock_.Set(picture.seed);
  result_.pairs.clear();
  result_.pairs_drawn = result_.signal_pairs_drawn = 0;
  result_.partner_on_canvas = false;
  maker_.reset();
  const bool receive = read_pairs || research_.ChangesPicture();
  engine_.Draw(picture.stimulus, receive ? this : nullptr);
  if (!receive || !maker_) {
    // No pairs to hand over (none asked for, or a grid without cells).
    result_.pairs_drawn = engine_.LastDraw().pairs_drawn;
    result_.signal_pairs_drawn = engine_.LastDraw().signal_pairs_drawn;
  } else {
    if (research_.coherence_rule == CoherenceRule::Exact) ChooseExactSignal();
    for (const PairRecord& r : result_.pairs) {
      result_.pairs_drawn += r.drawn;
      result_.signal_pairs_drawn += r.drawn && r.signal;
    }
  }
  if (research_.ChangesPicture()) {
    DrawResearchPicture();
  } else if (always_grey) {
    CopySurface(surface_, result_.picture);  // into the last picture's memory
  } else {
    result_.picture = GreyPicture{};
  }
  return result_;
}

void StimulusDrawer::Begin(const DrawFrame& frame) {
  maker_ = frame.maker;
  values_ = frame.settings;
  offset_ = frame.maker.Offset();
  dot_offset_ = pair_style_ == kLines ? 0.5 : values_.DotSize / 2.0;
  const size_t cells = size_t(frame.columns) * size_t(frame.rows);
  result_.pairs.clear();
  result_.pairs.reserve(cells);
  keys_.resize(cells);
  jitter_z_.assign(cells, 0.0);
  streams_ = std::make_unique<Streams>(frame.seed);
}

void StimulusDrawer::Take(const CellPair& cell) {
  const StimulusSettings& s = values_;
  const size_t index = result_.pairs.size();
  PairRecord& r = result_.pairs.emplace_back();
  r.column = cell.column;
  r.row = cell.row;
  r.dot_x = cell.dot.x;
  r.dot_y = cell.dot.y;
  r.partner_x = cell.partner.x;
  r.partner_y = cell.partner.y;
  result_.partner_on_canvas = result_.partner_on_canvas || (cell.partner.x >= 0 && cell.partner.x < s.CanvasWidth &&
                                                            cell.partner.y >= 0 && cell.partner.y < s.CanvasHeight);
  r.signal = cell.signal;
  r.angle = cell.angle;
  const bool exact = research_.coherence_rule == CoherenceRule::Exact;
  const bool jitter = research_.orientation_jitter != 0;
  // Each stream is drawn in cell order, in the same order in every cell: one
  // option's draws never move another's.
  if (exact) {
    // The rank among the drawn pairs and the noise angle belong to the cell,
    // not to the level: the signal pairs of a level are among those of every
    // higher level.
    keys_[index] = streams_->coherence.Next();
    r.angle = static_cast<int32_t>(streams_->coherence.Below(180));
  }
  const double z = jitter ? streams_->jitter.Gaussian() : 0.0;
  jitter_z_[index] = z;
  r.polarity = PairPolarity(research_.polarity, streams_->polarity);
  const bool inner_ok = OutsideInnerAperture(cell.dot, cell.partner, offset_, dot_offset_, research_.aperture_inner,
                                             s.CanvasWidth, s.CanvasHeight) &&
                        InsideOuterAperture(cell.dot, cell.partner, offset_, dot_offset_, research_.aperture_outer,
                                            s.CanvasWidth, s.CanvasHeight);
  if (exact) {
    // Field membership from the pair before it is turned: turning keeps the
    // midpoint, so the count does not depend on the angles.
    const PairEnds untouched{{WrapSub(cell.partner.x, offset_), WrapSub(cell.partner.y, offset_)},
                             {WrapSub(cell.dot.x, offset_), WrapSub(cell.dot.y, offset_)}};
    r.drawn = inner_ok && InsideField(untouched, s.CanvasWidth, s.CanvasHeight, field_shape_);
    r.signal = false;
    return;  // angle and end points once the signal pairs are chosen
  }
  PairEnds ends = cell.ends;
  if (jitter && r.signal) {
    r.angle = s.Phi + research_.orientation_jitter * z;
    ends = maker_->Ends(cell.dot, cell.partner, TrigOfDegrees(r.angle));
  }
  SetEnds(r, ends);
  r.drawn = inner_ok && InsideField(ends, s.CanvasWidth, s.CanvasHeight, field_shape_);
}

void StimulusDrawer::ChooseExactSignal() {
  // The signal pairs: the drawn pairs of the lowest keys, as many as the
  // level asks of the pairs drawn.
  const StimulusSettings& s = values_;
  std::vector<PairRecord>& pairs = result_.pairs;
  std::vector<uint32_t>& order = order_;
  order.clear();
  for (size_t k = 0; k < pairs.size(); ++k) {
    if (pairs[k].drawn) order.push_back(static_cast<uint32_t>(k));
  }
  const int64_t wanted = SignalCount(static_cast<int64_t>(order.size()), s.SNRatio);
  std::nth_element(order.begin(), order.begin() + wanted, order.end(),
                   [&](uint32_t a, uint32_t b) { return keys_[a] != keys_[b] ? keys_[a] < keys_[b] : a < b; });
  for (int64_t k = 0; k < wanted; ++k) pairs[order[size_t(k)]].signal = true;
  const PairMaker& maker = *maker_;
  const AngleTable angles(s.Phi);
  const bool jitter = research_.orientation_jitter != 0;
  for (size_t k = 0; k < pairs.size(); ++k) {
    PairRecord& r = pairs[k];
    const Point dot{r.dot_x, r.dot_y}, partner{r.partner_x, r.partner_y};
    if (r.signal && jitter) {
      r.angle = s.Phi + research_.orientation_jitter * jitter_z_[k];
      SetEnds(r, maker.Ends(dot, partner, TrigOfDegrees(r.angle)));
    } else {
      if (r.signal) r.angle = s.Phi;
      SetEnds(r, maker.Ends(dot, partner, angles.For(static_cast<int32_t>(r.angle))));
    }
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
    scratch_.SetSize(width, height);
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
    // A dot costs the pixels it covers on the canvas: its stamp is clipped to
    // the canvas before it is walked.
    const auto blend = [&](int32_t x, int32_t y, double dot_level) {
      const int64_t x0 = int64_t{x} + stamp_.left, y0 = int64_t{y} + stamp_.top;
      const int64_t j_first = std::max<int64_t>(0, -y0), j_last = std::min<int64_t>(stamp_.height, height - y0);
      const int64_t i_first = std::max<int64_t>(0, -x0), i_last = std::min<int64_t>(stamp_.width, width - x0);
      for (int64_t j = j_first; j < j_last; ++j) {
        const float* alpha = stamp_.alpha.data() + size_t(j) * size_t(stamp_.width);
        // The row from its first pixel: x0 may lie left of the canvas.
        double* row = levels_.data() + size_t(y0 + j) * size_t(width);
        for (int64_t i = i_first; i < i_last; ++i) {
          const double a = alpha[i];
          double& v = row[x0 + i];
          v += (dot_level - v) * a;
        }
      }
    };
    size_t n = 0;
    for (const PairRecord& r : result_.pairs) {
      if (!r.drawn) continue;
      if (++n % 64 == 0) CheckCancel();
      blend(r.p1_x, r.p1_y, level(P1IsBlack(r.polarity)));
      blend(r.p2_x, r.p2_y, level(P2IsBlack(r.polarity)));
    }
  }

  FinishLevels(width, height);
}

StimulusDrawer::Geometry StimulusDrawer::GeometryOf(int32_t width, int32_t height) const {
  return Geometry{width,
                  height,
                  field_shape_,
                  research_.aperture_inner,
                  research_.aperture_edge,
                  research_.aperture_outer,
                  research_.fixation};
}

const std::vector<float>& StimulusDrawer::Envelope(int32_t width, int32_t height) {
  // The same for every picture of the geometry: made once.
  if (GeometryOf(width, height) != envelope_for_) {
    envelope_ =
        ApertureEnvelope(width, height, field_shape_ == kCircular, research_.aperture_inner, research_.aperture_edge,
                         research_.aperture_outer);
    envelope_for_ = GeometryOf(width, height);
  }
  return envelope_;
}

const std::vector<CoveredPixel>& StimulusDrawer::Fixation(int32_t width, int32_t height) {
  if (GeometryOf(width, height) != fixation_for_) {
    fixation_ = FixationCover(width, height, research_.fixation);
    fixation_for_ = GeometryOf(width, height);
  }
  return fixation_;
}

void StimulusDrawer::TakeMemory(StimulusDrawer& other) {
  surface_.TakeMemory(other.surface_);
  scratch_.TakeMemory(other.scratch_);
  // Vectors that each draw fills from empty: their memory is what is taken.
  const auto take = [](auto& mine, auto& theirs) {
    if (theirs.capacity() > mine.capacity()) {
      mine.swap(theirs);
      mine.clear();
    }
    theirs = {};
  };
  take(levels_, other.levels_);
  take(contrasts_, other.contrasts_);
  take(dots_, other.dots_);
  take(sorted_dots_, other.sorted_dots_);
  take(result_.picture.levels, other.result_.picture.levels);
  result_.picture.width = result_.picture.height = 0;
  take(result_.pairs, other.result_.pairs);
  take(result_.exact, other.result_.exact);
  take(keys_, other.keys_);
  take(jitter_z_, other.jitter_z_);
  take(order_, other.order_);
  // What depends on the geometry only, where it is the same.
  if (GeometryOf(other.envelope_for_.width, other.envelope_for_.height) == other.envelope_for_) {
    envelope_.swap(other.envelope_);
    envelope_for_ = other.envelope_for_;
  }
  if (GeometryOf(other.fixation_for_.width, other.fixation_for_.height) == other.fixation_for_) {
    fixation_.swap(other.fixation_);
    fixation_for_ = other.fixation_for_;
  }
}

int64_t StimulusDrawer::MemoryPixels() const {
  return std::max<int64_t>({int64_t(surface_.Capacity()), int64_t(scratch_.Capacity()), int64_t(levels_.capacity()), int64_t(contrasts_.capacity()),
                            int64_t(result_.picture.levels.capacity())});
}

// The aperture's soft edge, the fixation mark, and the levels as bytes.
void StimulusDrawer::FinishLevels(int32_t width, int32_t height) {
  const size_t size = size_t(width) * size_t(height);
  CheckCancel();
  if (research_.aperture_edge > 0) {
    const std::vector<float>& envelope = Envelope(width, height);
    const double bg = research_.background;
    for (size_t k = 0; k < size; ++k) levels_[k] = bg + (levels_[k] - bg) * envelope[k];
  }
  BlendCover(levels_, Fixation(width, height), FixationLevel(research_.background));

  GreyPicture& picture = result_.picture;
  picture.width = width;
  picture.height = height;
  picture.levels.resize(size);
  // Branch-free, so that the loop is vectorised: a frame converts every pixel.
  uint8_t* const bytes = picture.levels.data();
  const double* const levels = levels_.data();
  bool two_level = true;
  for (size_t k = 0; k < size; ++k) {
    const uint8_t b = LevelByte(levels[k]);
    bytes[k] = b;
    two_level &= (b == 0) | (b == 255);
  }
  picture.two_level = two_level;
}

ExactLayout StimulusDrawer::LayoutOf(const PictureSpec& picture) const {
  ExactLayout layout = layout_;
  layout.type = picture.stimulus;
  layout.sn = picture.sn.value;
  return layout;
}

void StimulusDrawer::DrawAtExactPositions(const PictureSpec& picture) {
  layout_ = LayoutOf(picture);
  ExactPairs(layout_, picture.seed, result_.exact);
  DrawExactPicture();
}

const Stimulus& StimulusDrawer::DrawExactPairs(const std::vector<ExactPair>& pairs) {
  result_.exact = pairs;
  DrawExactPicture();
  return result_;
}

void StimulusDrawer::DrawExactPicture() {
  result_.partner_on_canvas = true;  // no partner points: nothing to warn of
  const std::vector<ExactPair>& pairs = result_.exact;
  CheckCancel();
  const int32_t width = layout_.width, height = layout_.height;
  contrasts_.assign(size_t(width) * size_t(height), 0.0f);
  const double bg = research_.background;
  const double black = BlackLevel(research_.background, research_.contrast) - bg;
  const double white = WhiteLevel(research_.background, research_.contrast) - bg;
  result_.pairs.resize(pairs.size());
  result_.pairs_drawn = result_.signal_pairs_drawn = 0;
  // On a canvas larger than the caches the dots are added a band of rows at
  // a time (in the pairs' order within a band), so that each band's rows are
  // read from memory once instead of once per dot.
  const bool banded = int64_t{width} * height > kBandedPixels;
  dots_.clear();
  const auto add = [&](double x, double y, double contrast) {
    if (banded) {
      dots_.push_back({x, y, contrast});
    } else {
      exact_dots_->Add(contrasts_, width, height, x, y, contrast);
    }
  };
  for (size_t k = 0; k < pairs.size(); ++k) {
    const ExactPair& p = pairs[k];
    if (k % 256 == 0) CheckCancel();
    const double c1 = P1IsBlack(p.polarity) ? black : white, c2 = P2IsBlack(p.polarity) ? black : white;
    if (exact_lines_) {
      // A line from its centre to each end, in that end's colour.
      const double mx = (p.p1_x + p.p2_x) / 2, my = (p.p1_y + p.p2_y) / 2;
      if (p.p1_shown) exact_lines_->Add(contrasts_, width, height, mx, my, p.p1_x, p.p1_y, c1);
      if (p.p2_shown) exact_lines_->Add(contrasts_, width, height, mx, my, p.p2_x, p.p2_y, c2);
    } else {
      if (p.p1_shown) add(p.p1_x, p.p1_y, c1);
      if (p.p2_shown) add(p.p2_x, p.p2_y, c2);
    }
    result_.pairs_drawn += p.counted;
    result_.signal_pairs_drawn += p.counted && p.signal;
    // The pair on whole pixels, for what reads pairs as the engine gives them.
    PairRecord& r = result_.pairs[k];
    const auto whole = [](double v) {
      return static_cast<int32_t>(std::clamp(std::floor(v), -2147483648.0, 2147483647.0));
    };
    r = PairRecord{int32_t(k),
                   0,
                   whole(p.dot_x),
                   whole(p.dot_y),
                   whole(p.partner_x),
                   whole(p.partner_y),
                   whole(p.p1_x),
                   whole(p.p1_y),
                   whole(p.p2_x),
                   whole(p.p2_y),
                   p.angle,
                   p.signal,
                   p.counted,
                   p.polarity};
  }
  if (banded) AddDotsInBands(width, height);
  FinishContrasts(width, height);
}

void StimulusDrawer::AddDotsInBands(int32_t width, int32_t height) {
  // A counting sort of the dots by the band of their centre's row, stable:
  // the order within a band is the pairs' order.
  const auto band_of = [&](double y) {
    return size_t(std::clamp<double>(std::floor(y / kBandRows), 0.0, double((height - 1) / kBandRows)));
  };
  const size_t bands = size_t((height - 1) / kBandRows) + 1;
  band_starts_.assign(bands + 1, 0);
  for (const Dot& d : dots_) ++band_starts_[band_of(d.y) + 1];
  for (size_t b = 0; b < bands; ++b) band_starts_[b + 1] += band_starts_[b];
  sorted_dots_.resize(dots_.size());
  for (const Dot& d : dots_) sorted_dots_[band_starts_[band_of(d.y)]++] = d;
  size_t n = 0;
  for (const Dot& d : sorted_dots_) {
    if (++n % 1024 == 0) CheckCancel();
    exact_dots_->Add(contrasts_, width, height, d.x, d.y, d.contrast);
  }
}

// The levels of the contrasts added at exact positions: the aperture's soft
// edge and the conversion to bytes in one pass over the picture (in floats,
// branch-free, so that it is vectorised), then the fixation mark over the
// few pixels it covers.
void StimulusDrawer::FinishContrasts(int32_t width, int32_t height) {
  CheckCancel();
  const size_t size = size_t(width) * size_t(height);
  GreyPicture& picture = result_.picture;
  picture.width = width;
  picture.height = height;
  picture.levels.resize(size);
  uint8_t* const bytes = picture.levels.data();
  const float* const contrasts = contrasts_.data();
  const float bg = float(research_.background);
  const float* const envelope = research_.aperture_edge > 0 ? Envelope(width, height).data() : nullptr;
  const auto level = [&](size_t k) { return envelope ? bg + contrasts[k] * envelope[k] : bg + contrasts[k]; };
  // Adding 1.5 * 2^23 to a float rounds it to a whole number, half to even
  // as LevelByte rounds, and leaves that number in the low bits of the sum
  // (for |v| < 2^22; beyond, the bits still grow with v, so the clip below
  // still gives 0 or 255): integer work only after one add, so that the pass
  // is vectorised.
  constexpr float kRound = 12582912.0f;
  constexpr int32_t kRoundBits = 0x4B400000;
  const auto byte = [&](float v) {
    const float sum = v + kRound;
    int32_t r;
    std::memcpy(&r, &sum, sizeof r);  // the sum's bits (no bit_cast in every standard library built for)
    r -= kRoundBits;
    r = r < 0 ? 0 : r;
    r = r > 255 ? 255 : r;
    return static_cast<uint8_t>(r);
  };
  uint8_t two_level = 1;
  if (envelope) {
    for (size_t k = 0; k < size; ++k) {
      const uint8_t b = byte(bg + contrasts[k] * envelope[k]);
      bytes[k] = b;
      two_level &= uint8_t((b == 0) | (b == 255));
    }
  } else {
    for (size_t k = 0; k < size; ++k) {
      const uint8_t b = byte(bg + contrasts[k]);
      bytes[k] = b;
      two_level &= uint8_t((b == 0) | (b == 255));
    }
  }
  const double mark = FixationLevel(research_.background);
  const std::vector<CoveredPixel>& fixation = Fixation(width, height);
  for (const CoveredPixel& c : fixation) {
    const double v = double(level(c.index)) * (1 - c.share) + mark * c.share;
    bytes[c.index] = LevelByte(v);
    two_level &= uint8_t((bytes[c.index] == 0) | (bytes[c.index] == 255));
  }
  // A grey pixel the mark covered may have left black or white: looked at
  // again (a grey picture stops at its first grey pixel).
  if (!two_level && !fixation.empty()) {
    two_level = std::all_of(bytes, bytes + size, [](uint8_t b) { return b == 0 || b == 255; });
  }
  picture.two_level = two_level != 0;
}

Stimulus DrawStimulus(const PictureSettings& settings, const PictureSpec& picture) {
  StimulusDrawer drawer(settings);
  return drawer.Draw(picture, true);
}

}  // namespace vorlane::render
