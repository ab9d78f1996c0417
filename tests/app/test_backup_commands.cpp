// "Cópia de Segurança..." and "Repor Cópia..." of the main window, and the backup offered at closing.
#include "tests/support/AppFixture.h"
#include "tools/BackupRotation.h"

#include <QDir>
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
        QVERIFY(f.start());
        QTemporaryDir dir;
        const QString backups = dir.filePath(u"copias"_s);
        f.dialogs.answerInput(backups);
        trigger(f, u"backupItem"_s);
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
        QVERIFY(f.start());
        QTemporaryDir dir;
        // The folder used last is remembered for this practice.
        f.dialogs.answerInput(dir.path());
        trigger(f, u"backupItem"_s);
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
};

QTEST_MAIN(BackupCommandsTest)
#include "test_backup_commands.moc"
