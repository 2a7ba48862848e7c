#pragma once
// The stimulus settings live only as the texts and selections of the window's
// controls. The engine reads them afresh, by what they mean (a Field or a
// Selector), at the moment each is needed, through SettingsForm; the window
// implements it and alone knows which of its controls holds which setting.
// The renderer, the tests, the benchmark and the fuzzer implement it in
// memory.
//
// kFields below is the one list of the eight numeric fields: their names,
// the window's default texts, the renderer's options and the manifest's
// columns all come from it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "field.h"

namespace vorlane {

class SettingsForm {
 public:
  virtual ~SettingsForm() = default;
  // The text the numeric field shows, exactly as typed.
  virtual std::string FieldText(Field field) const = 0;
  // The item the selector shows (-1 for none).
  virtual int32_t SelectorIndex(Selector selector) const = 0;
  // Makes the stimulus-type selector show the type. When that changes its
  // selection, the selector's click handler runs at once, before this returns;
  // it draws the type from its beginning to its end (the nested draw).
  virtual void SetStimulusType(int32_t type) = 0;
};

// What the program knows about one numeric field.
struct FieldInfo {
  Field field;
  std::string_view name;          // as in StimulusSettings and in the tests' read logs
  std::string_view default_text;  // what the window shows at start
  std::string_view option;        // the renderer's command-line option
  std::string_view column;        // the manifest's column
};

// In the order of Field, which is also the order of the manifest's columns.
inline constexpr std::array<FieldInfo, kFieldCount> kFields{{
    {Field::CanvasWidth, "CanvasWidth", "600", "--canvas-width", "canvas_width"},
    {Field::CanvasHeight, "CanvasHeight", "600", "--canvas-height", "canvas_height"},
    {Field::BlockSizeX, "BlockSizeX", "10", "--block-size-x", "block_size_x"},
    {Field::BlockSizeY, "BlockSizeY", "10", "--block-size-y", "block_size_y"},
    {Field::DotSize, "DotSize", "2", "--dot-size", "dot_size"},
    {Field::ShiftDistance, "ShiftDistance", "10", "--shift-distance", "shift_distance"},
    {Field::Phi, "Phi", "60", "--phi", "phi"},
    {Field::SNRatio, "SNRatio", "100", "--sn-ratio", "sn_ratio"},
}};

// Info() indexes kFields by the enumerator: each row must sit at its own place.
constexpr bool FieldsInEnumOrder() {
  for (size_t i = 0; i < kFields.size(); ++i) {
    if (kFields[i].field != static_cast<Field>(i)) return false;
  }
  return true;
}
static_assert(FieldsInEnumOrder(), "kFields must list the fields in the order of enum Field");

constexpr const FieldInfo& Info(Field f) { return kFields[static_cast<size_t>(f)]; }

// The value of a field's default text. The defaults are plain decimal numbers,
// so this needs none of the integer conversion's other forms.
constexpr int32_t DefaultValue(Field f) {
  int32_t value = 0;
  for (char c : Info(f).default_text) value = value * 10 + (c - '0');
  return value;
}
constexpr bool DefaultsArePlainDecimals() {
  for (const FieldInfo& info : kFields) {
    if (info.default_text.empty() || info.default_text.size() > 9) return false;
    for (char c : info.default_text) {
      if (c < '0' || c > '9') return false;
    }
  }
  return true;
}
static_assert(DefaultsArePlainDecimals(), "DefaultValue reads only plain decimal defaults");

inline constexpr int32_t kDefaultPairStyle = 0;     // dots
inline constexpr int32_t kDefaultFieldShape = 1;    // circular
inline constexpr int32_t kDefaultStimulusType = 0;  // spiral

// The selectors' defaults, indexed by Selector.
inline constexpr std::array<int32_t, kSelectorCount> kSelectorDefaults{kDefaultPairStyle, kDefaultFieldShape,
                                                                       kDefaultStimulusType};

enum PairStyle : int32_t { kDots = 0, kLines = 1 };
enum FieldShape : int32_t { kSquare = 0, kCircular = 1 };
enum StimulusType : int32_t { kSpiral = 0, kParallel = 1, kHyperbolic = 2 };

// The eight numbers that one draw uses, as read; the window's defaults until
// then.
struct StimulusSettings {
  int32_t CanvasWidth = DefaultValue(Field::CanvasWidth);
  int32_t CanvasHeight = DefaultValue(Field::CanvasHeight);
  int32_t BlockSizeX = DefaultValue(Field::BlockSizeX);
  int32_t BlockSizeY = DefaultValue(Field::BlockSizeY);
  int32_t DotSize = DefaultValue(Field::DotSize);
  int32_t ShiftDistance = DefaultValue(Field::ShiftDistance);
  int32_t Phi = DefaultValue(Field::Phi);
  int32_t SNRatio = DefaultValue(Field::SNRatio);

  // The number of a field, for code that walks kFields.
  int32_t Value(Field f) const;
  void Set(Field f, int32_t value);
};

// Reads one numeric field by the read rule: its text, converted at once;
// "'%s' は数値ではありません" (naming the field) when it does not convert.
int32_t ReadField(const SettingsForm& form, Field field);
inline int32_t ReadSelector(const SettingsForm& form, Selector selector) { return form.SelectorIndex(selector); }

}  // namespace vorlane
