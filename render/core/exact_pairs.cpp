#include "exact_pairs.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

#include "portable_math.h"
#include "random_streams.h"

namespace vorlane::render {

namespace {

uint8_t PolarityOf(Polarity polarity, Stream& stream) {
  switch (polarity) {
    case Polarity::Black: return 0;
    case Polarity::White: return 1;
    case Polarity::Mixed: return stream.Below(2) == 0 ? 0 : 1;
    case Polarity::Opposite: return stream.Below(2) == 0 ? 2 : 3;
  }
  return 0;
}

// Where the field, the aperture and the pairs lie.
struct Frame {
  double cx, cy;    // the canvas's exact centre
  double radius2;   // the circular field's radius, squared
  double central2;  // no dot closer to the centre than this, squared
  bool circular;
  double width, height;
  double left, top, span_x, span_y;  // the field the centres are thrown over
  bool InAperture(double x, double y) const {
    const double dx = x - cx, dy = y - cy, r2 = dx * dx + dy * dy;
    if (r2 < central2) return false;
    return circular ? r2 <= radius2 : x >= 0 && x <= width && y >= 0 && y <= height;
  }
};

// The pair of centre (mx, my) at its angle: its half vector along the ray
// from the centre (or to the right), turned or mirrored.
void Place(const ExactLayout& layout, const Frame& f, double mx, double my, double c, double s, ExactPair& p) {
  double rx = 1, ry = 0;
  if (layout.type != kParallel) {
    const double dx = mx - f.cx, dy = my - f.cy, r = std::sqrt(dx * dx + dy * dy);
    if (r > 0) rx = dx / r, ry = dy / r;
  }
  const double half = layout.shift / 2;
  const double hx = half * rx, hy = half * ry;
  double u, w;
  if (layout.type == kHyperbolic) {
    u = s * hy - c * hx;
    w = s * hx + c * hy;
  } else {
    u = c * hx + s * hy;
    w = c * hy - s * hx;
  }
  p.dot_x = mx - hx, p.dot_y = my - hy;
  p.partner_x = mx + hx, p.partner_y = my + hy;
  p.p1_x = mx + u, p.p1_y = my + w;
  p.p2_x = mx - u, p.p2_y = my - w;
  p.p1_shown = f.InAperture(p.p1_x, p.p1_y);
  p.p2_shown = f.InAperture(p.p2_x, p.p2_y);
}

// The dots of the pairs placed so far, for the minimum distance: a grid of
// cells as wide as the distance, each listing the dots in it.
class DotGrid {
 public:
  explicit DotGrid(double distance) : d_(distance), d2_(distance * distance) {}
  bool Clear(double x, double y) const {
    const int64_t cx = Cell(x), cy = Cell(y);
    for (int64_t i = cx - 1; i <= cx + 1; ++i) {
      for (int64_t j = cy - 1; j <= cy + 1; ++j) {
        const auto it = cells_.find(Key(i, j));
        if (it == cells_.end()) continue;
        for (const auto& [px, py] : it->second) {
          if ((px - x) * (px - x) + (py - y) * (py - y) < d2_) return false;
        }
      }
    }
    return true;
  }
  void Add(double x, double y) { cells_[Key(Cell(x), Cell(y))].emplace_back(x, y); }

 private:
  int64_t Cell(double v) const { return static_cast<int64_t>(std::floor(v / d_)); }
  static uint64_t Key(int64_t i, int64_t j) { return (uint64_t(i) << 32) ^ uint64_t(uint32_t(j)); }
  double d_, d2_;
  std::unordered_map<uint64_t, std::vector<std::pair<double, double>>> cells_;
};

}  // namespace

double CentralRadius(const ExactLayout& layout) {
  return std::max(double(layout.research.aperture_inner), std::fabs(layout.shift) / 2);
}

namespace {

Frame FrameOf(const ExactLayout& layout) {
  Frame f;
  f.width = layout.width;
  f.height = layout.height;
  f.cx = layout.width / 2.0;
  f.cy = layout.height / 2.0;
  f.circular = layout.field_shape == kCircular;
  f.radius2 = (layout.height / 2.0) * (layout.height / 2.0);
  const double central = CentralRadius(layout);
  f.central2 = central * central;
  // The centres reach half a pair and a dot beyond the canvas: every place a
  // shown dot can come from.
  const double margin = std::fabs(layout.shift) / 2 + layout.dot_reach + 1;
  f.left = -margin;
  f.top = -margin;
  f.span_x = layout.width + 2 * margin;
  f.span_y = layout.height + 2 * margin;
  return f;
}

}  // namespace

void ExactPairs(const ExactLayout& layout, uint32_t seed, std::vector<ExactPair>& pairs) {
  const ResearchOptions& r = layout.research;
  const Frame f = FrameOf(layout);
  const int64_t count = std::llround(f.span_x * f.span_y / layout.cell_area);

  Stream positions(seed, StreamId::Positions), coherence(seed, StreamId::Coherence);
  Stream jitter(seed, StreamId::Jitter), polarity(seed, StreamId::Polarity), spacing(seed, StreamId::Spacing);
  const bool exact_rule = r.coherence_rule == CoherenceRule::Exact;
  const bool jittered = r.orientation_jitter != 0;

  pairs.assign(size_t(std::max<int64_t>(count, 0)), ExactPair{});
  std::vector<double> centres(pairs.size() * 2);
  std::vector<uint64_t> keys(pairs.size());
  std::vector<double> z(pairs.size(), 0.0);
  // Every stream is drawn in pair order, the same draws whatever the level,
  // so that a pair keeps its place, rank and angles from level to level.
  for (size_t k = 0; k < pairs.size(); ++k) {
    ExactPair& p = pairs[k];
    const double mx = f.left + f.span_x * positions.OpenUnit();
    const double my = f.top + f.span_y * positions.OpenUnit();
    centres[2 * k] = mx;
    centres[2 * k + 1] = my;
    keys[k] = coherence.Next();
    const uint32_t signal_draw = coherence.Below(100);
    // The angle it has as a noise pair: any angle, not only whole degrees,
    // so that noise orientations are uniform at exact positions.
    p.angle = 180.0 * (1.0 - coherence.OpenUnit());
    p.signal = int64_t{signal_draw} + 1 <= layout.sn;
    if (jittered) z[k] = jitter.Gaussian();
    p.polarity = PolarityOf(r.polarity, polarity);
    p.counted = f.InAperture(mx, my);
  }
  if (exact_rule) {
    // The counted pairs of the lowest ranks, as many as the level asks of
    // them; a pair beyond the aperture (whose dots may still show at its
    // edge) is a signal pair when its rank is below the last of those.
    std::vector<uint64_t> counted;
    for (size_t k = 0; k < pairs.size(); ++k) {
      if (pairs[k].counted) counted.push_back(keys[k]);
    }
    const int64_t wanted = SignalCount(int64_t(counted.size()), layout.sn);
    const bool all = layout.sn >= 100;
    uint64_t last = 0;  // the signal pairs' keys are at most this
    if (wanted > 0 && !all) {
      std::nth_element(counted.begin(), counted.begin() + (wanted - 1), counted.end());
      last = counted[size_t(wanted - 1)];
    }
    // Keys are 64-bit draws: two counted pairs with one key, which would make
    // the count one too many, do not occur in practice.
    for (size_t k = 0; k < pairs.size(); ++k) pairs[k].signal = all || (wanted > 0 && keys[k] <= last);
  }

  const std::unique_ptr<DotGrid> grid = r.min_distance > 0 ? std::make_unique<DotGrid>(r.min_distance) : nullptr;
  for (size_t k = 0; k < pairs.size(); ++k) {
    ExactPair& p = pairs[k];
    if (p.signal) p.angle = layout.phi + (jittered ? r.orientation_jitter * z[k] : 0.0);
    double c, s;
    PortableCosSinDegrees(p.angle, c, s);
    double mx = centres[2 * k], my = centres[2 * k + 1];
    Place(layout, f, mx, my, c, s, p);
    if (!grid) continue;
    // Thrown again, within the aperture or beyond it as before (so that the
    // counts stay), until neither shown dot meets a dot placed before.
    const auto clear = [&] {
      return (!p.p1_shown || grid->Clear(p.p1_x, p.p1_y)) && (!p.p2_shown || grid->Clear(p.p2_x, p.p2_y));
    };
    int tries = 0;
    bool placed = clear();
    for (; !placed && tries < 100; ++tries) {
      for (int draws = 0; draws < 1000; ++draws) {
        mx = f.left + f.span_x * spacing.OpenUnit();
        my = f.top + f.span_y * spacing.OpenUnit();
        if (f.InAperture(mx, my) == p.counted) break;
      }
      Place(layout, f, mx, my, c, s, p);
      placed = f.InAperture(mx, my) == p.counted && clear();
    }
    if (!placed) {
      // No place found: the pair is left out.
      p.p1_shown = p.p2_shown = p.counted = false;
      continue;
    }
    if (p.p1_shown) grid->Add(p.p1_x, p.p1_y);
    if (p.p2_shown) grid->Add(p.p2_x, p.p2_y);
  }
}

void RenewExactPair(const ExactLayout& layout, uint32_t seed, uint32_t slot, uint32_t generation, ExactPair& pair) {
  const ResearchOptions& r = layout.research;
  const Frame f = FrameOf(layout);
  Stream stream(seed, StreamId::Renewal, slot, generation);
  // A new centre on the same side of the aperture's edge as the old one, so
  // that the pairs counted, and the signal pairs among them, stay as many.
  // The aperture holds a counted pair's centre with a chance of its share of
  // the field at least: a place is found long before the draws run out,
  // unless the aperture is a sliver, where the old pair stays.
  double mx = 0, my = 0;
  bool found = false;
  for (int draws = 0; draws < 100000 && !found; ++draws) {
    mx = f.left + f.span_x * stream.OpenUnit();
    my = f.top + f.span_y * stream.OpenUnit();
    found = f.InAperture(mx, my) == pair.counted;
  }
  if (!found) return;
  const uint32_t noise_angle = stream.Below(180);
  const double z = stream.Gaussian();
  pair.polarity = PolarityOf(r.polarity, stream);
  pair.angle = pair.signal ? layout.phi + r.orientation_jitter * z : noise_angle;
  double c, s;
  PortableCosSinDegrees(pair.angle, c, s);
  Place(layout, f, mx, my, c, s, pair);
}

}  // namespace vorlane::render
