#pragma once
// 128-bit unsigned arithmetic on pairs of 64-bit words: the widening multiply
// and the narrowing division that the software extended real needs. Where the
// compiler has a 128-bit integer type it does the work; elsewhere (MSVC,
// 32-bit targets) the portable versions below do, and give the same results.
#include <cstdint>

namespace vorlane::wide {

struct U128 {
  uint64_t hi = 0;
  uint64_t lo = 0;
};

// a * b, from four 32 x 32 -> 64 products.
constexpr U128 MulPortable(uint64_t a, uint64_t b) {
  const uint64_t a0 = a & 0xFFFFFFFFu, a1 = a >> 32, b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
  const uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  const uint64_t middle = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
  return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & 0xFFFFFFFFu)};
}

inline U128 Mul(uint64_t a, uint64_t b) {
#ifdef __SIZEOF_INT128__
  const unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
  return {static_cast<uint64_t>(p >> 64), static_cast<uint64_t>(p)};
#else
  return MulPortable(a, b);
#endif
}

// Quotient and remainder of (hi:lo) / d for hi < d, so that the quotient
// fits 64 bits: one bit at a time, restoring.
struct QuotientRemainder {
  uint64_t quotient;
  uint64_t remainder;
};
constexpr QuotientRemainder DivPortable(uint64_t hi, uint64_t lo, uint64_t d) {
  uint64_t r = hi, q = 0;
  for (int i = 0; i < 64; ++i) {
    // r < d, so 2r + 1 < 2^65: the bit shifted out of r says it exceeds d.
    const uint64_t carry = r >> 63;
    r = (r << 1) | (lo >> 63);
    lo <<= 1;
    const uint64_t take = carry | (r >= d);
    r -= d & (0 - take);
    q = (q << 1) | take;
  }
  return {q, r};
}

inline QuotientRemainder Div(uint64_t hi, uint64_t lo, uint64_t d) {
#ifdef __SIZEOF_INT128__
  const unsigned __int128 n = (static_cast<unsigned __int128>(hi) << 64) | lo;
  const uint64_t q = static_cast<uint64_t>(n / d);
  return {q, lo - q * d};
#else
  return DivPortable(hi, lo, d);
#endif
}

}  // namespace vorlane::wide
