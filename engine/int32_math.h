#pragma once
// Pixel and setting arithmetic is signed 32-bit two's complement that wraps on
// overflow. Signed overflow is undefined in C++, so every operation that may
// wrap goes through unsigned arithmetic here.
#include <cstdint>
#include <limits>

#include "failure.h"

namespace vorlane {

constexpr int32_t WrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
constexpr int32_t WrapSub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
constexpr int32_t WrapMul(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// Whether Div(a, b) succeeds.
constexpr bool Divides(int32_t a, int32_t b) {
  return b != 0 && !(a == std::numeric_limits<int32_t>::min() && b == -1);
}

// Integer division truncating toward zero, with the two failures of the
// platform's div.
inline int32_t Div(int32_t a, int32_t b) {
  if (!Divides(a, b)) throw Failure(b == 0 ? msg::kDivisionByZero : msg::kIntOverflow);
  return a / b;
}

// Div of two fields' values: a failure names the divisor (division by zero)
// or both (the overflow of -2147483648 div -1).
inline int32_t Div(int32_t a, Field a_field, int32_t b, Field b_field) {
  if (b == 0) throw Failure(msg::kDivisionByZero, {b_field});
  if (!Divides(a, b)) throw Failure(msg::kIntOverflow, {a_field, b_field});
  return a / b;
}

}  // namespace vorlane
