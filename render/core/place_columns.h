#pragma once
// The place columns of the pairs file, in its order: each a member of a pair
// at whole pixels and of a pair at exact positions. Every front end that
// hands out pairs (the Python module, the browser build, the Octave function)
// names and reads the places from this one table.
#include <array>
#include <cstdint>

#include "exact_pairs.h"
#include "stimulus.h"

namespace vorlane::render {

struct PlaceColumn {
  const char* name;
  int32_t PairRecord::*whole;
  double ExactPair::*exact;
};

inline constexpr std::array<PlaceColumn, 8> kPlaceColumns = {{
    {"dot_x", &PairRecord::dot_x, &ExactPair::dot_x},
    {"dot_y", &PairRecord::dot_y, &ExactPair::dot_y},
    {"partner_x", &PairRecord::partner_x, &ExactPair::partner_x},
    {"partner_y", &PairRecord::partner_y, &ExactPair::partner_y},
    {"p1_x", &PairRecord::p1_x, &ExactPair::p1_x},
    {"p1_y", &PairRecord::p1_y, &ExactPair::p1_y},
    {"p2_x", &PairRecord::p2_x, &ExactPair::p2_x},
    {"p2_y", &PairRecord::p2_y, &ExactPair::p2_y},
}};

}  // namespace vorlane::render
