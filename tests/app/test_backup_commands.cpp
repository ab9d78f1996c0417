// "Cópia de Segurança..." and "Repor Cópia..." of the main window, and the backup offered at closing.
#include "app/BackupDialog.h"
#include "tests/support/AppFixture.h"
#include "tools/BackupRotation.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using platform::DialogCall;

class BackupCommandsTest : public QObject {
    Q_OBJECT

    static void trigger(AppFixture& f, const QString& name)
    {
        QAction* item = f.main().findChild<QAction*>(name);
        QVERIFY2(item && item->isEnabled(), qPrintable(name));
        item->trigger();
    }

    // "Cópia de Segurança..." from the menu, the dialog it opens filled by keys and its button clicked.
    // counts: days, weeks, months, typed over the ones shown; empty leaves them.
    static void backUpFromTheDialog(AppFixture& f, const QString& folder, const QList<int>& counts = {})
    {
        trigger(f, u"backupItem"_s);
        auto* dialog = f.main().findChild<app::BackupDialog*>();
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        auto* folderBox = widget<QLineEdit>(dialog, u"folderBox"_s);
        folderBox->setFocus();
        QTest::keyClick(folderBox, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(folderBox, folder);
        const QStringList boxes{u"dailyBox"_s, u"weeklyBox"_s, u"monthlyBox"_s};
        for (int i = 0; i < counts.size(); ++i) {
            auto* box = widget<QSpinBox>(dialog, boxes[i]);
            QTest::mouseClick(box, Qt::LeftButton);
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(box, QString::number(counts[i]));
        }
        QTest::mouseClick(widget<QPushButton>(dialog, u"backUpButton"_s), Qt::LeftButton);
        QTRY_VERIFY(!f.main().findChild<app::BackupDialog*>()); // closed and gone
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal));
        QStandardPaths::setTestModeEnabled(true); // the remembered folder goes to a test's settings
    }

    // A backup into the folder typed, restored by the menu into an empty folder; a folder that holds
    // something is refused and keeps it.
    void backUpAndRestoreFromTheMenu()
    {
        AppFixture f;
        for (const QString& name : {u"ANA"_s, u"RUI"_s, u"SARA"_s})
            f.db.addPatient(name);
        QVERIFY(f.startShown());
        QTemporaryDir dir;
        const QString backups = dir.filePath(u"copias"_s);
        backUpFromTheDialog(f, backups);
        const QString made = QDir(backups).filePath(tools::backupFileName(f.clock.now()));
        QCOMPARE(f.dialogs.texts(DialogCall::Kind::Message).value(0).section(u'\r', 0, 1),
                 u"Cópia de segurança feita e verificada:\r"_s + made);
        QVERIFY(QFileInfo::exists(made));

        const QString restored = dir.filePath(u"reposta"_s);
        f.dialogs.calls.clear();
        f.dialogs.answerFile(made);
        f.dialogs.answerInput(restored);
        trigger(f, u"restoreItem"_s);
        QVERIFY2(f.dialogs.texts(DialogCall::Kind::Message).value(0).startsWith(u"Cópia reposta e verificada"_s),
                 qPrintable(f.dialogs.texts(DialogCall::Kind::Message).value(0)));
        {
            auto copy = engine::Connection::createDefault(u"BackupCommandsCopy"_s);
            copy->open(restored);
            QCOMPARE(copy->select(u"select count(*) from Klvid"_s).value(0).value(0).toInt(), 3);
        }

        f.dialogs.calls.clear();
        f.dialogs.answerFile(made);
        f.dialogs.answerInput(restored);
        trigger(f, u"restoreItem"_s);
        QVERIFY2(f.dialogs.texts(DialogCall::Kind::Message).value(0).contains(u"não está vazia"_s),
                 qPrintable(f.dialogs.texts(DialogCall::Kind::Message).value(0)));
        QVERIFY(f.dialogs.allAnswersUsed());
    }

    // Closing offers a backup when the folder of the backups has none from the last day; Yes takes it,
    // and the next closing within the day asks nothing.
    void backupOfferedAtClosing()
    {
        AppFixture f;
        QVERIFY(f.startShown());
        QTemporaryDir dir;
        // The folder used last is remembered for this practice.
        backUpFromTheDialog(f, dir.path());
        f.clock.setNow(f.clock.now().addDays(2));
        f.dialogs.calls.clear();
        f.dialogs.answerYes();
        f.main().close();
        const QStringList asked = f.dialogs.texts(DialogCall::Kind::Confirm);
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked[0].contains(u"12/12/2026 09:00, há mais de um dia"_s) && asked[0].contains(dir.path()),
                 qPrintable(asked[0]));
        QVERIFY(QFileInfo::exists(QDir(dir.path()).filePath(tools::backupFileName(f.clock.now()))));

        f.dialogs.calls.clear();
        f.main().show();
        f.main().close();
        QCOMPARE(f.dialogs.texts(DialogCall::Kind::Confirm), QStringList());
    }

    // The rotation typed in the dialog removes the older backups it lets go; the dialog shows it, and the
    // folder, next time, and the backup offered at closing keeps by it too. A dialog cancelled does nothing.
    void rotationSetInTheDialog()
    {
        AppFixture f;
        QVERIFY(f.startShown());
        QTemporaryDir dir;
        const QStringList older{u"klv-2026-12-09-090000.sqlite.gz"_s, u"klv-2026-12-10-090000.sqlite.zst"_s,
                                u"klv-2026-12-11-090000.sqlite.zst"_s};
        for (const QString& name : older) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        backUpFromTheDialog(f, dir.path(), {2, 0, 0});
        const QString made = tools::backupFileName(f.clock.now());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{u"klv-2026-12-11-090000.sqlite.zst"_s, made}));

        trigger(f, u"backupItem"_s);
        auto* dialog = f.main().findChild<app::BackupDialog*>();
        QVERIFY(dialog);
        QCOMPARE(widget<QLineEdit>(dialog, u"folderBox"_s)->text(), dir.path());
        QCOMPARE(widget<QSpinBox>(dialog, u"dailyBox"_s)->value(), 2);
        QCOMPARE(widget<QSpinBox>(dialog, u"weeklyBox"_s)->value(), 0);
        QCOMPARE(widget<QSpinBox>(dialog, u"monthlyBox"_s)->value(), 0);
        QTest::keyClick(widget<QLineEdit>(dialog, u"folderBox"_s), Qt::Key_Escape);
        QTRY_VERIFY(!f.main().findChild<app::BackupDialog*>());

        f.clock.setNow(f.clock.now().addDays(3));
        f.dialogs.calls.clear();
        f.dialogs.answerYes();
        f.main().close();
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{made, tools::backupFileName(f.clock.now())}));
    }
};

QTEST_MAIN(BackupCommandsTest)
#include "test_backup_commands.moc"
