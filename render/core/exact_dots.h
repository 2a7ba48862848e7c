#pragma once
// Dots drawn at exact places: each adds its contrast to the pixels it
// covers, by the share of each pixel it covers (a disc or a square) or its
// mean over the pixel (a Gaussian). Added, not laid over each other: where
// dots overlap their contrasts add up (and the level is clipped only when it
// leaves 0..255), so that the mean level does not depend on how often dots
// meet. The shares come from +, -, *, /, square roots and the tables of
// portable_math.h in doubles; they are added in floats (IEEE single
// precision, no fused multiply-add), in the order the dots are given: the
// same levels on every processor.
#include <cstdint>
#include <vector>

#include "research_options.h"

namespace vorlane::render {

class ExactDots {
 public:
  // Dots of the shape and size (side of the square, diameter of the disc; the
  // Gaussian's sigma is |size| / sqrt(2 pi), as GaussianSigma's), in pixels,
  // fractions kept.
  ExactDots(DotShape shape, double size);

  // How far a dot's pixels reach from its centre.
  double Reach() const { return reach_; }

  // Adds the dot centred at (x, y) with the contrast (its level minus the
  // background's) to contrasts (width x height, row by row: each pixel's
  // level minus the background's, 0 where nothing is drawn), on the canvas
  // only.
  void Add(std::vector<float>& contrasts, int32_t width, int32_t height, double x, double y, double contrast);

 private:
  DotShape shape_;
  double size_, sigma_, reach_;
  std::vector<float> ax_, ay_;   // per-axis shares of the dot being added
  std::vector<double> borders_;  // the normal distribution at its pixel borders
};

}  // namespace vorlane::render
