#include "application.h"

#include <QIcon>

namespace vorlane::ui {

Application::Application(int& argc, char** argv) : qt_(std::make_unique<QApplication>(argc, argv)) {
  // The program ends when its main window closes, whatever other window (an
  // error box) may still be about, and not before.
  QApplication::setQuitOnLastWindowClosed(false);
  // The installed menu entry (vorlane.desktop) and its icon: desktops match
  // the running window to its entry by this name.
  QGuiApplication::setDesktopFileName(QStringLiteral("vorlane"));
  QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("vorlane")));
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
