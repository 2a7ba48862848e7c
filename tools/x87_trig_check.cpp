// Measures the software model of fcos and fsin (x87_trig_model.h) against
// this machine's x87: whole degrees over a wide range and a sample of
// jittered angles d * pi / 180 for double d, and, for comparison, the same
// model reducing by other approximations of pi. Prints the counts of values
// that differ and by how many units in the last place.
//
//   x87_trig_check [RANGE_DEGREES [SAMPLES]]
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "real_math.h"
#include "x87_trig_model.h"

#if !VORLANE_X87
#error "the model is measured against the x87: build this on x86 without VORLANE_SOFT_REAL"
#endif

namespace {

using vorlane::SoftReal;
namespace model = vorlane::x87_trig_model;

SoftReal Soft(long double x) {
  uint64_t m;
  uint16_t se;
  std::memcpy(&m, &x, 8);
  std::memcpy(&se, reinterpret_cast<const char*>(&x) + 8, 2);
  return SoftReal::FromBits(se, m);
}
// Distance in units of the last place between two values of one sign and
// exponent (large when they differ further).
long long Ulps(SoftReal a, SoftReal b) {
  if (a.SignExponent() != b.SignExponent()) return a.Significand() == b.Significand() ? 0 : 1000000;
  const uint64_t x = a.Significand(), y = b.Significand();
  return static_cast<long long>(x > y ? x - y : y - x);
}

struct Tally {
  long long values = 0, cos_off = 0, sin_off = 0, beyond_one = 0;
  void Add(long double theta, const model::QuarterPeriod& q) {
    SoftReal c, s;
    model::CosSin(Soft(theta), q, &c, &s);
    const long long uc = Ulps(c, Soft(vorlane::Cos(theta))), us = Ulps(s, Soft(vorlane::Sin(theta)));
    ++values;
    cos_off += uc != 0;
    sin_off += us != 0;
    beyond_one += uc > 1 || us > 1;
  }
  void Print(const char* what) const {
    std::printf("%-44s %9lld angles: %6lld cosines, %6lld sines differ (%lld by more than one unit)\n", what, values,
                cos_off, sin_off, beyond_one);
  }
};

// splitmix64, fixed seed
uint64_t Next(uint64_t& s) {
  uint64_t z = (s += 0x9E3779B97F4A7C15);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
  return z ^ (z >> 31);
}

}  // namespace

int main(int argc, char** argv) {
  vorlane::EnsureExtendedPrecision();
  const int32_t range = argc > 1 ? std::atoi(argv[1]) : 36000;
  const long long samples = argc > 2 ? std::atoll(argv[2]) : 100000;
  // Half of pi to the x87's 66 bits (the same value as to 67, 68 or 69 bits),
  // to 64 bits (and 65), to 70 bits and to 194 bits, in units of 2^-130.
  const struct {
    const char* name;
    model::QuarterPeriod q;
  } pis[] = {
      {"pi to 66 bits (0xC90FDAA22168C234C * 2^-66)", model::kX87QuarterPeriod},
      {"pi to 64 bits (0xC90FDAA22168C235 * 2^-62)", {{0, 0x487ED5110B4611A8, 6, 0, 0}}},
      {"pi to 70 bits", {{0x2000000000000000, 0x487ED5110B4611A6, 6, 0, 0}}},
      {"pi to 194 bits", {{0x2633145C06E0E689, 0x487ED5110B4611A6, 6, 0, 0}}},
  };
  for (const auto& pi : pis) {
    Tally whole, first_turn, jitter;
    for (int32_t d = -range; d <= range; ++d) {
      whole.Add(vorlane::DegreesToRadians(d), pi.q);
      if (d >= 0 && d < 360) first_turn.Add(vorlane::DegreesToRadians(d), pi.q);
    }
    uint64_t seed = 42;
    for (long long i = 0; i < samples; ++i) {
      // Angles of a jittered draw: a whole degree plus Gaussian-like noise of
      // a few degrees, as a double, converted as the engine converts.
      const double d = static_cast<double>(static_cast<int64_t>(Next(seed) % 721) - 360) +
                       (static_cast<double>(Next(seed) >> 11) / 9007199254740992.0 - 0.5) * 20;
      jitter.Add(static_cast<long double>(d) * vorlane::kPi / 180, pi.q);
    }
    std::printf("%s\n", pi.name);
    char what[80];
    std::snprintf(what, sizeof what, "  whole degrees -%d..%d", range, range);
    whole.Print(what);
    first_turn.Print("  whole degrees 0..359");
    jitter.Print("  jittered angles d * pi / 180, double d");
  }
  return 0;
}
