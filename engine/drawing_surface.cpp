#include "drawing_surface.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "failure.h"

namespace vorlane {

namespace {

// Fills [first, first + count) with one pixel at the widest stores the
// machine has: a plain loop over 32-bit pixels is one 4-byte store at a time,
// and made the clear most of a draw. White (four equal bytes) is one memset;
// any other value is a short run copied onto what follows in doubling blocks.
// Rows keep their plain loop (FillRow): a call there costs the many spans a
// large dot adds to rows it already covers more than it gains on the few it
// paints.
void FillPixels(uint32_t* first, size_t count, uint32_t pixel) {
  if (count == 0) return;  // an empty surface has no storage, and memset takes no null pointer
  const uint32_t low = pixel & 0xFFu;
  if (pixel == low * 0x01010101u) {
    std::memset(first, int(low), count * sizeof(uint32_t));
    return;
  }
  size_t done = std::min<size_t>(count, 64);
  std::fill(first, first + done, pixel);
  while (done < count) {
    const size_t step = std::min(done, count - done);
    std::memcpy(first + done, first, step * sizeof(uint32_t));
    done += step;
  }
}

}  // namespace

DrawingSurface::DrawingSurface(int32_t width, int32_t height) { Resize(width, height); }

void DrawingSurface::SetWidth(int32_t width) { Resize(width, height_); }
void DrawingSurface::SetHeight(int32_t height) { Resize(width_, height); }

void DrawingSurface::SetSize(int32_t width, int32_t height) {
  // Where either step cannot be held the two steps are taken, so that a
  // size too large fails where one of them does (a width too large for the
  // old height fails, even when the new height would hold it).
  if (Holds(width, height_) && Holds(width, height)) {
    try {
      Resize(width, height);
      return;
    } catch (const Failure&) {
    }
  }
  SetWidth(width);
  SetHeight(height);
}

void DrawingSurface::TakeMemory(DrawingSurface& other) {
  if (other.pixels_.capacity() > pixels_.capacity()) {
    other.pixels_.assign(pixels_.begin(), pixels_.end());  // within its capacity: no allocation
    pixels_.swap(other.pixels_);
  }
  other = DrawingSurface{};
}

void DrawingSurface::Resize(int32_t width, int32_t height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == width_ && height == height_) return;
  const uint64_t count = uint64_t(width) * uint64_t(height);
  if (!Holds(width, height)) throw Failure(msg::kOutOfResources);
  // The area the old and new sizes share keeps its pixels; the rest takes the
  // brush colour.
  const uint32_t brush = ToPixel(Brush.Color);
  const int32_t keep_w = std::min(width, width_);
  const int32_t keep_h = std::min(height, height_);
  std::vector<Run> runs;
  try {
    runs.assign(size_t(height), Run{});
  } catch (const std::bad_alloc&) {
    throw Failure(msg::kOutOfResources);
  }
  // A much smaller surface gives its memory back; one that fits the memory
  // it has moves its rows within it, instead of filling a new block and
  // copying into it.
  const bool fits = count <= pixels_.capacity() && count * 4 >= pixels_.capacity();
  if (!fits) {
    std::vector<uint32_t> next;
    try {
      next.assign(count, brush);
    } catch (const std::bad_alloc&) {
      throw Failure(msg::kOutOfResources);
    }
    for (int32_t y = 0; y < keep_h; ++y) {
      const auto* src = pixels_.data() + uint64_t(y) * uint64_t(width_);
      std::copy(src, src + keep_w, next.data() + uint64_t(y) * uint64_t(width));
    }
    pixels_.swap(next);
  } else {
    if (count > pixels_.size()) pixels_.resize(count);  // within the capacity: cannot fail
    uint32_t* const p = pixels_.data();
    const auto move_row = [&](int32_t y) {
      uint32_t* const row = p + uint64_t(y) * uint64_t(width);
      if (keep_w > 0) std::memmove(row, p + uint64_t(y) * uint64_t(width_), size_t(keep_w) * sizeof(uint32_t));
      FillPixels(row + keep_w, size_t(width - keep_w), brush);
    };
    // Rows move towards the end when they grow, towards the start when they
    // shrink: walked so that no row is overwritten before it has moved.
    if (width > width_) {
      for (int32_t y = keep_h - 1; y >= 0; --y) move_row(y);
    } else if (width < width_) {
      for (int32_t y = 0; y < keep_h; ++y) move_row(y);
    }
    FillPixels(p + uint64_t(keep_h) * uint64_t(width), size_t(count - uint64_t(keep_h) * uint64_t(width)), brush);
    pixels_.resize(count);
  }
  runs_.swap(runs);
  width_ = width;
  height_ = height;
}

Color DrawingSurface::PixelAt(int32_t x, int32_t y) const {
  return FromPixel(pixels_[uint64_t(y) * uint64_t(width_) + uint64_t(x)]);
}

void DrawingSurface::Fill(Color color) {
  const uint32_t pixel = ToPixel(color);
  FillPixels(pixels_.data(), pixels_.size(), pixel);
  std::fill(runs_.begin(), runs_.end(), Run{0, width_ - 1, pixel});
}

// Each row remembers one run of pixels known to hold one colour. A span paints
// only the part of it that lies outside the run of its own colour, so that
// thousands of overlapping large dots cost no more than the rows they cover,
// whichever corner they grow from.
void DrawingSurface::FillRow(int64_t y, int64_t x_first, int64_t x_last, uint32_t pixel) {
  if (y < 0 || y >= height_) return;
  x_first = std::max<int64_t>(x_first, 0);
  x_last = std::min<int64_t>(x_last, int64_t{width_} - 1);
  if (x_first > x_last) return;
  Run& run = runs_[size_t(y)];
  auto* row = pixels_.data() + uint64_t(y) * uint64_t(width_);
  const bool touches = x_first <= int64_t{run.last} + 1 && x_last + 1 >= run.first;
  if (run.pixel == pixel && touches) {
    if (x_first < run.first) std::fill(row + x_first, row + run.first, pixel);
    if (x_last > run.last) std::fill(row + run.last + 1, row + x_last + 1, pixel);
    run.first = int32_t(std::min<int64_t>(run.first, x_first));
    run.last = int32_t(std::max<int64_t>(run.last, x_last));
    return;
  }
  std::fill(row + x_first, row + x_last + 1, pixel);
  if (touches || x_last - x_first > int64_t{run.last} - run.first) {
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

// floor(a / b) and ceil(a / b) for b > 0.
__int128 FloorDiv(__int128 a, __int128 b) {
  const __int128 q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}
__int128 CeilDiv(__int128 a, __int128 b) {
  const __int128 q = a / b;
  return (a % b != 0 && a > 0) ? q + 1 : q;
}

}  // namespace

// Step j of n (0 <= j < n) lies at major0 + j * major_step on the major axis
// and at minor0 + floor((2 * j * delta + n) / (2 * n)) on the other: the
// nearest coordinate to the straight line, a tie going to the larger value.
// The steps that fall on the surface form one range of j on each axis, since
// both coordinates move monotonically; it is found in exact integers, and only
// that range is walked, the minor coordinate carried along as a quotient and a
// remainder. A line that misses the surface costs a few divisions.
void DrawingSurface::LineTo(int32_t x, int32_t y) {
  const int64_t x0 = pen_x_, y0 = pen_y_;
  pen_x_ = x;
  pen_y_ = y;
  if (width_ == 0 || height_ == 0) return;
  // Outside the box of its two end points a line has no pixel.
  if (std::max<int64_t>(x0, x) < 0 || std::min<int64_t>(x0, x) >= width_ || std::max<int64_t>(y0, y) < 0 ||
      std::min<int64_t>(y0, y) >= height_) {
    return;
  }
  const int64_t dx = int64_t{x} - x0, dy = int64_t{y} - y0;
  const int64_t n = std::max(std::llabs(dx), std::llabs(dy));
  if (n == 0) return;
  const bool x_major = std::llabs(dx) >= std::llabs(dy);
  const int64_t major0 = x_major ? x0 : y0;
  const int64_t minor0 = x_major ? y0 : x0;
  const int64_t major_step = (x_major ? dx : dy) < 0 ? -1 : 1;
  const int64_t delta = x_major ? dy : dx;  // |delta| <= n
  const int64_t major_size = x_major ? width_ : height_;
  const int64_t minor_size = x_major ? height_ : width_;

  // The steps whose major coordinate lies on the surface.
  int64_t j_first, j_last;
  if (major_step > 0) {
    j_first = std::max<int64_t>(0, -major0);
    j_last = std::min<int64_t>(n - 1, major_size - 1 - major0);
  } else {
    j_first = std::max<int64_t>(0, major0 - (major_size - 1));
    j_last = std::min<int64_t>(n - 1, major0);
  }
  if (j_first > j_last) return;
  // And whose minor coordinate does. Between the ends it stays within
  // minor0 .. minor0 + delta, so a line inside the surface needs no more;
  // otherwise minor0 + floor((2 j delta + n) / 2n) lies in [0, minor_size - 1]
  // exactly when low <= 2 j delta <= high.
  const int64_t two_n = 2 * n;
  if (minor0 < 0 || minor0 >= minor_size || minor0 + delta < 0 || minor0 + delta >= minor_size) {
    const __int128 low = __int128{two_n} * -minor0 - n;
    const __int128 high = __int128{two_n} * (minor_size - minor0) - n - 1;
    __int128 first = j_first, last = j_last;
    if (delta > 0) {
      first = std::max(first, CeilDiv(low, 2 * delta));
      last = std::min(last, FloorDiv(high, 2 * delta));
    } else if (delta < 0) {
      first = std::max(first, CeilDiv(-high, -2 * delta));
      last = std::min(last, FloorDiv(-low, -2 * delta));
    } else {
      return;  // a constant minor coordinate off the surface
    }
    if (first > last) return;
    j_first = int64_t(first);
    j_last = int64_t(last);
  }

  // minor = minor0 + q, where 2 j delta + n = q * 2n + r with 0 <= r < 2n.
  int64_t q = 0, r = n;
  if (j_first > 0) {
    const __int128 num = __int128{2 * delta} * j_first + n;
    q = int64_t(FloorDiv(num, two_n));
    r = int64_t(num - __int128{q} * two_n);
  }
  const uint32_t pen = ToPixel(Pen.Color);
  int64_t major = major0 + j_first * major_step;
  for (int64_t j = j_first; j <= j_last; ++j, major += major_step) {
    if (x_major) {
      Plot(major, minor0 + q, pen);
    } else {
      Plot(minor0 + q, major, pen);
    }
    r += 2 * delta;  // |2 delta| <= 2n: at most one carry either way
    if (r >= two_n) {
      r -= two_n;
      ++q;
    } else if (r < 0) {
      r += two_n;
      --q;
    }
  }
}

}  // namespace vorlane
