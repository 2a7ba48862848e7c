#pragma once
// SoftReal: the x87's double-extended real in software, bit for bit.
//
// A value is what the x87 keeps in a register: a sign, a 15-bit exponent
// (bias 16383) and a 64-bit significand whose top bit is the integer bit.
// Every operation gives the bits the x87 gives with precision control at 64
// bits, rounding to nearest (ties to even) and every exception masked:
//  - +, -, *, / and Sqrt round the exact result once to 64 bits; a result
//    below the normal range is denormalized and then rounded (subnormals), one
//    above it becomes an infinity;
//  - an invalid operation (inf - inf, 0 * inf, 0 / 0, inf / inf, the root of a
//    negative number, an operand of an encoding the x87 does not support)
//    gives the "real indefinite", the negative quiet NaN 0xFFFF:C000000000000000;
//  - a NaN operand comes back quieted; of two NaNs a quiet one beats a
//    signalling one, and otherwise the larger significand wins (the positive
//    one if the significands are equal);
//  - conversions from integers are exact, from double exact (a signalling
//    NaN is quieted), and to double round once, half to even, with subnormal
//    doubles and the NaN's payload cut to 52 bits, as fstp does.
// The fast paths (both operands normal) are inline, since the pair end points
// of a picture run through them; zeros, subnormals, infinities and NaNs take
// the out-of-line paths.
#include <bit>
#include <concepts>
#include <cstdint>

#include "wide_int.h"

namespace vorlane {

// std::bit_cast, which emscripten's library lacks.
template <class To, class From>
constexpr To BitCast(const From& from) {
  return __builtin_bit_cast(To, from);
}

class SoftReal {
 public:
  static constexpr uint16_t kExponentMask = 0x7FFF;
  static constexpr int32_t kBias = 16383;
  static constexpr uint64_t kIntegerBit = uint64_t{1} << 63;

  // +0.
  constexpr SoftReal() = default;
  // Integers convert exactly, as fild does.
  template <std::integral T>
  constexpr SoftReal(T v) {  // NOLINT: implicit, as for the built-in type
    if constexpr (std::is_signed_v<T>) {
      const bool negative = v < 0;
      const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
      *this = FromMagnitude(negative, magnitude);
    } else {
      *this = FromMagnitude(false, static_cast<uint64_t>(v));
    }
  }
  // Exact, as fld of a double does; a signalling NaN comes back quiet.
  constexpr SoftReal(double d) {  // NOLINT: implicit, as for the built-in type
    const uint64_t bits = BitCast<uint64_t>(d);
    const uint16_t sign = static_cast<uint16_t>((bits >> 48) & 0x8000);
    const uint32_t e = static_cast<uint32_t>((bits >> 52) & 0x7FF);
    const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
    if (e == 0x7FF) {
      se_ = sign | kExponentMask;
      mant_ = kIntegerBit | (fraction << 11) | (fraction != 0 ? kQuietBit : 0);
    } else if (e == 0) {
      if (fraction == 0) {
        se_ = sign;
      } else {
        // fraction * 2^-1074, normalized.
        const int shift = std::countl_zero(fraction);
        mant_ = fraction << shift;
        se_ = static_cast<uint16_t>(sign | (kBias - 1011 - shift));
      }
    } else {
      mant_ = kIntegerBit | (fraction << 11);
      se_ = static_cast<uint16_t>(sign | (e - 1023 + kBias));
    }
  }

  // The value with exactly these bits (sign and exponent, significand).
  static constexpr SoftReal FromBits(uint16_t sign_exponent, uint64_t significand) {
    SoftReal r;
    r.se_ = sign_exponent;
    r.mant_ = significand;
    return r;
  }
  constexpr uint16_t SignExponent() const { return se_; }
  constexpr uint64_t Significand() const { return mant_; }

  static constexpr SoftReal Infinity(bool negative = false) {
    return FromBits(static_cast<uint16_t>((negative ? 0x8000 : 0) | kExponentMask), kIntegerBit);
  }
  // The x87's default NaN, the result of an invalid operation.
  static constexpr SoftReal Indefinite() { return FromBits(0xFFFF, kIntegerBit | kQuietBit); }

  constexpr bool IsNaN() const { return (se_ & kExponentMask) == kExponentMask && mant_ != kIntegerBit; }
  constexpr bool SignBit() const { return (se_ >> 15) != 0; }

  // Rounded once to a double, half to even, as fstp to a double does.
  double ToDouble() const;
  explicit operator double() const { return ToDouble(); }

  // Rounds half to even to a 64-bit integer. The value must lie within
  // [-2^63, 2^63) (no NaN): the caller checks the range.
  int64_t RoundToInt64InRange() const {
    // |x| in [1/2, 2^62]: the common case of a pixel, inline.
    const int32_t s = kBias + 63 - (se_ & kExponentMask);  // right shift to the units
    if (s >= 1 && s <= 64) {
      const uint64_t q0 = s == 64 ? 0 : mant_ >> s, rest = s == 64 ? mant_ : mant_ << (64 - s);
      const uint64_t q = q0 + ((rest > kIntegerBit) | ((rest == kIntegerBit) & q0));
      return static_cast<int64_t>(SignBit() ? 0 - q : q);
    }
    return RoundToInt64Rest();
  }

  friend SoftReal operator+(SoftReal a, SoftReal b) { return Add(a, b, false); }
  friend SoftReal operator-(SoftReal a, SoftReal b) { return Add(a, b, true); }
  friend SoftReal operator*(SoftReal a, SoftReal b) {
    if (!BothNormal(a, b)) return MulSpecial(a, b);
    return MulUnpacked(a.SignBit() != b.SignBit(), a.se_ & kExponentMask, a.mant_, b.se_ & kExponentMask, b.mant_);
  }
  friend SoftReal operator/(SoftReal a, SoftReal b);
  constexpr SoftReal operator-() const { return FromBits(se_ ^ 0x8000, mant_); }
  SoftReal& operator+=(SoftReal b) { return *this = *this + b; }
  SoftReal& operator-=(SoftReal b) { return *this = *this - b; }
  SoftReal& operator*=(SoftReal b) { return *this = *this * b; }
  SoftReal& operator/=(SoftReal b) { return *this = *this / b; }

  // Comparisons as the x87's compare instructions decide them: a NaN is
  // unordered (only != holds), and -0 equals +0.
  friend constexpr bool operator==(SoftReal a, SoftReal b) {
    if (a.IsNaN() || b.IsNaN()) return false;
    if (a.IsZero() && b.IsZero()) return true;
    return a.se_ == b.se_ && a.mant_ == b.mant_;
  }
  friend constexpr bool operator<(SoftReal a, SoftReal b) {
    if (a.IsNaN() || b.IsNaN() || (a.IsZero() && b.IsZero())) return false;
    if (a.SignBit() != b.SignBit()) return a.SignBit();
    const bool smaller = a.Magnitude() < b.Magnitude();
    const bool larger = b.Magnitude() < a.Magnitude();
    return a.SignBit() ? larger : smaller;
  }
  friend constexpr bool operator>(SoftReal a, SoftReal b) { return b < a; }
  friend constexpr bool operator<=(SoftReal a, SoftReal b) { return a < b || a == b; }
  friend constexpr bool operator>=(SoftReal a, SoftReal b) { return b < a || a == b; }

  friend constexpr SoftReal Fabs(SoftReal x) { return FromBits(x.se_ & kExponentMask, x.mant_); }
  friend SoftReal Sqrt(SoftReal x);

  // n / 2, exact: the halves and midpoints of the pair rules.
  static constexpr SoftReal Half(int32_t n) {
    if (n == 0) return SoftReal();
    const SoftReal r(n);
    return FromBits(static_cast<uint16_t>(r.se_ - 1), r.mant_);
  }
  // x times the half-integer n / 2, rounded once: what the x87 gives for
  // x * (Real(n) / 2), since n / 2 is exact. The pair end points' products.
  static SoftReal TimesHalf(SoftReal x, int32_t n);

 private:
  static constexpr uint64_t kQuietBit = uint64_t{1} << 62;

  int64_t RoundToInt64Rest() const;

  constexpr bool IsZero() const { return (se_ & kExponentMask) == 0 && mant_ == 0; }
  // Exponent and significand as one ordered key (canonical encodings).
  struct Key {
    uint16_t e;
    uint64_t m;
    friend constexpr bool operator<(Key a, Key b) { return a.e < b.e || (a.e == b.e && a.m < b.m); }
  };
  constexpr Key Magnitude() const { return {static_cast<uint16_t>(se_ & kExponentMask), mant_}; }
  // Both normal: the fast paths apply.
  static constexpr bool BothNormal(SoftReal a, SoftReal b) {
    return static_cast<uint16_t>((a.se_ & kExponentMask) - 1) < kExponentMask - 1 &&
           static_cast<uint16_t>((b.se_ & kExponentMask) - 1) < kExponentMask - 1 &&
           (a.mant_ & b.mant_ & kIntegerBit) != 0;
  }

  static constexpr SoftReal FromMagnitude(bool negative, uint64_t magnitude) {
    if (magnitude == 0) return FromBits(negative ? 0x8000 : 0, 0);
    const int shift = std::countl_zero(magnitude);
    return FromBits(static_cast<uint16_t>((negative ? 0x8000 : 0) | (kBias + 63 - shift)), magnitude << shift);
  }

  // Rounds hi:lo (hi's top bit set; lo the bits below the 64 kept, a sticky
  // bit ORed into its lowest) with hi's top bit at biased exponent e, half to
  // even, to the nearest extended value: an infinity above the range, a
  // subnormal or zero below it.
  static SoftReal RoundPack(bool negative, int32_t e, uint64_t hi, uint64_t lo) {
    if (e >= 1 && e < kExponentMask) {
      const uint64_t up = (lo > kIntegerBit) | ((lo == kIntegerBit) & hi);
      hi += up;
      if (hi == 0) {  // carried out of the top: 2^64, one exponent up
        hi = kIntegerBit;
        ++e;
        if (e == kExponentMask) return Infinity(negative);
      }
      return FromBits(static_cast<uint16_t>((negative ? 0x8000 : 0) | e), hi);
    }
    return RoundPackOutOfRange(negative, e, hi, lo);
  }
  static SoftReal RoundPackOutOfRange(bool negative, int32_t e, uint64_t hi, uint64_t lo);

  static SoftReal Add(SoftReal a, SoftReal b, bool subtract) {
    if (!BothNormal(a, b)) return AddSpecial(a, b, subtract);
    const bool a_negative = a.SignBit(), b_negative = b.SignBit() != subtract;
    // The larger magnitude gives the sign; the smaller is aligned to it.
    const int32_t ea = a.se_ & kExponentMask, eb = b.se_ & kExponentMask;
    if (a.Magnitude() < b.Magnitude())
      return AddAligned(b_negative, eb, b.mant_, ea, a.mant_, a_negative == b_negative);
    return AddAligned(a_negative, ea, a.mant_, eb, b.mant_, a_negative == b_negative);
  }
  // Significands with their top bit set, at biased exponents that may lie
  // below 1 (normalized subnormals); |big| >= |small|.
  static SoftReal AddAligned(bool negative, int32_t e, uint64_t big, int32_t e_small, uint64_t mb, bool same_sign) {
    const int32_t d = e - e_small;
    // small's significand shifted right by d below big's, within 128 bits;
    // what falls off the end is kept as a sticky bit, which is enough since
    // at most one bit of cancellation can follow a shift of two or more.
    uint64_t bh, bl;
    if (d == 0) {
      bh = mb, bl = 0;
    } else if (d < 64) {
      bh = mb >> d, bl = mb << (64 - d);
    } else if (d < 128) {
      bh = 0, bl = (mb >> (d - 64)) | (d > 64 && (mb << (128 - d)) != 0);
    } else {
      bh = 0, bl = 1;
    }
    uint64_t hi, lo;
    if (same_sign) {
      hi = big + bh;
      lo = bl;
      if (hi < bh) {  // carry: one bit right, one exponent up
        lo = (lo >> 1) | (hi << 63) | (lo & 1);
        hi = (hi >> 1) | kIntegerBit;
        ++e;
      }
    } else {
      lo = 0 - bl;
      hi = big - bh - (bl != 0);
      if (hi == 0) {
        if (lo == 0) return SoftReal();  // x - x is +0 when rounding to nearest
        hi = lo, lo = 0, e -= 64;
      }
      const int shift = std::countl_zero(hi);
      if (shift != 0) {
        hi = (hi << shift) | (lo >> (64 - shift));
        lo <<= shift;
        e -= shift;
      }
    }
    return RoundPack(negative, e, hi, lo);
  }
  // Significands with their top bit set, at biased exponents that may lie
  // below 1.
  static SoftReal MulUnpacked(bool negative, int32_t ea, uint64_t ma, int32_t eb, uint64_t mb) {
    const wide::U128 p = wide::Mul(ma, mb);
    int32_t e = ea + eb - kBias + 1;
    uint64_t hi = p.hi, lo = p.lo;
    if ((hi & kIntegerBit) == 0) {
      hi = (hi << 1) | (lo >> 63);
      lo <<= 1;
      --e;
    }
    return RoundPack(negative, e, hi, lo);
  }
  static SoftReal AddSpecial(SoftReal a, SoftReal b, bool subtract);
  static SoftReal MulSpecial(SoftReal a, SoftReal b);
  static SoftReal DivUnpacked(bool negative, int32_t ea, uint64_t ma, int32_t eb, uint64_t mb);
  static SoftReal DivSpecial(SoftReal a, SoftReal b);

  uint64_t mant_ = 0;
  uint16_t se_ = 0;
};

}  // namespace vorlane
