#pragma once
// The research options of a picture: appearance (background, polarity,
// contrast, dot shape), aperture (inner radius, soft edge, fixation mark),
// units (pixels per degree), orientation jitter and the coherence rule.
// Their defaults draw exactly the engine's picture.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "settings.h"

namespace vorlane::render {

enum class Polarity { Black, White, Mixed, Opposite };
enum class DotShape { Square, Disc, Gaussian };
enum class CoherenceRule { PerPair, Exact };
// Where dots are drawn: on the engine's pixels (its end points rounded), or
// at their exact places (exact_pairs.h).
enum class Positions { Pixels, Exact };

std::string_view PolarityName(Polarity polarity);
std::string_view DotShapeName(DotShape shape);
std::string_view CoherenceRuleName(CoherenceRule rule);
std::string_view PositionsName(Positions positions);

struct ResearchOptions {
  int32_t background = 255;  // grey level 0..255
  Polarity polarity = Polarity::Black;
  double contrast = 1.0;  // 0..1
  DotShape dot_shape = DotShape::Square;
  int32_t aperture_inner = 0;  // pixels: no end point closer than this to the centre
  int32_t aperture_edge = 0;   // pixels of raised-cosine fall-off inside each aperture edge
  int32_t aperture_outer = 0;  // pixels: radius of a circular outer aperture about the centre, 0 for none
  int32_t fixation = 0;        // pixels: diameter of the fixation mark, 0 for none
  std::optional<double> pixels_per_degree;
  // The display the pixels per degree are computed from, given instead of
  // them (PixelsPerDegreeOfDisplay): all three or none.
  std::optional<double> viewing_distance_mm, screen_width_mm;
  std::optional<int32_t> screen_pixels;
  double orientation_jitter = 0;  // degrees, standard deviation
  CoherenceRule coherence_rule = CoherenceRule::PerPair;
  // As asked; when not, exact for disc and Gaussian dots and pixels for
  // square dots and lines (PositionsOf).
  std::optional<Positions> positions;
  double min_distance = 0;  // pixels between dots of different pairs, at exact positions
  std::optional<double> min_distance_deg;
  // Dots per square pixel asked for instead of the block size (both block
  // sizes then follow from it), and the same per square degree as given.
  std::optional<double> density;
  std::optional<double> density_deg;
  // The lengths above as given in degrees (converted with pixels_per_degree),
  // for the manifest; empty when given in pixels.
  std::optional<double> aperture_inner_deg, aperture_edge_deg, aperture_outer_deg, fixation_deg;

  // True when the picture differs from the engine's own picture: the file
  // then holds the research picture instead of the engine's surface.
  bool ChangesPicture() const {
    return background != 255 || polarity != Polarity::Black || contrast != 1.0 || dot_shape != DotShape::Square ||
           aperture_inner > 0 || aperture_edge > 0 || aperture_outer > 0 || fixation > 0 || orientation_jitter != 0 ||
           coherence_rule != CoherenceRule::PerPair || positions == Positions::Exact || min_distance > 0;
  }
  bool operator==(const ResearchOptions&) const = default;
};

// Where the dots of a picture of these options and pair style are drawn.
inline Positions PositionsOf(const ResearchOptions& r, int32_t pair_style) {
  if (r.positions) return *r.positions;
  return pair_style != kLines && r.dot_shape != DotShape::Square ? Positions::Exact : Positions::Pixels;
}

// The dots drawn per square pixel on average: the asked density at exact
// positions, else one pair per grid cell.
double DensityDrawn(const ResearchOptions& r, int32_t pair_style, int32_t block_x, int32_t block_y);

// The most pixels per degree a length in degrees takes.
inline constexpr double kMaxPixelsPerDegree = 1e9;

// Levels of a pair's dots for a background and contrast: a black dot has
// background * (1 - contrast), a white one background + (255 - background) * contrast.
inline double BlackLevel(int32_t background, double contrast) { return background * (1.0 - contrast); }
inline double WhiteLevel(int32_t background, double contrast) { return background + (255.0 - background) * contrast; }

// The signal pairs of the exact rule among n counted pairs at level sn:
// round-half-even(n * sn / 100), kept within 0 .. n.
int64_t SignalCount(int64_t n, int32_t sn);

// A grey level as a byte: rounded half to even, kept within 0..255. Inline:
// a frame converts every pixel with it.
inline uint8_t LevelByte(double level) {
  if (!(level > 0)) return 0;  // NaN too
  if (level >= 255) return 255;
  // Adding and taking away 1.5 * 2^52 leaves the double without a fraction,
  // rounded by the default rounding mode, half to even: what nearbyint gives,
  // without a call into the maths library. (Exact below 2^51.)
  constexpr double kRound = 6755399441055744.0;
  return static_cast<uint8_t>((level + kRound) - kRound);
}

// The numeric fields that are lengths, and so also take degrees: all but the
// angle and the SN ratio.
inline bool IsLength(Field f) { return f != Field::Phi && f != Field::SNRatio; }

// The number of a length in degrees: the text before its unit, "deg" or "°"
// (also "degree" and "degrees"); empty when the text has none of them.
std::optional<std::string_view> DegreeNumber(std::string_view text);

// A length on the display in millimetres, from a decimal number with its
// unit: "57cm", "570mm", "57 cm". Throws OptionError (named option) for a
// number without a unit or with another one, saying which units are taken,
// and for a length not above 0 or above max_mm.
double DisplayLengthMm(std::string_view option, std::string_view text, double max_mm);

// Pixels per degree of visual angle at the centre of a flat screen seen
// from distance_mm: the pixels that one degree spans there,
// 2 * distance * tan(0.5 deg) millimetres at width_pixels / width_mm pixels
// per millimetre. The same double on every platform (a constant, no tan()).
double PixelsPerDegreeOfDisplay(double distance_mm, double width_mm, int32_t width_pixels);

// Degrees to whole pixels: degrees * pixels_per_degree rounded half to even.
// Empty when the result leaves the signed 32-bit range.
std::optional<int32_t> DegreesToPixels(double degrees, double pixels_per_degree);

}  // namespace vorlane::render
