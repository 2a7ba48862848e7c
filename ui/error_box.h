#pragma once
// The standard error box: how a failure that ended a command is shown to the
// user. Modal, captioned with the application title, the failure's message,
// a stop icon and one OK button.
#include <QObject>
#include <QString>
#include <functional>
#include <string>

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

// True while an error box is open. Whatever falls due meanwhile and must not
// open a second box waits with AfterErrorBox.
bool ErrorBoxOpen();

// How many error boxes have been shown so far.
unsigned ErrorBoxesShown();

// Runs fn as an event of `context` once the open error box has been closed;
// dropped if the context is gone by then.
void AfterErrorBox(QObject* context, std::function<void()> fn);

}  // namespace vorlane::ui
