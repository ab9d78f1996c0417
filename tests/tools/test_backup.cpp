// Tests of klv-backup and klv-restore: a backup taken while others write holds every row committed before
// it began and restores sound; the rotation; what a restore refuses; and a backup put on a server.
#include "engine/Connection.h"
#include "engine/EngineError.h"
#include "tests/support/TestLocation.h"
#include "tools/DemoDatabase.h"
#include "tools/PracticeBackup.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <sys/stat.h>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

struct Process {
    int exitCode = -1;
    QString out;
    QString err;
};

// Waits up to ten minutes and stops the test program if the tool hangs. A crash reports -1, so it
// never passes a check for exit code 0 or 1.
Process runTool(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(600000))
        qFatal("%s did not end", qPrintable(tool));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

int modeOf(const QString& path)
{
    struct stat status {};
    // Only the permission bits, e.g. 0600; -1 when stat fails, so a missing file never matches an
    // expected mode.
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
}

std::unique_ptr<engine::Connection> open(const QString& location, const QString& name)
{
    auto connection = engine::Connection::createDefault(name);
    connection->open(location);
    return connection;
}

qint64 single(engine::Connection& connection, const QString& sql, const QVariantList& params = {})
{
    // The first column of the first row as a number; no rows give 0.
    return connection.select(sql, params).value(0).value(0).toLongLong();
}

// A workstation that saves rows, one transaction each, until told to stop: audit entries or treatments.
class Writer {
public:
    Writer(QString location, QString table) : m_location(std::move(location)), m_table(std::move(table)) {}
    void start()
    {
        m_thread = std::thread([this] {
            try {
                // Each writer opens a connection of its own, named after its table, so the two
                // writers and the test's connections never share one.
                auto db = open(m_location, u"writer-"_s + m_table);
                // m_stop and m_written are atomic because the test thread sets and reads them
                // while this loop runs.
                while (!m_stop) {
                    if (m_table == u"logs.db"_s)
                        db->execute(u"insert into \"logs.db\" (app, tabela, accao, descr) "
                                    u"values ('KLV', 'Pacientes', 'gravado', 'posto')"_s);
                    else
                        db->execute(u"insert into BDTR (NFTR, DENTE, TRATAMENTO, honor, CC, CF) "
                                    u"values (1, '11', 'DESTARTARIZAÇÃO', 25, 0, 0)"_s);
                    // Counted only after execute returns, so written() counts only statements that
                    // completed.
                    ++m_written;
                }
            } catch (const engine::EngineError& error) {
                // An engine error ends the loop, and the message is kept for the test to report.
                m_failure = error.message();
            }
        });
    }
    void stop()
    {
        // Sets the flag and then joins. Because the destructor calls this, a test that fails early
        // still stops both threads before the practice's TestLocation, declared earlier, removes
        // the database.
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    ~Writer() { stop(); }
    int written() const { return m_written; }
    const QString& failure() const { return m_failure; }

private:
    QString m_location;
    QString m_table;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_written{0};
    QString m_failure;
};

} // namespace

class TestBackup : public QObject {
    Q_OBJECT
private slots:
    // Under 022 files would come out 0644 and folders 0755, so the 0600 and 0700 checks show that
    // the tools set the modes themselves.
    void initTestCase() { ::umask(022); } // the common umask, under which files would be readable by all

    // The newest backup of each of the newest days, weeks and months stays; other files are not touched.
    void rotationKeepsTheNewestOfEachPeriod()
    {
        // Not a backup name, so the rotation must leave it alone.
        QStringList names{u"notas.txt"_s};
        // Every day of 2026 from 1 March to 13 December, twice on the last day.
        for (QDate day(2026, 3, 1); day <= QDate(2026, 12, 13); day = day.addDays(1))
            names.append(tools::backupFileName(QDateTime(day, QTime(18, 30))));
        // The second backup of 13 December is at 09:00, older than the 18:30 one, so it is the one
        // dropped for that day.
        names.append(tools::backupFileName(QDateTime(QDate(2026, 12, 13), QTime(9, 0))));
        // Read from the expected result: 3 days (11, 12 and 13 December), 2 weeks (Sunday 6
        // December ends week 49, and the 13th ends week 50) and 4 months (September to December).
        const QStringList removed = tools::backupsToRemove(names, {3, 2, 4});
        QStringList kept;
        for (const QString& name : names)
            if (!removed.contains(name))
                kept.append(name);
        kept.sort();
        QCOMPARE(kept, (QStringList{u"klv-2026-09-30-183000.sqlite.zst"_s, // September
                                    u"klv-2026-10-31-183000.sqlite.zst"_s, // October
                                    u"klv-2026-11-30-183000.sqlite.zst"_s, // November
                                    u"klv-2026-12-06-183000.sqlite.zst"_s, // week 49
                                    u"klv-2026-12-11-183000.sqlite.zst"_s, // day
                                    u"klv-2026-12-12-183000.sqlite.zst"_s, // day
                                    u"klv-2026-12-13-183000.sqlite.zst"_s, // day, week 50, December
                                    u"notas.txt"_s}));
        // Counts of zero remove nothing, not even a lone backup.
        QCOMPARE(tools::backupsToRemove({u"klv-2026-12-13-090000.sqlite.zst"_s}, {0, 0, 0}), QStringList());
        // The gzip backups made before are rotated with the new ones.
        QCOMPARE(tools::backupsToRemove({u"klv-2026-12-12-090000.sqlite.gz"_s, u"klv-2026-12-13-090000.sqlite.zst"_s,
                                         u"klv-2026-12-13-080000.sqlite.gz"_s},
                                        {2, 0, 0}),
                 QStringList{u"klv-2026-12-13-080000.sqlite.gz"_s});
    }

    // Two workstations write while the backup is taken: restored, every table reads back sound and holds
    // every row committed before the backup began, and its rows are those the backup counted.
    void backupWhileOthersWrite()
    {
        TestLocation practice;
        {
            // The scope closes the fixture's connection before the writers start.
            auto db = open(practice.location(), u"BackupFixture"_s);
            tools::fillDemoPractice(*db, QDate(2026, 6, 12));
            db->startTransaction();
            // 20000 log rows, committed in one transaction, give the backup a sizeable table to
            // copy while the writers keep going.
            for (int i = 0; i < 20000; ++i)
                db->execute(u"insert into \"logs.db\" (app, tabela, accao, descr) values ('KLV', 'Pacientes', "
                            u"'gravado', :d)"_s,
                            {u"Ficha n.º %1 gravada com as respostas ao questionário médico"_s.arg(i)});
            db->commit();
        }
        Writer logs(practice.location(), u"logs.db"_s);
        Writer treatments(practice.location(), u"BDTR"_s);
        logs.start();
        treatments.start();
        // Waits until both writers have committed several rows, and prints any failure they hit.
        QTRY_VERIFY2_WITH_TIMEOUT(logs.written() > 5 && treatments.written() > 5,
                                  qPrintable(logs.failure() + treatments.failure()), 60000);
        auto reader = open(practice.location(), u"BackupReader"_s);
        // Read before the backup begins: the copy must hold every log up to this id and at least
        // this many treatments.
        const qint64 lastLogBefore = single(*reader, u"select max(id) from \"logs.db\""_s);
        const qint64 treatmentsBefore = single(*reader, u"select count(*) from BDTR"_s);

        QTemporaryDir folder;
        const QString backups = folder.filePath(u"copias"_s);
        const tools::BackupReport report =
            tools::backUpPractice(practice.location(), backups, QDateTime(QDate(2026, 12, 13), QTime(10, 42, 10)));
        const int logsDuring = logs.written();
        QTRY_VERIFY_WITH_TIMEOUT(logs.written() > logsDuring + 2, 60000); // the writers went on meanwhile
        logs.stop();
        treatments.stop();
        QCOMPARE(logs.failure(), QString());
        QCOMPARE(treatments.failure(), QString());

        QCOMPARE(report.file, QDir(backups).filePath(u"klv-2026-12-13-104210.sqlite.zst"_s));
        // Only the finished file stays in the folder, with no temporary or hidden files left
        // behind.
        QCOMPARE(QDir(backups).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{u"klv-2026-12-13-104210.sqlite.zst"_s});

        const QString restored = folder.filePath(u"reposta"_s);
        const Process run = runTool(QStringLiteral(KLV_RESTORE_TOOL), {report.file, restored});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(modeOf(restored), 0700);
        QCOMPARE(modeOf(QDir(restored).filePath(u"klv.sqlite"_s)), 0600);
        auto copy = open(restored, u"BackupRestored"_s);
        QCOMPARE(copy->checkIntegrity(), QString());
        // Each table's count in the restored copy must equal the count the backup took at the
        // source.
        for (const tools::TableCount& count : report.counts) {
            QVERIFY2(count.matches(), qPrintable(count.table));
            QCOMPARE(single(*copy, u"select count(*) from "_s + copy->backend().quoteIdentifier(count.table)),
                     count.source);
        }
        // Both sides count the same id range, so equal counts mean no log committed before the
        // backup was lost.
        QCOMPARE(single(*copy, u"select count(*) from \"logs.db\" where id <= :last"_s, {lastLogBefore}),
                 single(*reader, u"select count(*) from \"logs.db\" where id <= :last"_s, {lastLogBefore}));
        // At least as many, since the writers may have added treatments before the backup's
        // snapshot.
        QVERIFY(single(*copy, u"select count(*) from BDTR"_s) >= treatmentsBefore);
    }

    // A restore goes only into an empty folder, after reading the backup through: a folder with a
    // practice, a backup cut short or a file that is no backup change nothing.
    void restoreRefuses_data()
    {
        QTest::addColumn<QString>("damage");
        // damage chooses how the backup or the target is spoiled, and message is a part of the
        // error the restore must print.
        QTest::addColumn<QString>("message");
        QTest::newRow("folder not empty") << u"folder"_s << u"não está vazia"_s;
        QTest::newRow("backup cut short") << u"truncate"_s << u"danificado ou incompleto"_s;
        QTest::newRow("not a backup") << u"text"_s << u"não é uma cópia de segurança do KLV"_s;
        QTest::newRow("missing backup") << u"missing"_s << u"não existe"_s;
    }
    void restoreRefuses()
    {
        QFETCH(QString, damage);
        QFETCH(QString, message);
        TestLocation practice;
        {
            auto db = open(practice.location(), u"BackupSmall"_s);
            tools::fillDemoPractice(*db, QDate(2026, 6, 12));
        }
        QTemporaryDir folder;
        const Process made =
            runTool(QStringLiteral(KLV_BACKUP_TOOL), {practice.location(), folder.filePath(u"copias"_s)});
        QVERIFY2(made.exitCode == 0, qPrintable(made.err));
        // The one backup in the folder; value(0) gives an empty path when there is none.
        QString backup = QDir(folder.filePath(u"copias"_s)).entryInfoList(QDir::Files).value(0).filePath();
        const QString target = folder.filePath(u"destino"_s);
        if (damage == u"folder"_s) {
            QVERIFY(QDir().mkpath(target));
            QFile other(QDir(target).filePath(u"klv.sqlite"_s));
            QVERIFY(other.open(QIODevice::WriteOnly));
            other.write("uma clínica");
        } else if (damage == u"truncate"_s) {
            // Halving the file cuts the compressed stream short.
            QVERIFY(QFile::resize(backup, QFileInfo(backup).size() / 2));
        } else if (damage == u"text"_s) {
            QFile text(backup);
            QVERIFY(text.open(QIODevice::WriteOnly | QIODevice::Truncate));
            text.write(QByteArray(100000, 'x'));
        } else {
            // A name that does not exist.
            backup += u".nao"_s;
        }
        // Taken before the restore; a target that does not exist lists as empty, so the check
        // after it also shows that no folder was made.
        const QStringList before = QDir(target).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        const Process run = runTool(QStringLiteral(KLV_RESTORE_TOOL), {backup, target});
        // Every refusal here ends with exit code 1.
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QCOMPARE(QDir(target).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
    }

    // A backup made when backups were gzip (here the practice's file through gzip) still restores, whole.
    void olderGzipBackupRestores()
    {
        SKIP_ON_TEST_SERVER("the practice's own file goes through gzip");
        TestLocation practice;
        {
            auto db = open(practice.location(), u"BackupGzip"_s);
            tools::fillDemoPractice(*db, QDate(2026, 6, 12));
        } // closed: the whole practice is in its file
        QTemporaryDir folder;
        const QString backup = folder.filePath(u"klv-2026-12-01-120000.sqlite.gz"_s);
        QProcess gzip;
        gzip.setStandardOutputFile(backup);
        // gzip -c writes to standard output, which goes into the backup file.
        gzip.start(u"gzip"_s, {u"-c"_s, QDir(practice.location()).filePath(u"klv.sqlite"_s)});
        QVERIFY(gzip.waitForFinished() && gzip.exitCode() == 0);
        const Process run = runTool(QStringLiteral(KLV_RESTORE_TOOL), {backup, folder.filePath(u"reposta"_s)});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        auto source = open(practice.location(), u"BackupGzipSource"_s);
        auto copy = open(folder.filePath(u"reposta"_s), u"BackupGzipCopy"_s);
        // Each table restored from the gzip file must have as many rows as the source.
        for (const QString& table : {u"Klvid"_s, u"BDTR"_s, u"logs.db"_s})
            QCOMPARE(single(*copy, u"select count(*) from "_s + copy->backend().quoteIdentifier(table)),
                     single(*source, u"select count(*) from "_s + source->backend().quoteIdentifier(table)));
    }

    // A backup restored into a folder goes to a server (or another folder) with klv-migrate, whole.
    void restoredBackupGoesToAServer()
    {
        TestLocation practice;
        {
            auto db = open(practice.location(), u"BackupServer"_s);
            tools::fillDemoPractice(*db, QDate(2026, 6, 12));
        }
        QTemporaryDir folder;
        Process run = runTool(QStringLiteral(KLV_BACKUP_TOOL), {practice.location(), folder.filePath(u"copias"_s)});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        const QString backup = QDir(folder.filePath(u"copias"_s)).entryInfoList(QDir::Files).value(0).filePath();
        // The backups are the user's alone, whatever the umask.
        QCOMPARE(modeOf(folder.filePath(u"copias"_s)), 0700);
        QCOMPARE(modeOf(backup), 0600);
        run = runTool(QStringLiteral(KLV_RESTORE_TOOL), {backup, folder.filePath(u"reposta"_s)});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        // A second fresh location: a database on the test server, or another temporary folder on
        // SQLite.
        TestLocation server;
        run = runTool(QStringLiteral(KLV_MIGRATE_TOOL), {folder.filePath(u"reposta"_s), server.location()});
        // Besides exiting with 0, klv-migrate must report that the counts agree.
        QVERIFY2(run.exitCode == 0 && run.out.contains(u"as contagens coincidem"_s), qPrintable(run.out + run.err));
        auto source = open(practice.location(), u"BackupServerSource"_s);
        auto copy = open(server.location(), u"BackupServerCopy"_s);
        // The counts are checked again through new connections on the source and on the copy.
        for (const QString& table : {u"Klvid"_s, u"BDTR"_s, u"logs.db"_s, u"KLVP"_s})
            QCOMPARE(single(*copy, u"select count(*) from "_s + copy->backend().quoteIdentifier(table)),
                     single(*source, u"select count(*) from "_s + source->backend().quoteIdentifier(table)));
    }
};

QTEST_GUILESS_MAIN(TestBackup)
#include "test_backup.moc"
