#include "dot_field.h"

#include <algorithm>
#include <new>
#include <vector>

#include "failure.h"

namespace vorlane {

Grid::Grid() : Grid(DotField::kInitialCapacity, DotField::kInitialCapacity) {}

Grid::Grid(int32_t columns, int32_t rows) : columns_(columns), rows_(rows), cells_(size_t(columns) * size_t(rows), 0) {}

Grid Grid::Reshaped(int32_t columns, int32_t rows) const {
  Grid next(columns, rows);
  const int32_t shared_columns = std::min(columns, columns_), shared_rows = std::min(rows, rows_);
  for (int32_t e = 0; e < shared_columns; ++e) {
    std::copy_n(cells_.data() + size_t(e) * size_t(rows_), shared_rows, next.cells_.data() + size_t(e) * size_t(rows));
  }
  return next;
}

void DotField::Reserve(int32_t columns, int32_t rows) {
  if (columns <= DotX.Columns() && rows <= DotX.Rows()) return;
  // The limit is the grid asked for now: an earlier wide grid must not make
  // a later tall one fail that would work on a fresh start.
  if (!Holds(columns, rows)) throw Failure(msg::kOutOfResources);
  int32_t new_columns = std::max(columns, DotX.Columns());
  int32_t new_rows = std::max(rows, DotX.Rows());
  if (int64_t{new_columns} * new_rows > kMaxCells) {
    new_columns = columns;
    new_rows = rows;
  }
  try {
    // Build all six first, then move them in, so that a failure changes nothing.
    Grid* grids[6] = {&DotX, &DotY, &P1X, &P1Y, &P2X, &P2Y};
    std::vector<Grid> next;
    next.reserve(6);
    for (const Grid* g : grids) next.push_back(g->Reshaped(new_columns, new_rows));
    for (size_t g = 0; g < 6; ++g) *grids[g] = std::move(next[g]);
  } catch (const std::bad_alloc&) {
    throw Failure(msg::kOutOfResources);
  }
}

}  // namespace vorlane
