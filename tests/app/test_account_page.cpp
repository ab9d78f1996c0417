// Tests of page 7 "Fact." (the patient's invoice lines and totals) and of the agenda and task
// manager as the main window reaches them.
#include "app/KlvApplication.h"
#include "app/MainWindow.h"
#include "app/TabbedNotebook.h"
#include "app/pages/AccountPage.h"
#include "controls/DBGrid.h"
#include "controls/DBNavigator.h"
#include "data/DataModule.h"
#include "engine/Connection.h"
#include "platform/FakeClock.h"
#include "platform/HelpViewer.h"
#include "platform/Links.h"
#include "platform/RecordingImagingTransport.h"
#include "platform/ScriptedDialogs.h"
#include "platform/Sound.h"
#include "schedule/Agenda.h"
#include "schedule/TaskManager.h"
#include "tests/support/AppFixture.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/WidgetLookup.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;
using platform::DialogCall;
using Button = controls::DBNavigator::Button;
using app::MainWindow;

namespace {

// Adds lookups, by object name, of the account page and its two labels to the common application
// fixture.
struct Fixture : AppFixture {
    app::pages::AccountPage& account() { return *widget<app::pages::AccountPage>(&main(), u"AccountPage"_s); }
    QString total() { return widget<QLabel>(&account(), u"totalLabel"_s)->text(); }
    QString lines() { return widget<QLabel>(&account(), u"linesLabel"_s)->text(); }
    // Builds the expected text: spaces become the locale's group separator and "€ " is put in
    // front, so "1 249,87" gives "€ 1 249,87" with the Portuguese separator.
    QString money(const QString& digits) // "1 234,50" written with the regional marks
    {
        QString text = digits;
        text.replace(u' ', QLocale().groupSeparator());
        return u"€ "_s + text;
    }
};

} // namespace

class AccountPageTest : public QObject {
    Q_OBJECT
private slots:
    // The locale is set once, so the application and the expected strings use the same marks.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal)); }

    // One invoice of three lines (one priced beyond four decimals), a line whose procedure is
    // unknown, another patient's invoice; then a patient without invoices.
    void linesAndTotals()
    {
        Fixture f;
        f.db.createSiblingTables();
        f.db.addProcedure(u"CON"_s, u"Consulta"_s);
        f.db.addProcedure(u"DES"_s, u"Destartarização"_s);
        const int ana = f.db.addPatient(u"ANA"_s, {{u"BENIF"_s, u"ADSE"_s}, {u"BENIFIC"_s, u"123"_s}});
        f.db.addPatient(u"SEM FACTURAS"_s);
        const int rui = f.db.addPatient(u"RUI"_s);
        f.db.addInvoice(7, ana, QDateTime(QDate(2026, 11, 3), QTime(10, 15)), 1250.0);
        f.db.addInvoiceLine(7, ana, u"CON"_s, 1200.5);
        f.db.addInvoiceLine(7, ana, u"DES"_s, 48.25);
        // A price with six decimals, which the total takes at four: 1.1235.
        f.db.addInvoiceLine(7, ana, u"CON"_s, 1.123456);
        // This line's procedure is unknown. The expected row count of 3 shows that it is neither
        // listed nor summed.
        f.db.addInvoiceLine(7, ana, u"ZZZ"_s, 99.0);
        f.db.addInvoice(8, rui, QDateTime(QDate(2026, 11, 4), QTime(9, 0)), 30.0);
        f.db.addInvoiceLine(8, rui, u"CON"_s, 30.0);
        QVERIFY(f.start());
        // Before page 7 is opened, both labels keep their initial text: start-up computes nothing.
        QCOMPARE(f.total(), u"?????????"_s);
        QCOMPARE(f.lines(), u"?????????"_s);

        // Entering page 7 computes the current patient's lines and total.
        f.page(MainWindow::PageFact);
        controls::DBGrid* grid = widget<controls::DBGrid>(&f.account(), u"invoicesGrid"_s);
        QCOMPARE(grid->model()->rowCount(), 3);
        QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), u"n.º fact."_s);
        QCOMPARE(grid->model()->headerData(1, Qt::Horizontal).toString(), u"data / hora"_s);
        QCOMPARE(grid->model()->headerData(2, Qt::Horizontal).toString(), u"descrição"_s);
        QCOMPARE(grid->model()->headerData(3, Qt::Horizontal).toString(), u"precof"_s);
        // The total is kept in ten-thousandths: 1200.5 + 48.25 + 1.1235 = 1249.8735, stored as
        // 12498735. The 99 of ZZZ and the other patient's 30 are left out.
        QCOMPARE(f.account().totals().sumTenThousandths, 12498735); // 1200.5 + 48.25 + 1.1235
        // Shown at two decimals: 1249.8735 appears as 1 249,87.
        QCOMPARE(f.total(), f.money(u"1 249,87"_s));                // every three digits grouped, as the format asks
        QCOMPARE(f.lines(), u"3"_s);
        QVERIFY(!widget<QLabel>(&f.account(), u"waitLabel"_s)->isVisible());

        // The next record has no invoices. The labels show a zero total and a zero count, not the
        // initial text.
        QVERIFY(f.main().navigate(Button::Next));
        QCOMPARE(grid->model()->rowCount(), 0);
        QCOMPARE(f.total(), f.money(u"0,00"_s));
        QCOMPARE(f.lines(), u"0"_s);
        // None of these moves raises a dialog.
        QVERIFY(f.dialogs.calls.isEmpty());
    }

    // The grid's columns take the widths of their fields whether the patient has invoice lines or not
    // (the description's 43 characters), not those of their titles.
    void columnsKeepTheirWidthsWithoutLines()
    {
        Fixture f;
        f.db.createSiblingTables();
        f.db.addProcedure(u"CON"_s, u"Consulta"_s);
        f.db.addPatient(u"SEM FACTURAS"_s);
        const int ana = f.db.addPatient(u"ANA"_s);
        f.db.addInvoice(7, ana, QDateTime(QDate(2026, 11, 3), QTime(10, 15)), 30.0);
        f.db.addInvoiceLine(7, ana, u"CON"_s, 30.0);
        QVERIFY(f.start());
        f.page(MainWindow::PageFact);
        controls::DBGrid* grid = widget<controls::DBGrid>(&f.account(), u"invoicesGrid"_s);
        // The first record has no lines, so its widths are measured on an empty grid.
        QCOMPARE(grid->model()->rowCount(), 0);
        QList<int> withoutLines;
        for (int column = 0; column < 4; ++column)
            withoutLines << grid->columnWidth(column);
        QVERIFY(f.main().navigate(Button::Next));
        QCOMPARE(grid->model()->rowCount(), 1);
        QList<int> withLines;
        for (int column = 0; column < 4; ++column)
            withLines << grid->columnWidth(column);
        // The description column keeps the same width with and without rows, and that width is at
        // least 43 average characters.
        QCOMPARE(withoutLines[2], withLines[2]);
        QVERIFY(withoutLines[2] >= 43 * grid->fontMetrics().averageCharWidth()); // "descrição", 43 characters
    }

    // On page 7 every move recalculates; elsewhere a move does not, and entering page 7 does.
    void navigationRecalculatesOnlyOnPageSeven()
    {
        Fixture f;
        f.db.createSiblingTables();
        f.db.addProcedure(u"CON"_s, u"Consulta"_s);
        const int ana = f.db.addPatient(u"ANA"_s);
        const int rui = f.db.addPatient(u"RUI"_s);
        f.db.addInvoice(1, ana, QDateTime(QDate(2026, 1, 5), QTime(9, 0)), 10.0);
        f.db.addInvoiceLine(1, ana, u"CON"_s, 10.0);
        f.db.addInvoice(2, rui, QDateTime(QDate(2026, 1, 6), QTime(9, 0)), 25.0);
        f.db.addInvoiceLine(2, rui, u"CON"_s, 20.0);
        f.db.addInvoiceLine(2, rui, u"CON"_s, 5.0);
        QVERIFY(f.start());
        f.page(MainWindow::PageFact);
        // The first patient has one line. Moving to the next shows two lines summing 20 + 5.
        QCOMPARE(f.lines(), u"1"_s);
        QVERIFY(f.main().navigate(Button::Next));
        QCOMPARE(f.lines(), u"2"_s);
        QCOMPARE(f.total(), f.money(u"25,00"_s));

        // A move on page Ficha leaves the labels at the other patient's "2". Coming back to page 7
        // recomputes them for the first patient.
        f.page(MainWindow::PageFicha);
        QVERIFY(f.main().navigate(Button::First));
        QCOMPARE(f.lines(), u"2"_s);
        f.page(MainWindow::PageFact);
        QCOMPARE(f.lines(), u"1"_s);
        QCOMPARE(f.total(), f.money(u"10,00"_s));
    }

    // A busy patient: more lines than a 16-bit count holds, and a sum in the thousands.
    void countsBeyondSixteenBits()
    {
        Fixture f;
        f.db.createSiblingTables();
        f.db.addProcedure(u"CON"_s, u"Consulta"_s);
        const int ana = f.db.addPatient(u"ANA"_s);
        f.db.addInvoice(1, ana, QDateTime(QDate(2026, 1, 5), QTime(9, 0)), 0.0);
        engine::Connection& c = f.db.connection();
        // One transaction around the 33000 inserts commits them together.
        c.startTransaction();
        // 33000 lines exceed 32767, the largest signed 16-bit value; at 0.5 each, they sum to
        // 16500.
        for (int i = 0; i < 33000; ++i)
            f.db.addInvoiceLine(1, ana, u"CON"_s, 0.5);
        c.commit();
        QVERIFY(f.start());
        f.page(MainWindow::PageFact);
        QCOMPARE(f.account().totals().lines, 33000);
        // The count is shown with the group separator, like the money.
        QCOMPARE(f.lines(), u"33 000"_s.replace(u' ', QLocale().groupSeparator()));
        QCOMPARE(f.total(), f.money(u"16 500,00"_s));
    }

    // Without the sibling product's tables: the engine's message, "Aguarde..." left up, the values kept.
    void missingSiblingTables()
    {
        // Without createSiblingTables, the query on page 7 fails, and the engine's message is
        // shown as a dialog.
        Fixture f;
        f.db.addPatient(u"ANA"_s);
        QVERIFY(f.start());
        f.page(MainWindow::PageFact);
        const QStringList messages = f.dialogs.texts(DialogCall::Kind::Message);
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].contains(u"factura"_s, Qt::CaseInsensitive)
                     || messages[0].contains(u"linhas"_s, Qt::CaseInsensitive),
                 qPrintable(messages[0]));
        // On failure, the wait label stays up and the total keeps its initial text.
        QVERIFY(!widget<QLabel>(&f.account(), u"waitLabel"_s)->isHidden());
        QCOMPARE(f.total(), u"?????????"_s);

        // The recalculate button runs the query again, so the same failure raises a second
        // message.
        QTest::mouseClick(widget<QPushButton>(&f.account(), u"recalculateButton"_s), Qt::LeftButton);
        QCOMPARE(f.dialogs.texts(DialogCall::Kind::Message).size(), 2);
    }

    // Both windows exist from start-up; F7 and the task items show them; the reminder runs hidden.
    void scheduleWindowsFromTheMainWindow()
    {
        Fixture f;
        QVERIFY(f.start());
        MainWindow& m = f.main();
        // The menu items and toolbar buttons are enabled as soon as start-up ends.
        QVERIFY(f.menuItem(u"&Agenda"_s)->isEnabled());
        QVERIFY(widget<QToolButton>(&m, u"agendaButton"_s)->isEnabled());
        QVERIFY(f.menuItem(u"&Gestor de Tarefas"_s)->isEnabled());
        QVERIFY(widget<QToolButton>(&m, u"tasksButton"_s)->isEnabled());
        QCOMPARE(f.menuItem(u"&Agenda"_s)->shortcut(), QKeySequence(Qt::Key_F7));
        schedule::TaskManager* tasks = f.klv->taskManager();
        QVERIFY(tasks);
        QVERIFY(!tasks->isVisible());
        // The reminder timer runs while the task manager is still hidden.
        QVERIFY(widget<QTimer>(tasks, u"reminderTimer"_s)->isActive());
        QVERIFY(!f.klv->agenda().isVisible());

        // The toolbar button shows the agenda, whose title is checked here.
        QTest::mouseClick(widget<QToolButton>(&m, u"agendaButton"_s), Qt::LeftButton);
        QVERIFY(f.klv->agenda().isVisible());
        QCOMPARE(f.klv->agenda().windowTitle(), u"Agendados..."_s);
        QTest::mouseClick(widget<QToolButton>(&m, u"tasksButton"_s), Qt::LeftButton);
        QVERIFY(tasks->isVisible());
    }
};

// QTEST_MAIN supplies main, which creates the application and runs each private slot in turn.
QTEST_MAIN(AccountPageTest)
#include "test_account_page.moc"
