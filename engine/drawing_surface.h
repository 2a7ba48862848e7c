#pragma once
// The raster picture every pattern is drawn on: a pen, a brush, filled
// rectangles, lines, a size, and writing itself as a BMP file.
#include <cstdint>
#include <string>
#include <vector>

namespace vorlane {

// Colours as the window passes them: 0x00BBGGRR, red in the low byte.
using Color = uint32_t;
inline constexpr Color kBlack = 0x000000;
inline constexpr Color kWhite = 0xFFFFFF;

class DrawingSurface {
 public:
  // Largest picture the surface holds, in bytes of pixel data. A size change
  // beyond it fails as a size change for which there is no memory.
  static constexpr uint64_t kMaxPixelBytes = uint64_t{1} << 30;
  // Whether a surface of that size stays within kMaxPixelBytes (a size of
  // zero or less counts as 0).
  static constexpr bool Holds(int32_t width, int32_t height) {
    const uint64_t w = width > 0 ? uint64_t(width) : 0, h = height > 0 ? uint64_t(height) : 0;
    return w * h * sizeof(uint32_t) <= kMaxPixelBytes;
  }

  // A surface of the given size, all white; pen black, brush white, current
  // position (0, 0).
  explicit DrawingSurface(int32_t width = 0, int32_t height = 0);

  struct Tool {
    vorlane::Color Color = kBlack;
  };
  Tool Pen{kBlack};
  Tool Brush{kWhite};

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  // Size changes. A size of zero or less gives an empty surface of size 0 on
  // that side. Fails with the out-of-resources message when the
  // pixels cannot be held; the surface then keeps its size and pixels.
  void SetWidth(int32_t width);
  void SetHeight(int32_t height);
  // SetWidth(width) then SetHeight(height), as one change of size where
  // both steps can be held; otherwise those two calls, failing as they fail.
  void SetSize(int32_t width, int32_t height);

  // This surface as it is, in the other's memory when that holds it (the
  // other is left empty, of size 0): a surface made for new settings takes
  // on the memory of one that was drawn on, instead of mapping its own.
  void TakeMemory(DrawingSurface& other);
  // The pixels the surface's memory holds without growing.
  size_t Capacity() const { return pixels_.capacity(); }

  void Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void MoveTo(int32_t x, int32_t y);
  void LineTo(int32_t x, int32_t y);
  int32_t PenX() const { return pen_x_; }
  int32_t PenY() const { return pen_y_; }

  // Writes the whole surface as a 32-bit BMP file of that name (see bmp_file.h).
  void SaveToFile(const std::string& file_name) const;

  // Pixels, row by row from the top, each 0xFFRRGGBB.
  const std::vector<uint32_t>& Pixels() const { return pixels_; }
  // The colour of pixel (x, y) as a Color; x and y must lie on the surface.
  Color PixelAt(int32_t x, int32_t y) const;

  // Fills the whole surface with pen and brush colour of one kind: what
  // Rectangle(0, 0, Width, Height) paints, as one fill.
  void Fill(Color color);

 private:
  void Resize(int32_t width, int32_t height);
  void FillRow(int64_t y, int64_t x_first, int64_t x_last, uint32_t pixel);
  void Plot(int64_t x, int64_t y, uint32_t pixel);

  int32_t width_ = 0;  // never negative
  int32_t height_ = 0;
  int32_t pen_x_ = 0;
  int32_t pen_y_ = 0;
  std::vector<uint32_t> pixels_;  // width_ * height_, top row first
  struct Run {
    int32_t first = 0;
    int32_t last = -1;  // empty
    uint32_t pixel = 0;
  };
  std::vector<Run> runs_;  // per row: pixels first..last all hold pixel
};

// 0x00BBGGRR to the stored 0xFFRRGGBB form and back.
constexpr uint32_t ToPixel(Color c) { return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu); }
constexpr Color FromPixel(uint32_t p) { return ((p >> 16) & 0xFFu) | (p & 0xFF00u) | ((p & 0xFFu) << 16); }

}  // namespace vorlane
