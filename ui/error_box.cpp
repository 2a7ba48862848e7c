#include "error_box.h"

#include <QMessageBox>
#include <QPointer>
#include <utility>
#include <vector>

#include "application.h"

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

int open_boxes = 0;
unsigned boxes_shown = 0;

struct Waiting {
  QPointer<QObject> context;
  std::function<void()> fn;
};
std::vector<Waiting>& WaitingForClose() {
  static std::vector<Waiting> waiting;
  return waiting;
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

bool ErrorBoxOpen() { return open_boxes > 0; }

unsigned ErrorBoxesShown() { return boxes_shown; }

void AfterErrorBox(QObject* context, std::function<void()> fn) {
  WaitingForClose().push_back({QPointer<QObject>(context), std::move(fn)});
}

void ShowErrorBox(const std::string& message, QWidget* owner) {
  const QString caption = ApplicationTitle();
  const QString text = ErrorBoxText(QString::fromStdString(message));
  ++open_boxes;
  ++boxes_shown;
  struct Closed {
    ~Closed() {
      --open_boxes;
      if (open_boxes > 0) return;
      // What fell due while the box was open runs now, each as one event of
      // its own, after the command that opened the box has ended.
      std::vector<Waiting> waiting;
      waiting.swap(WaitingForClose());
      for (auto& w : waiting) {
        if (w.context) QMetaObject::invokeMethod(w.context.data(), std::move(w.fn), Qt::QueuedConnection);
      }
    }
  } closed;
  if (Reporter()) {
    Reporter()(caption, text);
  } else {
    ModalBox(caption, text, owner);
  }
}

}  // namespace vorlane::ui
