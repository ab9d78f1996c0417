// grab_mailing DATABASE_DIR OUT_DIR: starts the application on a practice, opens the mailing export, chooses
// three fields and saves pictures of it narrow and wide with conditions.
#include "app/MainWindow.h"
#include "mailing/MailingExport.h"
#include "tests/support/GrabbedApp.h"
#include "tests/support/WidgetLookup.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

using namespace Qt::StringLiterals;

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal));
    // With fewer than the two directories it prints the usage and exits with 2, a code kept apart
    // from the 1 returned when the application fails to start.
    if (argc < 3) {
        std::fprintf(stderr, "usage: grab_mailing DATABASE_DIR OUT_DIR\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[2]);
    // mkpath creates the output folder and any missing parents, and succeeds when the folder
    // already exists.
    QDir().mkpath(out);
    GrabbedApp grabbed(QString::fromLocal8Bit(argv[1]), QDateTime(QDate(2026, 11, 10), QTime(18, 0)));
    if (!grabbed.start())
        return 1;
    app::MainWindow& main = grabbed.klv.mainWindow();
    main.resize(900, 660);
    main.show();
    widget<QAction>(&main, u"mailingsItem"_s)->trigger();
    mailing::MailingExport* mailing = main.findChild<mailing::MailingExport*>();
    QListWidget* available = widget<QListWidget>(mailing, u"availableFieldsList"_s);
    // Each include moves the current entry out of the available list, so the second 0 takes the
    // entry that slid up into the first row, and 4 is counted in the shortened list.
    for (int row : {0, 0, 4}) { // "Ficha", "Nome", "Sexo"
        available->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
        mailing->includeSelected();
    }
    saveGrab(mailing, out + u"/mailing_narrow.png"_s);
    // This widens the window and shows the conditions grid, whose rows follow the chosen list.
    mailing->toggleConditions();
    QTableWidget* conditions = widget<QTableWidget>(mailing, u"conditionsGrid"_s);
    // Row 1 is the second chosen field and row 2 the third; column 0 holds the lower bound and
    // column 1 the upper bound.
    conditions->setItem(1, 0, new QTableWidgetItem(u"A"_s)); // the example of the examples box
    conditions->setItem(1, 1, new QTableWidgetItem(u"D"_s));
    conditions->setItem(2, 0, new QTableWidgetItem(u"F"_s));
    conditions->setItem(2, 1, new QTableWidgetItem(u"F"_s));
    saveGrab(mailing, out + u"/mailing_wide.png"_s);
    return 0;
}
