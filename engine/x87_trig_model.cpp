#include "x87_trig_model.h"

#include <array>
#include <bit>

#include "wide_int.h"

namespace vorlane {

namespace x87_trig_model {

// 0xC90FDAA22168C234C * 2^-66 / 2, in units of 2^-130.
const QuarterPeriod kX87QuarterPeriod = {{0, 0x487ED5110B4611A6, 6, 0, 0}};

namespace {

// Unsigned fixed-width numbers of five 64-bit words, low word first. As a
// fraction it has 256 bits below the point.
using Big = std::array<uint64_t, 5>;
constexpr int kFraction = 256;

bool Less(const Big& a, const Big& b) {
  for (int i = 4; i >= 0; --i) {
    if (a[i] != b[i]) return a[i] < b[i];
  }
  return false;
}
Big Sub(const Big& a, const Big& b) {
  Big r{};
  uint64_t borrow = 0;
  for (int i = 0; i < 5; ++i) {
    const uint64_t d = a[i] - b[i];
    r[i] = d - borrow;
    borrow = (a[i] < b[i]) || (d < borrow);
  }
  return r;
}
Big Add(const Big& a, const Big& b) {
  Big r{};
  uint64_t carry = 0;
  for (int i = 0; i < 5; ++i) {
    const uint64_t s = a[i] + b[i];
    r[i] = s + carry;
    carry = (s < a[i]) || (r[i] < s);
  }
  return r;
}
Big ShiftLeft(const Big& a, int n) {
  Big r{};
  const int words = n / 64, bits = n % 64;
  for (int i = 4; i >= words; --i) {
    r[i] = a[i - words] << bits;
    if (bits != 0 && i - words - 1 >= 0) r[i] |= a[i - words - 1] >> (64 - bits);
  }
  return r;
}
Big ShiftRight(const Big& a, int n) {
  Big r{};
  const int words = n / 64, bits = n % 64;
  for (int i = 0; i + words < 5; ++i) {
    r[i] = a[i + words] >> bits;
    if (bits != 0 && i + words + 1 < 5) r[i] |= a[i + words + 1] << (64 - bits);
  }
  return r;
}
int TopBit(const Big& a) {
  for (int i = 4; i >= 0; --i) {
    if (a[i] != 0) return i * 64 + 63 - std::countl_zero(a[i]);
  }
  return -1;
}
bool IsZero(const Big& a) { return TopBit(a) < 0; }
// a * b / 2^256, truncated.
Big MulFraction(const Big& a, const Big& b) {
  std::array<uint64_t, 10> p{};
  for (int i = 0; i < 5; ++i) {
    uint64_t carry = 0;
    for (int j = 0; j < 5; ++j) {
      const wide::U128 t = wide::Mul(a[i], b[j]);
      uint64_t lo = t.lo + p[i + j];
      uint64_t hi = t.hi + (lo < t.lo);
      lo += carry;
      hi += lo < carry;
      p[i + j] = lo;
      carry = hi;
    }
    p[i + 5] = carry;
  }
  return {p[4], p[5], p[6], p[7], p[8]};
}
Big DivSmall(const Big& a, uint64_t d) {
  Big q{};
  uint64_t rest = 0;
  for (int i = 4; i >= 0; --i) {
    const wide::QuotientRemainder qr = wide::Div(rest, a[i], d);
    q[i] = qr.quotient;
    rest = qr.remainder;
  }
  return q;
}

// sin and cos of r (0 <= r < 1, in units of 2^-256) by their series; the
// error stays near 2^-250, far below what rounding to 64 bits needs.
void Series(const Big& r, Big* sin, Big* cos) {
  const Big r2 = MulFraction(r, r);
  Big one{};
  one[4] = 1;
  for (int which = 0; which < 2; ++which) {
    Big term = which == 0 ? r : one, sum = term;
    for (uint64_t n = which == 0 ? 1 : 0, k = 0; !IsZero(term); n += 2, ++k) {
      term = DivSmall(MulFraction(term, r2), (n + 1) * (n + 2));
      sum = k % 2 == 0 ? Sub(sum, term) : Add(sum, term);
    }
    *(which == 0 ? sin : cos) = sum;
  }
}

// The nearest extended value to +-v (units of 2^-256).
SoftReal ToSoft(bool negative, const Big& v) {
  const int top = TopBit(v);
  if (top < 0) return SoftReal::FromBits(negative ? 0x8000 : 0, 0);
  const Big shifted = ShiftRight(v, top - 63);
  uint64_t m = shifted[0];
  const Big kept = ShiftLeft(shifted, top - 63);
  const Big rest = Sub(v, kept);
  Big half{};
  half = ShiftLeft(Big{1, 0, 0, 0, 0}, top - 64);
  const bool above = Less(half, rest), tie = !Less(rest, half) && !Less(half, rest);
  int32_t e = top - kFraction + SoftReal::kBias;
  if (above || (tie && (m & 1))) {
    if (++m == 0) m = uint64_t{1} << 63, ++e;
  }
  return SoftReal::FromBits(static_cast<uint16_t>((negative ? 0x8000 : 0) | e), m);
}

}  // namespace

void CosSin(SoftReal x, const QuarterPeriod& quarter, SoftReal* cos, SoftReal* sin) {
  const int32_t field = x.SignExponent() & SoftReal::kExponentMask;
  const bool negative = x.SignBit();
  if (field == SoftReal::kExponentMask) {
    // fcos and fsin of an infinity are invalid; a NaN comes back quiet.
    *cos = *sin = x.IsNaN() ? x + SoftReal() : SoftReal::Indefinite();
    return;
  }
  const int32_t E = field - SoftReal::kBias;  // |x| = m / 2^63 * 2^E for a normal x
  if (E >= 63) {                              // left unreduced by the instructions
    *cos = *sin = x;
    return;
  }
  if (E < -32) {
    // sin x = x (1 - x^2 / 6 ...) and cos x = 1 - x^2 / 2 ... lie within half
    // a unit of x and of 1 (zeros and subnormals included).
    *sin = x + SoftReal();
    *cos = SoftReal(1);
    if (field == 0 && x.Significand() == 0) *sin = x;
    return;
  }
  const uint64_t m = x.Significand();
  Big r{};
  bool r_negative = false;
  uint64_t k = 0;
  if (E < -2) {
    r = ShiftLeft(Big{m, 0, 0, 0, 0}, kFraction - 63 + E);  // |x| < 1/4: nothing to reduce
  } else {
    // |x| in units of 2^-130, exactly; k the nearest multiple of the quarter
    // period; r what remains, exactly.
    const Big q{quarter.words[0], quarter.words[1], quarter.words[2], quarter.words[3], quarter.words[4]};
    Big rest = ShiftLeft(Big{m, 0, 0, 0, 0}, E + 67);
    for (int i = 63; i >= 0; --i) {
      const Big d = ShiftLeft(q, i);
      if (!Less(rest, d)) {
        rest = Sub(rest, d);
        k |= uint64_t{1} << i;
      }
    }
    if (Less(q, ShiftLeft(rest, 1))) {
      rest = Sub(q, rest);
      r_negative = true;
      ++k;
    }
    r = ShiftLeft(rest, kFraction - 130);
  }
  Big s, c;
  Series(r, &s, &c);
  // cos(|x|) and sin(|x|) by the quadrant, with sin(r) taking r's sign.
  const bool s_negative = r_negative;
  switch (k & 3) {
    case 0: *cos = ToSoft(false, c), *sin = ToSoft(s_negative, s); break;
    case 1: *cos = ToSoft(!s_negative, s), *sin = ToSoft(false, c); break;
    case 2: *cos = ToSoft(true, c), *sin = ToSoft(!s_negative, s); break;
    default: *cos = ToSoft(s_negative, s), *sin = ToSoft(true, c); break;
  }
  if (negative) *sin = -*sin;
}

}  // namespace x87_trig_model

SoftReal ModelCos(SoftReal x) {
  SoftReal c, s;
  x87_trig_model::CosSin(x, x87_trig_model::kX87QuarterPeriod, &c, &s);
  return c;
}
SoftReal ModelSin(SoftReal x) {
  SoftReal c, s;
  x87_trig_model::CosSin(x, x87_trig_model::kX87QuarterPeriod, &c, &s);
  return s;
}

}  // namespace vorlane
