#pragma once
// The application title: the name the program goes by, which captions the
// error box. It lives apart from the application object so that the error box
// can read it without the window layer's controls.
#include <QString>

namespace vorlane::ui {

// The title before the program sets one: the program file's name without its
// folder, cut at its first dot, every letter after the first in lower case.
QString DefaultTitle(const QString& program_path);

// The current application title: the one set last, else the default for the
// running program file.
QString ApplicationTitle();
void SetApplicationTitle(const QString& title);

}  // namespace vorlane::ui
