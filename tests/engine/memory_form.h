#pragma once
// An in-memory window for engine tests: field texts and selector indexes by
// what they mean, a log of the fields read, and a stimulus-type selector whose
// change runs a nested draw.
#include <functional>
#include <map>
#include <string>

#include "settings.h"

namespace vorlane::testing {

class MemoryForm : public SettingsForm {
 public:
  MemoryForm() {
    for (const FieldInfo& info : kFields) texts[info.field] = std::string(info.default_text);
    for (Selector s : {Selector::PairStyle, Selector::FieldShape, Selector::StimulusType}) {
      selectors[s] = kSelectorDefaults[static_cast<size_t>(s)];
    }
  }

  void Set(Field f, const std::string& text) { texts[f] = text; }
  void Set(Selector s, int32_t index) { selectors[s] = index; }

  // Each read is logged by the field's name: "DotSize BlockSizeX ...".
  std::string FieldText(Field field) const override {
    ++field_reads;
    read_log += std::string(Info(field).name) + " ";
    return texts.at(field);
  }
  int32_t SelectorIndex(Selector selector) const override { return selectors.at(selector); }
  void SetStimulusType(int32_t type) override {
    auto& current = selectors[Selector::StimulusType];
    if (current == type) return;
    current = type;
    ++type_changes;
    if (on_type_change) on_type_change(type);
  }

  std::map<Field, std::string> texts;
  std::map<Selector, int32_t> selectors;
  std::function<void(int32_t)> on_type_change;
  int type_changes = 0;
  mutable int field_reads = 0;
  mutable std::string read_log;
};

}  // namespace vorlane::testing
