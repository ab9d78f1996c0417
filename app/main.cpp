// Starts the application: services, start-up behind the splash window, then the event loop.
#include "app/CommandLine.h"
#include "app/KlvApplication.h"
#include "app/MainWindow.h"
#include "engine/Connection.h"
#include "platform/Links.h"
#include "platform/SocketImagingTransport.h"
#include "platform/SystemClock.h"
#include "platform/widgets/QtSound.h"
#include "platform/widgets/WidgetDialogs.h"
#include "platform/widgets/WindowHelpViewer.h"
#include "resources/ProductLogo.h"

#include <QApplication>
#include <QIcon>
#include <QLocale>
#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char* argv[])
{
    // The command line is read before any QApplication exists, so help, version and errors answer
    // and exit without starting the window system.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const app::CommandLine line = app::CommandLine::parse(arguments);
    switch (line.request) {
    // Help and version go to standard output with status 0; a malformed command line goes to
    // standard error with status 2.
    case app::CommandLine::Request::Help:
        std::fputs(app::CommandLine::helpText().toLocal8Bit().constData(), stdout);
        return 0;
    case app::CommandLine::Request::Version:
        std::fputs(app::CommandLine::versionText().toLocal8Bit().constData(), stdout);
        return 0;
    case app::CommandLine::Request::Error:
        std::fprintf(stderr, "klv: %s\nExperimente «klv --help».\n", line.error.toLocal8Bit().constData());
        return 2;
    case app::CommandLine::Request::Run: break;
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName(u"KLV"_s);
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(resources::productLogo(64))));
    // Dates and numbers as a practice in Portugal writes them, whatever the machine's language.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal));
    // The "Vizoviv2" alias is pointed at a database only when one was named on the command line.
    if (!line.database.isEmpty())
        engine::Aliases::define(u"Vizoviv2"_s, line.database);

    platform::WidgetDialogs dialogs;
    platform::SystemClock clock;
    platform::DesktopLinks links;
    platform::WindowHelpViewer help;
    platform::QtSound sound;
    platform::SocketImagingTransport imaging(qEnvironmentVariable("KLV_IMAGING_SOCKETS"));
    // The services are declared before klv, so they are destroyed after it and outlive every use
    // it makes of them.
    app::KlvApplication klv({dialogs, clock, links, help, sound, imaging});
    const bool exitAfterStartup = line.exitAfterStartup;
    // A failed start-up ends the program with status 1 before any window is shown.
    if (!klv.startUp(!exitAfterStartup))
        return 1;
    dialogs.setParentWidget(&klv.mainWindow());
    klv.mainWindow().show();
    // For a start-up check, the events the shown window queued are handled once and the program
    // ends with status 0 instead of entering the event loop.
    if (exitAfterStartup) {
        QApplication::processEvents();
        return 0;
    }
    return QApplication::exec();
}
