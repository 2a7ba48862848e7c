#pragma once
// The stimulus settings live only as the texts and selections of the window's
// controls. The engine reads them afresh, by control name, at the moment each
// is needed, through this interface; the window implements it, and tests use
// an in-memory form.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vorlane {

class SettingsForm {
 public:
  virtual ~SettingsForm() = default;
  // The text of the edit field of that name ("Edit1" ... "Edit11").
  virtual std::string FieldText(std::string_view control) const = 0;
  // The selected item of the selector of that name ("RadioGroup1" ... "RadioGroup3").
  virtual int32_t SelectorIndex(std::string_view control) const = 0;
  // Makes the stimulus-type selector show the type. When that changes its
  // selection, the selector's click handler runs at once, before this returns;
  // it draws the type from its beginning to its end (the nested draw).
  virtual void SetStimulusType(int32_t type) = 0;
};

enum class Field { CanvasWidth, CanvasHeight, BlockSizeX, BlockSizeY, DotSize, ShiftDistance, Phi, SNRatio };
enum class Selector { PairStyle, FieldShape, StimulusType };

struct FieldInfo {
  std::string_view control;
  std::string_view default_text;
};

constexpr FieldInfo Info(Field f) {
  constexpr std::array<FieldInfo, 8> kFields{{
      {"Edit7", "600"},  // CanvasWidth
      {"Edit8", "600"},  // CanvasHeight
      {"Edit1", "10"},   // BlockSizeX
      {"Edit2", "10"},   // BlockSizeY
      {"Edit6", "2"},    // DotSize
      {"Edit3", "10"},   // ShiftDistance
      {"Edit4", "60"},   // Phi
      {"Edit9", "100"},  // SNRatio
  }};
  return kFields[static_cast<size_t>(f)];
}

constexpr std::string_view ControlName(Selector s) {
  switch (s) {
    case Selector::PairStyle: return "RadioGroup1";
    case Selector::FieldShape: return "RadioGroup3";
    case Selector::StimulusType: return "RadioGroup2";
  }
  return "";
}

inline constexpr int32_t kDefaultPairStyle = 0;     // dots
inline constexpr int32_t kDefaultFieldShape = 1;    // circular
inline constexpr int32_t kDefaultStimulusType = 0;  // spiral

enum PairStyle : int32_t { kDots = 0, kLines = 1 };
enum FieldShape : int32_t { kSquare = 0, kCircular = 1 };
enum StimulusType : int32_t { kSpiral = 0, kParallel = 1, kHyperbolic = 2 };

// The eight numbers that one draw uses, as read.
struct StimulusSettings {
  int32_t CanvasWidth = 600;
  int32_t CanvasHeight = 600;
  int32_t BlockSizeX = 10;
  int32_t BlockSizeY = 10;
  int32_t DotSize = 2;
  int32_t ShiftDistance = 10;
  int32_t Phi = 60;
  int32_t SNRatio = 100;
};

// Reads one numeric field by the read rule: its text, converted at once;
// "'%s' は数値ではありません" when it does not convert.
int32_t ReadField(const SettingsForm& form, Field field);
inline int32_t ReadSelector(const SettingsForm& form, Selector selector) {
  return form.SelectorIndex(ControlName(selector));
}

}  // namespace vorlane
