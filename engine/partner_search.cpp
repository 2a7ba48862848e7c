#include "partner_search.h"

#include <algorithm>
#include <cmath>

#include "int32_math.h"
#include "real_math.h"

namespace vorlane {

namespace {

constexpr double kStartError = 10000.0;

// |S - dist| as the rule holds it: both doubles, the difference formed in
// extended precision, the result held as a double.
double ErrorOf(double S, double dist) {
  return static_cast<double>(std::fabs(static_cast<Real>(S) - static_cast<Real>(dist)));
}

}  // namespace

Point RadialPartnerWalk(Point dot, Point centre, double S, uint64_t max_steps) {
  if (dot == centre && std::fabs(S) <= kStartError) return dot;
  const int32_t dx = WrapSub(dot.x, centre.x);
  const int32_t dy = WrapSub(dot.y, centre.y);
  double best = kStartError;
  Point q{0, 0};
  int32_t k = 0;
  for (uint64_t step = 0; max_steps == 0 || step < max_steps; ++step) {
    const int32_t px = WrapMul(dx, WrapAdd(k, 1000));
    const int32_t py = WrapMul(dy, WrapAdd(k, 1000));
    const Point cand{RoundToPixel(static_cast<Real>(px) / 1000.0L + static_cast<Real>(centre.x)),
                     RoundToPixel(static_cast<Real>(py) / 1000.0L + static_cast<Real>(centre.y))};
    const int32_t ex = WrapSub(cand.x, dot.x);
    const int32_t ey = WrapSub(cand.y, dot.y);
    const double dist = static_cast<double>(SqrtOfInt(WrapAdd(WrapMul(ex, ex), WrapMul(ey, ey))));
    const double err = ErrorOf(S, dist);
    if (err > best) return q;
    q = cand;
    best = err;
    k = WrapAdd(k, 1);
  }
  return q;
}

// Without walking. For a dot whose offset (dx, dy) from the centre is at most
// kMaxOffset on each axis (every picture the tool is made for), nothing in the
// walk wraps, and then:
//  - Before rounding, candidate k is DX + dx * k / 1000, a multiple of 1/1000.
//    Formed in extended precision its error is below 2^-32, while such a value
//    is either exactly a half (then exact in every step) or at least 1/1000
//    away from one, so the walk's rounding equals the exact rounding of
//    (1000 * DX + dx * k) / 1000, half to even, done here in integers.
//  - Rounding is monotone, so |candX - DX| and |candY - DY| never decrease
//    with k, and neither does the distance.
//  - For S in (0, 10000] the error |S - dist| therefore falls (or stays) while
//    dist <= S, and the walk accepts every candidate up to the first K with
//    dist > S. It then takes K too if its error is not larger, and goes on
//    only over candidates at the same distance, which are the same point.
//    So the result is candidate K - 1 or K.
//  - S is a whole number and the squared distance an integer, so dist > S
//    exactly when the squared distance exceeds S * S: no root is needed to
//    find K, only to compare the two errors as the walk computes them.
//  - Each candidate lies within sqrt(2) / 2 of the exact point r * k / 1000
//    out along the ray, so K lies within 1000 * (S -+ 0.708) / r: a bracket
//    about 1416 / r wide, which a few bisection steps close, whatever S / r.
//  - For S <= 0 every accepted candidate is at distance 0: the dot itself.
namespace {

constexpr int64_t kMaxOffset = 2000000;

struct Ray {
  Point dot;
  int64_t dx, dy;
  // Exact round half to even of (1000 * base + d * k) / 1000, without
  // branches: the numerator is shifted by a multiple of 1000 that makes it
  // positive, so that one unsigned division by a constant does it.
  static int32_t Coordinate(int32_t base, int64_t d, int64_t k) {
    constexpr uint64_t kShift = uint64_t{1000} << 42;  // above any |1000 * base + d * k| in range
    const uint64_t t = static_cast<uint64_t>(1000 * int64_t{base} + d * k + 500) + kShift;
    const uint64_t q = t / 1000;
    const uint64_t tie = (t - q * 1000 == 0) & q;  // exactly a half, rounded up to an odd value
    return static_cast<int32_t>(static_cast<int64_t>(q - tie - (uint64_t{1} << 42)));
  }
  Point Candidate(int64_t k) const { return {Coordinate(dot.x, dx, k), Coordinate(dot.y, dy, k)}; }
  int64_t SquaredDistance(Point c) const {
    const int64_t ex = int64_t{c.x} - dot.x, ey = int64_t{c.y} - dot.y;
    return ex * ex + ey * ey;
  }
  // The distance exactly as the walk holds it.
  static double Distance(int64_t squared) { return static_cast<double>(std::sqrt(static_cast<Real>(squared))); }
};

// Whether the walk stops before candidate K: whether |S - dist| computed for K
// (squared distance b > S^2) exceeds that of K - 1 (squared distance a <= S^2),
// i.e. whether F = sqrt(a) + sqrt(b) - 2S > 0, decided as the walk's doubles
// decide it. With T = 4S^2 + a - b:
//  - T < 0: F >= 1 / (sqrt(b) + 2S) > 2e-5, far beyond the walk's rounding
//    (about 1e-11 at these magnitudes), so the walk stops before K.
//  - T >= 0: F has the sign of D = 16 S^2 a - T^2, and |F| >= |D| / (38.2 S^3).
//    D = 0 means both are perfect squares: the walk's values are then exact
//    and equal, and it takes K. A |D| too small to be sure of the walk's
//    rounding (at most 1 in 10^6 pairs) is settled by the walk's own doubles.
}  // namespace

bool WalkStopsBeforeK(int32_t shift, int64_t a, int64_t b) {
  const int64_t S = shift, S2 = S * S;
  const int64_t T = 4 * S2 + a - b;
  if (T < 0) return true;
  const int64_t D = 16 * S2 * a - T * T;
  const int64_t sure = ((S2 * S) >> 24) + 1;
  if (D > sure) return true;
  if (D < -sure || D == 0) return false;
  return ErrorOf(shift, Ray::Distance(b)) > ErrorOf(shift, Ray::Distance(a));
}

Point RadialPartner(Point dot, Point centre, int32_t shift) {
  const int64_t dx = int64_t{dot.x} - centre.x, dy = int64_t{dot.y} - centre.y;
  if (dx < -kMaxOffset || dx > kMaxOffset || dy < -kMaxOffset || dy > kMaxOffset) {
    // Only canvases of millions of pixels, or settings whose dot positions
    // wrap, get here; the walk is bounded so that no draw can hang.
    return RadialPartnerWalk(dot, centre, shift, 4096);
  }
  if (shift > kStartError || shift < -kStartError) return {0, 0};
  if (shift <= 0 || (dx == 0 && dy == 0)) return dot;

  const Ray ray{dot, dx, dy};
  const int64_t s2 = int64_t{shift} * shift;
  // The bracket [lo, hi] holds K: candidate lo is not beyond S, candidate hi
  // is. The margin covers the half pixel of rounding on each axis (708 / r),
  // plus far more than the error of these few double operations.
  const double inv_r = 1.0 / std::sqrt(static_cast<double>(dx * dx + dy * dy));
  const double estimate = 1000.0 * shift * inv_r, margin = 708.0 * inv_r + 1e-3;
  int64_t lo = std::max<int64_t>(0, static_cast<int64_t>(estimate - margin));
  int64_t hi = static_cast<int64_t>(estimate + margin) + 1;
  Point at_lo{}, at_hi{};
  int64_t sum_lo = -1, sum_hi = -1;  // -1: not evaluated yet
  while (hi - lo > 1) {
    const int64_t mid = lo + (hi - lo) / 2;
    const Point at = ray.Candidate(mid);
    const int64_t sum = ray.SquaredDistance(at);
    if (sum > s2) {
      hi = mid, at_hi = at, sum_hi = sum;
    } else {
      lo = mid, at_lo = at, sum_lo = sum;
    }
  }
  if (sum_lo < 0) sum_lo = ray.SquaredDistance(at_lo = ray.Candidate(lo));
  if (sum_hi < 0) sum_hi = ray.SquaredDistance(at_hi = ray.Candidate(hi));
  // hi is K, the first candidate beyond S; lo = K - 1.
  return WalkStopsBeforeK(shift, sum_lo, sum_hi) ? at_lo : at_hi;
}

}  // namespace vorlane
