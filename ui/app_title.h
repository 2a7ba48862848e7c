#pragma once
// The application title: the name the program goes by, which captions the
// error box. It lives apart from the application object so that the error box
// can read it without the window layer's controls.
#include <QString>

class QWidget;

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

}  // namespace vorlane::ui
