// grab_statistics DATABASE_DIR OUT_DIR: starts the application on a practice, chooses a statistics item on page 3
// over the year before the clock's day, and saves pictures of the main window.
#include "app/MainWindow.h"
#include "app/TabbedNotebook.h"
#include "statistics/ProductionStatistics.h"
#include "tests/support/GrabbedApp.h"
#include "tests/support/WidgetLookup.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QTreeWidget>
#include <QtTest>

using namespace Qt::StringLiterals;

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    // The Portuguese locale is set before any window is built, so dates and sums show with that
    // locale's formats in the saved pictures.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal));
    // Exit code 2 means the program was called with too few arguments; 1 means the practice folder
    // could not be opened.
    if (argc < 3) {
        std::fprintf(stderr, "usage: grab_statistics DATABASE_DIR OUT_DIR\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(out);
    // The clock is fixed, so the date fields start on the same day on every run and the pictures
    // can be compared.
    GrabbedApp grabbed(QString::fromLocal8Bit(argv[1]), QDateTime(QDate(2026, 11, 10), QTime(18, 0)));
    if (!grabbed.start())
        return 1;
    app::MainWindow& main = grabbed.klv.mainWindow();
    main.resize(900, 660);
    main.show();
    widget<app::TabbedNotebook>(&main, u"notebook"_s)->setCurrentIndex(app::MainWindow::PageAdicional);
    statistics::ProductionStatistics* statistics = main.findChild<statistics::ProductionStatistics*>();
    QTreeWidget* tree = widget<QTreeWidget>(statistics->chooser(), u"nodeTree"_s);
    // Node 1 is clicked first because node 4 sits under it, and the tree starts collapsed.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(statistics->nodeItem(1)).center());
    // The short wait lets the work that follows a click run before the next click.
    QTest::qWait(50);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(statistics->nodeItem(4)).center());
    QTest::qWait(50);
    // Changing the first date recomputes the chosen item over 1 January up to the clock's day.
    widget<QDateEdit>(statistics->chooser(), u"firstDateEdit"_s)->setDate(QDate(2026, 1, 1));
    saveGrab(&main, out + u"/page3_restauracoes.png"_s);
    // This picture shows node 2 selected, with the first date still set to 1 January.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(statistics->nodeItem(2)).center());
    saveGrab(&main, out + u"/page3_consultas.png"_s);
    return 0;
}
