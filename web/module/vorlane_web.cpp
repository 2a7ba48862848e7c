// The WebAssembly module behind vorlane.js: the core's pictures, pairs, frames
// and seeds for JavaScript, with the Python module's settings, defaults,
// seeds, validation and messages. Every entry point answers with a plain
// object; a refused call answers {error: {kind, keyword, message}}, which
// api.js (the module's JavaScript side) throws as an Error.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cmath>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bmp_file.h"
#include "failure.h"
#include "frames.h"
#include "int_conversion.h"
#include "messages.h"
#include "one_picture.h"
#include "option_table.h"
#include "place_columns.h"
#include "seeds.h"
#include "version.h"

namespace vorlane::web {
namespace {

using emscripten::val;

// What JavaScript catches: kind is "unknownSetting", "badValue" or "type".
val ErrorOf(const std::string& kind, const std::string& keyword, const std::string& message) {
  val error = val::object();
  error.set("kind", kind);
  error.set("keyword", keyword);
  error.set("message", message);
  val answer = val::object();
  answer.set("error", error);
  return answer;
}

struct TypeRefused {
  std::string keyword, message;
};

// A value as the option takes it: a string as the command line holds it, a
// safe integer as a whole number, any other number (a fraction, or a whole
// number beyond 2^53, which the option then refuses as out of range) as a
// double; a BigInt by its digits, as Python passes a number beyond 64 bits.
render::OptionValue ValueOf(const std::string& function, const std::string& keyword, const val& value) {
  const std::string type = value.typeOf().as<std::string>();
  if (type == "string") return value.as<std::string>();
  if (type == "number") {
    const double d = value.as<double>();
    if (val::global("Number").call<bool>("isSafeInteger", value)) return static_cast<int64_t>(d);
    return d;
  }
  if (type == "bigint") return value.call<std::string>("toString");
  throw TypeRefused{keyword, function + "(): setting '" + keyword + "' must be a string or a number, not " + type};
}

render::PictureSettings ReadSettings(const std::string& function, const val& settings) {
  std::vector<std::pair<std::string, render::OptionValue>> keywords;
  if (!settings.isUndefined() && !settings.isNull()) {
    const val keys = val::global("Object").call<val>("keys", settings);
    const int n = keys["length"].as<int>();
    for (int k = 0; k < n; ++k) {
      const std::string keyword = keys[k].as<std::string>();
      const val value = settings[keyword];
      if (value.isUndefined()) continue;  // as if not given: {seed: undefined} draws a fresh seed
      keywords.emplace_back(keyword, ValueOf(function, keyword, value));
    }
  }
  return render::SettingsOfKeywords(keywords);
}

// The error object of whatever a call threw, worded as the Python module
// words it.
val ErrorOfCurrent(const std::string& function) {
  try {
    throw;
  } catch (const TypeRefused& e) {
    return ErrorOf("type", e.keyword, e.message);
  } catch (const render::UnknownSetting& e) {
    std::string message = function + "() got an unexpected setting '" + e.keyword() + "'";
    if (!e.nearest().empty()) message += "; did you mean '" + e.nearest() + "'?";
    val answer = ErrorOf("unknownSetting", e.keyword(), message);
    answer["error"].set("nearest", e.nearest());
    return answer;
  } catch (const render::OptionError& e) {
    return ErrorOf("badValue", render::Spell(e.option(), render::Spelling::Python),
                   render::DescribeOptionError(e, render::Spelling::Python));
  } catch (const Failure& e) {
    const std::string keyword =
        e.fields().empty() ? "" : render::Spell(render::OptionOf(e.fields().front()).name, render::Spelling::Python);
    return ErrorOf("badValue", keyword, render::DescribeFailure(e, render::Spelling::Python));
  } catch (const render::UsageError& e) {
    return ErrorOf("badValue", "", e.what());
  } catch (const std::bad_alloc&) {
    return ErrorOf("badValue", "", std::string(function) + "(): " + msg::kOutOfResources);
  }
}

val Warnings(const std::vector<render::Warning>& warnings) {
  val texts = val::array();
  for (const render::Warning& warning : warnings) {
    texts.call<void>("push", render::DescribeWarning(warning, render::Spelling::Python));
  }
  return texts;
}

// A copy of the bytes as a JavaScript typed array of the given kind: the
// memory view lives only until the module's memory next grows.
template <typename T>
val CopyOf(const T* data, size_t n) {
  return val(emscripten::typed_memory_view(n, data)).call<val>("slice");
}

// The picture as grey levels and as RGBA (ImageData's layout: red, green,
// blue, alpha for each pixel, top row first).
val PictureOf(const render::GreyPicture& picture) {
  static std::vector<uint32_t> rgba;
  rgba.resize(picture.levels.size());
  // Bytes R, G, B, 255 in memory: one little-endian word.
  for (size_t k = 0; k < rgba.size(); ++k) rgba[k] = 0xFF000000u | (uint32_t{picture.levels[k]} * 0x010101u);
  val out = val::object();
  out.set("width", picture.width);
  out.set("height", picture.height);
  out.set("grey", CopyOf(picture.levels.data(), picture.levels.size()));
  const auto* bytes = reinterpret_cast<const uint8_t*>(rgba.data());
  out.set("rgba", val::global("Uint8ClampedArray").new_(CopyOf(bytes, rgba.size() * 4)["buffer"]));
  return out;
}

template <typename Record, typename Read>
val Column(const std::vector<Record>& records, Read read) {
  using T = decltype(read(records.front()));
  std::vector<T> cells(records.size());
  for (size_t k = 0; k < records.size(); ++k) cells[k] = read(records[k]);
  return CopyOf(cells.data(), cells.size());
}

// The columns of the renderer's pairs file, with the Python module's names and
// types: places as Int32Array pixels, or at exact positions as Float64Array;
// signal, drawn, p1_shown and p2_shown as Uint8Array 0 or 1; polarity as the
// codes of POLARITIES.
val PairColumns(const render::Stimulus& stimulus) {
  using render::ExactPair;
  using render::PairRecord;
  const std::vector<PairRecord>& pairs = stimulus.pairs;
  const std::vector<ExactPair>& exact = stimulus.exact;
  val columns = val::object();
  columns.set("column", Column(pairs, [](const PairRecord& r) { return r.column; }));
  columns.set("row", Column(pairs, [](const PairRecord& r) { return r.row; }));
  for (const render::PlaceColumn& place : render::kPlaceColumns) {
    if (exact.empty()) {
      columns.set(place.name, Column(pairs, [m = place.whole](const PairRecord& r) { return r.*m; }));
    } else {
      columns.set(place.name, Column(exact, [m = place.exact](const ExactPair& p) { return p.*m; }));
    }
  }
  columns.set("angle", Column(pairs, [](const PairRecord& r) { return r.angle; }));
  columns.set("signal", Column(pairs, [](const PairRecord& r) { return uint8_t{r.signal}; }));
  columns.set("drawn", Column(pairs, [](const PairRecord& r) { return uint8_t{r.drawn}; }));
  columns.set("polarity", Column(pairs, [](const PairRecord& r) { return r.polarity; }));
  if (exact.empty()) {
    columns.set("p1_shown", Column(pairs, [](const PairRecord& r) { return uint8_t{r.drawn}; }));
    columns.set("p2_shown", Column(pairs, [](const PairRecord& r) { return uint8_t{r.drawn}; }));
  } else {
    columns.set("p1_shown", Column(exact, [](const ExactPair& p) { return uint8_t{p.p1_shown}; }));
    columns.set("p2_shown", Column(exact, [](const ExactPair& p) { return uint8_t{p.p2_shown}; }));
  }
  return columns;
}

val Render(val settings) {
  try {
    const render::OnePicture drawn = render::DrawOnePicture(ReadSettings("render", settings), false);
    val out = PictureOf(drawn.stimulus.picture);
    out.set("seed", drawn.seed);
    out.set("warnings", Warnings(drawn.warnings));
    return out;
  } catch (...) {
    return ErrorOfCurrent("render");
  }
}

// The picture drawn into RGBA bytes the caller holds (an ImageData's data):
// a page that shows frame after frame reuses one array instead of taking
// fresh memory for every frame, which the browser must first map and clear.
val RenderInto(val target, val settings) {
  try {
    const render::OnePicture drawn = render::DrawOnePicture(ReadSettings("renderInto", settings), false);
    const render::GreyPicture& picture = drawn.stimulus.picture;
    const size_t needed = picture.levels.size() * 4;
    const double held = target["length"].as<double>();
    if (held != double(needed)) {
      return ErrorOf("badValue", "",
                     "renderInto(): the target holds " + std::to_string(static_cast<int64_t>(held)) +
                         " bytes; the picture needs " + std::to_string(picture.width) + " x " +
                         std::to_string(picture.height) + " x 4 = " + std::to_string(needed));
    }
    static std::vector<uint32_t> rgba;
    rgba.resize(picture.levels.size());
    for (size_t k = 0; k < rgba.size(); ++k) rgba[k] = 0xFF000000u | (uint32_t{picture.levels[k]} * 0x010101u);
    target.call<void>("set", val(emscripten::typed_memory_view(needed, reinterpret_cast<const uint8_t*>(rgba.data()))));
    val out = val::object();
    out.set("width", picture.width);
    out.set("height", picture.height);
    out.set("seed", drawn.seed);
    out.set("warnings", Warnings(drawn.warnings));
    return out;
  } catch (...) {
    return ErrorOfCurrent("renderInto");
  }
}

val Pairs(val settings) {
  try {
    const render::OnePicture drawn = render::DrawOnePicture(ReadSettings("pairs", settings), true);
    val out = val::object();
    out.set("columns", PairColumns(drawn.stimulus));
    out.set("seed", drawn.seed);
    out.set("warnings", Warnings(drawn.warnings));
    return out;
  } catch (...) {
    return ErrorOfCurrent("pairs");
  }
}

val Frames(double count, val settings) {
  try {
    const render::PictureSettings read = ReadSettings("frames", settings);
    // The count as the core checks it: a fraction or a value beyond 32 bits
    // is refused with the core's own message.
    if (!(count >= 1 && count <= render::kMaxFrames && std::floor(count) == count)) {
      throw render::OptionError("frames", "a whole number of frames from 1 to " + std::to_string(render::kMaxFrames) +
                                              " is needed, not " + val(count).call<std::string>("toString"));
    }
    const render::FrameSequence sequence = render::DrawFrames(read, static_cast<uint32_t>(count));
    val frames = val::array();
    for (const render::GreyPicture& frame : sequence.frames) frames.call<void>("push", PictureOf(frame));
    val out = val::object();
    out.set("frames", frames);
    out.set("seed", sequence.seed);
    out.set("warnings", Warnings(sequence.warnings));
    return out;
  } catch (...) {
    return ErrorOfCurrent("frames");
  }
}

// The window's BMP file of a picture: 32 bits per pixel, rows bottom-up, each
// grey level L as blue, green and red L (black and white for the window's own
// pictures, so the very bytes its save command writes).
val Bmp(int32_t width, int32_t height, const std::string& grey) {
  if (width < 0 || height < 0 || int64_t{width} * height != static_cast<int64_t>(grey.size())) {
    return ErrorOf("badValue", "", "bmp(): the picture's grey levels do not fill its width and height");
  }
  std::vector<uint32_t> pixels(grey.size());
  for (size_t k = 0; k < pixels.size(); ++k) {
    pixels[k] = 0xFF000000u | (uint32_t{static_cast<uint8_t>(grey[k])} * 0x010101u);
  }
  std::vector<uint8_t> bytes;
  EncodeBmp(width, height, pixels.data(), bytes);
  val out = val::object();
  out.set("bytes", CopyOf(bytes.data(), bytes.size()));
  return out;
}

val Seeds(double seed, double n) {
  if (!(seed >= 0 && seed <= UINT32_MAX && std::floor(seed) == seed)) {
    return ErrorOf("badValue", "seed", "seeds(): seed must be a whole number from 0 to 4294967295");
  }
  if (!(n >= 0 && n <= render::kMaxPictures && std::floor(n) == n)) {
    return ErrorOf("badValue", "n",
                   "seeds(): n must be a whole number from 0 to " + std::to_string(render::kMaxPictures));
  }
  val seeds = val::array();
  for (uint32_t k = 0; k < static_cast<uint32_t>(n); ++k) {
    seeds.call<void>("push", render::DerivedSeed(static_cast<uint32_t>(seed), k, render::SeedUse::Repeat));
  }
  return seeds;
}

uint32_t FrameSeedOf(uint32_t seed, uint32_t frame) { return render::FrameSeed(seed, frame); }

val Polarities() {
  val words = val::array();
  for (uint8_t code = 0; code < 4; ++code) words.call<void>("push", std::string(render::PolarityWord(code)));
  return words;
}

// A field's text as the window reads it for the ramp (leading spaces, a
// decimal or "$1F"-style hexadecimal 32-bit integer), or null with the
// window's message when it is none.
val FieldInteger(const std::string& text) {
  val out = val::object();
  if (const std::optional<int32_t> n = TryStrToInt(text)) {
    out.set("value", *n);
  } else {
    out.set("value", val::null());
    out.set("message", msg::NotANumber(text));
  }
  return out;
}

std::string Version() { return std::string(kVersion); }

}  // namespace
}  // namespace vorlane::web

EMSCRIPTEN_BINDINGS(vorlane) {
  using namespace vorlane::web;
  emscripten::function("drawPicture", &Render);
  emscripten::function("drawPictureInto", &RenderInto);
  emscripten::function("drawPairs", &Pairs);
  emscripten::function("drawFrames", &Frames);
  emscripten::function("encodeBmp", &Bmp);
  emscripten::function("derivedSeeds", &Seeds);
  emscripten::function("frameSeed", &FrameSeedOf);
  emscripten::function("polarityWords", &Polarities);
  emscripten::function("fieldInteger", &FieldInteger);
  emscripten::function("version", &Version);
}
