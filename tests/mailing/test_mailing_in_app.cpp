// The mailing export in the running application: the "Mailling&s" item.
#include "app/KlvApplication.h"
#include "app/MainWindow.h"
#include "mailing/MailingExport.h"
#include "tests/support/AppFixture.h"
#include "tests/support/WidgetLookup.h"

#include <QAction>
#include <QtTest>

using namespace Qt::StringLiterals;

class MailingInAppTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal)); }

    // F9 triggers the item; a second trigger while a window is open reuses it, and after closing,
    // a new one opens narrow.
    void oneMailingWindowAtATime()
    {
        AppFixture f;
        QVERIFY(f.startShown());
        QAction* item = widget<QAction>(&f.main(), u"mailingsItem"_s);
        QVERIFY(item->isEnabled());
        QCOMPARE(item->shortcut(), QKeySequence(Qt::Key_F9));
        item->trigger();
        QPointer<mailing::MailingExport> first = f.main().findChild<mailing::MailingExport*>();
        QVERIFY(first && first->isVisible());
        item->trigger();
        // The open window is reused, so there is never a second child.
        QCOMPARE(f.main().findChild<mailing::MailingExport*>(), first.data());
        QCOMPARE(f.main().findChildren<mailing::MailingExport*>().size(), 1);
        first->close();
        // Closing deletes the window later, so the pointer turns null only after the event loop
        // runs.
        QTRY_VERIFY(first.isNull());
        item->trigger();
        QVERIFY(f.main().findChild<mailing::MailingExport*>()
                && f.main().findChild<mailing::MailingExport*>() != nullptr);
        // The new window starts narrow, whatever the last one was.
        QCOMPARE(f.main().findChild<mailing::MailingExport*>()->width(), mailing::MailingExport::narrowWidth);
    }
};

QTEST_MAIN(MailingInAppTest)
#include "test_mailing_in_app.moc"
