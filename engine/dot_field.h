#pragma once
// The stimulus state: the random dot of every cell, the two end points of
// every cell's pair, and the centre of the surface.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorlane {

// Signed 32-bit values indexed [column, row], column-major. It starts at
// 101 x 101 zeros and takes the shapes the dot field gives it (see
// DotField::Reserve).
class Grid {
 public:
  Grid();
  int32_t Columns() const { return columns_; }
  int32_t Rows() const { return rows_; }
  int32_t& operator()(int32_t e, int32_t i) { return cells_[size_t(e) * size_t(rows_) + size_t(i)]; }
  int32_t operator()(int32_t e, int32_t i) const { return cells_[size_t(e) * size_t(rows_) + size_t(i)]; }
  // A grid of exactly columns x rows (both above 0) holding this grid's values
  // in the cells the two shapes share, zeros elsewhere; may throw
  // std::bad_alloc.
  Grid Reshaped(int32_t columns, int32_t rows) const;

 private:
  Grid(int32_t columns, int32_t rows);
  int32_t columns_, rows_;
  std::vector<int32_t> cells_;
};

struct DotField {
  static constexpr int32_t kInitialCapacity = 101;
  // Largest number of cells the grids hold: six grids of this many cells stay
  // well inside the memory of the machines the tool runs on.
  static constexpr int64_t kMaxCells = int64_t{1} << 25;
  // Whether Reserve takes a grid of columns x rows (both above 0).
  static constexpr bool Holds(int32_t columns, int32_t rows) { return int64_t{columns} * rows <= kMaxCells; }

  Grid DotX, DotY, P1X, P1Y, P2X, P2Y;
  int32_t CenterX = 0;
  int32_t CenterY = 0;

  // Makes every grid hold at least columns x rows cells (both above 0). A grid
  // of more than kMaxCells cells fails ("システム リソースが足りません"),
  // whatever grids came before. The grids grow to cover the earlier shape and
  // the new one, so cells outside the current grid keep what earlier draws
  // left there; where that cover would pass the limit they take the new
  // shape alone and keep only the cells it shares with the old one (nothing
  // reads the others). All or nothing: on failure no grid has changed.
  void Reserve(int32_t columns, int32_t rows);
};

}  // namespace vorlane
