// grab_mailing DATABASE_DIR OUT_DIR: starts the application on a practice, opens the mailing export, chooses
// three fields and saves pictures of it narrow and wide with conditions.
#include "app/KlvApplication.h"
#include "app/MainWindow.h"
#include "engine/Connection.h"
#include "mailing/MailingExport.h"
#include "platform/FakeClock.h"
#include "platform/HelpViewer.h"
#include "platform/Links.h"
#include "platform/RecordingImagingTransport.h"
#include "platform/ScriptedDialogs.h"
#include "platform/Sound.h"
#include "tests/support/WidgetLookup.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

void save(QWidget* widget, const QString& path)
{
    QCoreApplication::processEvents();
    std::printf("%s %s\n", widget->grab().save(path) ? "saved" : "FAILED", qPrintable(path));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal));
    if (argc < 3) {
        std::fprintf(stderr, "usage: grab_mailing DATABASE_DIR OUT_DIR\n");
        return 2;
    }
    engine::Aliases::define(u"Vizoviv2"_s, QString::fromLocal8Bit(argv[1]));
    const QString out = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(out);

    platform::ScriptedDialogs dialogs;
    platform::FakeClock clock{QDateTime(QDate(2026, 11, 10), QTime(18, 0))};
    platform::RecordingLinks links;
    platform::RecordingHelpViewer help;
    platform::RecordingSound sound;
    platform::RecordingImagingTransport imaging;
    app::KlvApplication klv(app::Services{dialogs, clock, links, help, sound, imaging});
    if (!klv.startUp(false))
        return 1;
    app::MainWindow& main = klv.mainWindow();
    main.resize(900, 660);
    main.show();
    widget<QAction>(&main, u"mailingsItem"_s)->trigger();
    mailing::MailingExport* mailing = main.findChild<mailing::MailingExport*>();
    QListWidget* available = widget<QListWidget>(mailing, u"availableFieldsList"_s);
    for (int row : {0, 0, 4}) { // "Ficha", "Nome", "Sexo"
        available->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
        mailing->includeSelected();
    }
    save(mailing, out + u"/mailing_narrow.png"_s);
    mailing->toggleConditions();
    QTableWidget* conditions = widget<QTableWidget>(mailing, u"conditionsGrid"_s);
    conditions->setItem(1, 0, new QTableWidgetItem(u"A"_s)); // the example of the examples box
    conditions->setItem(1, 1, new QTableWidgetItem(u"D"_s));
    conditions->setItem(2, 0, new QTableWidgetItem(u"F"_s));
    conditions->setItem(2, 1, new QTableWidgetItem(u"F"_s));
    save(mailing, out + u"/mailing_wide.png"_s);
    return 0;
}
