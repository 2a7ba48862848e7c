#include "portable_math.h"

#include <array>
#include <cmath>

namespace vorlane::render {

namespace {

// ln 2 split so that k * kLn2High is exact for the k that occur.
constexpr double kLn2High = 6.93147180369123816490e-01;
constexpr double kLn2Low = 1.90821492927058770002e-10;
constexpr double kInvLn2 = 1.44269504088896338700e+00;
constexpr double kPi = 3.14159265358979323846;

}  // namespace

double PortableExp(double x) {
  if (!(x == x)) return x;  // NaN
  if (x > 709.78) return HUGE_VAL;
  if (x < -745.2) return 0.0;
  // x = k ln 2 + r with |r| <= ln 2 / 2; e^r by its series, whose terms past
  // the 17th are below the last place.
  const double k = std::nearbyint(x * kInvLn2);
  const double r = (x - k * kLn2High) - k * kLn2Low;
  double sum = 1.0;
  for (int n = 17; n >= 1; --n) sum = 1.0 + sum * r / n;
  return std::ldexp(sum, static_cast<int>(k));
}

double PortableLog(double x) {
  if (!(x > 0)) return x == 0 ? -HUGE_VAL : std::nan("");
  if (std::isinf(x)) return x;
  // x = m 2^e with m in [sqrt(1/2), sqrt(2)); log m = 2 atanh(t), t = (m - 1)
  // / (m + 1), |t| < 0.172, by its series.
  int e = 0;
  double m = std::frexp(x, &e);  // m in [1/2, 1)
  if (m < 0.70710678118654752440) {
    m *= 2;
    --e;
  }
  const double t = (m - 1) / (m + 1), t2 = t * t;
  double sum = 0;
  for (int n = 23; n >= 1; n -= 2) sum = 1.0 / n + t2 * sum;
  return 2 * t * sum + e * kLn2High + e * kLn2Low;
}

void PortableCosSinDegrees(double degrees, double& c, double& s) {
  // The angle reduced exactly to [0, 360), then to [-45, 45] and a quarter
  // turn count; the series on |x| <= pi / 4 need 11 terms.
  double a = std::fmod(degrees, 360.0);
  if (a < 0) a += 360.0;
  const double quarter = std::nearbyint(a / 90.0);
  const double r = a - 90.0 * quarter;  // exact: 90 * quarter and a are close
  const double x = r * (kPi / 180.0);
  const double x2 = x * x;
  double sin_x = 0, cos_x = 0, term_s = x, term_c = 1.0;
  for (int n = 0; n < 11; ++n) {
    sin_x += term_s;
    cos_x += term_c;
    term_s = -term_s * x2 / ((2 * n + 2) * (2 * n + 3));
    term_c = -term_c * x2 / ((2 * n + 1) * (2 * n + 2));
  }
  switch (static_cast<int>(quarter) & 3) {
    case 0: c = cos_x, s = sin_x; break;
    case 1: c = -sin_x, s = cos_x; break;
    case 2: c = -cos_x, s = -sin_x; break;
    default: c = sin_x, s = -cos_x; break;
  }
}

namespace {

constexpr int kSteps = 256;     // table points per unit of t
constexpr double kReach = 8.0;  // Phi is 0 or 1 to double precision beyond
constexpr int kPoints = int(2 * kReach * kSteps) + 1;

struct NormalTable {
  // Per interval between table points, the cubic Hermite polynomial through
  // Phi at its ends with Phi's own derivative there, as the coefficients of
  // its powers of the position f (0 to 1) within the interval.
  std::array<std::array<double, 4>, kPoints - 1> cubic{};
  NormalTable() {
    std::array<double, kPoints> cdf{}, pdf{};
    for (int i = 0; i < kPoints; ++i) {
      const double t = -kReach + double(i) / kSteps;
      const double pdf_t = PortableExp(-0.5 * t * t) / std::sqrt(2.0 * kPi);
      // Phi(t) = 1/2 + pdf(t) (t + t^3/3 + t^5/(3 5) + ...): terms all of one
      // sign, summed until they no longer count.
      const double u = std::fabs(t);
      double term = u, sum = 0;
      for (int k = 0; k < 400 && term > sum * 1e-18; ++k) {
        sum += term;
        term = term * u * u / (2 * k + 3);
      }
      const double upper = 0.5 + pdf_t * sum;  // Phi(|t|)
      cdf[size_t(i)] = t >= 0 ? upper : 1.0 - upper;
      pdf[size_t(i)] = pdf_t;
    }
    const double h = 1.0 / kSteps;
    for (size_t i = 0; i + 1 < size_t(kPoints); ++i) {
      const double p0 = cdf[i], p1 = cdf[i + 1], d0 = pdf[i] * h, d1 = pdf[i + 1] * h;
      cubic[i] = {p0, d0, 3 * (p1 - p0) - 2 * d0 - d1, 2 * (p0 - p1) + d0 + d1};
    }
  }

  double operator()(double t) const {
    if (!(t > -kReach)) return t == t ? 0.0 : t;
    if (t >= kReach) return 1.0;
    const double position = (t + kReach) * kSteps;
    const int i = static_cast<int>(position);
    const double f = position - i;
    const std::array<double, 4>& c = cubic[size_t(i)];
    return c[0] + f * (c[1] + f * (c[2] + f * c[3]));
  }
};

const NormalTable& Table() {
  static const NormalTable table;
  return table;
}

}  // namespace

double NormalCdf(double t) { return Table()(t); }

void NormalCdfAcross(int64_t first, double centre, double sigma, int count, double* out) {
  const NormalTable& table = Table();
  for (int k = 0; k < count; ++k) out[k] = table((double(first + k) - centre) / sigma);
}

void NormalCdfSteps(int64_t first, double centre, double inverse, int count, double* out) {
  const NormalTable& table = Table();
  const double start = double(first) - centre;
  for (int k = 0; k < count; ++k) out[k] = table((start + double(k)) * inverse);
}

}  // namespace vorlane::render
