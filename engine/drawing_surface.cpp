#include "drawing_surface.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "bmp_file.h"
#include "failure.h"

namespace vorlane {

DrawingSurface::DrawingSurface(int32_t width, int32_t height) { Resize(width, height); }

void DrawingSurface::SetWidth(int32_t width) { Resize(width, height_); }
void DrawingSurface::SetHeight(int32_t height) { Resize(width_, height); }

void DrawingSurface::Resize(int32_t width, int32_t height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == width_ && height == height_) return;
  const uint64_t count = uint64_t(width) * uint64_t(height);
  if (!Holds(width, height)) throw Failure(msg::kOutOfResources);
  // The area the old and new sizes share keeps its pixels; the rest takes the
  // brush colour.
  std::vector<uint32_t> next;
  std::vector<Run> runs;
  try {
    next.assign(count, ToPixel(Brush.Color));
    runs.assign(size_t(height), Run{});
  } catch (const std::bad_alloc&) {
    throw Failure(msg::kOutOfResources);
  }
  const int32_t keep_w = std::min(width, width_);
  const int32_t keep_h = std::min(height, height_);
  for (int32_t y = 0; y < keep_h; ++y) {
    const auto* src = pixels_.data() + uint64_t(y) * uint64_t(width_);
    std::copy(src, src + keep_w, next.data() + uint64_t(y) * uint64_t(width));
  }
  pixels_.swap(next);
  runs_.swap(runs);
  width_ = width;
  height_ = height;
}

Color DrawingSurface::PixelAt(int32_t x, int32_t y) const {
  return FromPixel(pixels_[uint64_t(y) * uint64_t(width_) + uint64_t(x)]);
}

void DrawingSurface::Fill(Color color) {
  const uint32_t pixel = ToPixel(color);
  std::fill(pixels_.begin(), pixels_.end(), pixel);
  std::fill(runs_.begin(), runs_.end(), Run{0, width_ - 1, pixel});
}

// Each row remembers one run of pixels known to hold one colour. A span that
// lies inside the run of its own colour changes nothing and is skipped, so
// that thousands of overlapping large dots cost no more than the rows they
// cover.
void DrawingSurface::FillRow(int64_t y, int64_t x_first, int64_t x_last, uint32_t pixel) {
  if (y < 0 || y >= height_) return;
  x_first = std::max<int64_t>(x_first, 0);
  x_last = std::min<int64_t>(x_last, int64_t{width_} - 1);
  if (x_first > x_last) return;
  Run& run = runs_[size_t(y)];
  if (run.pixel == pixel && run.first <= x_first && x_last <= run.last) return;
  auto* row = pixels_.data() + uint64_t(y) * uint64_t(width_);
  std::fill(row + x_first, row + x_last + 1, pixel);
  const bool touches = x_first <= int64_t{run.last} + 1 && x_last + 1 >= run.first;
  if (run.pixel == pixel && touches) {
    run.first = int32_t(std::min<int64_t>(run.first, x_first));
    run.last = int32_t(std::max<int64_t>(run.last, x_last));
  } else if (touches || x_last - x_first > int64_t{run.last} - run.first) {
    run = Run{int32_t(x_first), int32_t(x_last), pixel};
  }
}

void DrawingSurface::Plot(int64_t x, int64_t y, uint32_t pixel) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[uint64_t(y) * uint64_t(width_) + uint64_t(x)] = pixel;
  Run& run = runs_[size_t(y)];
  if (run.pixel != pixel && run.first <= x && x <= run.last) {
    // Keep the longer side of the run that this pixel splits.
    if (x - run.first > run.last - x) {
      run.last = int32_t(x - 1);
    } else {
      run.first = int32_t(x + 1);
    }
  }
}

void DrawingSurface::Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // Covers left <= x <= right - 1 and top <= y <= bottom - 1; the outline (first
  // and last column and row) takes the pen, the inside the brush.
  const int64_t left = std::min(x1, x2), right = int64_t{std::max(x1, x2)} - 1;
  const int64_t top = std::min(y1, y2), bottom = int64_t{std::max(y1, y2)} - 1;
  if (left > right || top > bottom) return;
  const uint32_t pen = ToPixel(Pen.Color);
  const uint32_t brush = ToPixel(Brush.Color);
  const int64_t y_first = std::max<int64_t>(top, 0);
  const int64_t y_last = std::min<int64_t>(bottom, int64_t{height_} - 1);
  for (int64_t y = y_first; y <= y_last; ++y) {
    if (y == top || y == bottom || pen == brush) {
      FillRow(y, left, right, pen);
    } else {
      FillRow(y, left + 1, right - 1, brush);
      Plot(left, y, pen);
      Plot(right, y, pen);
    }
  }
}

void DrawingSurface::MoveTo(int32_t x, int32_t y) {
  pen_x_ = x;
  pen_y_ = y;
}

namespace {
// The coordinate nearest to start + j * delta / n, a tie going to the larger
// value; exact for every 32-bit span.
int64_t MinorAt(int64_t start, int64_t delta, int64_t n, int64_t j) {
  const __int128 num = 2 * static_cast<__int128>(j) * delta + n;
  const __int128 den = 2 * static_cast<__int128>(n);
  __int128 q = num / den;
  if ((num % den != 0) && ((num < 0) != (den < 0))) --q;  // floor
  return start + static_cast<int64_t>(q);
}
}  // namespace

void DrawingSurface::LineTo(int32_t x, int32_t y) {
  const int64_t x0 = pen_x_, y0 = pen_y_;
  pen_x_ = x;
  pen_y_ = y;
  const int64_t dx = int64_t{x} - x0, dy = int64_t{y} - y0;
  const int64_t n = std::max(std::llabs(dx), std::llabs(dy));
  if (n == 0 || width_ == 0 || height_ == 0) return;
  const uint32_t pen = ToPixel(Pen.Color);
  const bool x_major = std::llabs(dx) >= std::llabs(dy);
  const int64_t major0 = x_major ? x0 : y0;
  const int64_t minor0 = x_major ? y0 : x0;
  const int64_t major_step = (x_major ? dx : dy) < 0 ? -1 : 1;
  const int64_t minor_delta = x_major ? dy : dx;
  const int64_t major_size = x_major ? width_ : height_;
  // Walk only the steps whose major coordinate lies on the surface, so a line
  // across the whole 32-bit plane costs no more than one across the picture.
  int64_t j_first, j_last;
  if (major_step > 0) {
    j_first = std::max<int64_t>(0, -major0);
    j_last = std::min<int64_t>(n - 1, major_size - 1 - major0);
  } else {
    j_first = std::max<int64_t>(0, major0 - (major_size - 1));
    j_last = std::min<int64_t>(n - 1, major0);
  }
  for (int64_t j = j_first; j <= j_last; ++j) {
    const int64_t major = major0 + j * major_step;
    const int64_t minor = MinorAt(minor0, minor_delta, n, j);
    if (x_major) {
      Plot(major, minor, pen);
    } else {
      Plot(minor, major, pen);
    }
  }
}

void DrawingSurface::SaveToFile(const std::string& file_name) const {
  WriteBmpFile(file_name, width_, height_, pixels_.data());
}

}  // namespace vorlane
