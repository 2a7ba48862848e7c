#pragma once
// The standard error box: how a failure that ended a command is shown to the
// user. Modal, captioned with the application title, the failure's message,
// a stop icon and one OK button.
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace vorlane::ui {

// Shows one error box and returns once it is closed. Tests replace it so that
// no modal box ever waits for a person.
using ErrorReporter = std::function<void(const QString& caption, const QString& text)>;

// Installs a reporter and returns the previous one; an empty reporter restores
// the real modal box.
ErrorReporter SetErrorReporter(ErrorReporter reporter);

// The box's text: the message with a "." appended unless the message is empty
// or its last character's code is that of "." or lower.
QString ErrorBoxText(const QString& message);

// Shows the box for a failure's UTF-8 message, captioned with the
// application title. The box belongs to its owner window (none: to no
// window): it stays in front of it, and has no minimise control, so that it
// can never be lost while it blocks the owner.
void ShowErrorBox(const std::string& message, QWidget* owner = nullptr);

// The record of error boxes that ShowErrorBox keeps, for the timers: a box is
// modal, but a ramp's tick still arrives while it is open. Timer::Tick asks
// IsOpen to hold such a tick back until the box closes (RunAfterClose), and
// compares ShownCount before and after a tick to learn that the tick opened a
// box, so that the next one waits a pause a person can act in.
class ErrorBoxRecord {
 public:
  // True while an error box is open.
  bool IsOpen() const { return open_ > 0; }
  // How many error boxes have been shown so far.
  unsigned ShownCount() const { return shown_; }
  // Runs fn as an event of `context` once the open error box has been closed;
  // dropped if the context is gone by then.
  void RunAfterClose(QObject* context, std::function<void()> fn);

 private:
  friend void ShowErrorBox(const std::string& message, QWidget* owner);
  void Opened();
  void Closed();

  struct Waiting {
    QPointer<QObject> context;
    std::function<void()> fn;
  };
  int open_ = 0;
  unsigned shown_ = 0;
  std::vector<Waiting> waiting_;
};

// The program's one record.
ErrorBoxRecord& ErrorBoxes();

}  // namespace vorlane::ui
