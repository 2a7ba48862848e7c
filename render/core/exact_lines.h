#pragma once
// Lines drawn at exact places: a line is the rectangle of its length and
// width between two exact points, and each pixel takes the share of its area
// that the rectangle covers (the area of the rectangle cut to the pixel,
// exactly, by clipping the polygon to the pixel's square). The shares of a
// line add up to its length times its width wherever it lies on the canvas,
// at every angle: a line's ink does not depend on its orientation, as a line
// on whole pixels does. Only +, -, * and / are used: the same shares on
// every processor.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorlane::render {

// One pixel a line covers: its index (row * width + column) and the share
// of its area covered.
struct LineCover {
  size_t index;
  double share;
};

class ExactLines {
 public:
  // Lines of that width in pixels (fractions kept).
  explicit ExactLines(double width) : width_(width < 0 ? -width : width) {}

  // The pixels of the canvas (width x height) that the line from (x1, y1) to
  // (x2, y2) covers, row by row; valid until the next call.
  const std::vector<LineCover>& Cover(int32_t width, int32_t height, double x1, double y1, double x2, double y2);

  // Adds the line's contrast to levels by its shares.
  template <class Level>
  void Add(std::vector<Level>& levels, int32_t width, int32_t height, double x1, double y1, double x2, double y2,
           double contrast) {
    for (const LineCover& c : Cover(width, height, x1, y1, x2, y2)) levels[c.index] += Level(contrast * c.share);
  }

 private:
  double width_;
  std::vector<LineCover> cover_;
};

}  // namespace vorlane::render
