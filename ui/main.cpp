// Draw Vorlane: one window that draws Glass patterns.
#include "application.h"
#include "form1.h"

int main(int argc, char** argv) {
  vorlane::ui::Application application(argc, argv);
  // The creation event draws the first spiral while the title is still the
  // default one.
  application.CreateForm(Form1);
  application.SetTitle(QStringLiteral("Vorlane"));
  return application.Run();
}
