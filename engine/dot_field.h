#pragma once
// The stimulus state: the random dot of every cell, the two end points of
// every cell's pair, and the centre of the surface.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorlane {

// Signed 32-bit values indexed [column, row], column-major. It starts at
// 101 x 101 zeros and grows to the grid the settings ask for; a cell keeps its
// value across growth, so cells outside the current grid keep what earlier
// draws left there.
class Grid {
 public:
  Grid();
  int32_t Columns() const { return columns_; }
  int32_t Rows() const { return rows_; }
  int32_t& operator()(int32_t e, int32_t i) { return cells_[size_t(e) * size_t(rows_) + size_t(i)]; }
  int32_t operator()(int32_t e, int32_t i) const { return cells_[size_t(e) * size_t(rows_) + size_t(i)]; }
  // Grows to at least columns x rows; may throw std::bad_alloc.
  void Reserve(int32_t columns, int32_t rows);

 private:
  int32_t columns_, rows_;
  std::vector<int32_t> cells_;
};

struct DotField {
  static constexpr int32_t kInitialCapacity = 101;
  // Largest number of cells the grids hold: six grids of this many cells stay
  // well inside the memory of the machines the tool runs on.
  static constexpr int64_t kMaxCells = int64_t{1} << 25;

  Grid DotX, DotY, P1X, P1Y, P2X, P2Y;
  int32_t CenterX = 0;
  int32_t CenterY = 0;

  // Makes every grid hold at least columns x rows cells. All or nothing: on
  // failure ("システム リソースが足りません") no grid has changed.
  void Reserve(int32_t columns, int32_t rows);
};

}  // namespace vorlane
