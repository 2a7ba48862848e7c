#pragma once
// The main window: every setting as the text of an edit field or the choice of
// a selector, the draw, save and ramp commands, the picture, the two ramp
// timers and the close button. It owns the dot field (through its engine) and,
// through Image1, the drawing surface.
//
// Which control holds what:
//   Edit7, Edit8    canvas width, height        Edit9         signal-noise ratio (%)
//   Edit1, Edit2    block size x, y             Edit11        ramp step (%)
//   Edit6           dot size                    Edit10        ramp interval (ms)
//   Edit3           shift distance              Edit5         file name of the save
//   Edit4           phi (degrees)
//   RadioGroup1     pair style (dots, lines)
//   RadioGroup2     stimulus type (spiral, parallel, hyperbolic)
//   RadioGroup3     field shape (square, circular)
// The controls keep the numbered names of the window's layout (kind and
// number; handlers after control and event, as Button1Click, Timer1Timer), so
// that this class, the layout it is built from and the window tests name each
// control alike. The numbers stay inside ui/: the engine asks for a Field or a
// Selector, and EditOf and GroupOf are the one place that maps them.
#include <QObject>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

#include "controls.h"
#include "pattern_engine.h"
#include "random_source.h"
#include "settings.h"

class TForm1 : public vorlane::ui::Form, public vorlane::SettingsForm {
 public:
  // The clock seeds the random source at every new dot field; none means the
  // system clock. Every draw command that completes writes the renderer's
  // command line for its picture to `draw_record` (draw_record.h); none means
  // standard output. The creation event draws the spiral before this returns.
  explicit TForm1(vorlane::Clock* clock = nullptr, std::ostream* draw_record = nullptr);
  ~TForm1() override;

  // Draw commands (left column).
  vorlane::ui::Button* Button1;
  vorlane::ui::Button* Button7;
  vorlane::ui::Button* Button8;
  // Selectors.
  vorlane::ui::RadioGroup* RadioGroup1;
  vorlane::ui::RadioGroup* RadioGroup2;
  vorlane::ui::RadioGroup* RadioGroup3;
  // Numeric fields of the pattern, with their caption and unit labels.
  vorlane::ui::Label* Label5;
  vorlane::ui::Edit* Edit4;
  vorlane::ui::Label* Label6;
  vorlane::ui::Label* Label16;
  vorlane::ui::Edit* Edit9;
  vorlane::ui::Label* Label17;
  vorlane::ui::Label* Label11;
  vorlane::ui::Edit* Edit7;
  vorlane::ui::Label* Label13;
  vorlane::ui::Label* Label12;
  vorlane::ui::Edit* Edit8;
  vorlane::ui::Label* Label14;
  vorlane::ui::Label* Label1;
  vorlane::ui::Edit* Edit1;
  vorlane::ui::Label* Label8;
  vorlane::ui::Label* Label2;
  vorlane::ui::Edit* Edit2;
  vorlane::ui::Label* Label7;
  vorlane::ui::Label* Label10;
  vorlane::ui::Edit* Edit6;
  vorlane::ui::Label* Label15;
  vorlane::ui::Label* Label3;
  vorlane::ui::Edit* Edit3;
  vorlane::ui::Label* Label4;
  // Ramp controls.
  vorlane::ui::Button* Button5;
  vorlane::ui::Button* Button4;
  vorlane::ui::Button* Button6;
  vorlane::ui::Label* Label21;
  vorlane::ui::Edit* Edit11;
  vorlane::ui::Label* Label22;
  vorlane::ui::Label* Label19;
  vorlane::ui::Edit* Edit10;
  vorlane::ui::Label* Label18;
  vorlane::ui::Timer* Timer1;
  vorlane::ui::Timer* Timer2;
  // Save controls.
  vorlane::ui::Button* Button3;
  vorlane::ui::Label* Label9;
  vorlane::ui::Edit* Edit5;
  // Others.
  vorlane::ui::CloseButton* BitBtn1;
  vorlane::ui::Image* Image1;
  vorlane::ui::Button* Button2;

  // Handlers. Each takes the event's sender and ignores it.
  void Button1Click(QObject* Sender);  // spiral; also the creation event and four labels
  void Button7Click(QObject* Sender);  // parallel
  void Button8Click(QObject* Sender);  // hyperbolic
  void Button2Click(QObject* Sender);  // a new dot field alone
  void Button3Click(QObject* Sender);  // save the picture under the name in Edit5
  void RadioGroup1Click(QObject* Sender);
  void RadioGroup2Click(QObject* Sender);
  void RadioGroup3Click(QObject* Sender);
  void Button4Click(QObject* Sender);  // start the upward ramp
  void Button6Click(QObject* Sender);  // start the downward ramp
  void Button5Click(QObject* Sender);  // stop both ramps
  void Timer1Timer(QObject* Sender);   // one upward step, or the upward ramp's end
  void Timer2Timer(QObject* Sender);   // one downward step, or the downward ramp's end

  // What the engine reads and sets.
  std::string FieldText(vorlane::Field field) const override;
  int32_t SelectorIndex(vorlane::Selector selector) const override;
  void SetStimulusType(int32_t type) override;

  // The control that holds a setting: the one place that knows which
  // numbered control means what.
  vorlane::ui::Edit* EditOf(vorlane::Field field) const;
  vorlane::ui::RadioGroup* GroupOf(vorlane::Selector selector) const;

  vorlane::PatternEngine& Engine() { return *engine_; }

 protected:
  void CommandEnded() override;
  void PaintNow() override;
  void showEvent(QShowEvent* event) override;

 private:
  // The draw command of the stimulus type (0 spiral, 1 parallel, 2 hyperbolic).
  void DrawCommand(int32_t type);
  // The engine's draw of the type, and, for a command's own draw (not the one
  // nested in it by a change of the stimulus type), its record line.
  void DrawAndRecord(vorlane::StimulusType type);
  // What the two ramps share: a start at the interval in Edit10 with the
  // focus on the stop button; the end at a bound with the focus back on
  // Button1; a step that writes the next ratio into Edit9 and redraws.
  void StartRamp(vorlane::ui::Timer* timer);
  void EndRamp(vorlane::ui::Timer* timer);
  void RampTo(int32_t sn);
  void BuildControls();
  // Gives the window its outer size once the frame is known; false while there
  // is no frame.
  bool MatchOuterSize();

  vorlane::SystemClock system_clock_;
  vorlane::RandomSource random_;
  std::unique_ptr<vorlane::PatternEngine> engine_;
  std::ostream& draw_record_;
  // True while a draw runs: a draw that starts meanwhile is the nested one.
  bool drawing_ = false;
  bool outer_size_matched_ = false;
};

extern TForm1* Form1;
