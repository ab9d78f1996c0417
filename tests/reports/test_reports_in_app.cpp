// The statistics and the mailing export in the running application: page 3's panels and the "Mailling&s" item.
#include "tests/support/AppFixture.h"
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
#include "reports/MailingExport.h"
#include "reports/ProductionStatistics.h"
#include "tests/support/TestDatabase.h"

#include <QAction>
#include <QDateEdit>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Started and shown, so that focus and visibility are real.
struct Fixture : AppFixture {
    // Waits until the window is exposed so that the visibility checks in the tests reflect a real
    // on-screen window.
    void start()
    {
        QVERIFY(AppFixture::start());
        main().show();
        QVERIFY(QTest::qWaitForWindowExposed(&main()));
    }
};

} // namespace

class ReportsInAppTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal)); }

    void statisticsPanelCoversTheMaterialsEditor()
    {
        Fixture f;
        const int ana = f.db.addPatient(u"ANA"_s);
        // One treatment on the clock's day with a fee of 40. This is the 40 and the count of 1
        // that the statistics panel must show.
        f.db.addTreatment(ana, u"36"_s, u"EXODONTIA"_s, QDateTime(QDate(2026, 12, 12), QTime(8, 0)), 65280, {{u"honor"_s, 40}});
        f.start();
        f.notebook()->setCurrentIndex(app::MainWindow::PageAdicional);
        reports::ProductionStatistics* statistics = f.main().findChild<reports::ProductionStatistics*>();
        QStackedWidget* actions = widget<QStackedWidget>(&f.main(), u"actionsStack"_s);
        // The date picker starts on the clock's day, which is the treatment's day.
        QCOMPARE(statistics->DateTimePicker1->date(), QDate(2026, 12, 12));
        QCOMPARE(actions->currentWidget(), widget<QWidget>(&f.main(), u"materialsPanel"_s));

        QTreeWidget* tree = statistics->TreeView1;
        // Clicking node 1 must switch the shared action stack from the materials panel to the
        // statistics panel.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(statistics->nodeItem(1)).center());
        QCOMPARE(actions->currentWidget(), statistics->panel());
        QVERIFY(statistics->panel()->isVisible());
        // QTRY allows the count to be filled after the click has returned.
        QTRY_COMPARE(statistics->Edit1->text(), u"1"_s);
        QCOMPARE(statistics->DBEdit64->text(), u"40"_s);

        // Clicking node 0 brings the materials panel back.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(statistics->nodeItem(0)).center());
        QCOMPARE(actions->currentWidget(), widget<QWidget>(&f.main(), u"materialsPanel"_s));
    }

    void oneMailingWindowAtATime()
    {
        Fixture f;
        f.start();
        QAction* item = widget<QAction>(&f.main(), u"mailingsItem"_s);
        QVERIFY(item->isEnabled());
        QCOMPARE(item->shortcut(), QKeySequence(Qt::Key_F9));
        item->trigger();
        QPointer<reports::MailingExport> first = f.main().findChild<reports::MailingExport*>();
        QVERIFY(first && first->isVisible());
        // A second trigger while the window is open must reuse it rather than create another.
        item->trigger();
        QCOMPARE(f.main().findChild<reports::MailingExport*>(), first.data());
        QCOMPARE(f.main().findChildren<reports::MailingExport*>().size(), 1);
        first->close();
        // Closing destroys the window after event processing, so the guarded pointer is polled
        // until it becomes null.
        QTRY_VERIFY(first.isNull());
        item->trigger();
        QVERIFY(f.main().findChild<reports::MailingExport*>() && f.main().findChild<reports::MailingExport*>() != nullptr);
        // A window opened again after closing starts at the narrow width.
        QCOMPARE(f.main().findChild<reports::MailingExport*>()->width(), reports::MailingExport::narrowWidth);
    }
};

QTEST_MAIN(ReportsInAppTest)
#include "test_reports_in_app.moc"
