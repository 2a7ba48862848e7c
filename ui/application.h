#pragma once
// The application object: the Qt application underneath, the title that names
// the program (and captions the error box), the forms it creates and the event
// loop.
#include <QApplication>
#include <QString>
#include <memory>
#include <vector>

#include "controls.h"

namespace vorlane::ui {

// The title before the program sets one: the program file's name without its
// folder, cut at its first dot, every letter after the first in lower case.
QString DefaultTitle(const QString& program_path);

// The current application title: the one set last, else the default for the
// running program file. It names the program in the task list: the main
// window's icon name is the title, while its caption stays its own.
QString ApplicationTitle();
void SetApplicationTitle(const QString& title);

// The main window, whose icon name follows the application title; none
// before the first form is created.
QWidget* MainWindow();
void SetMainWindow(QWidget* window);

class Application {
 public:
  // Initialises the application; Qt takes its own arguments, the rest are
  // ignored.
  Application(int& argc, char** argv);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  QString Title() const { return ApplicationTitle(); }
  void SetTitle(const QString& title) { SetApplicationTitle(title); }

  // Creates a form; its constructor runs the form's creation event. The first
  // form created is the main window: closing it ends Run.
  template <class T>
  void CreateForm(T*& reference) {
    auto form = std::make_unique<T>();
    reference = form.get();
    Adopt(std::move(form));
  }

  // Shows the main window and handles events until it is closed; then
  // releases the forms. Returns the exit code.
  int Run();

 private:
  void Adopt(std::unique_ptr<Form> form);

  std::unique_ptr<QApplication> qt_;
  std::vector<std::unique_ptr<Form>> forms_;
};

}  // namespace vorlane::ui
