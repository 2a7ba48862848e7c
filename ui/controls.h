#pragma once
// The window layer: a form and the few kinds of control it is built from, on
// Qt Widgets. Every control sits at a fixed place and size in its form's
// client area, so resizing the window moves nothing.
//
// Failures are caught in one place only: Form::Dispatch, where a Qt event
// (a click, a new selection, a tick, the creation event) enters our code.
// Handlers that call one another directly (a selector set from code runs its
// own handler) let a failure pass up to that one place, so it is reported once.
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRect>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "drawing_surface.h"

class QButtonGroup;
class QRadioButton;

namespace vorlane::ui {

class Form : public QWidget {
 public:
  Form();

  // Runs a handler for an event that has just entered from Qt. A failure ends
  // the handler; the picture is brought up to date and the standard error box,
  // owned by this form's window, reports the failure. No exception ever
  // leaves this call.
  void Dispatch(const std::function<void()>& handler);
  // The same for a timer tick; afterwards the picture is painted at once, so
  // that each step is on screen before the next tick is handled.
  void DispatchTick(const std::function<void()>& handler);

  // Moves the keyboard focus to the control, or, while the window is not
  // active, to it when the window is next activated.
  void SetActiveControl(QWidget* control);

  // The keyboard order. The first control in it that can take the focus gets
  // it when the window is first shown, unless a control already has it. A
  // radio group stands for its items.
  void SetTabOrder(const std::vector<QWidget*>& order);

  // Runs when the window has been closed.
  std::function<void()> OnClose;

 protected:
  // After every command: let the picture follow the drawing surface.
  virtual void CommandEnded() {}
  // Paint a changed picture now rather than when the event loop gets to it.
  virtual void PaintNow() {}

  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  std::vector<QWidget*> tab_order_;
  bool shown_before_ = false;
};

// Plain text on the window's colour; a label given an OnClick reacts to a
// click of the left button.
class Label : public QLabel {
 public:
  Label(Form* owner, const char* name, const QString& caption, QRect place);
  std::function<void()> OnClick;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void FitCaption();
  Form* owner_;
  bool pressed_ = false;
  bool fitting_ = false;
};

// A single-line edit field. Enter does nothing in it.
class Edit : public QLineEdit {
 public:
  Edit(Form* owner, const char* name, const QString& text, QRect place);
  std::string Text() const;  // UTF-8
  void SetText(std::string_view text);
};

// A push button; Enter or Space on the focused button clicks it. No button is
// a default or cancel button of its window.
class Button : public QPushButton {
 public:
  Button(Form* owner, const char* name, const QString& caption, QRect place);
  std::function<void()> OnClick;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

// The close button: the stock close picture beside its caption; a click closes
// the window that holds it and does nothing else.
class CloseButton : public Button {
 public:
  CloseButton(Form* owner, const char* name, const QString& caption, QRect place);
};

// A titled group of radio buttons, one item per line in a single column.
// ItemIndex counts the items from 0 from the top. OnClick runs when the
// selection changes, by the user or by SetItemIndex; choosing the item that is
// already selected runs nothing.
class RadioGroup : public QGroupBox {
 public:
  RadioGroup(Form* owner, const char* name, const QString& title, const QStringList& items, int item_index,
             QRect place);

  int ItemIndex() const { return item_index_; }
  // Selects the item. When that changes the selection, OnClick runs at once,
  // before this returns, and a failure in it passes to the caller. -1 selects
  // nothing; values beyond the items are taken as the nearest end.
  void SetItemIndex(int index);
  int Count() const { return static_cast<int>(buttons_.size()); }
  QRadioButton* Item(int index) const { return buttons_.at(static_cast<size_t>(index)); }

  std::function<void()> OnClick;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  // The group is one stop of the keyboard order: Tab or Backtab into it lands
  // on the selected item.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Check(int index);
  void PlaceItems();

  Form* owner_;
  QButtonGroup* group_;
  std::vector<QRadioButton*> buttons_;
  int item_index_ = -1;
};

// Shows its drawing surface unscaled at its top-left corner. The surface
// belongs to the image; the control's size follows the surface's size. Its
// form keeps it beneath the other controls.
class Image : public QWidget {
 public:
  // The surface comes with the control's size, all white.
  Image(Form* owner, const char* name, QRect place);

  DrawingSurface& Picture() { return surface_; }
  const DrawingSurface& Picture() const { return surface_; }

  // The surface may have changed: follow its size and repaint soon.
  void Changed();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  DrawingSurface surface_;
};

// A timer that ticks every Interval milliseconds, counted from its last start.
// Assigning Interval or Enabled a different value starts the count anew;
// assigning the value it has changes nothing. An interval of 0 or less never
// ticks. Ticks are events of the window's thread: one that falls due while a
// handler runs waits, and several that fall due meanwhile arrive as one.
class Timer : public QObject {
 public:
  Timer(Form* owner, const char* name, int32_t interval, bool enabled);

  int32_t Interval() const { return interval_; }
  void SetInterval(int32_t interval);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // True while the system timer behind it counts.
  bool Counting() const { return timer_.timerId() > 0; }

  std::function<void()> OnTimer;

  // What one tick of the system timer does: runs OnTimer as an event, or, while
  // an error box is open, waits for it to close (several such ticks as one).
  // After an error box, the next tick comes one interval after its closing,
  // but no sooner than the pause after an error box (SetPauseAfterErrorBox),
  // in milliseconds.
  void Tick();

  static void SetPauseAfterErrorBox(int32_t ms) { pause_after_error_box_ = ms; }

 private:
  void CountFromNow();
  // Fails with "タイマーを取得できません" when the system gives no timer; the
  // timer then stays enabled without ticking.
  void Restart();

  Form* owner_;
  QTimer timer_;
  int32_t interval_;
  bool enabled_;
  bool waiting_for_box_ = false;
  static int32_t pause_after_error_box_;
};

}  // namespace vorlane::ui
