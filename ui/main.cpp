// Draw Vorlane: one window that draws Glass patterns.
#include "application.h"
#include "form1.h"
#include "save_signals.h"

int main(int argc, char** argv) {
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
