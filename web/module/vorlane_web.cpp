// The WebAssembly module behind vorlane.js: the core's front door for
// JavaScript, with the Python module's settings, defaults, seeds, validation
// and messages. Every entry point answers with a plain object; a refused
// call answers {error: {kind, keyword, nearest, message}}, which api.js (the
// module's JavaScript side) throws as a VorlaneError (or a TypeError, kind
// "type").
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "vorlane/vorlane.h"

namespace vorlane::web {
namespace {

using emscripten::val;

// The refusal as JavaScript catches it: kind "unknownSetting", "badValue",
// "outOfMemory" or "type".
val ErrorOf(const api::Refusal& refusal) {
  static const char* const kKinds[] = {"unknownSetting", "type", "badValue", "badValue", "outOfMemory"};
  val error = val::object();
  error.set("kind", std::string(kKinds[static_cast<int>(refusal.kind)]));
  error.set("keyword", refusal.keyword);
  error.set("message", refusal.message);
  if (refusal.kind == api::RefusalKind::UnknownSetting) error.set("nearest", refusal.nearest);
  val answer = val::object();
  answer.set("error", error);
  return answer;
}

// Runs an entry point; a refusal becomes the error object.
template <typename Body>
val Answer(Body body) {
  try {
    return body();
  } catch (const api::Refused& e) {
    return ErrorOf(e.refusal());
  }
}

// A value as the option takes it: a string as the command line holds it, a
// safe integer as a whole number, any other number (a fraction, or a whole
// number beyond 2^53, which the option then refuses as out of range) as a
// double; a BigInt by its digits, as Python passes a number beyond 64 bits.
api::Value ValueOf(const std::string& keyword, const val& value) {
  const std::string type = value.typeOf().as<std::string>();
  if (type == "string") return value.as<std::string>();
  if (type == "number") {
    const double d = value.as<double>();
    if (val::global("Number").call<bool>("isSafeInteger", value)) return static_cast<int64_t>(d);
    return d;
  }
  if (type == "bigint") return value.call<std::string>("toString");
  throw api::Refused(api::TypeRefusal(keyword, "a string or a number", value.isNull() ? "null" : type));
}

api::Call ReadSettings(const val& settings) {
  api::Call call;
  if (!settings.isUndefined() && !settings.isNull()) {
    const val keys = val::global("Object").call<val>("keys", settings);
    const int n = keys["length"].as<int>();
    for (int k = 0; k < n; ++k) {
      const std::string keyword = keys[k].as<std::string>();
      const val value = settings[keyword];
      if (value.isUndefined()) continue;  // as if not given: {seed: undefined} draws a fresh seed
      call.keywords.emplace_back(keyword, ValueOf(keyword, value));
    }
  }
  return call;
}

val Texts(const std::vector<std::string>& texts) {
  val array = val::array();
  for (const std::string& text : texts) array.call<void>("push", text);
  return array;
}

// A copy of the bytes as a JavaScript typed array of the given kind: the
// memory view lives only until the module's memory next grows.
template <typename T>
val CopyOf(const T* data, size_t n) {
  return val(emscripten::typed_memory_view(n, data)).call<val>("slice");
}

// The levels as RGBA (ImageData's layout: red, green, blue, alpha for each
// pixel, top row first): bytes R, G, B, 255 in memory, one little-endian
// word a pixel.
const std::vector<uint32_t>& Rgba(const uint8_t* grey, size_t size) {
  static std::vector<uint32_t> rgba;
  rgba.resize(size);
  for (size_t k = 0; k < size; ++k) rgba[k] = 0xFF000000u | (uint32_t{grey[k]} * 0x010101u);
  return rgba;
}

// A picture as grey levels and as RGBA.
val PictureOf(int32_t width, int32_t height, const uint8_t* grey) {
  const size_t size = size_t(width) * size_t(height);
  val out = val::object();
  out.set("width", width);
  out.set("height", height);
  out.set("grey", CopyOf(grey, size));
  const auto* bytes = reinterpret_cast<const uint8_t*>(Rgba(grey, size).data());
  out.set("rgba", val::global("Uint8ClampedArray").new_(CopyOf(bytes, size * 4)["buffer"]));
  return out;
}

// The seed, the pairs counted and the warnings of a picture.
void Describe(val& out, const api::Picture& picture) {
  out.set("seed", picture.seed);
  out.set("pairs_drawn", double(picture.pairs_drawn));
  out.set("signal_pairs_drawn", double(picture.signal_pairs_drawn));
  out.set("warnings", Texts(picture.warnings));
}

val Render(val settings) {
  return Answer([&] {
    const api::Picture drawn = api::DrawPicture(ReadSettings(settings));
    val out = PictureOf(drawn.width, drawn.height, drawn.grey.data());
    Describe(out, drawn);
    return out;
  });
}

// The picture drawn into RGBA bytes the caller holds (an ImageData's data):
// a page that shows frame after frame reuses one array instead of taking
// fresh memory for every frame, which the browser must first map and clear.
val RenderInto(val target, val settings) {
  return Answer([&] {
    const api::Picture drawn = api::DrawPicture(ReadSettings(settings));
    const size_t needed = drawn.grey.size() * 4;
    const double held = target["length"].as<double>();
    if (held != double(needed)) {
      api::Refusal refusal;
      refusal.kind = api::RefusalKind::BadArgument;
      refusal.message = "renderInto(): the target holds " + std::to_string(static_cast<int64_t>(held)) +
                        " bytes; the picture needs " + std::to_string(drawn.width) + " x " +
                        std::to_string(drawn.height) + " x 4 = " + std::to_string(needed);
      throw api::Refused(refusal);
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(Rgba(drawn.grey.data(), drawn.grey.size()).data());
    target.call<void>("set", val(emscripten::typed_memory_view(needed, bytes)));
    val out = val::object();
    out.set("width", drawn.width);
    out.set("height", drawn.height);
    Describe(out, drawn);
    return out;
  });
}

// The columns of the pairs file, with the Python module's names and types:
// places as Int32Array pixels, or at exact positions as Float64Array; the
// bool columns as Uint8Array 0 or 1; polarity as the codes of POLARITIES.
val PairColumns(const api::Pairs& pairs) {
  val columns = val::object();
  for (const api::PairColumn& column : pairs.columns) {
    const std::string name(column.info->name);
    switch (column.type) {
      case api::ColumnType::Int32: columns.set(name, CopyOf(column.whole.data(), column.whole.size())); break;
      case api::ColumnType::Float64: columns.set(name, CopyOf(column.real.data(), column.real.size())); break;
      case api::ColumnType::Bool:
      case api::ColumnType::Code: columns.set(name, CopyOf(column.small.data(), column.small.size())); break;
    }
  }
  return columns;
}

val Pairs(val settings) {
  return Answer([&] {
    const api::Pairs drawn = api::DrawPairs(ReadSettings(settings));
    val out = val::object();
    out.set("columns", PairColumns(drawn));
    out.set("seed", drawn.seed);
    out.set("warnings", Texts(drawn.warnings));
    return out;
  });
}

// The frames of a dynamic pattern, lifetime among the settings; of each
// frame the pairs drawn and the signal pairs among them.
val Frames(val count, val settings) {
  return Answer([&] {
    val frames = val::array();
    int32_t width = 0, height = 0;
    const api::Frames drawn = api::DrawFrames(
        ValueOf("frames", count), ReadSettings(settings),
        [&](const api::FrameShape& shape) {
          width = shape.width;
          height = shape.height;
        },
        [&](uint32_t, const uint8_t* grey) { frames.call<void>("push", PictureOf(width, height, grey)); });
    val out = val::object();
    out.set("frames", frames);
    out.set("seed", drawn.seed);
    val pairs = val::array(), signal = val::array();
    for (size_t f = 0; f < drawn.pairs_drawn.size(); ++f) {
      pairs.call<void>("push", double(drawn.pairs_drawn[f]));
      signal.call<void>("push", double(drawn.signal_pairs_drawn[f]));
    }
    out.set("pairs_drawn", pairs);
    out.set("signal_pairs_drawn", signal);
    out.set("warnings", Texts(drawn.warnings));
    return out;
  });
}

// A whole number of pixels, as bmp() takes a picture's width and height.
int32_t Side(const std::string& name, const val& value) {
  const bool whole = value.typeOf().as<std::string>() == "number" &&
                     val::global("Number").call<bool>("isSafeInteger", value) && value.as<double>() >= 0 &&
                     value.as<double>() <= INT32_MAX;
  if (!whole) {
    api::Refusal refusal;
    refusal.keyword = name;
    refusal.message = name + ": the picture's " + name + " must be a whole number of pixels from 0 to 2147483647";
    throw api::Refused(refusal);
  }
  return static_cast<int32_t>(value.as<double>());
}

// The window's BMP file of a picture: 32 bits per pixel, rows bottom-up, each
// grey level L as blue, green and red L (black and white for the window's own
// pictures, so the very bytes its save command writes).
val Bmp(val width, val height, val grey) {
  return Answer([&] {
    const int32_t w = Side("width", width), h = Side("height", height);
    if (!grey.instanceof(val::global("Uint8Array")) && !grey.instanceof(val::global("Uint8ClampedArray"))) {
      throw api::Refused(api::TypeRefusal("grey", "a Uint8Array of grey levels", grey.typeOf().as<std::string>()));
    }
    std::vector<uint8_t> levels(grey["length"].as<size_t>());
    val(emscripten::typed_memory_view(levels.size(), levels.data())).call<void>("set", grey);
    const std::vector<uint8_t> bytes = api::BmpFile(w, h, levels.data(), levels.size());
    val out = val::object();
    out.set("bytes", CopyOf(bytes.data(), bytes.size()));
    return out;
  });
}

val Seeds(val seed, val n) {
  return Answer([&] {
    const std::vector<uint32_t> seeds =
        api::RepeatSeeds(ValueOf("seed", seed), ValueOf("n", n), api::Spelling::Keyword);
    val out = val::object();
    out.set("seeds", val::array(seeds.begin(), seeds.end()));
    return out;
  });
}

val FrameSeed(val seed, val frame) {
  return Answer([&] {
    const std::vector<uint32_t> seeds =
        api::FrameSeeds(ValueOf("seed", seed), ValueOf("frame", frame), int64_t{1}, api::Spelling::Keyword);
    val out = val::object();
    out.set("seed", seeds.front());
    return out;
  });
}

val Polarities() {
  val words = val::array();
  for (const std::string& word : api::PolarityWords()) words.call<void>("push", word);
  return words;
}

// A field's text as the window reads it for the ramp (leading spaces, a
// decimal or "$1F"-style hexadecimal 32-bit integer), or null with the
// window's message when it is none.
val FieldInteger(const std::string& text) {
  val out = val::object();
  std::string message;
  if (const std::optional<int32_t> n = api::FieldInteger(text, &message)) {
    out.set("value", *n);
  } else {
    out.set("value", val::null());
    out.set("message", message);
  }
  return out;
}

std::string Version() { return api::Version(); }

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
  emscripten::function("deriveFrameSeed", &FrameSeed);
  emscripten::function("polarityWords", &Polarities);
  emscripten::function("fieldInteger", &FieldInteger);
  emscripten::function("version", &Version);
}
