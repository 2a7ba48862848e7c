#pragma once
// A finished picture in memory, as the file writers and the Python module take
// it: one 8-bit grey level per pixel (0 black, 255 white), top row first.
#include <cstdint>
#include <vector>

#include "drawing_surface.h"

namespace vorlane::render {

struct GreyPicture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> levels;  // width * height
  // Only levels 0 and 255 occur: a PNG holds it at 1 bit per pixel.
  bool two_level = true;
};

// The engine's black-and-white surface as grey levels: black 0, every other
// colour 255 (the engine paints only black and white).
inline void CopySurface(const DrawingSurface& surface, GreyPicture& picture) {
  picture.width = surface.Width();
  picture.height = surface.Height();
  picture.two_level = true;
  const auto& pixels = surface.Pixels();
  picture.levels.resize(pixels.size());
  // Raw pointers, a count read once and no branch, so that the loop is
  // vectorised: a frame converts every pixel. (A byte written may be any
  // object, the vector's own size too: read in the loop's condition, it was
  // read again after every byte, and the loop went a pixel at a time.)
  const uint32_t* from = pixels.data();
  uint8_t* to = picture.levels.data();
  const size_t count = pixels.size();
  const uint32_t black = ToPixel(kBlack);
  for (size_t i = 0; i < count; ++i) to[i] = from[i] == black ? 0 : 255;
}

// The same, as a new picture.
inline GreyPicture FromSurface(const DrawingSurface& surface) {
  GreyPicture picture;
  CopySurface(surface, picture);
  return picture;
}

}  // namespace vorlane::render
