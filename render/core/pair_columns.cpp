/*
 * Builds, once, the list of pair columns, each with its declared info and a reader that turns pair
 * k of a drawn stimulus into a double. Three builders make the entries. record reads a PairRecord
 * field. Place reads whole pixels, or the ExactPair field when the stimulus has exact positions.
 * shown reads the drawn flag or an ExactPair flag. TypeIn reports a place column as Float64 when
 * the stimulus has exact positions.
 */
#include "pair_columns.h"

#include <cstdint>

#include "exact_pairs.h"

namespace vorlane::render {

namespace {

using api::ColumnType;

// A place: whole pixels, or the exact place where the stimulus has it.
PairColumnDeclaration Place(std::string_view name, std::string_view meaning, int32_t PairRecord::*whole,
                     double ExactPair::*exact) {
  // The true in the info marks a place column for TypeIn; the reader uses pairs when exact is
  // empty and exact otherwise, so k must index whichever vector is read.
  return {{name, ColumnType::Int32, true, meaning}, [whole, exact](const Stimulus& s, size_t k) {
            return s.exact.empty() ? double(s.pairs[k].*whole) : s.exact[k].*exact;
          }};
}

std::vector<PairColumnDeclaration> MakeColumns() {
  // record's readers always read pairs[k], even when the stimulus has exact positions, so pairs
  // must hold entry k there too.
  const auto record = [](std::string_view name, ColumnType type, std::string_view meaning, auto read) {
    return PairColumnDeclaration{{name, type, false, meaning},
                          [read](const Stimulus& s, size_t k) { return double(read(s.pairs[k])); }};
  };
  // A dot is shown where a pixel pair is drawn; at exact positions where it
  // lies in the aperture.
  const auto shown = [](std::string_view name, std::string_view meaning, bool ExactPair::*exact) {
    // Without exact positions, p1_shown and p2_shown both give the pair's drawn flag.
    return PairColumnDeclaration{{name, ColumnType::Bool, false, meaning}, [exact](const Stimulus& s, size_t k) {
                            return double(s.exact.empty() ? s.pairs[k].drawn : s.exact[k].*exact);
                          }};
  };
  return {
      record("column", ColumnType::Int32, "the cell's column in the grid (at exact positions, the pair's index)",
             [](const PairRecord& r) { return r.column; }),
      record("row", ColumnType::Int32, "the cell's row in the grid (0 at exact positions)",
             [](const PairRecord& r) { return r.row; }),
      Place("dot_x", "the dot's place, from the left", &PairRecord::dot_x, &ExactPair::dot_x),
      Place("dot_y", "the dot's place, from the top", &PairRecord::dot_y, &ExactPair::dot_y),
      Place("partner_x", "the partner point's place, from the left", &PairRecord::partner_x, &ExactPair::partner_x),
      Place("partner_y", "the partner point's place, from the top", &PairRecord::partner_y, &ExactPair::partner_y),
      Place("p1_x", "P1, the turned partner, from the left", &PairRecord::p1_x, &ExactPair::p1_x),
      Place("p1_y", "P1, the turned partner, from the top", &PairRecord::p1_y, &ExactPair::p1_y),
      Place("p2_x", "P2, the turned dot, from the left", &PairRecord::p2_x, &ExactPair::p2_x),
      Place("p2_y", "P2, the turned dot, from the top", &PairRecord::p2_y, &ExactPair::p2_y),
      record("angle", ColumnType::Float64, "the pair's orientation in degrees",
             [](const PairRecord& r) { return r.angle; }),
      record("signal", ColumnType::Bool, "whether the pair is a signal pair",
             [](const PairRecord& r) { return r.signal; }),
      record("drawn", ColumnType::Bool, "whether the pair is drawn (counted)",
             [](const PairRecord& r) { return r.drawn; }),
      record("polarity", ColumnType::Code,
             "the pair's colours: black, white, black-white or white-black (P1's first)",
             [](const PairRecord& r) { return r.polarity; }),
      shown("p1_shown", "whether P1's dot is shown (it lies in the aperture)", &ExactPair::p1_shown),
      shown("p2_shown", "whether P2's dot is shown (it lies in the aperture)", &ExactPair::p2_shown),
  };
}

}  // namespace

const std::vector<PairColumnDeclaration>& PairColumnDeclarations() {
  // Built on the first call and kept, so every caller gets the same vector in the listed order.
  static const std::vector<PairColumnDeclaration> columns = MakeColumns();
  return columns;
}

ColumnType TypeIn(const api::PairColumnInfo& info, const Stimulus& stimulus) {
  // For example, dot_x is Int32 for a grid stimulus but Float64 when exact holds positions;
  // columns not marked as places keep their declared type.
  return info.place && !stimulus.exact.empty() ? ColumnType::Float64 : info.type;
}

}  // namespace vorlane::render
