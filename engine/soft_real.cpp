#include "soft_real.h"

namespace vorlane {

namespace {

constexpr uint64_t kTop = uint64_t{1} << 63;
constexpr uint64_t kQuiet = uint64_t{1} << 62;

struct Parts {
  bool negative;
  int32_t e;   // biased; below 1 for a subnormal, once normalized
  uint64_t m;  // top bit set
};

// A finite nonzero value with its significand shifted up to the top bit. A
// subnormal (exponent field 0) has the exponent of 1; so does a
// pseudo-denormal, whose integer bit is already set.
Parts Unpack(SoftReal x) {
  int32_t e = x.SignExponent() & SoftReal::kExponentMask;
  uint64_t m = x.Significand();
  if (e == 0) {
    const int shift = std::countl_zero(m);
    m <<= shift;
    e = 1 - shift;
  }
  return {x.SignBit(), e, m};
}

bool IsZeroValue(SoftReal x) { return (x.SignExponent() & SoftReal::kExponentMask) == 0 && x.Significand() == 0; }
bool IsInfinity(SoftReal x) {
  return (x.SignExponent() & SoftReal::kExponentMask) == SoftReal::kExponentMask && x.Significand() == kTop;
}
// Encodings that the x87 refuses as operands: a nonzero exponent without the
// integer bit (unnormals, pseudo-infinities, pseudo-NaNs).
bool IsUnsupported(SoftReal x) {
  return (x.SignExponent() & SoftReal::kExponentMask) != 0 && (x.Significand() & kTop) == 0;
}
// A pseudo-denormal (exponent field 0 with the integer bit set) has the value
// of the smallest normal exponent, and comes out of an operation so encoded.
SoftReal Canonical(SoftReal x) {
  if ((x.SignExponent() & SoftReal::kExponentMask) == 0 && (x.Significand() & kTop) != 0) {
    return SoftReal::FromBits(x.SignExponent() | 1, x.Significand());
  }
  return x;
}
SoftReal Zero(bool negative) { return SoftReal::FromBits(negative ? 0x8000 : 0, 0); }
SoftReal Quiet(SoftReal x) { return SoftReal::FromBits(x.SignExponent(), x.Significand() | kQuiet); }

// The NaN an operation on at least one NaN gives.
SoftReal PropagateNaN(SoftReal a, SoftReal b) {
  if (a.IsNaN() && b.IsNaN()) {
    const bool qa = (a.Significand() & kQuiet) != 0, qb = (b.Significand() & kQuiet) != 0;
    if (qa != qb) return qa ? a : b;
    if (a.Significand() != b.Significand()) return Quiet(a.Significand() > b.Significand() ? a : b);
    return Quiet(a.SignBit() ? b : a);
  }
  return Quiet(a.IsNaN() ? a : b);
}

}  // namespace

SoftReal SoftReal::RoundPackOutOfRange(bool negative, int32_t e, uint64_t hi, uint64_t lo) {
  if (e >= kExponentMask) return Infinity(negative);
  // Below the normal range: shifted right to the exponent of 1, then rounded
  // at the subnormals' last place.
  const int32_t s = 1 - e;
  uint64_t h, l;
  if (s < 64) {
    l = (hi << (64 - s)) | (lo >> s) | ((lo << (64 - s)) != 0);
    h = hi >> s;
  } else if (s == 64) {
    l = hi | (lo != 0);
    h = 0;
  } else if (s < 128) {
    l = (hi >> (s - 64)) | (((hi << (128 - s)) | lo) != 0);
    h = 0;
  } else {
    l = (hi | lo) != 0;
    h = 0;
  }
  h += (l > kTop) | ((l == kTop) & h);
  // Rounding up into the integer bit makes the smallest normal value.
  return FromBits(static_cast<uint16_t>((negative ? 0x8000 : 0) | (h >> 63)), h);
}

SoftReal SoftReal::AddSpecial(SoftReal a, SoftReal b, bool subtract) {
  if (IsUnsupported(a) || IsUnsupported(b)) return Indefinite();
  if (a.IsNaN() || b.IsNaN()) return PropagateNaN(a, b);
  if (subtract) b = -b;
  if (IsInfinity(a)) return IsInfinity(b) && a.SignBit() != b.SignBit() ? Indefinite() : a;
  if (IsInfinity(b)) return b;
  if (IsZeroValue(a)) return IsZeroValue(b) ? Zero(a.SignBit() && b.SignBit()) : Canonical(b);
  if (IsZeroValue(b)) return Canonical(a);
  const Parts pa = Unpack(a), pb = Unpack(b);
  const bool same_sign = pa.negative == pb.negative;
  if (pa.e < pb.e || (pa.e == pb.e && pa.m < pb.m)) return AddAligned(pb.negative, pb.e, pb.m, pa.e, pa.m, same_sign);
  return AddAligned(pa.negative, pa.e, pa.m, pb.e, pb.m, same_sign);
}

SoftReal SoftReal::MulSpecial(SoftReal a, SoftReal b) {
  if (IsUnsupported(a) || IsUnsupported(b)) return Indefinite();
  if (a.IsNaN() || b.IsNaN()) return PropagateNaN(a, b);
  const bool negative = a.SignBit() != b.SignBit();
  if (IsInfinity(a) || IsInfinity(b)) return IsZeroValue(a) || IsZeroValue(b) ? Indefinite() : Infinity(negative);
  if (IsZeroValue(a) || IsZeroValue(b)) return Zero(negative);
  const Parts pa = Unpack(a), pb = Unpack(b);
  return MulUnpacked(negative, pa.e, pa.m, pb.e, pb.m);
}

SoftReal operator/(SoftReal a, SoftReal b) {
  if (!SoftReal::BothNormal(a, b)) return SoftReal::DivSpecial(a, b);
  const Parts pa = Unpack(a), pb = Unpack(b);
  return SoftReal::DivUnpacked(pa.negative != pb.negative, pa.e, pa.m, pb.e, pb.m);
}

SoftReal SoftReal::DivUnpacked(bool negative, int32_t ea, uint64_t ma, int32_t eb, uint64_t mb) {
  int32_t e = ea - eb + kBias;
  // The dividend scaled so that the quotient has exactly 64 bits.
  uint64_t hi = ma, lo = 0;
  if (ma >= mb) {
    hi = ma >> 1;
    lo = ma << 63;
  } else {
    --e;
  }
  const wide::QuotientRemainder qr = wide::Div(hi, lo, mb);
  // The remainder against half the divisor gives the round and sticky bits.
  const uint64_t r = qr.remainder, rest = mb - r;
  const uint64_t below = r > rest ? kTop | 1 : r == rest ? kTop : r != 0 ? 1 : 0;
  return RoundPack(negative, e, qr.quotient, below);
}

SoftReal SoftReal::DivSpecial(SoftReal a, SoftReal b) {
  if (IsUnsupported(a) || IsUnsupported(b)) return Indefinite();
  if (a.IsNaN() || b.IsNaN()) return PropagateNaN(a, b);
  const bool negative = a.SignBit() != b.SignBit();
  if (IsInfinity(a)) return IsInfinity(b) ? Indefinite() : Infinity(negative);
  if (IsInfinity(b)) return Zero(negative);
  if (IsZeroValue(b)) return IsZeroValue(a) ? Indefinite() : Infinity(negative);
  if (IsZeroValue(a)) return Zero(negative);
  const Parts pa = Unpack(a), pb = Unpack(b);
  return DivUnpacked(negative, pa.e, pa.m, pb.e, pb.m);
}

SoftReal Sqrt(SoftReal x) {
  if (IsUnsupported(x)) return SoftReal::Indefinite();
  if (x.IsNaN()) return Quiet(x);
  if (IsZeroValue(x)) return x;  // the root of -0 is -0
  if (x.SignBit()) return SoftReal::Indefinite();
  if (IsInfinity(x)) return x;
  const Parts p = Unpack(x);
  // x = m / 2^63 * 2^E. With E' = E, or E - 1 when E is odd, the root is
  // sqrt(N) / 2^64 * 2^(E' / 2) for N = m * 2^(65 + E - E'), below 2^130: its
  // integer root has 65 bits, the 64 kept and the round bit, and the
  // remainder tells whether anything lies below.
  const int32_t E = p.e - SoftReal::kBias;
  const int32_t odd = E & 1;
  const int32_t shift = 65 + odd;
  // Bit j of N.
  const auto bit = [&](int32_t j) -> uint64_t { return j >= shift && j - shift < 64 ? (p.m >> (j - shift)) & 1 : 0; };
  // Digit by digit, two bits of N at a time; rem < 2 root + 1 < 2^66 stays
  // within rem_hi:rem_lo.
  uint64_t root_hi = 0, root_lo = 0, rem_hi = 0, rem_lo = 0;
  for (int32_t i = 64; i >= 0; --i) {
    rem_hi = (rem_hi << 2) | (rem_lo >> 62);
    rem_lo = (rem_lo << 2) | (bit(2 * i + 1) << 1) | bit(2 * i);
    // trial = 4 root + 1
    const uint64_t trial_hi = (root_hi << 2) | (root_lo >> 62), trial_lo = (root_lo << 2) | 1;
    root_hi = (root_hi << 1) | (root_lo >> 63);
    root_lo <<= 1;
    if (rem_hi > trial_hi || (rem_hi == trial_hi && rem_lo >= trial_lo)) {
      rem_hi = rem_hi - trial_hi - (rem_lo < trial_lo);
      rem_lo -= trial_lo;
      root_lo |= 1;
    }
  }
  // root < 2^65: root_hi is 1.
  const uint64_t hi = (root_hi << 63) | (root_lo >> 1);
  const uint64_t lo = ((root_lo & 1) << 63) | ((rem_hi | rem_lo) != 0);
  return SoftReal::RoundPack(false, (E - odd) / 2 + SoftReal::kBias, hi, lo);
}

SoftReal SoftReal::TimesHalf(SoftReal x, int32_t n) {
  const uint16_t e = x.se_ & kExponentMask;
  if (n == 0 || static_cast<uint16_t>(e - 1) >= kExponentMask - 1 || (x.mant_ & kIntegerBit) == 0) {
    return x * (SoftReal(n) / 2);
  }
  const uint64_t magnitude = n < 0 ? 0 - static_cast<uint64_t>(static_cast<int64_t>(n)) : static_cast<uint64_t>(n);
  const wide::U128 p = wide::Mul(x.mant_, magnitude);
  // x * n / 2 = p * 2^(e - bias - 64); normalized so that hi's top bit is
  // set, hi's top bit has exponent e + 63 - shift.
  uint64_t hi = p.hi, lo = p.lo;
  int32_t shift = 0;
  if (hi == 0) {
    hi = lo, lo = 0, shift = 64;
  }
  const int s = std::countl_zero(hi);
  if (s != 0) {
    hi = (hi << s) | (lo >> (64 - s));
    lo <<= s;
  }
  return RoundPack(x.SignBit() != (n < 0), e + 63 - shift - s, hi, lo);
}

double SoftReal::ToDouble() const {
  const uint64_t sign = uint64_t{SignBit()} << 63;
  const int32_t field = se_ & kExponentMask;
  if (IsUnsupported(*this)) return BitCast<double>(0xFFF8000000000000);  // the double's indefinite
  if (field == kExponentMask) {
    if (mant_ == kIntegerBit) return BitCast<double>(sign | 0x7FF0000000000000);
    // A NaN keeps the top 52 bits of its fraction, quieted.
    const uint64_t fraction = (mant_ >> 11) & ((uint64_t{1} << 52) - 1);
    return BitCast<double>(sign | 0x7FF8000000000000 | fraction);
  }
  if (mant_ == 0) return BitCast<double>(sign);
  const Parts p = Unpack(*this);
  const int32_t de = p.e - kBias + 1023;  // the double's biased exponent
  if (de >= 2047) return BitCast<double>(sign | 0x7FF0000000000000);
  if (de >= 1) {
    // 53 bits kept, 11 rounded away.
    uint64_t m = p.m >> 11;
    const uint64_t rest = p.m & 0x7FF;
    m += (rest > 0x400) | ((rest == 0x400) & m);
    // The integer bit adds one to the exponent field; a carry out of 53 bits
    // moves it one further, as it should.
    const uint64_t bits = (uint64_t(de - 1) << 52) + m;
    if (bits >= 0x7FF0000000000000) return BitCast<double>(sign | 0x7FF0000000000000);
    return BitCast<double>(sign | bits);
  }
  // A subnormal double: the value in units of 2^-1074.
  const int32_t s = 12 - de;  // right shift of the significand
  if (s > 64) return BitCast<double>(sign);
  uint64_t m, rest;
  if (s == 64) {
    m = 0, rest = p.m;
  } else {
    m = p.m >> s, rest = p.m << (64 - s);
  }
  m += (rest > kTop) | ((rest == kTop) & m);
  return BitCast<double>(sign | m);
}

int64_t SoftReal::RoundToInt64Rest() const {
  if (IsZeroValue(*this)) return 0;
  const Parts p = Unpack(*this);
  const int32_t E = p.e - kBias;  // x = m / 2^63 * 2^E
  uint64_t q;
  if (E >= 63) {
    q = p.m;  // only -2^63 gets here
  } else if (E < -1) {
    q = 0;
  } else {
    const int32_t s = 63 - E;  // 1 .. 64
    uint64_t rest;
    if (s == 64) {
      q = 0, rest = p.m;
    } else {
      q = p.m >> s, rest = p.m << (64 - s);
    }
    q += (rest > kTop) | ((rest == kTop) & q);
  }
  return static_cast<int64_t>(p.negative ? 0 - q : q);
}

}  // namespace vorlane
