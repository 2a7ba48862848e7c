#include "dot_field.h"

#include <algorithm>
#include <new>

#include "failure.h"

namespace vorlane {

Grid::Grid()
    : columns_(DotField::kInitialCapacity),
      rows_(DotField::kInitialCapacity),
      cells_(size_t(columns_) * size_t(rows_), 0) {}

void Grid::Reserve(int32_t columns, int32_t rows) {
  columns = std::max(columns, columns_);
  rows = std::max(rows, rows_);
  if (columns == columns_ && rows == rows_) return;
  std::vector<int32_t> next(size_t(columns) * size_t(rows), 0);
  for (int32_t e = 0; e < columns_; ++e) {
    std::copy_n(cells_.data() + size_t(e) * size_t(rows_), rows_, next.data() + size_t(e) * size_t(rows));
  }
  cells_.swap(next);
  columns_ = columns;
  rows_ = rows;
}

void DotField::Reserve(int32_t columns, int32_t rows) {
  if (columns <= DotX.Columns() && rows <= DotX.Rows()) return;
  const int64_t want_columns = std::max(columns, DotX.Columns());
  const int64_t want_rows = std::max(rows, DotX.Rows());
  if (want_columns * want_rows > kMaxCells) throw Failure(msg::kOutOfResources);
  try {
    // Grow copies first, then swap them in, so that a failure changes nothing.
    Grid grids[6] = {DotX, DotY, P1X, P1Y, P2X, P2Y};
    for (Grid& g : grids) g.Reserve(columns, rows);
    DotX = std::move(grids[0]);
    DotY = std::move(grids[1]);
    P1X = std::move(grids[2]);
    P1Y = std::move(grids[3]);
    P2X = std::move(grids[4]);
    P2Y = std::move(grids[5]);
  } catch (const std::bad_alloc&) {
    throw Failure(msg::kOutOfResources);
  }
}

}  // namespace vorlane
