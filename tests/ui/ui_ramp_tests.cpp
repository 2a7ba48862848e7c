// The signal-to-noise ramp: starting, stepping, ending and stopping, the
// failures of each, and the ramp on the real timers.
#include <QRadioButton>
#include <QTest>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "form1.h"
#include "support.h"

using namespace vorlane;
using vorlane::testing::BoxRecorder;
using vorlane::testing::CountingClock;
using Ratios = std::vector<std::string>;
Q_DECLARE_METATYPE(Ratios)

namespace {

// Counts the paints of a widget.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

}  // namespace

class RampTests : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void steps_data();
  void steps();
  void startReadsTheIntervalMovesTheFocusAndDrawsNothing();
  void badIntervalLeavesTheTimerAndTheFocus();
  void stopEndsBothRamps();
  void typedValueAndNewTypeTakeEffectAtTheNextStep();
  void bothRampsActOnTheSameField();
  void failingTicks();

  void rampOnTheRealTimerShowsEveryStep();
  void zeroOrNegativeIntervalNeverSteps();
  void failingRampOpensOneErrorBoxAtATime();

 private:
  // Ticks the timer as its system timer would, until the ramp ends or `max`
  // ticks; returns the tick that ended it, or 0.
  int Run(ui::Timer* timer, int max) {
    for (int tick = 1; tick <= max; ++tick) {
      timer->Tick();
      if (!timer->Enabled()) return tick;
    }
    return 0;
  }

  std::unique_ptr<BoxRecorder> boxes_;
  std::unique_ptr<CountingClock> clock_;
  std::unique_ptr<TForm1> form_;
  Ratios drawn_;  // the ratio in Edit9 at each new dot field
};

void RampTests::init() {
  // The pause a person gets after an error box has a test of its own.
  ui::Timer::SetPauseAfterErrorBox(0);
  boxes_ = std::make_unique<BoxRecorder>();
  clock_ = std::make_unique<CountingClock>();
  form_ = std::make_unique<TForm1>(clock_.get());
  // A small canvas keeps the many draws quick; the ramp does not depend on it.
  form_->Edit7->setText("120");
  form_->Edit8->setText("120");
  drawn_.clear();
  clock_->on_read = [this] { drawn_.push_back(form_->Edit9->Text()); };
}

void RampTests::cleanup() {
  form_.reset();
  clock_.reset();
  boxes_.reset();
  ui::Timer::SetPauseAfterErrorBox(1000);
}

// ---------------------------------------------------------------- steps

void RampTests::steps_data() {
  QTest::addColumn<bool>("up");
  QTest::addColumn<QString>("ratio");
  QTest::addColumn<QString>("step");
  QTest::addColumn<Ratios>("expected");  // the ratios drawn, in order
  QTest::addColumn<int>("end");          // the tick that ends the ramp; 0: still running

  auto range = [](int from, int to, int by) {
    Ratios r;
    for (int v = from; by > 0 ? v <= to : v >= to; v += by) r.push_back(std::to_string(v));
    return r;
  };
  QTest::newRow("up from 0") << true << "0"
                             << "5" << range(5, 100, 5) << 21;
  QTest::newRow("up from 3 ends at 98") << true << "3"
                                        << "5" << range(8, 98, 5) << 20;
  QTest::newRow("up from 97") << true << "97"
                              << "5" << Ratios{} << 1;
  QTest::newRow("up from the default 100") << true << "100"
                                           << "5" << Ratios{} << 1;
  QTest::newRow("up from above 100") << true << "120"
                                     << "5" << Ratios{} << 1;
  QTest::newRow("up from hex text") << true << "$5A"
                                    << "5" << Ratios{"95", "100"} << 3;
  QTest::newRow("down from the default 100") << false << "100"
                                             << "5" << range(95, 0, -5) << 21;
  QTest::newRow("down from above 100") << false << "120"
                                       << "5" << range(115, 0, -5) << 25;
  QTest::newRow("down from 3 ends at 3") << false << "3"
                                         << "5" << Ratios{} << 1;
  QTest::newRow("up step 0 runs") << true << "100"
                                  << "0" << Ratios(8, "100") << 0;
  QTest::newRow("up step 0 above 100") << true << "101"
                                       << "0" << Ratios{} << 1;
  QTest::newRow("down step 0 runs") << false << "0"
                                    << "0" << Ratios(8, "0") << 0;
  QTest::newRow("down step 0 below 0") << false << "-1"
                                       << "0" << Ratios{} << 1;
  QTest::newRow("up negative step lowers") << true << "105"
                                           << "-5" << range(100, 65, -5) << 0;
  QTest::newRow("up negative step above 100+d") << true << "106"
                                                << "-5" << Ratios{} << 1;
  QTest::newRow("down negative step raises") << false << "-5"
                                             << "-5" << range(0, 35, 5) << 0;
  QTest::newRow("down negative step below -d") << false << "-6"
                                               << "-5" << Ratios{} << 1;
  QTest::newRow("down wraps at the top") << false << "2147483647"
                                         << "-1" << Ratios{"-2147483648"} << 2;
  QTest::newRow("up bound wraps") << true << "0"
                                  << "-2147483648" << Ratios{} << 1;
  QTest::newRow("up from the bottom") << true << "-2147483648"
                                      << "2147483647" << Ratios{"-1"} << 2;
}

void RampTests::steps() {
  QFETCH(bool, up);
  QFETCH(QString, ratio);
  QFETCH(QString, step);
  QFETCH(Ratios, expected);
  QFETCH(int, end);
  TForm1& f = *form_;
  f.Edit9->setText(ratio);
  f.Edit11->setText(step);
  QTest::mouseClick(up ? f.Button4 : f.Button6, Qt::LeftButton);
  ui::Timer* timer = up ? f.Timer1 : f.Timer2;
  QVERIFY(timer->Enabled());
  QVERIFY(drawn_.empty());  // nothing at the start

  const int max = end > 0 ? end + 5 : static_cast<int>(expected.size());
  QCOMPARE(Run(timer, max), end);
  QCOMPARE(drawn_, expected);
  QVERIFY(boxes_->boxes.empty());
  // The field and the picture keep the last step's state.
  QCOMPARE(f.Edit9->Text(), expected.empty() ? ratio.toStdString() : expected.back());
  if (end > 0) {
    QVERIFY(!f.Timer1->Enabled() && !f.Timer2->Enabled());
    QCOMPARE(f.focusWidget(), f.Button1);
  } else {
    QCOMPARE(f.focusWidget(), f.Button5);
  }
}

void RampTests::startReadsTheIntervalMovesTheFocusAndDrawsNothing() {
  TForm1& f = *form_;
  f.Edit10->setText("1500");
  QTest::mouseClick(f.Button4, Qt::LeftButton);
  QVERIFY(f.Timer1->Enabled() && f.Timer1->Counting());
  QCOMPARE(f.Timer1->Interval(), 1500);
  QVERIFY(!f.Timer2->Enabled());
  QCOMPARE(f.focusWidget(), f.Button5);
  QVERIFY(drawn_.empty());

  // Edit10 counts only at a start.
  f.Edit10->setText("700");
  QCOMPARE(f.Timer1->Interval(), 1500);
  QTest::mouseClick(f.Button6, Qt::LeftButton);  // does not stop the other
  QVERIFY(f.Timer1->Enabled() && f.Timer2->Enabled());
  QCOMPARE(f.Timer1->Interval(), 1500);
  QCOMPARE(f.Timer2->Interval(), 700);

  // After a ramp ends, Enter on the focused Button1 draws a spiral, switching
  // the type back.
  QTest::mouseClick(f.RadioGroup2->Item(2), Qt::LeftButton);
  f.Edit9->setText("100");
  f.Timer1->Tick();
  QCOMPARE(f.focusWidget(), f.Button1);
  drawn_.clear();
  QTest::keyClick(f.Button1, Qt::Key_Return);
  QCOMPARE(drawn_.size(), size_t{2});
  QCOMPARE(f.RadioGroup2->ItemIndex(), 0);
}

void RampTests::badIntervalLeavesTheTimerAndTheFocus() {
  TForm1& f = *form_;
  f.BitBtn1->setFocus();
  f.Edit10->setText("2s");
  f.Button6->click();
  QCOMPARE(boxes_->Texts(), QStringList{"'2s' は数値ではありません."});
  QVERIFY(!f.Timer2->Enabled());
  QCOMPARE(f.focusWidget(), f.BitBtn1);

  // A running ramp goes on with its old interval.
  f.Edit10->setText("900");
  f.Button6->click();
  f.BitBtn1->setFocus();
  f.Edit10->setText("");
  f.Button6->click();
  QCOMPARE(boxes_->boxes.size(), size_t{2});
  QVERIFY(f.Timer2->Enabled() && f.Timer2->Counting());
  QCOMPARE(f.Timer2->Interval(), 900);
  QCOMPARE(f.focusWidget(), f.BitBtn1);
}

void RampTests::stopEndsBothRamps() {
  TForm1& f = *form_;
  f.Edit9->setText("50");
  QTest::mouseClick(f.Button5, Qt::LeftButton);  // idle: only the focus moves
  QCOMPARE(f.focusWidget(), f.Button1);
  QTest::mouseClick(f.Button4, Qt::LeftButton);
  QTest::mouseClick(f.Button6, Qt::LeftButton);
  f.Timer1->Tick();
  QTest::mouseClick(f.Button5, Qt::LeftButton);
  QVERIFY(!f.Timer1->Enabled() && !f.Timer2->Enabled());
  QVERIFY(!f.Timer1->Counting() && !f.Timer2->Counting());
  QCOMPARE(f.focusWidget(), f.Button1);
  QCOMPARE(f.Edit9->Text(), std::string("55"));
  QCOMPARE(drawn_, Ratios{"55"});
}

void RampTests::typedValueAndNewTypeTakeEffectAtTheNextStep() {
  TForm1& f = *form_;
  QTest::mouseClick(f.Button6, Qt::LeftButton);
  f.Timer2->Tick();
  f.Edit9->setText("40");
  f.Edit11->setText("10");
  f.Timer2->Tick();
  QCOMPARE(f.Edit9->Text(), std::string("30"));

  QTest::mouseClick(f.RadioGroup2->Item(1), Qt::LeftButton);
  drawn_.clear();
  f.Timer2->Tick();
  QCOMPARE(drawn_, Ratios{"20"});  // one draw: the type is already shown
  MemoryForm settings;
  for (const FieldInfo& info : kFields) settings.Set(info.field, f.FieldText(info.field));
  settings.Set(Selector::StimulusType, kParallel);
  QCOMPARE(f.Image1->Picture().Pixels(), testing::ExpectedPicture(settings, kParallel, kParallel));
}

void RampTests::bothRampsActOnTheSameField() {
  TForm1& f = *form_;
  f.Edit9->setText("90");
  f.Edit10->setText("1000");
  QTest::mouseClick(f.Button4, Qt::LeftButton);
  f.Edit10->setText("3000");
  QTest::mouseClick(f.Button6, Qt::LeftButton);
  QCOMPARE(f.Timer1->Interval(), 1000);
  QCOMPARE(f.Timer2->Interval(), 3000);
  f.Timer1->Tick();  // 95
  f.Timer1->Tick();  // 100
  f.Timer2->Tick();  // 95
  f.Timer1->Tick();  // 100
  f.Timer1->Tick();  // the upward ramp ends; the downward goes on
  QVERIFY(!f.Timer1->Enabled() && f.Timer2->Enabled());
  f.Timer2->Tick();
  QCOMPARE(drawn_, (Ratios{"95", "100", "95", "100", "95"}));
}

void RampTests::failingTicks() {
  TForm1& f = *form_;
  QTest::mouseClick(f.Button6, Qt::LeftButton);

  // A field of the ramp that does not convert: nothing written or drawn.
  f.Edit11->setText("x");
  f.Timer2->Tick();
  f.Edit11->setText("5");
  f.Edit9->setText("");
  f.Timer2->Tick();
  QCOMPARE(boxes_->Texts(), (QStringList{"'x' は数値ではありません.", "'' は数値ではありません."}));
  QCOMPARE(f.Edit9->Text(), std::string());
  QVERIFY(drawn_.empty());
  QVERIFY(f.Timer2->Enabled());

  // A failing draw: the ratio still advances one step per tick, and the ramp
  // ends at its bound.
  f.Edit9->setText("10");
  f.Edit2->setText("0");
  QCOMPARE(Run(f.Timer2, 10), 3);
  QCOMPARE(drawn_, (Ratios{"5", "0"}));
  QCOMPARE(boxes_->boxes.size(), size_t{4});
  QCOMPARE(boxes_->boxes.back().text, QStringLiteral("ゼロによる除算."));
}

// ---------------------------------------------------------------- real timers

void RampTests::rampOnTheRealTimerShowsEveryStep() {
  TForm1& f = *form_;
  f.show();
  QVERIFY(QTest::qWaitForWindowExposed(&f));
  PaintCounter painted(f.Image1);
  std::vector<int> paints_at_draw;
  clock_->on_read = [&] {
    drawn_.push_back(f.Edit9->Text());
    paints_at_draw.push_back(painted.paints);
  };
  f.Edit9->setText("20");
  f.Edit10->setText("5");
  QTest::mouseClick(f.Button6, Qt::LeftButton);
  QVERIFY(QTest::qWaitFor([&] { return !f.Timer2->Enabled(); }, 10000));
  QCOMPARE(drawn_, (Ratios{"15", "10", "5", "0"}));
  QCOMPARE(f.focusWidget(), f.Button1);
  // Each step was painted before the next one was drawn.
  for (size_t i = 1; i < paints_at_draw.size(); ++i) QVERIFY(paints_at_draw[i] > paints_at_draw[i - 1]);
  QVERIFY(boxes_->boxes.empty());
}

void RampTests::zeroOrNegativeIntervalNeverSteps() {
  TForm1& f = *form_;
  for (const char* interval : {"0", "-1", "$FFFFFFFF"}) {
    f.Edit10->setText(interval);
    QTest::mouseClick(f.Button4, Qt::LeftButton);
    QVERIFY(f.Timer1->Enabled());
    QVERIFY(!f.Timer1->Counting());
    QCOMPARE(f.focusWidget(), f.Button5);
  }
  f.Edit9->setText("50");
  QTest::qWait(50);
  QVERIFY(drawn_.empty());
  QTest::mouseClick(f.Button5, Qt::LeftButton);
  QVERIFY(!f.Timer1->Enabled());
}

void RampTests::failingRampOpensOneErrorBoxAtATime() {
  TForm1& f = *form_;
  // Every step's draw fails, on both ramps at once; each box stays open for
  // many intervals and lets events through, as the modal box does.
  f.Edit1->setText("0");
  f.Edit9->setText("50");
  f.Edit11->setText("1");
  f.Edit10->setText("5");
  boxes_->during = [] { QTest::qWait(40); };
  QTest::mouseClick(f.Button4, Qt::LeftButton);
  f.Edit10->setText("3");
  QTest::mouseClick(f.Button6, Qt::LeftButton);
  QVERIFY(QTest::qWaitFor([&] { return boxes_->boxes.size() >= 6; }, 10000));
  f.Button5Click(f.Button5);
  QCOMPARE(boxes_->most_open, 1);
  // One step per box: the ticks that fell due while a box was open waited.
  QCOMPARE(drawn_.size(), boxes_->boxes.size());
}

QTEST_MAIN(RampTests)
#include "ui_ramp_tests.moc"
