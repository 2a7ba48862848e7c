#pragma once
// One picture with everything known about its pairs: the engine draws it and
// hands its pairs over as it goes (pair_receiver.h), and the research options
// (research_options.h) draw the grey picture from those pairs. The engine's
// own picture never changes. The batch renderer and the Python module call
// this.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "aperture.h"
#include "dot_shapes.h"
#include "drawing_surface.h"
#include "exact_dots.h"
#include "exact_lines.h"
#include "exact_pairs.h"
#include "grey_picture.h"
#include "memory_form.h"
#include "options.h"
#include "pattern_engine.h"
#include "picture_check.h"
#include "random_source.h"

namespace vorlane::render {

// PairRecord::polarity: both dots black, both white, or one of each (P1's
// colour first).
inline constexpr uint8_t kPairBlack = 0;
inline constexpr uint8_t kPairWhite = 1;
inline constexpr uint8_t kPairBlackWhite = 2;  // P1 black, P2 white
inline constexpr uint8_t kPairWhiteBlack = 3;  // P1 white, P2 black

// "black", "white", "black-white" or "white-black".
const char* PolarityWord(uint8_t polarity);

// One cell's pair. P1 is the turned partner, P2 the turned dot; angle in
// degrees (whole unless jittered); drawn when it passes the field mask and
// the inner aperture.
struct PairRecord {
  int32_t column, row, dot_x, dot_y, partner_x, partner_y, p1_x, p1_y, p2_x, p2_y;
  double angle;
  bool signal, drawn;
  uint8_t polarity;
};

// Which picture of the settings: its stimulus type, SN level and seed.
struct PictureSpec {
  StimulusType stimulus = kSpiral;
  SnLevel sn{"100", 100};
  uint32_t seed = 0;
};

struct Stimulus {
  GreyPicture picture;
  // One per cell of the grid, column by column and rows inner (the engine's
  // order); empty when the grid has no cells or the pairs were not asked for.
  std::vector<PairRecord> pairs;
  int64_t pairs_drawn = 0;
  int64_t signal_pairs_drawn = 0;
  // Whether any partner point lies on the canvas (only known with the pairs).
  bool partner_on_canvas = false;
  // At exact positions (exact_pairs.h), the pairs as they are drawn, one per
  // pair in pairs (whose whole-pixel fields then hold them rounded); empty
  // at pixel positions.
  std::vector<ExactPair> exact;
};

// Draws pictures of one set of settings, reusing its surfaces.
class StimulusDrawer : private PairReceiver {
 public:
  explicit StimulusDrawer(const PictureSettings& settings);
  ~StimulusDrawer() override;
  StimulusDrawer(const StimulusDrawer&) = delete;
  StimulusDrawer& operator=(const StimulusDrawer&) = delete;

  // Draws the picture (its stimulus type, SN level and seed). Fails as the
  // engine's draw does. The grey picture is filled when the settings change
  // the picture or when always_grey is set; otherwise Surface() holds the
  // picture, exactly as the window draws it. Without read_pairs, and when
  // the settings do not change the picture, the engine draws alone (as fast
  // as the window's draw), the pairs are left empty and their counts are the
  // draw's own.
  const Stimulus& Draw(const PictureSpec& picture, bool always_grey = false, bool read_pairs = true);

  // At exact positions (AtExactPositions), draws the picture of the pairs
  // given in place of those its seed would throw: a frame of a sequence whose
  // pairs live several frames (pair_lifetimes.h). The picture's type and
  // level are the pairs' own.
  const Stimulus& DrawExactPairs(const std::vector<ExactPair>& pairs);
  bool AtExactPositions() const { return exact_; }
  // The layout of the picture's pairs at exact positions.
  ExactLayout LayoutOf(const PictureSpec& picture) const;

  bool ChangesPicture() const { return research_.ChangesPicture(); }
  // A flag looked at as the picture is drawn: once it is not 0, Draw stops
  // with DrawCancelled (a caller ending a long picture from another thread).
  void SetCancel(const std::atomic<int>* flag) {
    cancel_ = flag;
    engine_.SetCancel(flag);
  }
  // The engine's own picture of the last draw.
  const DrawingSurface& Surface() const { return surface_; }

  // Takes on the memory of a drawer of other settings (its surfaces, levels
  // and pairs, and its envelope where the geometry is the same), which is
  // left with none: what this drawer draws does not change.
  void TakeMemory(StimulusDrawer& other);
  // The pixels this drawer's memory holds without growing.
  int64_t MemoryPixels() const;
  const Stimulus& Result() const { return result_; }

 private:
  void Begin(const DrawFrame& frame) override;
  void Take(const CellPair& pair) override;
  void ChooseExactSignal();
  void DrawResearchPicture();
  void DrawAtExactPositions(const PictureSpec& picture);
  void DrawExactPicture();  // of result_.exact
  void AddDotsInBands(int32_t width, int32_t height);
  void FinishContrasts(int32_t width, int32_t height);
  // The contrast envelope of the aperture and the fixation mark's cover,
  // made once for the drawer's size.
  const std::vector<float>& Envelope(int32_t width, int32_t height);
  const std::vector<CoveredPixel>& Fixation(int32_t width, int32_t height);
  void FinishLevels(int32_t width, int32_t height);

  MemoryForm form_;
  ResearchOptions research_;
  int32_t pair_style_, field_shape_;
  std::optional<StimulusType> previous_type_;
  DrawingSurface surface_, scratch_;
  FixedClock clock_;
  RandomSource random_;
  PatternEngine engine_;
  Stimulus result_;

  // The draw being received: its pair rules (none until a draw hands over
  // its first cell) and its settings.
  std::optional<PairMaker> maker_;
  StimulusSettings values_;
  int32_t offset_ = 0;     // the parallel pattern's half shift
  double dot_offset_ = 0;  // from an end point to the centre of what is drawn there
  struct Streams;
  std::unique_ptr<Streams> streams_;
  std::vector<uint64_t> keys_;    // per cell: rank of the exact coherence rule
  std::vector<double> jitter_z_;  // per cell: standard normal draw of the jitter
  std::vector<uint32_t> order_;
  std::vector<double> levels_;
  DotStamp stamp_;
  int32_t stamp_size_ = 0;
  bool stamp_made_ = false;
  const std::atomic<int>* cancel_ = nullptr;
  // At exact positions: the layout and dots, from the settings checked once.
  bool exact_ = false;
  ExactLayout layout_;
  std::optional<ExactDots> exact_dots_;
  std::vector<float> contrasts_;  // each pixel's level less the background's
  struct Dot {
    double x, y, contrast;
  };
  std::vector<Dot> dots_, sorted_dots_;  // a large canvas's, before they are added by band
  std::vector<size_t> band_starts_;
  // Canvases above this many pixels have their dots added by bands of rows.
  static constexpr int64_t kBandedPixels = int64_t{1} << 21;
  static constexpr int32_t kBandRows = 32;
  // Made for this geometry: the size and the aperture.
  struct Geometry {
    int32_t width = -1, height = -1, field_shape = 0, inner = 0, edge = 0, outer = 0, fixation = 0;
    bool operator==(const Geometry&) const = default;
  };
  Geometry GeometryOf(int32_t width, int32_t height) const;
  std::optional<ExactLines> exact_lines_;  // lines at exact positions
  std::vector<float> envelope_;
  Geometry envelope_for_;
  std::vector<CoveredPixel> fixation_;
  Geometry fixation_for_;
  void CheckCancel() const {
    if (cancel_ != nullptr && cancel_->load(std::memory_order_relaxed) != 0) throw DrawCancelled{};
  }
};

// One picture, drawn from checked settings.
Stimulus DrawStimulus(const PictureSettings& settings, const PictureSpec& picture);

}  // namespace vorlane::render
