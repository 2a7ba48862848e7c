#include "exact_pairs.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "portable_math.h"
#include "random_streams.h"

namespace vorlane::render {

namespace {

constexpr double kPi = 3.14159265358979323846;
// The share of the plane the minimum distance's discs may cover.
constexpr double kMostCover = 0.4;

uint8_t PolarityOf(Polarity polarity, Stream& stream) {
  switch (polarity) {
    case Polarity::Black: return 0;
    case Polarity::White: return 1;
    case Polarity::Mixed: return stream.Below(2) == 0 ? 0 : 1;
    case Polarity::Opposite: return stream.Below(2) == 0 ? 2 : 3;
  }
  return 0;
}

double HalfShift(const ExactLayout& layout) { return std::fabs(layout.shift) / 2; }

// Where a drawn pair's centre lies: within the box, the outer circle (when
// there is one) and beyond the central radius.
struct Region {
  double cx, cy;
  double x0, x1, y0, y1;
  bool round = false;
  double outer2 = 0, central2 = 0;
  bool empty = false;
  bool Holds(double x, double y) const {
    if (x < x0 || x > x1 || y < y0 || y > y1) return false;
    const double dx = x - cx, dy = y - cy, r2 = dx * dx + dy * dy;
    return r2 >= central2 && (!round || r2 <= outer2);
  }
  // A place in the box from two draws of the stream.
  void Throw(Stream& stream, double& x, double& y) const {
    x = x0 + (x1 - x0) * stream.OpenUnit();
    y = y0 + (y1 - y0) * stream.OpenUnit();
  }
};

Region RegionOf(const ExactLayout& layout) {
  Region g;
  const double h = HalfShift(layout);
  g.cx = layout.width / 2.0;
  g.cy = layout.height / 2.0;
  // Both dots on the canvas: the centre half a shift inside its border.
  g.x0 = h, g.x1 = layout.width - h, g.y0 = h, g.y1 = layout.height - h;
  double outer = std::numeric_limits<double>::infinity();
  if (layout.field_shape == kCircular) outer = layout.height / 2.0;
  if (layout.research.aperture_outer > 0) outer = std::min(outer, double(layout.research.aperture_outer));
  if (outer < std::numeric_limits<double>::infinity()) {
    const double reach = outer - h;
    g.round = true;
    g.outer2 = reach * reach;
    g.empty = reach < 0;
    g.x0 = std::max(g.x0, g.cx - reach), g.x1 = std::min(g.x1, g.cx + reach);
    g.y0 = std::max(g.y0, g.cy - reach), g.y1 = std::min(g.y1, g.cy + reach);
  }
  const double central = CentralRadius(layout);
  g.central2 = central * central;
  g.empty = g.empty || !(g.x0 <= g.x1 && g.y0 <= g.y1);
  return g;
}

// The pair of centre (mx, my) at its angle: its half vector along the ray
// from the centre (or to the right), turned or mirrored.
void Place(const ExactLayout& layout, const Region& g, double mx, double my, double c, double s, ExactPair& p) {
  double rx = 1, ry = 0;
  if (layout.type != kParallel) {
    const double dx = mx - g.cx, dy = my - g.cy, r = std::sqrt(dx * dx + dy * dy);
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
  p.p1_shown = p.p2_shown = p.counted = true;
}

// A hyperbolic pair's centre turned about the canvas's centre, from its
// thrown angle a0 (uniform) to the angle a whose density is
// 1 - e cos(4 a + 2 theta), e = 2 (h / r)^2: the a that solves
// a - (e / 4) (sin(4 a + 2 theta) - sin(2 theta)) = a0, the density's
// distribution function. Newton's method on the turn d = a - a0 (|d| <= e / 2
// radians), from 0, a fixed number of steps.
void Spread(const ExactLayout& layout, const Region& g, double c, double s, double& mx, double& my) {
  const double dx = mx - g.cx, dy = my - g.cy, r2 = dx * dx + dy * dy;
  if (!(r2 > 0)) return;
  const double h = HalfShift(layout), e = 2 * h * h / r2;
  // z = e^(i (4 a0 + 2 theta)) from the centre's unit vector and theta's.
  const double r = std::sqrt(r2), ux = dx / r, uy = dy / r;
  const double u2x = ux * ux - uy * uy, u2y = 2 * ux * uy;
  const double u4x = u2x * u2x - u2y * u2y, u4y = 2 * u2x * u2y;
  const double t2x = c * c - s * s, t2y = 2 * c * s;  // e^(2 i theta)
  const double zx = u4x * t2x - u4y * t2y, zy = u4x * t2y + u4y * t2x;
  double d = 0;
  for (int step = 0; step < 4; ++step) {
    double c4, s4;
    PortableCosSinDegrees(4 * d * (180 / kPi), c4, s4);
    const double sine = zy * c4 + zx * s4, cosine = zx * c4 - zy * s4;
    const double f = d - e / 4 * (sine - t2y), df = 1 - e * cosine;
    d -= f / df;
  }
  double cd, sd;
  PortableCosSinDegrees(d * (180 / kPi), cd, sd);
  mx = g.cx + (cd * dx - sd * dy);
  my = g.cy + (sd * dx + cd * dy);
}

// The pair of centre (mx, my) at its angle, spread first when hyperbolic.
void PlaceAt(const ExactLayout& layout, const Region& g, double mx, double my, ExactPair& p) {
  p.thrown_x = mx;
  p.thrown_y = my;
  double c, s;
  PortableCosSinDegrees(p.angle, c, s);
  if (layout.type == kHyperbolic) Spread(layout, g, c, s, mx, my);
  Place(layout, g, mx, my, c, s, p);
}

}  // namespace

double CentralRadius(const ExactLayout& layout) {
  // One radius for every type, so that no type shows more dots than another.
  const double h = HalfShift(layout);
  return std::max(layout.research.aperture_inner + h, 4 * h);
}

double CentralHole(const ExactLayout& layout) { return CentralRadius(layout) + HalfShift(layout); }

double CentreSpacing(const ExactLayout& layout) {
  // One spacing for every type (the hyperbolic pattern's turn of a quarter
  // shift at most included), so that no type packs its dots closer.
  const double h = HalfShift(layout);
  return layout.research.min_distance + 2 * h + h / 2;
}

double MaxMinDistanceDensity(const ExactLayout& layout) {
  const double radius = CentreSpacing(layout) / 2;
  return 2 * kMostCover / (kPi * radius * radius);
}

bool CentreGrid::Clear(double x, double y, int64_t except) const {
  const int64_t cx = Cell(x), cy = Cell(y);
  for (int64_t i = cx - 1; i <= cx + 1; ++i) {
    for (int64_t j = cy - 1; j <= cy + 1; ++j) {
      const auto it = cells_.find(Key(i, j));
      if (it == cells_.end()) continue;
      for (const Entry& e : it->second) {
        if (e.slot != except && (e.x - x) * (e.x - x) + (e.y - y) * (e.y - y) < d2_) return false;
      }
    }
  }
  return true;
}

void CentreGrid::Add(double x, double y, int64_t slot) { cells_[Key(Cell(x), Cell(y))].push_back({x, y, slot}); }

void CentreGrid::Remove(double x, double y, int64_t slot) {
  const auto it = cells_.find(Key(Cell(x), Cell(y)));
  if (it == cells_.end()) return;
  auto& list = it->second;
  list.erase(std::remove_if(list.begin(), list.end(), [&](const Entry& e) { return e.slot == slot; }), list.end());
}

int64_t CentreGrid::Cell(double v) const {
  return static_cast<int64_t>(std::clamp(std::floor(v / d_), -1e15, 1e15));
}

void ExactPairs(const ExactLayout& layout, uint32_t seed, std::vector<ExactPair>& pairs) {
  const ResearchOptions& r = layout.research;
  const Region g = RegionOf(layout);
  pairs.clear();
  if (g.empty) return;
  // A fixed number of throws over the region's box, one per cell's area:
  // those inside it are the pairs.
  const double throws = std::floor((g.x1 - g.x0) * (g.y1 - g.y0) / layout.cell_area + 0.5);
  const int64_t count = throws > 0 ? int64_t(std::min(throws, 4e9)) : 0;

  Stream positions(seed, StreamId::Positions), coherence(seed, StreamId::Coherence);
  Stream jitter(seed, StreamId::Jitter), polarity(seed, StreamId::Polarity), spacing(seed, StreamId::Spacing);
  const bool jittered = r.orientation_jitter != 0;

  std::vector<double> centres;
  for (int64_t t = 0; t < count; ++t) {
    double mx, my;
    g.Throw(positions, mx, my);
    if (!g.Holds(mx, my)) continue;
    centres.push_back(mx);
    centres.push_back(my);
  }
  pairs.assign(centres.size() / 2, ExactPair{});
  if (r.min_distance > 0) {
    // As many centres again, as a Poisson-disc sample: thrown one by one and
    // kept when far enough from those kept before. The density is within
    // what the sample holds (CheckMinDistance), so the throws end long
    // before their bound; in a region too small for it, fewer pairs.
    CentreGrid grid(CentreSpacing(layout));
    const size_t wanted = pairs.size();
    const uint64_t most = 2000 * uint64_t(wanted) + 100000;
    size_t kept = 0;
    for (uint64_t t = 0; t < most && kept < wanted; ++t) {
      double mx, my;
      g.Throw(spacing, mx, my);
      if (!g.Holds(mx, my) || !grid.Clear(mx, my)) continue;
      grid.Add(mx, my, int64_t(kept));
      centres[2 * kept] = mx;
      centres[2 * kept + 1] = my;
      ++kept;
    }
    pairs.resize(kept);
  }

  std::vector<uint64_t> keys(pairs.size());
  std::vector<double> z(pairs.size(), 0.0);
  // Every stream is drawn in pair order, the same draws whatever the level,
  // so that a pair keeps its place, rank and angles from level to level.
  for (size_t k = 0; k < pairs.size(); ++k) {
    ExactPair& p = pairs[k];
    keys[k] = coherence.Next();
    const uint32_t signal_draw = coherence.Below(100);
    // The angle it has as a noise pair: any angle, not only whole degrees.
    p.angle = 180.0 * (1.0 - coherence.OpenUnit());
    p.signal = int64_t{signal_draw} + 1 <= layout.sn;
    if (jittered) z[k] = jitter.Gaussian();
    p.polarity = PolarityOf(r.polarity, polarity);
  }
  if (r.coherence_rule == CoherenceRule::Exact) {
    // The pairs of the lowest ranks, as many as the level asks. Keys are
    // 64-bit draws: two pairs with one key do not occur in practice.
    const int64_t wanted = SignalCount(int64_t(pairs.size()), layout.sn);
    const bool all = layout.sn >= 100;
    uint64_t last = 0;
    if (wanted > 0 && !all) {
      std::vector<uint64_t> sorted = keys;
      std::nth_element(sorted.begin(), sorted.begin() + (wanted - 1), sorted.end());
      last = sorted[size_t(wanted - 1)];
    }
    for (size_t k = 0; k < pairs.size(); ++k) pairs[k].signal = all || (wanted > 0 && keys[k] <= last);
  }
  for (size_t k = 0; k < pairs.size(); ++k) {
    ExactPair& p = pairs[k];
    if (p.signal) p.angle = layout.phi + (jittered ? r.orientation_jitter * z[k] : 0.0);
    PlaceAt(layout, g, centres[2 * k], centres[2 * k + 1], p);
  }
}

void RenewExactPair(const ExactLayout& layout, uint32_t seed, uint32_t slot, uint32_t generation, ExactPair& pair,
                    CentreGrid* grid) {
  const ResearchOptions& r = layout.research;
  const Region g = RegionOf(layout);
  if (g.empty) return;
  Stream stream(seed, StreamId::Renewal, slot, generation);
  // A new centre thrown as the first frame's are: the region holds a share
  // of its box that a place is found long before the draws run out, unless
  // the region is a sliver or the living pairs fill it, where the old pair
  // stays.
  double mx = 0, my = 0;
  bool found = false;
  for (int draws = 0; draws < 100000 && !found; ++draws) {
    g.Throw(stream, mx, my);
    found = g.Holds(mx, my) && (grid == nullptr || grid->Clear(mx, my, slot));
  }
  if (!found) return;
  const double noise_angle = 180.0 * (1.0 - stream.OpenUnit());
  const double z = stream.Gaussian();
  pair.polarity = PolarityOf(r.polarity, stream);
  pair.angle = pair.signal ? layout.phi + r.orientation_jitter * z : noise_angle;
  if (grid != nullptr) {
    grid->Remove(pair.thrown_x, pair.thrown_y, slot);
    grid->Add(mx, my, slot);
  }
  PlaceAt(layout, g, mx, my, pair);
}

}  // namespace vorlane::render
