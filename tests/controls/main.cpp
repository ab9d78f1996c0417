// Runs every test class of the data-aware controls in one application.
#include "ControlsTests.h"

#include <QApplication>
#include <QLocale>

int main(int argc, char** argv)
{
    // An offscreen platform lets the tests run without a display, unless the caller chose a
    // platform.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A Portuguese locale makes parsed and shown numbers use a decimal comma and dot grouping.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal));

    int failures = 0;
    failures += runDataSourceTests(argc, argv);
    failures += runEditBoxTests(argc, argv);
    failures += runChoiceControlTests(argc, argv);
    failures += runGridTests(argc, argv);
    failures += runNavigatorTests(argc, argv);
    // qExec returns each class's failure count.
    return failures == 0 ? 0 : 1;
}
