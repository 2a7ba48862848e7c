// Arbitrary texts in the eight numeric fields and arbitrary selector values:
// a fresh dot field and each of the three draws must end in a picture or in
// one of the tool's messages, never a crash, a hang or an access outside an
// array.
//
// Input: the field texts, each ended by a newline, in the order of kFields
// (canvas width, canvas height, block x, block y, dot size, shift distance,
// phi, S/N ratio); then up to 12 bytes for the three selectors in the order of
// Selector (pair style, field shape, stimulus type) as little-endian 32-bit
// values.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "failure.h"
#include "int32_math.h"
#include "int_conversion.h"
#include "memory_form.h"
#include "pattern_engine.h"

namespace {

using namespace vorlane;

// The fuzzer explores logic, not memory or sheer pixel counts: settings whose
// surface or grids would take more than a few megabytes, or whose pictures
// would have every pair's line cross a very wide surface, are left to the
// out-of-memory tests and the benchmarks.
bool SmallEnough(const MemoryForm& form) {
  const auto value = [&](Field f) { return TryStrToInt(form.FieldText(f)); };
  const auto w = value(Field::CanvasWidth), h = value(Field::CanvasHeight);
  const auto bx = value(Field::BlockSizeX), by = value(Field::BlockSizeY);
  if (!w || !h || !bx || !by) return true;  // fails before any allocation
  const int64_t width = std::max(*w, 0), height = std::max(*h, 0);
  if (width * height > 1'000'000) return false;
  const auto count = [](int32_t size, int32_t block) -> int64_t {
    if (block == 0 || (size == INT32_MIN && block == -1)) return 0;
    return std::max(size / block, 0);
  };
  const int64_t cells = count(*w, *bx) * count(*h, *by);
  return cells <= 100'000 && cells * std::max(width, height) <= 50'000'000;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryForm form;
  size_t pos = 0;
  for (const FieldInfo& info : kFields) {
    std::string text;
    while (pos < size && data[pos] != '\n') text.push_back(static_cast<char>(data[pos++]));
    if (pos < size) ++pos;
    form.Set(info.field, text);
  }
  for (Selector s : {Selector::PairStyle, Selector::FieldShape, Selector::StimulusType}) {
    if (pos + 4 > size) break;
    int32_t index;
    std::memcpy(&index, data + pos, 4);
    pos += 4;
    form.Set(s, index);
  }
  if (!SmallEnough(form)) return -1;

  std::set<std::string> messages = {msg::kDivisionByZero, msg::kIntOverflow, msg::kInvalidFloatOp,
                                    msg::kOutOfResources};
  for (const FieldInfo& info : kFields) messages.insert(msg::NotANumber(form.Text(info.field)));

  DrawingSurface surface(600, 600);
  FixedClock clock(static_cast<uint32_t>(size * 2654435761u));
  RandomSource random(clock);
  PatternEngine engine(form, surface, random);
  for (int step = 0; step < 4; ++step) {
    try {
      if (step == 0) {
        engine.NewDotField();
      } else {
        engine.Draw(static_cast<StimulusType>(step - 1));
      }
    } catch (const Failure& f) {
      if (!messages.count(f.message())) {
        std::fprintf(stderr, "unexpected message: %s\n", f.what());
        std::abort();
      }
      // A text that does not convert names its field, and it is that field's text.
      if (f.message().find("は数値ではありません") != std::string::npos &&
          (f.fields().size() != 1 || f.message() != msg::NotANumber(form.Text(f.fields()[0])))) {
        std::fprintf(stderr, "a failure that names the wrong field: %s\n", f.what());
        std::abort();
      }
      continue;
    }
    // A picture: the canvas size (nothing below zero), black pairs on white.
    const int32_t w = std::max(StrToInt(form.FieldText(Field::CanvasWidth)), 0);
    const int32_t h = std::max(StrToInt(form.FieldText(Field::CanvasHeight)), 0);
    if (surface.Width() != w || surface.Height() != h) std::abort();
    for (uint32_t p : surface.Pixels())
      if (p != 0xFF000000u && p != 0xFFFFFFFFu) std::abort();
  }
  return 0;
}
