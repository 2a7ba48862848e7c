#pragma once
// The settings form of the batch renderer: the texts and selections the
// window's controls would show. Its stimulus-type selector already shows the
// type before each draw, so a draw is one pass and setting the type only
// stores it.
#include <array>
#include <string>

#include "settings.h"

namespace vorlane::render {

// The picture the window holds when it first shows: its start-up draw's
// 600 x 600. The renderer's surface starts from it, so that the first draw
// resizes from where the window's first draw does.
inline constexpr int32_t kStartPictureWidth = 600;
inline constexpr int32_t kStartPictureHeight = 600;

class RenderForm : public SettingsForm {
 public:
  RenderForm() {
    for (const FieldInfo& info : kFields) SetText(info.field, std::string(info.default_text));
  }

  void SetText(Field field, std::string text) { texts_[static_cast<size_t>(field)] = std::move(text); }
  void SetSelector(Selector selector, int32_t index) { selectors_[static_cast<size_t>(selector)] = index; }

  std::string FieldText(Field field) const override { return texts_[static_cast<size_t>(field)]; }
  int32_t SelectorIndex(Selector selector) const override { return selectors_[static_cast<size_t>(selector)]; }
  void SetStimulusType(int32_t type) override { SetSelector(Selector::StimulusType, type); }

 private:
  std::array<std::string, kFieldCount> texts_;                         // indexed by Field
  std::array<int32_t, kSelectorCount> selectors_ = kSelectorDefaults;  // indexed by Selector
};

}  // namespace vorlane::render
