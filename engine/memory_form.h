#pragma once
// A window held in memory: the texts of the numeric fields and the selections
// of the selectors, by what they mean. The renderer, the tests, the
// benchmarks and the fuzzer draw with it.
#include <array>
#include <functional>
#include <string>

#include "settings.h"

namespace vorlane {

class MemoryForm : public SettingsForm {
 public:
  // The window's defaults.
  MemoryForm() {
    for (const FieldInfo& info : kFields) Set(info.field, std::string(info.default_text));
  }

  void Set(Field f, std::string text) { texts_[static_cast<size_t>(f)] = std::move(text); }
  void Set(Selector s, int32_t index) { selectors_[static_cast<size_t>(s)] = index; }
  const std::string& Text(Field f) const { return texts_[static_cast<size_t>(f)]; }
  int32_t Selected(Selector s) const { return selectors_[static_cast<size_t>(s)]; }

  std::string FieldText(Field f) const override {
    ++field_reads;
    if (log_reads) read_log += std::string(Info(f).name) + " ";
    return Text(f);
  }
  int32_t SelectorIndex(Selector s) const override { return Selected(s); }
  // As the window's selector: a new type is selected and, when it differs
  // from the one shown, the change handler runs at once (the nested draw).
  void SetStimulusType(int32_t type) override {
    int32_t& current = selectors_[static_cast<size_t>(Selector::StimulusType)];
    if (current == type) return;
    current = type;
    ++type_changes;
    if (on_type_change) on_type_change(type);
  }

  // Runs inside SetStimulusType when the type changes.
  std::function<void(int32_t)> on_type_change;
  int type_changes = 0;
  // Every field read is counted; with log_reads each is also logged by the
  // field's name: "DotSize BlockSizeX ...".
  bool log_reads = false;
  mutable int field_reads = 0;
  mutable std::string read_log;

 private:
  std::array<std::string, kFieldCount> texts_;
  std::array<int32_t, kSelectorCount> selectors_ = kSelectorDefaults;
};

}  // namespace vorlane
