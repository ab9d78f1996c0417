/*
 * Runs each platform test class in one process and exits with 0 only when none of them reports a
 * failure.
 */
#include "PlatformTests.h"

#include <QApplication>

int main(int argc, char** argv)
{
  // The widget tests build dialogs; they never need a display.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  // The platform variable has to be set before QApplication is built, because the application
  // reads it when it starts.
  QApplication app(argc, argv);

  int failures = 0;
  failures += runFakeClockTests(argc, argv);
  failures += runFileDialogOptionsTests(argc, argv);
  failures += runIniFileTests(argc, argv);
  failures += runScriptedDialogsTests(argc, argv);
  failures += runWidgetDialogsTests(argc, argv);
  // Failure counts are summed only to choose the exit code, so any nonzero total gives 1.
  return failures == 0 ? 0 : 1;
}
