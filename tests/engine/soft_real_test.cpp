// SoftReal against the x87 itself: every operation on operands of every
// kind, compared bit for bit (NaN payloads included) with the hardware's long
// double, where the hardware exists. The portable 128-bit helpers are checked
// against the compiler's 128-bit type wherever it has one.
#include "soft_real.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <string>

#include "wide_int.h"

namespace vorlane {
namespace {

// splitmix64: a fixed seed makes every run test the same operands.
struct Rng {
  uint64_t state;
  uint64_t Next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
    return z ^ (z >> 31);
  }
  // Uniform in lo .. hi.
  int32_t In(int32_t lo, int32_t hi) { return lo + static_cast<int32_t>(Next() % uint64_t(hi - lo + 1)); }
  bool OneIn(uint32_t n) { return Next() % n == 0; }
};

TEST(WideInt, PortableMultiplyAndDivideMatchThe128BitType) {
#ifdef __SIZEOF_INT128__
  Rng rng{7};
  for (int i = 0; i < 1000000; ++i) {
    // Full words and short ones, so that the partial products' carries meet.
    const uint64_t a = rng.OneIn(4) ? ~uint64_t{0} >> rng.In(0, 63) : rng.Next();
    const uint64_t b = rng.OneIn(4) ? ~uint64_t{0} << rng.In(0, 63) : rng.Next();
    const wide::U128 p = wide::MulPortable(a, b), q = wide::Mul(a, b);
    ASSERT_TRUE(p.hi == q.hi && p.lo == q.lo) << a << " " << b;
    const uint64_t d = b | 1, hi = a % d;
    const wide::QuotientRemainder x = wide::DivPortable(hi, b, d), y = wide::Div(hi, b, d);
    ASSERT_TRUE(x.quotient == y.quotient && x.remainder == y.remainder) << hi << " " << b << " " << d;
  }
#else
  GTEST_SKIP() << "no 128-bit integer type to check against";
#endif
  EXPECT_EQ(wide::MulPortable(~uint64_t{0}, ~uint64_t{0}).hi, ~uint64_t{0} - 1);
  EXPECT_EQ(wide::MulPortable(~uint64_t{0}, ~uint64_t{0}).lo, 1u);
  EXPECT_EQ(wide::DivPortable(6, 0, 7).quotient, 0xDB6DB6DB6DB6DB6Du);
}

TEST(SoftReal, ExactConstructionsAndConversions) {
  EXPECT_EQ(SoftReal(1).SignExponent(), 0x3FFF);
  EXPECT_EQ(SoftReal(1).Significand(), uint64_t{1} << 63);
  EXPECT_EQ(SoftReal(-3).SignExponent(), 0xC000);
  EXPECT_EQ(SoftReal(INT64_MIN).SignExponent(), 0xC03E);
  EXPECT_EQ(SoftReal(UINT64_MAX).Significand(), UINT64_MAX);
  EXPECT_EQ(SoftReal(0.5).SignExponent(), 0x3FFE);
  EXPECT_EQ(SoftReal(5e-324).SignExponent(), 0x3FFF - 1074);
  EXPECT_EQ((SoftReal(7) / 2).ToDouble(), 3.5);
  EXPECT_EQ(Sqrt(SoftReal(2)).Significand(), 0xB504F333F9DE6484u);  // the root of 2 to 64 bits
  EXPECT_EQ((SoftReal(1) / 3).Significand(), 0xAAAAAAAAAAAAAAABu);
  EXPECT_TRUE(SoftReal(0.0) == SoftReal(-0.0));
  EXPECT_FALSE(SoftReal::Indefinite() == SoftReal::Indefinite());
  EXPECT_TRUE(SoftReal::Indefinite() != SoftReal::Indefinite());
  EXPECT_EQ((SoftReal(2.5)).RoundToInt64InRange(), 2);
  EXPECT_EQ((SoftReal(-3.5)).RoundToInt64InRange(), -4);
  EXPECT_EQ(SoftReal::TimesHalf(SoftReal(0.75), -5).ToDouble(), -1.875);
}

#if LDBL_MANT_DIG == 64 && (defined(__x86_64__) || defined(__i386__))

// The operands: one kind per category.
enum class Kind { kNear, kFar, kTies, kShort, kSubnormal, kOverflow, kSpecial, kEngine };
constexpr Kind kKinds[] = {Kind::kNear,      Kind::kFar,      Kind::kTies,    Kind::kShort,
                           Kind::kSubnormal, Kind::kOverflow, Kind::kSpecial, Kind::kEngine};
const char* Name(Kind k) {
  switch (k) {
    case Kind::kNear: return "near exponents";
    case Kind::kFar: return "far exponents";
    case Kind::kTies: return "constructed ties";
    case Kind::kShort: return "short significands";
    case Kind::kSubnormal: return "subnormal operands and results";
    case Kind::kOverflow: return "overflow";
    case Kind::kSpecial: return "zero, infinity, NaN";
    case Kind::kEngine: return "the engine's values";
  }
  return "";
}

constexpr uint64_t kTop = uint64_t{1} << 63;
constexpr int32_t kBias = 16383;

SoftReal Make(bool negative, int32_t e, uint64_t m) {
  return SoftReal::FromBits(static_cast<uint16_t>((negative ? 0x8000 : 0) | e), m);
}
SoftReal Normal(Rng& r, int32_t e) { return Make(r.OneIn(2), e, kTop | r.Next()); }
// A significand with only its top `bits` bits free.
uint64_t Short(Rng& r, int bits) { return kTop | ((r.Next() >> (64 - bits)) << (64 - bits)); }

SoftReal Special(Rng& r) {
  const bool negative = r.OneIn(2);
  switch (r.In(0, 11)) {
    case 0: return Make(negative, 0, 0);
    case 1: return SoftReal::Infinity(negative);
    case 2: return Make(negative, 0x7FFF, kTop | (uint64_t{1} << 62) | (r.Next() >> r.In(2, 63)));  // quiet NaN
    case 3: return Make(negative, 0x7FFF, kTop | ((r.Next() >> 2) | 1));                            // signalling NaN
    case 4: return SoftReal::Indefinite();
    case 5: return Make(negative, 0, r.Next() >> r.In(1, 63));      // subnormal
    case 6: return Make(negative, r.In(1, 0x7FFE), r.Next() >> 1);  // unnormal: refused by the x87
    case 7: return Make(negative, 0x7FFF, r.Next() >> 1);           // pseudo-infinity or pseudo-NaN
    case 8: return Make(negative, 0, kTop | r.Next());              // pseudo-denormal: read as a subnormal
    case 9: return Make(negative, 0x7FFF, kTop | (uint64_t{1} << 62) | (r.Next() & 0xFF));  // small payloads
    default: return Normal(r, r.In(1, 0x7FFE));
  }
}

// Two operands of a kind.
std::pair<SoftReal, SoftReal> Operands(Rng& r, Kind kind) {
  switch (kind) {
    case Kind::kNear: {
      const int32_t e = r.In(kBias - 64, kBias + 64);
      return {Normal(r, e), Normal(r, e + r.In(-3, 3))};
    }
    case Kind::kFar: {
      const int32_t e = r.In(kBias - 200, kBias + 200);
      SoftReal a = Normal(r, e), b = Normal(r, e - r.In(0, 140));
      return r.OneIn(2) ? std::pair{a, b} : std::pair{b, a};
    }
    case Kind::kTies: {
      // b lands on a's half unit (or a few units around it); a short
      // significand gives a product or a sum of 65 bits.
      const int32_t e = r.In(kBias - 64, kBias + 64);
      const SoftReal a = Make(r.OneIn(2), e, kTop | (r.Next() & ~uint64_t{0} << r.In(0, 8)));
      const uint64_t odd = (r.Next() & 0xF) | 1;
      const int bits = 64 - std::countl_zero(odd);
      const SoftReal b = Make(r.OneIn(2), e - 64 - r.In(-2, 2) + bits - 1, odd << (64 - bits));
      if (r.OneIn(2)) return {a, b};
      return {Make(r.OneIn(2), e, Short(r, r.In(1, 40))), Make(r.OneIn(2), e + r.In(-2, 2), Short(r, r.In(1, 40)))};
    }
    case Kind::kShort: {
      const int32_t e = r.In(kBias - 70, kBias + 70);
      return {Make(r.OneIn(2), e, Short(r, r.In(1, 34))), Make(r.OneIn(2), e + r.In(-70, 70), Short(r, r.In(1, 34)))};
    }
    case Kind::kSubnormal: {
      // Tiny operands, and products and quotients that fall below the range.
      if (r.OneIn(2)) {
        const auto tiny = [&] {
          const int32_t e = r.In(0, 70);
          return e == 0 ? Make(r.OneIn(2), 0, r.Next() >> r.In(0, 63)) : Normal(r, e);
        };
        return {tiny(), tiny()};
      }
      const int32_t ea = r.In(1, 0x7FFE);
      const int32_t eb = r.OneIn(2) ? kBias - ea + r.In(-70, 3) : ea - kBias + r.In(-3, 70);
      return {Normal(r, ea), Normal(r, std::clamp(eb, 1, 0x7FFE))};
    }
    case Kind::kOverflow: {
      if (r.OneIn(2)) return {Normal(r, r.In(0x7FF0, 0x7FFE)), Normal(r, r.In(0x7FF0, 0x7FFE))};
      const int32_t ea = r.In(kBias, 0x7FFE);
      const int32_t eb = r.OneIn(2) ? 0x7FFF + kBias - ea + r.In(-3, 2) : ea - 0x7FFF + kBias + r.In(-2, 3);
      const SoftReal a = Make(r.OneIn(2), ea, r.OneIn(4) ? ~uint64_t{0} : kTop | r.Next());
      return {a, Make(r.OneIn(2), std::clamp(eb, 1, 0x7FFE), r.OneIn(4) ? kTop : kTop | r.Next())};
    }
    case Kind::kSpecial: return {Special(r), r.OneIn(3) ? Normal(r, r.In(kBias - 5, kBias + 5)) : Special(r)};
    case Kind::kEngine: {
      // Cosines and sines (down to 2^-70 near the axes), half-integers of
      // 32-bit values, their products and sums, whole degrees and their
      // radians, distances and the walk's divisions.
      const auto trig = [&] { return Make(r.OneIn(2), r.In(kBias - 70, kBias - 1), kTop | r.Next()); };
      const auto half = [&] { return SoftReal(static_cast<int32_t>(r.Next())) / 2; };
      switch (r.In(0, 5)) {
        case 0: return {trig(), half()};
        case 1: return {trig() * half(), trig() * half()};
        case 2: return {half(), trig() * half() + trig() * half()};
        case 3: return {SoftReal(r.In(-3600, 3600)) * SoftReal::FromBits(0x4000, 0xC90FDAA22168C235), SoftReal(180)};
        case 4: return {SoftReal(static_cast<int64_t>(r.Next() >> r.In(1, 63))), SoftReal(r.OneIn(2) ? 1000 : 2)};
        default: return {SoftReal(static_cast<double>(r.In(0, 20000))), SoftReal(r.Next() >> r.In(2, 40) >> 24)};
      }
    }
  }
  return {};
}

long double Hard(SoftReal x) {
  long double r = 0;
  const uint64_t m = x.Significand();
  const uint16_t se = x.SignExponent();
  std::memcpy(&r, &m, 8);
  std::memcpy(reinterpret_cast<char*>(&r) + 8, &se, 2);
  return r;
}
SoftReal Soft(long double x) {
  uint64_t m;
  uint16_t se;
  std::memcpy(&m, &x, 8);
  std::memcpy(&se, reinterpret_cast<const char*>(&x) + 8, 2);
  return SoftReal::FromBits(se, m);
}
bool Same(SoftReal a, SoftReal b) { return a.SignExponent() == b.SignExponent() && a.Significand() == b.Significand(); }
std::string Show(SoftReal x) {
  char s[40];
  std::snprintf(s, sizeof s, "%04X:%016llX", x.SignExponent(), static_cast<unsigned long long>(x.Significand()));
  return s;
}

// The hardware's operations, kept from being folded or reordered.
long double HardOp(int op, long double a, long double b) {
  volatile long double va = a, vb = b;
  switch (op) {
    case 0: return va + vb;
    case 1: return va - vb;
    case 2: return va * vb;
    case 3: return va / vb;
    default: {
      long double r, x = va;
      __asm__("fsqrt" : "=t"(r) : "0"(x));
      return r;
    }
  }
}
SoftReal SoftOp(int op, SoftReal a, SoftReal b) {
  switch (op) {
    case 0: return a + b;
    case 1: return a - b;
    case 2: return a * b;
    case 3: return a / b;
    default: return Sqrt(a);
  }
}
constexpr const char* kOpNames[] = {"+", "-", "*", "/", "sqrt"};

#ifdef VORLANE_SANITIZED
constexpr int kPerKind = 130000;  // the sanitizers slow each operation tenfold
#else
constexpr int kPerKind = 1300000;  // 8 kinds: over 10^7 operands per operation
#endif

// The five rounded operations on operands of every kind. A fault in one
// rounding path shows within a few thousand operands of its kind.
TEST(SoftRealAgainstX87, ArithmeticBitForBit) {
  for (Kind kind : kKinds) {
    Rng rng{0x5EED0000 + static_cast<uint64_t>(kind)};
    int failures = 0;
    for (int i = 0; i < kPerKind && failures < 10; ++i) {
      auto [a, b] = Operands(rng, kind);
      for (int op = 0; op < 5; ++op) {
        const SoftReal x = op == 4 && rng.OneIn(8) == false ? Fabs(a) : a;
        const SoftReal want = Soft(HardOp(op, Hard(x), Hard(b)));
        const SoftReal got = SoftOp(op, x, b);
        if (!Same(want, got)) {
          ++failures;
          ADD_FAILURE() << Name(kind) << ": " << Show(x) << " " << kOpNames[op] << " " << Show(b) << ": x87 "
                        << Show(want) << ", soft " << Show(got);
        }
      }
    }
  }
}

// Comparisons, conversions to and from double and from integers, rounding to
// a 64-bit integer.
TEST(SoftRealAgainstX87, ComparisonsAndConversions) {
  for (Kind kind : kKinds) {
    Rng rng{0xC0C0 + static_cast<uint64_t>(kind)};
    int failures = 0;
    for (int i = 0; i < kPerKind && failures < 10; ++i) {
      auto [a, b] = Operands(rng, kind);
      if (rng.OneIn(8)) b = a;
      volatile long double ha = Hard(a), hb = Hard(b);
      const int want =
          (ha == hb) | (ha < hb) << 1 | (ha <= hb) << 2 | (ha > hb) << 3 | (ha >= hb) << 4 | (ha != hb) << 5;
      const int got = (a == b) | (a < b) << 1 | (a <= b) << 2 | (a > b) << 3 | (a >= b) << 4 | (a != b) << 5;
      // The x87 refuses unsupported encodings in a comparison too; they never
      // arise from an operation, so only the supported ones are compared.
      const bool supported = ((a.SignExponent() & 0x7FFF) == 0 || (a.Significand() & kTop) != 0) &&
                             ((b.SignExponent() & 0x7FFF) == 0 || (b.Significand() & kTop) != 0) &&
                             ((a.SignExponent() & 0x7FFF) != 0 || (a.Significand() & kTop) == 0) &&
                             ((b.SignExponent() & 0x7FFF) != 0 || (b.Significand() & kTop) == 0);
      if (supported && want != got) {
        ++failures;
        ADD_FAILURE() << Name(kind) << ": compare " << Show(a) << " " << Show(b) << ": x87 " << want << ", soft "
                      << got;
      }
      // To double and back.
      volatile double hd = ha;
      const double sd = a.ToDouble();
      const double d = hd;
      if (std::memcmp(&d, &sd, sizeof d) != 0) {
        ++failures;
        ADD_FAILURE() << Name(kind) << ": to double " << Show(a) << ": x87 " << d << ", soft " << sd;
      }
      const double random_double = BitCast<double>(rng.Next());
      volatile double vd = random_double;
      if (!Same(Soft(static_cast<long double>(vd)), SoftReal(random_double))) {
        ++failures;
        ADD_FAILURE() << "from double " << random_double;
      }
      // Integers.
      const uint64_t n = rng.Next() >> rng.In(0, 63);
      volatile uint64_t vn = n;
      const bool ints_match = Same(Soft(static_cast<long double>(static_cast<int64_t>(vn))), SoftReal(int64_t(n))) &&
                              Same(Soft(static_cast<long double>(vn)), SoftReal(n)) &&
                              Same(Soft(static_cast<long double>(static_cast<int32_t>(vn))), SoftReal(int32_t(n))) &&
                              Same(Soft(static_cast<long double>(static_cast<uint32_t>(vn))), SoftReal(uint32_t(n)));
      if (!ints_match) {
        ++failures;
        ADD_FAILURE() << "from integer " << n;
      }
      // Rounding: a value within the 64-bit range, often exactly on a half.
      SoftReal v = Make(rng.OneIn(2), rng.In(kBias - 3, kBias + 62), kTop | rng.Next());
      if (rng.OneIn(3)) v = SoftReal(static_cast<int64_t>(rng.Next() >> rng.In(2, 63))) + 0.5;
      if (v < SoftReal(9223372036854775807u) && v >= SoftReal(INT64_MIN)) {
        int64_t hr;
        const long double hv = Hard(v);
        __asm__("fistpll %0" : "=m"(hr) : "t"(hv) : "st");
        if (hr != v.RoundToInt64InRange()) {
          ++failures;
          ADD_FAILURE() << "round " << Show(v) << ": x87 " << hr << ", soft " << v.RoundToInt64InRange();
        }
      }
    }
  }
}

#endif  // the x87 at hand

}  // namespace
}  // namespace vorlane
