#pragma once
// The application object: the Qt application underneath, the title that names
// the program (and captions the error box), the forms it creates and the event
// loop.
#include <QApplication>
#include <QString>
#include <memory>
#include <vector>

#include "app_title.h"
#include "controls.h"

namespace vorlane::ui {

class Application {
 public:
  // Initialises the application; Qt takes its own arguments, the rest are
  // ignored.
  Application(int& argc, char** argv);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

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
