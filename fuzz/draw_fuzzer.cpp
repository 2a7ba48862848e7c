// Arbitrary texts in the eight numeric fields and arbitrary selector values:
// a fresh dot field and each of the three draws must end in a picture or in
// one of the tool's messages, never a crash, a hang or an access outside an
// array.
//
// Input: the eight field texts, each ended by a newline, in the order canvas
// width, canvas height, block x, block y, dot size, shift distance, phi, S/N
// ratio; then up to 12 bytes for the three selectors (pair style, field shape,
// stimulus type) as little-endian 32-bit values.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "failure.h"
#include "int32_math.h"
#include "int_conversion.h"
#include "pattern_engine.h"

namespace {

using namespace vorlane;

constexpr Field kOrder[] = {Field::CanvasWidth, Field::CanvasHeight, Field::BlockSizeX, Field::BlockSizeY,
                            Field::DotSize,     Field::ShiftDistance, Field::Phi,       Field::SNRatio};

class FuzzForm : public SettingsForm {
 public:
  std::string FieldText(std::string_view control) const override { return texts.at(std::string(control)); }
  int32_t SelectorIndex(std::string_view control) const override { return selectors.at(std::string(control)); }
  void SetStimulusType(int32_t type) override { selectors["RadioGroup2"] = type; }
  std::map<std::string, std::string> texts;
  std::map<std::string, int32_t> selectors;
};

// The fuzzer explores logic, not memory or sheer pixel counts: settings whose
// surface or grids would take more than a few megabytes, or whose pictures
// would have every pair's line cross a very wide surface, are left to the
// out-of-memory tests and the benchmarks.
bool SmallEnough(const FuzzForm& form) {
  const auto value = [&](Field f) { return TryStrToInt(form.texts.at(std::string(Info(f).control))); };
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
  FuzzForm form;
  size_t pos = 0;
  for (Field f : kOrder) {
    std::string text;
    while (pos < size && data[pos] != '\n') text.push_back(static_cast<char>(data[pos++]));
    if (pos < size) ++pos;
    form.texts[std::string(Info(f).control)] = text;
  }
  int32_t selector[3] = {kDefaultPairStyle, kDefaultFieldShape, kDefaultStimulusType};
  for (int n = 0; n < 3 && pos + 4 <= size; ++n, pos += 4) std::memcpy(&selector[n], data + pos, 4);
  form.selectors = {{"RadioGroup1", selector[0]}, {"RadioGroup3", selector[1]}, {"RadioGroup2", selector[2]}};
  if (!SmallEnough(form)) return -1;

  std::set<std::string> messages = {msg::kDivisionByZero, msg::kIntOverflow, msg::kInvalidFloatOp,
                                    msg::kOutOfResources};
  for (const auto& [control, text] : form.texts) messages.insert(msg::NotANumber(text));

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
      continue;
    }
    // A picture: the canvas size (nothing below zero), black pairs on white.
    const int32_t w = std::max(StrToInt(form.texts.at("Edit7")), 0);
    const int32_t h = std::max(StrToInt(form.texts.at("Edit8")), 0);
    if (surface.Width() != w || surface.Height() != h) std::abort();
    for (uint32_t p : surface.Pixels())
      if (p != 0xFF000000u && p != 0xFFFFFFFFu) std::abort();
  }
  return 0;
}
