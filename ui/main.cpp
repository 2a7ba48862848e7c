// Draw Vorlane: one window that draws Glass patterns.
#include <iostream>
#include <optional>

#include "application.h"
#include "command_line.h"
#include "form1.h"
#include "save_signals.h"

int main(int argc, char** argv) {
  // --help and --version are answered before Qt starts: they need no display.
  if (const std::optional<int> status = vorlane::ui::AnswerCommandLine(argc, argv, std::cout)) return *status;
  // A reader that quits early fails a save with its message; a signal that
  // ends the program during a save leaves no temporary file.
  vorlane::SetUpSignalsForSaving();
  vorlane::ui::Application application(argc, argv);
  // The creation event draws the first spiral while the title is still the
  // default one.
  application.CreateForm(Form1);
  application.SetTitle(QStringLiteral("Vorlane"));
  return application.Run();
}
