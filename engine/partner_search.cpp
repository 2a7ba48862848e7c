#include "partner_search.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "int32_math.h"
#include "real_math.h"

namespace vorlane {

namespace {

constexpr double kStartError = 10000.0;

// |S - dist| as the rule holds it: both doubles, the difference formed in
// extended precision, the result held as a double.
double ErrorOf(double S, double dist) { return ToDouble(Fabs(static_cast<Real>(S) - static_cast<Real>(dist))); }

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
    const Point cand{RoundToPixel(static_cast<Real>(px) / Real(1000) + static_cast<Real>(centre.x)),
                     RoundToPixel(static_cast<Real>(py) / Real(1000) + static_cast<Real>(centre.y))};
    const int32_t ex = WrapSub(cand.x, dot.x);
    const int32_t ey = WrapSub(cand.y, dot.y);
    const double dist = ToDouble(SqrtOfInt(WrapAdd(WrapMul(ex, ex), WrapMul(ey, ey))));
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
//    out along the ray, so candidate 1000 * (S - 0.708) / r is not yet beyond
//    S, and K lies at most about 1.4 pixels further out along the ray. On each
//    axis the step at which the candidate moves a pixel further out is one
//    integer division (AxisEvents), so a handful of such steps lead to K,
//    whatever S / r.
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
  // The distance exactly as the walk holds it.
  static double Distance(int64_t squared) { return ToDouble(Sqrt(static_cast<Real>(squared))); }
};

// The steps at which one coordinate of the candidates moves away from the
// dot's: from step At(a) on (a >= 1) the candidate lies at least a pixels from
// the dot on this axis. Candidate k lies at dot + d k / 1000 rounded, so that
// is the first k with |d| k > 1000 a - 500, or with equality when the half
// rounds outward, to an even dot + a (or dot - a, of the same parity).
// Here |d| <= kMaxOffset and a stays below S + |d| / 1000 + 2, so both
// operands of the division fit 32 bits.
struct AxisEvents {
  uint32_t m;  // |d|
  uint32_t base;
  AxisEvents(int64_t d, int32_t dot) : m(static_cast<uint32_t>(d < 0 ? -d : d)), base(static_cast<uint32_t>(dot)) {}
  int64_t At(int64_t a) const {
    if (m == 0) return std::numeric_limits<int64_t>::max();
    const uint32_t n = static_cast<uint32_t>(1000 * a - 500);
    const uint32_t q = n / m, r = n - q * m;
    return int64_t{q} + 1 - ((r == 0) & (((base ^ static_cast<uint32_t>(a)) & 1) == 0));
  }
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
inline bool StopsBeforeK(int32_t shift, int64_t a, int64_t b) {
  const int64_t S = shift, S2 = S * S;
  const int64_t T = 4 * S2 + a - b;
  if (T < 0) return true;
  const int64_t D = 16 * S2 * a - T * T;
  const int64_t sure = ((S2 * S) >> 24) + 1;
  if (D > sure) return true;
  if (D < -sure || D == 0) return false;
  return ErrorOf(shift, Ray::Distance(b)) > ErrorOf(shift, Ray::Distance(a));
}

}  // namespace

bool WalkStopsBeforeK(int32_t shift, int64_t a, int64_t b) { return StopsBeforeK(shift, a, b); }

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
  // Candidate lo is not beyond S. The margin covers the half pixel of rounding
  // on each axis (708 / r), plus far more than the error of these few double
  // operations.
  const double inv_r = 1.0 / std::sqrt(static_cast<double>(dx * dx + dy * dy));
  const int64_t lo = std::max<int64_t>(0, static_cast<int64_t>(1000.0 * shift * inv_r - 708.0 * inv_r - 1e-3));
  // From there the candidates' offsets from the dot grow a pixel at a time on
  // one axis or the other (or both at once) at steps that each axis gives in
  // one division. Between candidate lo and K lie only the pixels of about 1.4
  // along the ray, so a handful of such events leads to K, whatever S and r.
  const Point start = ray.Candidate(lo);
  const AxisEvents ex(dx, dot.x), ey(dy, dot.y);
  int64_t a = std::llabs(int64_t{start.x} - dot.x), b = std::llabs(int64_t{start.y} - dot.y);
  int64_t kx = ex.At(a + 1), ky = ey.At(b + 1);
  for (;;) {
    const int64_t k = std::min(kx, ky);
    const int64_t a0 = a, b0 = b;
    while (kx <= k) kx = ex.At(++a + 1);
    while (ky <= k) ky = ey.At(++b + 1);
    const int64_t sum = a * a + b * b;
    if (sum > s2) {  // k is K; the candidate before it is the last one not beyond S
      const bool before = StopsBeforeK(shift, a0 * a0 + b0 * b0, sum);
      return {static_cast<int32_t>(dot.x + (dx < 0 ? -1 : 1) * (before ? a0 : a)),
              static_cast<int32_t>(dot.y + (dy < 0 ? -1 : 1) * (before ? b0 : b))};
    }
  }
}

}  // namespace vorlane
