#pragma once
// The aperture of a research picture: an inner radius that keeps pairs away
// from the centre (an annulus, with the circular field), a soft edge that
// lowers contrast with a raised cosine inside every aperture edge, and the
// fixation mark. Distances are from the canvas's exact centre (width / 2,
// height / 2), the centre of the circular field.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry.h"

namespace vorlane::render {

// Whether a pair stays outside the inner aperture of radius `inner`, decided
// from what turning a pair cannot move: the centre of its two dots (the
// midpoint of dot and partner, plus `dot_offset`, the distance from an end
// point to the centre of what is drawn there) and its length. Every end point
// lies within half the length plus sqrt(1/2) (its rounding) of that midpoint,
// so a kept pair has both dot centres at least `inner` from the centre,
// whatever its angle.
bool OutsideInnerAperture(Point dot, Point partner, int32_t offset, double dot_offset, int32_t inner,
                          int32_t canvas_width, int32_t canvas_height);

// Whether a pair stays inside the outer aperture of radius `outer` (0 for
// none), decided as OutsideInnerAperture decides: both dot centres within
// `outer` of the centre whatever the pair's angle.
bool InsideOuterAperture(Point dot, Point partner, int32_t offset, double dot_offset, int32_t outer,
                         int32_t canvas_width, int32_t canvas_height);

// The contrast envelope at each pixel centre: 0 outside the aperture, rising
// as 0.5 - 0.5 cos(pi d / edge) over the `edge` pixels inside each edge (d
// the distance inside it), 1 beyond. The edges: the circle of radius height
// / 2 (circular field) or the canvas's border (square field), the inner
// circle when inner > 0 and the outer circle of radius outer when outer > 0.
std::vector<float> ApertureEnvelope(int32_t width, int32_t height, bool circular, int32_t inner, int32_t edge,
                                    int32_t outer = 0);

// The fixation mark's level: black on a background of 128 or more, white on
// a darker one, at full contrast.
inline uint8_t FixationLevel(int32_t background) { return background >= 128 ? 0 : 255; }

// Blends a disc of the diameter, centred on the canvas's exact centre, in the
// level into the picture's levels (width * height, row by row).
void DrawFixation(std::vector<double>& levels, int32_t width, int32_t height, int32_t diameter, double level);

// A pixel (its index, row by row) and the share of it a shape covers.
struct CoveredPixel {
  size_t index;
  double share;
};
// The pixels DrawFixation blends and their shares, for pictures that draw
// the same mark again and again.
std::vector<CoveredPixel> FixationCover(int32_t width, int32_t height, int32_t diameter);
// Blends the covered pixels in the level, exactly as DrawFixation does.
void BlendCover(std::vector<double>& levels, const std::vector<CoveredPixel>& cover, double level);

}  // namespace vorlane::render
