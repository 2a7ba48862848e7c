#pragma once
#include <cstdint>

namespace vorlane {

struct Point {
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// The two end points of one pair: P1 the (turned) partner, P2 the (turned) dot.
struct PairEnds {
  Point p1;
  Point p2;
  friend bool operator==(const PairEnds&, const PairEnds&) = default;
};

}  // namespace vorlane
