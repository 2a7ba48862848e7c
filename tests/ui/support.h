#pragma once
// What the window tests share: a record of the error boxes shown, a clock that
// counts the new dot fields, and the picture the engine draws on its own for
// the same settings.
#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

#include "error_box.h"
#include "memory_form.h"
#include "pattern_engine.h"
#include "random_source.h"

namespace vorlane::testing {

// Records every error box instead of showing it. `during` runs while the box
// is "open", e.g. to let events through as a modal box would.
struct BoxRecorder {
  struct Box {
    QString caption, text;
  };
  std::vector<Box> boxes;
  std::function<void()> during;
  int open = 0, most_open = 0;

  BoxRecorder() {
    previous_ = ui::SetErrorReporter([this](const QString& caption, const QString& text) {
      boxes.push_back({caption, text});
      most_open = std::max(most_open, ++open);
      if (during) during();
      --open;
    });
  }
  ~BoxRecorder() { ui::SetErrorReporter(previous_); }
  QStringList Texts() const {
    QStringList texts;
    for (const auto& b : boxes) texts << b.text;
    return texts;
  }

 private:
  ui::ErrorReporter previous_;
};

// Always the same time of day, so that every new dot field is the same; counts
// the readings, one per new dot field.
class CountingClock : public Clock {
 public:
  explicit CountingClock(uint32_t ms = 12345678) : ms_(ms) {}
  uint32_t MillisecondsSinceMidnight() override {
    ++reads;
    if (on_read) on_read();
    return ms_;
  }
  int reads = 0;
  std::function<void()> on_read;

 private:
  uint32_t ms_;
};

// The picture a draw command of `type` leaves, computed by the engine alone on
// an in-memory form with the same settings and clock: with `selected` shown at
// the start, so that a different type includes the nested draw.
inline std::vector<uint32_t> ExpectedPicture(MemoryForm form, StimulusType type, int32_t selected,
                                             uint32_t ms = 12345678) {
  FixedClock clock(ms);
  RandomSource random(clock);
  DrawingSurface surface(600, 600);
  PatternEngine engine(form, surface, random);
  form.Set(Selector::StimulusType, selected);
  form.on_type_change = [&](int32_t t) { engine.Draw(static_cast<StimulusType>(t)); };
  engine.Draw(type);
  return surface.Pixels();
}

}  // namespace vorlane::testing
