// The statistics in the running application: page 3's panels.
#include "app/KlvApplication.h"
#include "app/MainWindow.h"
#include "app/TabbedNotebook.h"
#include "app/pages/AdditionalPage.h"
#include "platform/FakeClock.h"
#include "platform/HelpViewer.h"
#include "platform/Links.h"
#include "platform/RecordingImagingTransport.h"
#include "platform/ScriptedDialogs.h"
#include "platform/Sound.h"
#include "statistics/ProductionStatistics.h"
#include "tests/support/AppFixture.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/WidgetLookup.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QtTest>

using namespace Qt::StringLiterals;

class StatisticsInAppTest : public QObject {
    Q_OBJECT
private slots:
    // The Portuguese locale makes the date field read the typed text as day/month/year and makes
    // the sum show a decimal comma.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal)); }

    void statisticsPanelCoversTheMaterialsEditor()
    {
        AppFixture f;
        const int ana = f.db.addPatient(u"ANA"_s);
        // The lime row falls on the fixture clock's day at 8:00 with a fee of 40. The default
        // one-day range therefore holds it.
        f.db.addTreatment(ana, u"36"_s, u"EXODONTIA"_s, QDateTime(QDate(2026, 12, 12), QTime(8, 0)), 65280,
                          {{u"honor"_s, 40}});
        QVERIFY(f.startShown());
        f.notebook()->setCurrentIndex(app::MainWindow::PageAdicional);
        statistics::ProductionStatistics* statistics = f.main().findChild<statistics::ProductionStatistics*>();
        QStackedWidget* actions = widget<QStackedWidget>(&f.main(), u"actionsStack"_s);
        // The first date starts on the clock's day.
        QCOMPARE(widget<QDateEdit>(statistics->chooser(), u"firstDateEdit"_s)->date(), QDate(2026, 12, 12));
        // Before any node is chosen, the actions stack shows the materials panel.
        QCOMPARE(actions->currentWidget(), widget<QWidget>(&f.main(), u"materialsPanel"_s));

        QTreeWidget* tree = widget<QTreeWidget>(statistics->chooser(), u"nodeTree"_s);
        // Node 1 is Painel, a group that selects its first child. The actions stack then switches
        // to the statistics panel.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(statistics->nodeItem(1)).center());
        QCOMPARE(actions->currentWidget(), statistics->panel());
        QVERIFY(statistics->panel()->isVisible());
        // QTRY waits until the child's count reaches the box: one visit, with a fee of 40.
        QTRY_COMPARE(widget<QLineEdit>(statistics->panel(), u"countBox"_s)->text(), u"1"_s);
        QCOMPARE(widget<QLineEdit>(statistics->panel(), u"sumBox"_s)->text(), u"40"_s);

        // Node 0, Materiais, switches the actions stack back to the materials panel.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(statistics->nodeItem(0)).center());
        QCOMPARE(actions->currentWidget(), widget<QWidget>(&f.main(), u"materialsPanel"_s));
    }

    // A year typed with two digits is not taken as year 20 (nor as the oldest date the field knows):
    // the field keeps its date and says why.
    void incompleteDateKeepsThePreviousOne()
    {
        AppFixture f;
        QVERIFY(f.startShown());
        f.notebook()->setCurrentIndex(app::MainWindow::PageAdicional);
        statistics::ProductionStatistics* statistics = f.main().findChild<statistics::ProductionStatistics*>();
        auto* first = widget<QDateEdit>(statistics->chooser(), u"firstDateEdit"_s);
        // The field needs real focus for the typed keys to reach it, and startShown provides it.
        first->setFocus(Qt::TabFocusReason);
        QVERIFY(first->hasFocus());
        // Ctrl+A selects the field's text, so the typed characters replace the whole date.
        QTest::keyClick(first, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(first, u"20/12/20"_s);
        // Tab moves focus out of the field, and that is when the typed text is judged.
        QTest::keyClick(first, Qt::Key_Tab);
        QCOMPARE(first->date(), QDate(2026, 12, 12));
        // QTRY is used because the message can arrive after the focus change has been handled.
        QTRY_COMPARE(f.dialogs.texts(platform::DialogCall::Kind::Message).size(), 1);
        const QString told = f.dialogs.texts(platform::DialogCall::Kind::Message).value(0);
        QVERIFY2(told.startsWith(u"A data «"_s)
                     && told.endsWith(u"» está incompleta: escreva o dia, o mês e o ano com quatro algarismos. "
                                      u"Ficou a data anterior, 12/12/2026."_s),
                 qPrintable(told));
    }
};

QTEST_MAIN(StatisticsInAppTest)
#include "test_statistics_in_app.moc"
