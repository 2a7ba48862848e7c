// The window layer on its own: the error box, the application title, the
// radio group, labels and buttons as event sources, and the timer.
#include <QAbstractButton>
#include <QMessageBox>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <utility>

#include "application.h"
#include "controls.h"
#include "error_box.h"
#include "failure.h"
#include "support.h"

using namespace vorlane;
using vorlane::testing::BoxRecorder;

namespace {

// A form that counts how often the picture would be brought up to date.
class CountingForm : public ui::Form {
 public:
  int commands_ended = 0;
  int paints_now = 0;

 protected:
  void CommandEnded() override { ++commands_ended; }
  void PaintNow() override { ++paints_now; }
};

}  // namespace

class LayerTests : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void errorBoxText_data();
  void errorBoxText();
  void errorBoxCaptionIsTheApplicationTitle();
  void errorBoxBelongsToTheWindowAndCannotBeMinimised();
  void mainWindowIconNameIsTheApplicationTitle();
  void defaultTitle_data();
  void defaultTitle();

  void dispatchReportsEveryFailureOnceAndNeverThrows();

  void radioGroupSetFromCodeRunsItsHandlerInsideTheCall();
  void radioGroupUserChoiceRunsTheHandlerOnlyOnAChange();
  void radioGroupFailureFromCodeReachesTheCaller();
  void radioGroupIsOneKeyboardStopLandingOnTheSelectedItem();

  void labelAndButtonClicks();

  void timerTicksAndMerges();
  void timerZeroOrNegativeIntervalNeverTicks();
  void timerSameValueKeepsTheCountADifferentOneRestartsIt();
  void timerWithoutASystemTimerFailsAndStaysEnabled();
  void timerTicksWaitWhileAnErrorBoxIsOpen();
  void timerNextTickComesAnIntervalAfterTheBoxCloses();
  void timerPausesAfterABoxLongEnoughForAPersonToAct();
};

// The timers here run at intervals of a few milliseconds; the pause a person
// gets after an error box has a test of its own.
void LayerTests::initTestCase() { ui::Timer::SetPauseAfterErrorBox(0); }

// ---------------------------------------------------------------- error box

void LayerTests::errorBoxText_data() {
  QTest::addColumn<QString>("message");
  QTest::addColumn<QString>("text");
  QTest::newRow("empty") << ""
                         << "";
  QTest::newRow("japanese") << "ゼロによる除算"
                            << "ゼロによる除算.";
  QTest::newRow("letter") << "abc"
                          << "abc.";
  QTest::newRow("period") << "abc."
                          << "abc.";
  QTest::newRow("hyphen, below the period") << "abc-"
                                            << "abc-";
  QTest::newRow("comma") << "abc,"
                         << "abc,";
  QTest::newRow("exclamation") << "abc!"
                               << "abc!";
  QTest::newRow("space") << "abc "
                         << "abc ";
  QTest::newRow("newline") << "abc\n"
                           << "abc\n";
  QTest::newRow("slash, just above") << "abc/"
                                     << "abc/.";
  QTest::newRow("digit") << "abc1"
                         << "abc1.";
  QTest::newRow("full stop of Japanese") << "終わり。"
                                         << "終わり。.";
  QTest::newRow("surrogate pair") << QString::fromUtf8("a\xF0\x9F\x98\x80") << QString::fromUtf8("a\xF0\x9F\x98\x80.");
  QTest::newRow("single period") << "."
                                 << ".";
}

void LayerTests::errorBoxText() {
  QFETCH(QString, message);
  QFETCH(QString, text);
  QCOMPARE(ui::ErrorBoxText(message), text);

  BoxRecorder boxes;
  ui::ShowErrorBox(message.toStdString());
  QCOMPARE(boxes.boxes.size(), size_t{1});
  QCOMPARE(boxes.boxes[0].text, text);
}

void LayerTests::errorBoxCaptionIsTheApplicationTitle() {
  BoxRecorder boxes;
  ui::ShowErrorBox("x");
  QCOMPARE(boxes.boxes.at(0).caption, ui::DefaultTitle(QCoreApplication::applicationFilePath()));
  QCOMPARE(boxes.boxes.at(0).caption, QStringLiteral("ui_layer_tests"));
  ui::SetApplicationTitle(QStringLiteral("Vorlane"));
  ui::ShowErrorBox("x");
  QCOMPARE(boxes.boxes.at(1).caption, QStringLiteral("Vorlane"));
  ui::SetApplicationTitle(ui::DefaultTitle(QCoreApplication::applicationFilePath()));
}

// The real box, not a recorder: owned by the window whose command failed, in
// front of it for the window system, modal, captioned with the title, and
// with a close control but none to minimise or maximise it.
void LayerTests::errorBoxBelongsToTheWindowAndCannotBeMinimised() {
  CountingForm form;
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  ui::SetApplicationTitle(QStringLiteral("Vorlane"));
  struct Seen {
    bool found = false;
    QWidget* parent = nullptr;
    QWindow* transient_parent = nullptr;
    Qt::WindowModality modality = Qt::NonModal;
    Qt::WindowFlags flags;
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
  } seen;
  QTimer look;
  int tries = 0;
  QObject::connect(&look, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) {
      if (++tries > 500) QApplication::closeAllWindows();  // never wait for a person
      return;
    }
    seen = {true,
            box->parentWidget(),
            box->windowHandle()->transientParent(),
            box->windowModality(),
            box->windowFlags(),
            box->windowTitle(),
            box->text(),
            box->icon(),
            box->standardButtons()};
    look.stop();
    box->button(QMessageBox::Ok)->click();
  });
  look.start(10);
  form.Dispatch([] { throw Failure(msg::kDivisionByZero); });
  ui::SetApplicationTitle(ui::DefaultTitle(QCoreApplication::applicationFilePath()));

  QVERIFY(seen.found);
  QCOMPARE(seen.parent, static_cast<QWidget*>(&form));
  QCOMPARE(seen.transient_parent, form.windowHandle());
  QCOMPARE(seen.modality, Qt::ApplicationModal);
  QCOMPARE(seen.caption, QStringLiteral("Vorlane"));
  QCOMPARE(seen.text, QStringLiteral("ゼロによる除算."));
  QCOMPARE(seen.icon, QMessageBox::Critical);
  QCOMPARE(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  QVERIFY(!(seen.flags & Qt::WindowMinimizeButtonHint));
  QVERIFY(!(seen.flags & Qt::WindowMaximizeButtonHint));
  QVERIFY(seen.flags & Qt::WindowCloseButtonHint);
  QVERIFY(seen.flags & Qt::WindowTitleHint);
  QVERIFY(!ui::ErrorBoxes().IsOpen());
  QCOMPARE(form.commands_ended, 1);
}

// The title names the program in the task list through the main window's icon
// name; the window's caption stays its own.
void LayerTests::mainWindowIconNameIsTheApplicationTitle() {
  CountingForm form;
  form.setWindowTitle(QStringLiteral("Draw Vorlane (made by Telquor, October 2001)"));
  ui::SetMainWindow(&form);
  QCOMPARE(ui::MainWindow(), static_cast<QWidget*>(&form));
  QCOMPARE(form.windowIconText(), QStringLiteral("ui_layer_tests"));  // the default title until one is set
  ui::SetApplicationTitle(QStringLiteral("Vorlane"));
  QCOMPARE(form.windowIconText(), QStringLiteral("Vorlane"));
  QCOMPARE(form.windowTitle(), QStringLiteral("Draw Vorlane (made by Telquor, October 2001)"));
  ui::SetMainWindow(nullptr);
  ui::SetApplicationTitle(ui::DefaultTitle(QCoreApplication::applicationFilePath()));
  QCOMPARE(form.windowIconText(), QStringLiteral("Vorlane"));  // no longer the main window
}

void LayerTests::defaultTitle_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("title");
  QTest::newRow("plain") << "/usr/bin/vorlane"
                         << "vorlane";
  QTest::newRow("extension") << "/opt/VORLANE.EXE"
                             << "Vorlane";
  QTest::newRow("first dot") << "/x/My.Prog.bin"
                             << "My";
  QTest::newRow("mixed case") << "/x/DrawVorLane"
                              << "Drawvorlane";
  QTest::newRow("no folder") << "vorlane"
                             << "vorlane";
  QTest::newRow("leading dot") << "/x/.hidden"
                               << "";
  QTest::newRow("non-ascii") << "/x/ÄRGER.app"
                             << "Ärger";
}

void LayerTests::defaultTitle() {
  QFETCH(QString, path);
  QFETCH(QString, title);
  QCOMPARE(ui::DefaultTitle(path), title);
}

// ---------------------------------------------------------------- dispatch

void LayerTests::dispatchReportsEveryFailureOnceAndNeverThrows() {
  BoxRecorder boxes;
  CountingForm form;
  bool ran_after = false;
  form.Dispatch([] { throw Failure(msg::kDivisionByZero); });
  form.Dispatch([] { throw std::bad_alloc(); });
  form.Dispatch([] { throw std::runtime_error("boom"); });
  form.Dispatch([&] { ran_after = true; });
  QCOMPARE(boxes.Texts(), (QStringList{"ゼロによる除算.", "システム リソースが足りません.", "boom."}));
  QVERIFY(ran_after);
  // The picture is brought up to date after every command, failed or not.
  QCOMPARE(form.commands_ended, 4);
}

// ---------------------------------------------------------------- radio group

void LayerTests::radioGroupSetFromCodeRunsItsHandlerInsideTheCall() {
  BoxRecorder boxes;
  CountingForm form;
  ui::RadioGroup group(&form, "Group", "title", {"a", "b", "c"}, 1, {0, 0, 120, 100});
  QCOMPARE(group.ItemIndex(), 1);  // the layout's selection ran nothing (no handler yet, none later)
  QVERIFY(group.Item(1)->isChecked());

  std::vector<int> seen;
  bool inside = false;
  group.OnClick = [&] {
    QVERIFY(inside);
    seen.push_back(group.ItemIndex());
  };
  inside = true;
  group.SetItemIndex(2);
  inside = false;
  QCOMPARE(seen, std::vector<int>{2});
  QVERIFY(group.Item(2)->isChecked());
  QVERIFY(!group.Item(1)->isChecked());

  group.SetItemIndex(2);  // the value it has
  QCOMPARE(seen.size(), size_t{1});
  QCOMPARE(form.commands_ended, 0);  // set from code: no event of its own
  QVERIFY(boxes.boxes.empty());
}

void LayerTests::radioGroupUserChoiceRunsTheHandlerOnlyOnAChange() {
  BoxRecorder boxes;
  CountingForm form;
  ui::RadioGroup group(&form, "Group", "title", {"a", "b", "c"}, 0, {0, 0, 120, 100});
  int runs = 0;
  group.OnClick = [&] { ++runs; };
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));

  QTest::mouseClick(group.Item(0), Qt::LeftButton);  // already selected
  QCOMPARE(runs, 0);
  QTest::mouseClick(group.Item(1), Qt::LeftButton);
  QCOMPARE(runs, 1);
  QCOMPARE(group.ItemIndex(), 1);
  QCOMPARE(form.commands_ended, 1);  // a user's choice is an event of its own

  // Arrow keys choose too.
  group.Item(1)->setFocus();
  QTest::keyClick(group.Item(1), Qt::Key_Down);
  QCOMPARE(group.ItemIndex(), 2);
  QCOMPARE(runs, 2);

  // A failing handler is reported, and the selection stays.
  group.OnClick = [] { throw Failure("bad"); };
  QTest::mouseClick(group.Item(0), Qt::LeftButton);
  QCOMPARE(group.ItemIndex(), 0);
  QCOMPARE(boxes.Texts(), QStringList{"bad."});
}

void LayerTests::radioGroupFailureFromCodeReachesTheCaller() {
  BoxRecorder boxes;
  CountingForm form;
  ui::RadioGroup group(&form, "Group", "title", {"a", "b"}, 0, {0, 0, 120, 100});
  group.OnClick = [] { throw Failure("nested"); };
  bool caught = false;
  try {
    group.SetItemIndex(1);
  } catch (const Failure&) {
    caught = true;
  }
  QVERIFY(caught);
  QVERIFY(boxes.boxes.empty());
  QCOMPARE(group.ItemIndex(), 1);
}

void LayerTests::radioGroupIsOneKeyboardStopLandingOnTheSelectedItem() {
  CountingForm form;
  auto* before = new ui::Edit(&form, "Before", "", {0, 0, 50, 24});
  auto* group = new ui::RadioGroup(&form, "Group", "title", {"a", "b", "c"}, 1, {0, 30, 120, 100});
  auto* after = new ui::Edit(&form, "After", "", {0, 140, 50, 24});
  form.SetTabOrder({before, group, after});
  form.show();
  QVERIFY(QTest::qWaitForWindowActive(&form));
  QCOMPARE(form.focusWidget(), before);  // the first in the keyboard order
  QTest::keyClick(before, Qt::Key_Tab);
  QCOMPARE(form.focusWidget(), group->Item(1));
  QTest::keyClick(group->Item(1), Qt::Key_Tab);
  QCOMPARE(form.focusWidget(), after);
  QTest::keyClick(after, Qt::Key_Backtab);
  QCOMPARE(form.focusWidget(), group->Item(1));
}

// ---------------------------------------------------------------- labels, buttons

void LayerTests::labelAndButtonClicks() {
  BoxRecorder boxes;
  CountingForm form;
  auto* label = new ui::Label(&form, "Label", "click me", {0, 0, 80, 16});
  auto* plain = new ui::Label(&form, "Plain", "plain", {0, 20, 80, 16});
  auto* button = new ui::Button(&form, "Button", "go", {0, 40, 80, 30});
  auto* edit = new ui::Edit(&form, "Edit", "text", {0, 80, 80, 24});
  int label_clicks = 0, button_clicks = 0;
  label->OnClick = [&] { ++label_clicks; };
  button->OnClick = [&] { ++button_clicks; };
  form.show();
  QVERIFY(QTest::qWaitForWindowActive(&form));

  QTest::mouseClick(label, Qt::LeftButton);
  QTest::mouseClick(plain, Qt::LeftButton);
  QTest::mouseClick(label, Qt::RightButton);
  QCOMPARE(label_clicks, 1);

  button->setFocus();
  QTest::keyClick(button, Qt::Key_Return);
  QTest::keyClick(button, Qt::Key_Enter, Qt::KeypadModifier);
  QTest::keyClick(button, Qt::Key_Space);
  QTest::mouseClick(button, Qt::LeftButton);
  QCOMPARE(button_clicks, 4);

  // Enter in an edit field and Esc click nothing.
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_Return);
  QTest::keyClick(edit, Qt::Key_Escape);
  QTest::keyClick(button, Qt::Key_Escape);
  QCOMPARE(button_clicks, 4);
  QCOMPARE(edit->Text(), std::string("text"));

  label->OnClick = [] { throw Failure("label"); };
  QTest::mouseClick(label, Qt::LeftButton);
  QCOMPARE(boxes.Texts(), QStringList{"label."});
}

// ---------------------------------------------------------------- timer

void LayerTests::timerTicksAndMerges() {
  CountingForm form;
  ui::Timer timer(&form, "Timer", 20, false);
  QVERIFY(!timer.Counting());
  std::vector<std::chrono::steady_clock::time_point> ticks;
  timer.OnTimer = [&] {
    ticks.push_back(std::chrono::steady_clock::now());
    // The first tick holds the thread for several intervals, as a slow draw
    // does.
    if (ticks.size() == 1) std::this_thread::sleep_for(std::chrono::milliseconds(150));
  };
  timer.SetEnabled(true);
  QVERIFY(timer.Counting());
  QVERIFY(QTest::qWaitFor([&] { return ticks.size() >= 3; }, 5000));
  timer.SetEnabled(false);
  // The ticks that fell due during the slow one came as one: the next after
  // it is a whole interval later, not at once.
  QVERIFY2(ticks[2] - ticks[1] >= std::chrono::milliseconds(10), "ticks piled up");
  QCOMPARE(form.paints_now, static_cast<int>(ticks.size()));  // each tick painted before the next
  const size_t n = ticks.size();
  QTest::qWait(60);
  QCOMPARE(ticks.size(), n);  // disabled: no more
}

void LayerTests::timerZeroOrNegativeIntervalNeverTicks() {
  CountingForm form;
  for (int32_t interval : {0, -1, -2000}) {
    ui::Timer timer(&form, "Timer", interval, true);
    int ticks = 0;
    timer.OnTimer = [&] { ++ticks; };
    QVERIFY(timer.Enabled());
    QVERIFY(!timer.Counting());
    QTest::qWait(30);
    QCOMPARE(ticks, 0);
  }
  ui::Timer timer(&form, "Timer", 5, true);
  int ticks = 0;
  timer.OnTimer = [&] { ++ticks; };
  timer.SetInterval(0);
  QVERIFY(!timer.Counting());
  QTest::qWait(30);
  QCOMPARE(ticks, 0);
}

void LayerTests::timerSameValueKeepsTheCountADifferentOneRestartsIt() {
  CountingForm form;
  ui::Timer timer(&form, "Timer", 60000, true);
  auto remaining = [&] { return timer.findChild<QTimer*>()->remainingTime(); };
  QTest::qWait(300);
  QVERIFY(remaining() <= 59800);
  timer.SetInterval(60000);
  timer.SetEnabled(true);
  QVERIFY(remaining() <= 59800);  // the count went on
  timer.SetInterval(60001);
  QVERIFY(remaining() > 59900);  // started anew
  QTest::qWait(300);
  timer.SetEnabled(false);
  QVERIFY(!timer.Counting());
  timer.SetEnabled(true);
  QVERIFY(remaining() > 59900);
}

void LayerTests::timerWithoutASystemTimerFailsAndStaysEnabled() {
  CountingForm form;
  auto* timer = new ui::Timer(&form, "Timer", 100, false);
  timer->setParent(nullptr);
  QThread elsewhere;  // never started: no timer can be had for its objects
  timer->moveToThread(&elsewhere);
  QString message;
  try {
    timer->SetEnabled(true);
  } catch (const Failure& f) {
    message = QString::fromUtf8(f.what());
  }
  QCOMPARE(message, QStringLiteral("タイマーを取得できません"));
  QVERIFY(timer->Enabled());
  QVERIFY(!timer->Counting());
  timer->SetEnabled(false);  // clears it without a failure
  QVERIFY(!timer->Enabled());
  delete timer;
}

void LayerTests::timerTicksWaitWhileAnErrorBoxIsOpen() {
  BoxRecorder boxes;
  CountingForm form;
  // Two timers that fail at every tick: Qt itself holds back a timer whose
  // own tick opened the box, but not the other one.
  ui::Timer first(&form, "First", 5, false);
  ui::Timer second(&form, "Second", 7, false);
  int ticks = 0, ticks_while_open = 0;
  for (ui::Timer* timer : {&first, &second}) {
    timer->OnTimer = [&] {
      ++ticks;
      if (boxes.open > 0) ++ticks_while_open;
      throw Failure("tick");
    };
  }
  // Each box stays open for many intervals and lets events through, as a
  // modal box does.
  boxes.during = [] { QTest::qWait(60); };
  first.SetEnabled(true);
  second.SetEnabled(true);
  QVERIFY(QTest::qWaitFor([&] { return boxes.boxes.size() >= 4; }, 5000));
  first.SetEnabled(false);
  second.SetEnabled(false);
  QCOMPARE(boxes.most_open, 1);
  QCOMPARE(ticks_while_open, 0);
  QCOMPARE(static_cast<size_t>(ticks), boxes.boxes.size());
  // A tick that waited for the box does not come once its timer is off.
  QTest::qWait(30);
  QCOMPARE(static_cast<size_t>(ticks), boxes.boxes.size());

  // A box opened by a click holds the ticks back too; the one that waited
  // comes after the box is closed, as one.
  ticks = 0;
  first.OnTimer = [&] {
    ++ticks;
    if (boxes.open > 0) ++ticks_while_open;
  };
  first.SetEnabled(true);
  form.Dispatch([] { throw Failure("click"); });
  QCOMPARE(ticks, 0);
  QVERIFY(QTest::qWaitFor([&] { return ticks >= 1; }, 1000));
  QCOMPARE(ticks_while_open, 0);
}

void LayerTests::timerNextTickComesAnIntervalAfterTheBoxCloses() {
  using Clock = std::chrono::steady_clock;
  BoxRecorder boxes;
  CountingForm form;
  ui::Timer timer(&form, "Timer", 40, false);
  std::vector<Clock::time_point> ticks, closed;
  timer.OnTimer = [&] {
    ticks.push_back(Clock::now());
    throw Failure("tick");
  };
  // The box stays open for several intervals: without a fresh count the next
  // tick would follow its closing at once, and the user would never get to
  // the stop button between two boxes.
  boxes.during = [&] {
    QTest::qWait(150);
    closed.push_back(Clock::now());
  };
  timer.SetEnabled(true);
  QVERIFY(QTest::qWaitFor([&] { return ticks.size() >= 3; }, 5000));
  timer.SetEnabled(false);
  for (size_t i = 1; i < ticks.size(); ++i) {
    QVERIFY2(ticks[i] - closed[i - 1] >= std::chrono::milliseconds(30), "a tick right after the box closed");
  }
  QCOMPARE(boxes.most_open, 1);
}

// At an interval of a few milliseconds a ramp that fails at every step would
// bring its next box back before anyone could reach the stop button: after a
// box the timer waits at least the pause, then goes on at its interval.
void LayerTests::timerPausesAfterABoxLongEnoughForAPersonToAct() {
  using Clock = std::chrono::steady_clock;
  ui::Timer::SetPauseAfterErrorBox(150);
  BoxRecorder boxes;
  CountingForm form;
  ui::Timer timer(&form, "Timer", 2, false);
  std::vector<Clock::time_point> ticks;
  Clock::time_point closed;
  bool fail = true;
  timer.OnTimer = [&] {
    ticks.push_back(Clock::now());
    if (std::exchange(fail, false)) throw Failure("tick");
  };
  boxes.during = [&] { closed = Clock::now(); };
  timer.SetEnabled(true);
  QVERIFY(QTest::qWaitFor([&] { return ticks.size() >= 5; }, 5000));
  timer.SetEnabled(false);
  QCOMPARE(boxes.boxes.size(), size_t{1});
  QVERIFY2(ticks[1] - closed >= std::chrono::milliseconds(140), "the next tick came before the pause was over");
  // Then the regular interval again: the three ticks after it come in far
  // less than another pause.
  QVERIFY(ticks[4] - ticks[1] < std::chrono::milliseconds(140));
  ui::Timer::SetPauseAfterErrorBox(0);
}

QTEST_MAIN(LayerTests)
#include "ui_layer_tests.moc"
