#pragma once
// An in-memory window for engine tests: field texts and selector indexes by
// control name, and a stimulus-type selector whose change runs a nested draw.
#include <functional>
#include <map>
#include <string>

#include "settings.h"

namespace vorlane::testing {

class MemoryForm : public SettingsForm {
 public:
  MemoryForm() {
    for (Field f : {Field::CanvasWidth, Field::CanvasHeight, Field::BlockSizeX, Field::BlockSizeY, Field::DotSize,
                    Field::ShiftDistance, Field::Phi, Field::SNRatio}) {
      texts[std::string(Info(f).control)] = std::string(Info(f).default_text);
    }
    selectors["RadioGroup1"] = kDefaultPairStyle;
    selectors["RadioGroup2"] = kDefaultStimulusType;
    selectors["RadioGroup3"] = kDefaultFieldShape;
  }

  void Set(Field f, const std::string& text) { texts[std::string(Info(f).control)] = text; }
  void Set(Selector s, int32_t index) { selectors[std::string(ControlName(s))] = index; }

  std::string FieldText(std::string_view control) const override {
    ++field_reads;
    read_log += std::string(control) + " ";
    return texts.at(std::string(control));
  }
  int32_t SelectorIndex(std::string_view control) const override { return selectors.at(std::string(control)); }
  void SetStimulusType(int32_t type) override {
    auto& current = selectors["RadioGroup2"];
    if (current == type) return;
    current = type;
    ++type_changes;
    if (on_type_change) on_type_change(type);
  }

  std::map<std::string, std::string> texts;
  std::map<std::string, int32_t> selectors;
  std::function<void(int32_t)> on_type_change;
  int type_changes = 0;
  mutable int field_reads = 0;
  mutable std::string read_log;
};

}  // namespace vorlane::testing
