// Starts the application: services, start-up behind the splash window, then the event loop.
#include "app/KlvApplication.h"
#include "app/MainWindow.h"
#include "engine/Connection.h"
#include "platform/HelpViewer.h"
#include "platform/Links.h"
#include "platform/SocketImagingTransport.h"
#include "platform/Sound.h"
#include "platform/SystemClock.h"
#include "platform/WidgetDialogs.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLocale>
#include <QTimer>

using namespace Qt::StringLiterals;

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(u"KLV"_s);
    // Dates and numbers as a practice in Portugal writes them, whatever the machine's language.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal));

    QCommandLineParser parser;
    parser.setApplicationDescription(u"KLV - Kelvora: ficha clínica dentária."_s);
    parser.addHelpOption();
    parser.addOption({u"database"_s, u"Pasta da base de dados (alias Vizoviv2)."_s, u"DIR"_s});
    parser.addOption({u"exit-after-startup"_s, u"Termina assim que a janela principal estiver pronta."_s});
    parser.process(application);
    if (parser.isSet(u"database"_s))
        engine::Aliases::define(u"Vizoviv2"_s, parser.value(u"database"_s));

    platform::WidgetDialogs dialogs;
    platform::SystemClock clock;
    platform::DesktopLinks links;
    platform::WindowHelpViewer help;
    platform::QtSound sound;
    platform::SocketImagingTransport imaging(qEnvironmentVariable("KLV_IMAGING_SOCKETS"));
    app::KlvApplication klv({dialogs, clock, links, help, sound, imaging});
    const bool exitAfterStartup = parser.isSet(u"exit-after-startup"_s);
    if (!klv.startUp(!exitAfterStartup))
        return 1;
    dialogs.setParentWidget(&klv.mainWindow());
    klv.mainWindow().show();
    if (exitAfterStartup) {
        QApplication::processEvents();
        return 0;
    }
    return QApplication::exec();
}
