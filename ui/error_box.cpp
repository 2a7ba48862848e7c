#include "error_box.h"

#include <QMessageBox>
#include <utility>
#include <vector>

#include "app_title.h"

namespace vorlane::ui {
namespace {

void ModalBox(const QString& caption, const QString& text, QWidget* owner) {
  // A title and a close control, no minimise or maximise control.
  QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, owner,
                  Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                      Qt::WindowCloseButtonHint);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

ErrorReporter& Reporter() {
  static ErrorReporter reporter;
  return reporter;
}

// The last character's code, as a whole code point (a surrogate pair counts
// as one character).
char32_t LastCodePoint(const QString& text) {
  const qsizetype n = text.size();
  const QChar last = text.at(n - 1);
  if (last.isLowSurrogate() && n >= 2 && text.at(n - 2).isHighSurrogate()) {
    return QChar::surrogateToUcs4(text.at(n - 2), last);
  }
  return last.unicode();
}

}  // namespace

ErrorReporter SetErrorReporter(ErrorReporter reporter) { return std::exchange(Reporter(), std::move(reporter)); }

QString ErrorBoxText(const QString& message) {
  if (message.isEmpty() || LastCodePoint(message) <= U'.') return message;
  return message + QLatin1Char('.');
}

ErrorBoxRecord& ErrorBoxes() {
  static ErrorBoxRecord record;
  return record;
}

void ErrorBoxRecord::RunAfterClose(QObject* context, std::function<void()> fn) {
  waiting_.push_back({QPointer<QObject>(context), std::move(fn)});
}

void ErrorBoxRecord::Opened() {
  ++open_;
  ++shown_;
}

void ErrorBoxRecord::Closed() {
  --open_;
  if (open_ > 0) return;
  // What fell due while the box was open runs now, each as one event of its
  // own, after the command that opened the box has ended.
  std::vector<Waiting> waiting;
  waiting.swap(waiting_);
  for (auto& w : waiting) {
    if (w.context) QMetaObject::invokeMethod(w.context.data(), std::move(w.fn), Qt::QueuedConnection);
  }
}

void ShowErrorBox(const std::string& message, QWidget* owner) {
  const QString caption = ApplicationTitle();
  const QString text = ErrorBoxText(QString::fromStdString(message));
  ErrorBoxes().Opened();
  struct Closed {
    ~Closed() { ErrorBoxes().Closed(); }
  } closed;
  if (Reporter()) {
    Reporter()(caption, text);
  } else {
    ModalBox(caption, text, owner);
  }
}

}  // namespace vorlane::ui
