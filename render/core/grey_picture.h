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
inline GreyPicture FromSurface(const DrawingSurface& surface) {
  GreyPicture picture{surface.Width(), surface.Height(), {}, true};
  const auto& pixels = surface.Pixels();
  picture.levels.resize(pixels.size());
  for (size_t i = 0; i < pixels.size(); ++i) picture.levels[i] = pixels[i] == ToPixel(kBlack) ? 0 : 255;
  return picture;
}

}  // namespace vorlane::render
