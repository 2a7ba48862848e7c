#pragma once
// Helpers to look at a drawing surface in tests.
#include <set>
#include <utility>

#include "drawing_surface.h"

namespace vorlane::testing {

using PixelSet = std::set<std::pair<int32_t, int32_t>>;

// Every pixel of the surface that is black.
inline PixelSet BlackPixels(const DrawingSurface& s) {
  PixelSet out;
  for (int32_t y = 0; y < s.Height(); ++y)
    for (int32_t x = 0; x < s.Width(); ++x)
      if (s.PixelAt(x, y) == kBlack) out.insert({x, y});
  return out;
}

// A white surface with pen and brush black, as a pattern draw leaves them.
inline DrawingSurface BlankForDrawing(int32_t w, int32_t h) {
  DrawingSurface s(w, h);
  s.Pen.Color = kBlack;
  s.Brush.Color = kBlack;
  return s;
}

}  // namespace vorlane::testing
