// The front door (vorlane/vorlane.h) on the core: keywords read through the
// option table, the picture, pairs and frames drawn by the core, and every
// exception of the core turned into a Refused here, once.
#include <cstring>
#include <new>

#include "bmp_file.h"
#include "drawing_surface.h"
#include "frames.h"
#include "int_conversion.h"
#include "messages.h"
#include "one_picture.h"
#include "option_table.h"
#include "option_values.h"
#include "pair_columns.h"
#include "refusals.h"
#include "seeds.h"
#include "version.h"
#include "vorlane/vorlane.h"

namespace vorlane::api {

namespace {

using render::OptionValue;

// Runs work; what the core throws leaves as Refused (or Cancelled), what a
// caller's callback throws as it is.
template <typename Work>
auto Guard(Spelling spelling, Work&& work) -> decltype(work()) {
  // Refused passes unchanged and DrawCancelled becomes Cancelled. Each listed core exception and
  // bad_alloc becomes the Refused that RefusalOfCurrent builds in the caller's spelling. Anything
  // else, such as an exception from a caller's callback, leaves as it was thrown.
  try {
    return work();
  } catch (const Refused&) {
    throw;
  } catch (const DrawCancelled&) {
    throw Cancelled();
  } catch (const render::UnknownSetting&) {
    throw Refused(render::RefusalOfCurrent(spelling));
  } catch (const render::OptionError&) {
    throw Refused(render::RefusalOfCurrent(spelling));
  } catch (const render::UsageError&) {
    throw Refused(render::RefusalOfCurrent(spelling));
  } catch (const Failure&) {
    throw Refused(render::RefusalOfCurrent(spelling));
  } catch (const std::bad_alloc&) {
    throw Refused(render::RefusalOfCurrent(spelling));
  }
}

// Each warning is described in the caller's spelling, in the same order.
std::vector<std::string> Spelled(const std::vector<render::Warning>& warnings, Spelling spelling) {
  std::vector<std::string> texts;
  for (const render::Warning& warning : warnings) texts.push_back(render::DescribeWarning(warning, spelling));
  return texts;
}

// The picture's settings checked; memory that gives out while it is drawn is
// named by its canvas.
template <typename Draw>
auto SizedDraw(const render::PictureSettings& settings, Spelling spelling, Draw&& draw) {
  // The settings are checked before drawing, so a refusal of the settings leaves as that refusal.
  // Only memory that gives out during the draw is reported with the canvas's width and height; a
  // bad_alloc from the check itself reaches Guard.
  const render::CheckedPicture checked = render::CheckOnePicture(settings);
  try {
    return draw();
  } catch (const std::bad_alloc&) {
    throw Refused(render::PictureOutOfMemory(checked.values.CanvasWidth, checked.values.CanvasHeight, spelling));
  }
}

// The grey levels are moved out of drawn rather than copied, which is why drawn is taken as an
// rvalue; the size and the pair counts are copied.
Picture PictureOf(render::OnePicture&& drawn, Spelling spelling) {
  Picture picture;
  picture.seed = drawn.seed;
  picture.warnings = Spelled(drawn.warnings, spelling);
  picture.width = drawn.stimulus.picture.width;
  picture.height = drawn.stimulus.picture.height;
  picture.grey = std::move(drawn.stimulus.picture.levels);
  picture.pairs_drawn = drawn.stimulus.pairs_drawn;
  picture.signal_pairs_drawn = drawn.stimulus.signal_pairs_drawn;
  return picture;
}

}  // namespace

// Builds a BadType refusal whose message reads "keyword: must be accepted, not given", for example
// "sn: must be a whole number, not text".
Refusal TypeRefusal(std::string_view keyword, std::string_view accepted, std::string_view given) {
  Refusal refusal;
  refusal.kind = RefusalKind::BadType;
  refusal.keyword = std::string(keyword);
  refusal.message = refusal.keyword + ": must be " + std::string(accepted) + ", not " + std::string(given);
  return refusal;
}

// Lets code outside this file run work under the same translation of exceptions, with its result
// discarded.
void Guarded(Spelling spelling, const std::function<void()>& work) { Guard(spelling, work); }

Picture DrawPicture(const Call& call) {
  return Guard(call.spelling, [&] {
    const render::PictureSettings settings = render::SettingsOfKeywords(call.keywords);
    return SizedDraw(settings, call.spelling, [&] {
      return PictureOf(render::DrawOnePicture(settings, false, call.cancel), call.spelling);
    });
  });
}

Picture LookAtPicture(const Call& call, const std::function<void(const PictureView&)>& look) {
  return Guard(call.spelling, [&] {
    const render::PictureSettings settings = render::SettingsOfKeywords(call.keywords);
    return SizedDraw(settings, call.spelling, [&] {
      render::OnePicture drawn = render::LookAtOnePicture(
          settings, false, render::PictureForm::SurfaceWherePlain,
          [&](const render::Stimulus& stimulus, const DrawingSurface* surface, render::Stimulus&) {
            // The view shows the drawing surface's pixels, with black's pixel value, when a
            // surface is given, and otherwise the stimulus's grey levels. In both cases look sees
            // it before the Picture is built from drawn.
            PictureView view;
            if (surface != nullptr) {
              view.width = surface->Width();
              view.height = surface->Height();
              view.pixels = surface->Pixels().data();
              view.black = ToPixel(kBlack);
            } else {
              view.width = stimulus.picture.width;
              view.height = stimulus.picture.height;
              view.grey = stimulus.picture.levels.data();
            }
            look(view);
          },
          call.cancel);
      return PictureOf(std::move(drawn), call.spelling);
    });
  });
}

const std::vector<PairColumnInfo>& PairColumns() {
  // Built once, on the first call, from the core's column declarations. Each PairColumn's info
  // pointer therefore stays valid and matches the declarations by index.
  static const std::vector<PairColumnInfo> columns = [] {
    std::vector<PairColumnInfo> infos;
    for (const render::PairColumnDeclaration& declared : render::PairColumnDeclarations())
      infos.push_back(declared.info);
    return infos;
  }();
  return columns;
}

Pairs DrawPairs(const Call& call) {
  return Guard(call.spelling, [&] {
    const render::PictureSettings settings = render::SettingsOfKeywords(call.keywords);
    return SizedDraw(settings, call.spelling, [&] {
      const render::OnePicture drawn = render::DrawOnePicture(settings, true, call.cancel);
      const render::Stimulus& stimulus = drawn.stimulus;
      Pairs pairs;
      pairs.seed = drawn.seed;
      pairs.warnings = Spelled(drawn.warnings, call.spelling);
      pairs.count = stimulus.pairs.size();
      const std::vector<PairColumnInfo>& infos = PairColumns();
      // Index c serves both infos and the declarations, which PairColumns built one for one and in
      // the same order.
      for (size_t c = 0; c < infos.size(); ++c) {
        const render::PairColumnDeclaration& declared = render::PairColumnDeclarations()[c];
        PairColumn column;
        column.info = &infos[c];
        // Each value is read as a double and narrowed to the column's type: Int32 truncates toward
        // zero, Bool and Code are kept as bytes, and Float64 stays as it is.
        column.type = render::TypeIn(declared.info, stimulus);
        for (size_t k = 0; k < pairs.count; ++k) {
          const double value = declared.read(stimulus, k);
          switch (column.type) {
            case ColumnType::Int32: column.whole.push_back(static_cast<int32_t>(value)); break;
            case ColumnType::Float64: column.real.push_back(value); break;
            case ColumnType::Bool:
            case ColumnType::Code: column.small.push_back(static_cast<uint8_t>(value)); break;
          }
        }
        pairs.columns.push_back(std::move(column));
      }
      return pairs;
    });
  });
}

DotCentres DrawDotCentres(const Call& call) {
  return Guard(call.spelling, [&] {
    const render::PictureSettings settings = render::SettingsOfKeywords(call.keywords);
    return SizedDraw(settings, call.spelling, [&] {
      const render::OnePicture drawn = render::DrawOnePicture(settings, true, call.cancel);
      const render::Stimulus& stimulus = drawn.stimulus;
      DotCentres centres;
      centres.seed = drawn.seed;
      centres.warnings = Spelled(drawn.warnings, call.spelling);
      const auto put = [&](double x, double y, bool white) {
        centres.x.push_back(x);
        centres.y.push_back(y);
        centres.white.push_back(white ? 1 : 0);
      };
      // P1 is white for kPairWhite and kPairWhiteBlack, and P2 for kPairWhite and kPairBlackWhite;
      // every other code gives a black dot.
      const auto p1_white = [](uint8_t c) { return c == render::kPairWhite || c == render::kPairWhiteBlack; };
      const auto p2_white = [](uint8_t c) { return c == render::kPairWhite || c == render::kPairBlackWhite; };
      // Pairs at exact positions give their turned dots' centres directly, and only for the dots
      // that are shown.
      if (render::PositionsOf(settings.research, settings.pair_style) == render::Positions::Exact) {
        for (const render::ExactPair& p : stimulus.exact) {
          if (p.p1_shown) put(p.p1_x, p.p1_y, p1_white(p.polarity));
          if (p.p2_shown) put(p.p2_x, p.p2_y, p2_white(p.polarity));
        }
      } else {
        // An end point is the top-left corner of its dot's square.
        const double half = render::CheckOnePicture(settings).values.DotSize / 2.0;
        // Pairs not drawn are skipped, and each drawn one gives both of its dots. With a dot size
        // of 3, an end point at (10, 20) gives the centre (11.5, 21.5).
        for (const render::PairRecord& r : stimulus.pairs) {
          if (!r.drawn) continue;
          put(r.p1_x + half, r.p1_y + half, p1_white(r.polarity));
          put(r.p2_x + half, r.p2_y + half, p2_white(r.polarity));
        }
      }
      return centres;
    });
  });
}

std::vector<std::string> PolarityWords() {
  std::vector<std::string> words;
  // One word per polarity code, codes 0 to 3 in order.
  for (uint8_t code = 0; code < 4; ++code) words.emplace_back(render::PolarityWord(code));
  return words;
}

uint32_t FrameCount(const Value& count, Spelling spelling) {
  return Guard(spelling, [&] {
    // A count outside 1 to kMaxFrames is refused under the name frames, so the checked value fits
    // a uint32_t.
    return static_cast<uint32_t>(render::WholeOrRefuse("frames", count, 1, render::kMaxFrames, "of frames"));
  });
}

Frames DrawFrames(const Value& count, const Call& call, const std::function<void(const FrameShape&)>& start,
                  const std::function<void(uint32_t frame, const uint8_t* grey)>& take) {
  // The count is checked before the keywords are read, so a bad count is refused on its own.
  const uint32_t n = FrameCount(count, call.spelling);
  return Guard(call.spelling, [&] {
    render::SequenceOptions sequence;
    const render::PictureSettings settings = render::SettingsOfKeywords(call.keywords, &sequence);
    const render::CheckedPicture checked = render::CheckOnePicture(settings);
    render::CheckLifetime(settings, sequence.lifetime);
    FrameShape shape;
    shape.count = n;
    shape.width = checked.values.CanvasWidth;
    shape.height = checked.values.CanvasHeight;
    // The byte count is formed in 64 bits: 100000 frames of 1000 by 1000 make 10^11 bytes, which
    // is past 32 bits.
    shape.bytes = uint64_t{n} * uint64_t(shape.width) * uint64_t(shape.height);
    try {
      // start learns the frames' shape before any frame is drawn. If it runs out of memory, the
      // refusal names that shape; anything else it throws leaves through Guard's rules.
      start(shape);
    } catch (const std::bad_alloc&) {
      throw Refused(render::FramesOutOfMemory(shape, call.spelling));
    }
    Frames frames;
    const render::SequenceInfo info = SizedDraw(settings, call.spelling, [&] {
      // Each frame's pair counts are kept here, and its grey levels are handed to take as the
      // frame is drawn, so the frames themselves are not collected.
      return render::DrawFrames(settings, n, sequence.lifetime, call.cancel,
                                [&](uint32_t f, const render::Stimulus& frame) {
                                  frames.pairs_drawn.push_back(frame.pairs_drawn);
                                  frames.signal_pairs_drawn.push_back(frame.signal_pairs_drawn);
                                  take(f, frame.picture.levels.data());
                                });
    });
    frames.seed = info.seed;
    frames.warnings = Spelled(info.warnings, call.spelling);
    return frames;
  });
}

std::vector<uint32_t> RepeatSeeds(const Value& seed, const Value& n, Spelling spelling) {
  return Guard(spelling, [&] {
    // Seed k of the repeats is DerivedSeed(from, k) for the Repeat use; a count of 0 gives no
    // seeds.
    const auto from = static_cast<uint32_t>(render::WholeOrRefuse("seed", seed, 0, UINT32_MAX));
    const auto count = static_cast<uint32_t>(render::WholeOrRefuse("n", n, 0, render::kMaxPictures));
    std::vector<uint32_t> seeds(count);
    for (uint32_t k = 0; k < count; ++k) seeds[k] = render::DerivedSeed(from, k, render::SeedUse::Repeat);
    return seeds;
  });
}

std::vector<uint32_t> FrameSeeds(const Value& seed, const Value& first, const Value& n, Spelling spelling) {
  return Guard(spelling, [&] {
    const auto from = static_cast<uint32_t>(render::WholeOrRefuse("seed", seed, 0, UINT32_MAX));
    const auto frame = render::WholeOrRefuse("frame", first, 0, UINT32_MAX);
    const auto count = render::WholeOrRefuse("n", n, 0, render::kMaxFrames);
    // The frames run from frame to frame + count - 1, and the last must not pass 4294967295.
    // Starting at frame 4294967290, 6 frames reach exactly that frame and 7 are refused.
    if (frame + count > uint64_t{UINT32_MAX} + 1) {
      render::Refuse("n", n, "a count of frames that ends at frame 4294967295 or before");
    }
    std::vector<uint32_t> seeds(count);
    // Each seed is FrameSeed of its own frame number, as FrameDrawer uses it. These therefore
    // match the frames of a sequence drawn with that seed and no lifetime.
    for (uint64_t k = 0; k < count; ++k) seeds[k] = render::FrameSeed(from, static_cast<uint32_t>(frame + k));
    return seeds;
  });
}

std::vector<uint8_t> BmpFile(int32_t width, int32_t height, const uint8_t* grey, size_t size) {
  // This check is made outside Guard and refused as a bad argument. Width and height must be
  // non-negative, and their product, taken in 64 bits, must equal the number of grey levels given.
  if (width < 0 || height < 0 || uint64_t(width) * uint64_t(height) != size) {
    Refusal refusal;
    refusal.kind = RefusalKind::BadArgument;
    refusal.message = "the picture's grey levels (" + std::to_string(size) + ") do not fill its width and height (" +
                      std::to_string(width) + " x " + std::to_string(height) + ")";
    throw Refused(refusal);
  }
  return Guard(Spelling::Keyword, [&] {
    std::vector<uint32_t> pixels(size);
    // Each grey level becomes an opaque pixel with that level in all three colour bytes: grey 0x80
    // gives 0xFF808080.
    for (size_t k = 0; k < size; ++k) pixels[k] = 0xFF000000u | (uint32_t{grey[k]} * 0x010101u);
    std::vector<uint8_t> bytes;
    EncodeBmp(width, height, pixels.data(), bytes);
    return bytes;
  });
}

std::optional<int32_t> FieldInteger(const std::string& text, std::string* message) {
  // Returns the whole number, or nothing with a not-a-number message stored in message when one is
  // given.
  if (const std::optional<int32_t> n = TryStrToInt(text)) return n;
  if (message != nullptr) *message = msg::NotANumber(text);
  return std::nullopt;
}

std::vector<std::string> SettingKeywords(bool sequence) {
  std::vector<std::string> keywords;
  for (const render::OptionSpec& entry : render::OptionTable()) {
    // Picture keywords are always listed, and sequence keywords only when sequence is true, in the
    // option table's order.
    if (entry.scope == render::OptionScope::Picture || (sequence && entry.scope == render::OptionScope::Sequence)) {
      keywords.push_back(entry.Keyword());
    }
  }
  return keywords;
}

std::string Version() { return std::string(kVersion); }

}  // namespace vorlane::api
