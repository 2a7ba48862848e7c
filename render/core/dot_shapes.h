#pragma once
// Smooth dots: the share of each pixel a dot covers (its alpha), for discs and
// Gaussian blobs centred where the engine's square of the same size is
// centred. A square of side s drawn at end point (x, y) covers the pixels x ..
// x + s - 1, i.e. the area [x, x + s) x [y, y + s); its centre is
// (x + s / 2, y + s / 2).
#include <cstdint>
#include <vector>

#include "research_options.h"

namespace vorlane::render {

// The Gaussian's width: sigma = |dot size| / sqrt(2 pi). A blob of peak 1 then
// holds 2 pi sigma^2 = dot size^2, the darkness of the square dot it
// replaces, so changing the shape leaves the pattern's mean contrast alone.
double GaussianSigma(int32_t dot_size);

// The area of the disc of centre (cx, cy) and radius r within the pixel
// [px, px + 1) x [py, py + 1): exact to about 1e-6.
double DiscCoverage(double cx, double cy, double r, int32_t px, int32_t py);

// The alpha of one dot relative to its end point: every end point of a
// picture has the same fraction (the dot size's), so one stamp serves all.
struct DotStamp {
  int32_t left = 0, top = 0;  // offset of the first stamp pixel from the end point
  int32_t width = 0, height = 0;
  std::vector<float> alpha;  // width * height, row by row
};

// The stamp of a disc of diameter |dot size| or a Gaussian of GaussianSigma;
// empty for a dot size of 0 (and for the square, which the surface draws).
DotStamp MakeDotStamp(DotShape shape, int32_t dot_size);

}  // namespace vorlane::render
