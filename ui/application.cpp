#include "application.h"

#include <QFileInfo>
#include <QPointer>
#include <optional>

namespace vorlane::ui {
namespace {

std::optional<QString>& SetTitle() {
  static std::optional<QString> title;
  return title;
}

QPointer<QWidget>& Main() {
  static QPointer<QWidget> main;
  return main;
}

}  // namespace

QString DefaultTitle(const QString& program_path) {
  QString name = QFileInfo(program_path).fileName();
  const qsizetype dot = name.indexOf(QLatin1Char('.'));
  if (dot >= 0) name.truncate(dot);
  if (name.isEmpty()) return name;
  // The first character stays as it is, as a whole code point.
  const qsizetype first = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
  return name.left(first) + name.mid(first).toLower();
}

QString ApplicationTitle() {
  if (SetTitle()) return *SetTitle();
  return DefaultTitle(QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString());
}

void SetApplicationTitle(const QString& title) {
  SetTitle() = title;
  if (Main()) Main()->setWindowIconText(title);
}

QWidget* MainWindow() { return Main().data(); }

void SetMainWindow(QWidget* window) {
  Main() = window;
  if (window != nullptr) window->setWindowIconText(ApplicationTitle());
}

Application::Application(int& argc, char** argv) : qt_(std::make_unique<QApplication>(argc, argv)) {
  // The program ends when its main window closes, whatever other window (an
  // error box) may still be about, and not before.
  QApplication::setQuitOnLastWindowClosed(false);
}

Application::~Application() {
  forms_.clear();
  qt_.reset();
}

void Application::Adopt(std::unique_ptr<Form> form) {
  if (forms_.empty()) {
    form->OnClose = [] { QCoreApplication::quit(); };
    SetMainWindow(form.get());
  }
  forms_.push_back(std::move(form));
}

int Application::Run() {
  int code = 0;
  if (!forms_.empty()) {
    forms_.front()->show();
    code = QApplication::exec();
  }
  // The main window goes, with its controls and timers.
  forms_.clear();
  return code;
}

}  // namespace vorlane::ui
