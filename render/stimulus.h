#pragma once
// One picture of a stimulus set with everything known about its pairs: the
// engine draws it, the pairs are read from the engine's dot field, partners
// and end points, and the research options (research_options.h) draw the
// grey picture from those pairs. The engine's own picture never changes.
// The batch renderer and the Python module call this.
#include <cstdint>
#include <vector>

#include "dot_shapes.h"
#include "drawing_surface.h"
#include "grey_picture.h"
#include "pattern_engine.h"
#include "random_source.h"
#include "render_form.h"
#include "render_options.h"
#include "set_plan.h"

namespace vorlane::render {

// PairRecord::polarity: both dots black, both white, or one of each (P1's
// colour first).
inline constexpr uint8_t kPairBlack = 0;
inline constexpr uint8_t kPairWhite = 1;
inline constexpr uint8_t kPairBlackWhite = 2;  // P1 black, P2 white
inline constexpr uint8_t kPairWhiteBlack = 3;  // P1 white, P2 black

// One cell's pair. P1 is the turned partner, P2 the turned dot; angle in
// degrees (whole unless jittered); drawn when it passes the field mask and
// the inner aperture.
struct PairRecord {
  int32_t column, row, dot_x, dot_y, partner_x, partner_y, p1_x, p1_y, p2_x, p2_y;
  double angle;
  bool signal, drawn;
  uint8_t polarity;
};

struct Stimulus {
  GreyPicture picture;
  // One per cell of the grid, column by column and rows inner (the engine's
  // order); empty when the grid has no cells.
  std::vector<PairRecord> pairs;
  int64_t pairs_drawn = 0;
  int64_t signal_pairs_drawn = 0;
};

// Draws pictures of one set of options, reusing its surfaces.
class StimulusDrawer {
 public:
  explicit StimulusDrawer(const Options& options);
  StimulusDrawer(const StimulusDrawer&) = delete;
  StimulusDrawer& operator=(const StimulusDrawer&) = delete;

  // Draws the planned picture (its stimulus type, SN level and seed). Fails
  // as the engine's draw does. The grey picture is filled when the options
  // change the picture or when always_grey is set; otherwise Surface() holds
  // the picture, exactly as the window draws it. Reading the pairs back costs
  // more than the draw itself: without read_pairs, and when the options do
  // not change the picture, the pairs are left empty and their counts are
  // the draw's own.
  const Stimulus& Draw(const Picture& picture, bool always_grey = false, bool read_pairs = true);

  bool ChangesPicture() const { return research_.ChangesPicture(); }
  // The engine's own picture of the last draw.
  const DrawingSurface& Surface() const { return surface_; }
  const Stimulus& Result() const { return result_; }

 private:
  void ReadPairs(const Picture& picture);
  void DrawResearchPicture();

  RenderForm form_;
  ResearchOptions research_;
  int32_t pair_style_, field_shape_;
  DrawingSurface surface_, scratch_;
  FixedClock clock_;
  RandomSource random_;
  PatternEngine engine_;
  StimulusSettings values_;  // as the last draw read them
  Stimulus result_;
  std::vector<uint64_t> keys_;    // per cell: rank of the exact coherence rule
  std::vector<double> jitter_z_;  // per cell: standard normal draw of the jitter
  std::vector<uint32_t> order_;
  std::vector<double> levels_;
  DotStamp stamp_;
  int32_t stamp_size_ = 0;
  bool stamp_made_ = false;
};

// One picture, drawn from parsed options.
Stimulus DrawStimulus(const Options& options, const Picture& picture);

}  // namespace vorlane::render
