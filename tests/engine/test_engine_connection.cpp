// Tests of the engine's connection: several processes on one database, what each sees of the others' rows,
// and a database file that is not a database.
//
// The executable doubles as the other process: started with --append-rows it appends rows to the patient
// table of a database (a directory or a server location) and exits.
#include "engine/EngineError.h"
#include "engine/Query.h"
#include "engine/Table.h"
#include "tests/engine/EngineTestUtil.h"
#include "tests/support/TestDatabase.h"

#include <QFile>
#include <QProcess>
#include <QtTest>
#include <cstdio>
#include <iostream>
#include <string>

using namespace Qt::StringLiterals;
using engine::Query;
using engine::Table;

namespace {

// The switch that makes main run this executable as the appending process instead of the tests;
// startAppender passes it as the first argument.
const char* const appendRowsFlag = "--append-rows";

// The other process: opens LOCATION, says "ready", waits for a line on its input, then appends COUNT
// patients named TAG-1 ... TAG-COUNT through a table, one post each.
int appendRows(const QString& location, int count, const QString& tag)
{
    // Every engine failure is caught and printed to standard error, so the parent sees exit code 1
    // instead of an unhandled exception, and finish reports false.
    try {
        auto connection = engine::Connection::createDefault(u"Zuvazezo"_s);
        connection->open(location);
        Table patients(*connection, u"patients"_s, u"Klvid"_s);
        patients.open();
        // The table is already open when "ready" is written, and the flush sends it at once, so
        // after the go line only the appends are left to do.
        std::printf("ready\n");
        std::fflush(stdout);
        std::string go;
        // Blocks until the parent writes a line; what the line says is ignored.
        std::getline(std::cin, go);
        for (int i = 1; i <= count; ++i) {
            // Each row is appended and posted separately, so two processes running together
            // interleave their posts one row at a time.
            patients.append();
            patients.fieldByName(u"NOME"_s).setAsString(u"%1-%2"_s.arg(tag).arg(i));
            patients.post();
        }
        return 0;
    } catch (const engine::EngineError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}

// Starts the other process; it is ready to append when this returns true.
bool startAppender(QProcess& process, const QString& location, int count, const QString& tag)
{
    // Starts this same executable, which main recognizes by the flag and its three values, and
    // sends it to appendRows.
    process.setProgram(QCoreApplication::applicationFilePath());
    process.setArguments({QString::fromLatin1(appendRowsFlag), location, QString::number(count), tag});
    // The child's error output is forwarded to this process's, so its failures show in the test
    // log, while its standard output stays readable here for the ready line.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start();
    if (!process.waitForStarted())
        return false;
    // Waits with no timeout for a whole line; if the child exits before writing one,
    // waitForReadyRead fails and false is returned.
    while (!process.canReadLine())
        if (!process.waitForReadyRead(-1))
            return false;
    // trimmed drops the newline, so only the exact word counts as ready.
    return process.readLine().trimmed() == "ready";
}

bool finish(QProcess& process)
{
    // True only when the child ran to its end and returned 0; a crash or a caught engine error
    // gives false. There is no timeout.
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

class EngineConnectionTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal)); }

    // Two processes append 150 rows each at the same time; every row must arrive exactly once.
    void twoProcessesAppendToOneTable()
    {
        constexpr int perProcess = 150;
        TestDatabase db;
        Table patients(db.connection(), u"patients"_s, u"Klvid"_s);
        patients.open();
        QProcess first, second;
        QVERIFY(startAppender(first, db.location(), perProcess, u"P"_s));
        QVERIFY(startAppender(second, db.location(), perProcess, u"Q"_s));
        // Written through at once, so that both start appending together.
        for (QProcess* process : {&first, &second}) {
            // Both go lines are sent only after both children said ready, so their appends
            // overlap.
            process->write("go\n");
            QVERIFY(process->waitForBytesWritten(-1));
        }
        QVERIFY(finish(first));
        QVERIFY(finish(second));

        // 300 rows in all means no post from either process was lost or doubled.
        QCOMPARE(db.count(u"Klvid"_s), 2 * perProcess);
        const auto names = db.connection().select(u"select NOME from Klvid"_s);
        QSet<QString> distinct;
        for (const QVariantList& row : names)
            distinct.insert(row.value(0).toString());
        for (int i = 1; i <= perProcess; ++i) {
            QVERIFY(distinct.contains(u"P-%1"_s.arg(i)));
            QVERIFY(distinct.contains(u"Q-%1"_s.arg(i)));
        }
        // The table opened before sees them at its refresh, numbered without gaps or repeats.
        QCOMPARE(patients.recordCount(), 0);
        // The table still counts 0 until this refresh, which picks up what the other processes
        // committed.
        patients.refresh();
        QCOMPARE(patients.recordCount(), 2 * perProcess);
        patients.last();
        QCOMPARE(patients.fieldByName(u"NF"_s).asInteger(), 2 * perProcess);
    }

    void committedRowsAreSeenByTheOtherProcessesReads()
    {
        TestDatabase db;
        db.addPatient(u"ANA"_s);
        db.addPatient(u"ZULMIRA"_s);
        Table patients(db.connection(), u"patients"_s, u"Klvid"_s);
        patients.setIndexFieldNames(u"NOME"_s);
        patients.open();
        // The cursor stays on ZULMIRA, last by name; the row the child adds, BEATRIZ-1, sorts
        // between ANA and ZULMIRA.
        patients.last();
        Query count(db.connection(), u"Query"_s);
        count.setSql(u"select count(*) from klvid"_s);
        count.open();
        QCOMPARE(count.fields().first()->asInteger(), 2);

        QProcess other;
        QVERIFY(startAppender(other, db.location(), 1, u"BEATRIZ"_s));
        other.write("go\n");
        QVERIFY(finish(other));

        patients.refresh();
        QCOMPARE(patients.recordCount(), 3);
        QCOMPARE(patients.fieldByName(u"NOME"_s).asString(), u"ZULMIRA"_s); // still on the same row
        patients.prior();
        QCOMPARE(patients.fieldByName(u"NOME"_s).asString(), u"BEATRIZ-1"_s);
        // The query's count only changes once it is closed and reopened.
        count.close();
        count.open();
        QCOMPARE(count.fields().first()->asInteger(), 3);
    }

    void editReadsWhatAnotherUserSaved()
    {
        TestDatabase db;
        db.addPatient(u"ANA"_s);
        Table patients(db.connection(), u"patients"_s, u"Klvid"_s);
        patients.open();
        auto other = otherConnection(db.location());
        other->execute(u"update Klvid set MORADA = 'RUA DO OUTRO' where NF = 1"_s);
        // Entering edit reads the row as it is stored now, so the other connection's MORADA is
        // seen although the table was opened before that update.
        patients.edit();
        QCOMPARE(patients.fieldByName(u"MORADA"_s).asString(), u"RUA DO OUTRO"_s);
        patients.fieldByName(u"TELEF"_s).setAsString(u"123"_s);
        patients.post();
        // Only the field edited here is written: the other user's change stays.
        QCOMPARE(other->select(u"select MORADA, TELEF from Klvid"_s).value(0),
                 (QVariantList{u"RUA DO OUTRO"_s, u"123"_s}));

        // The row deleted by the other user: editing it is refused with a readable message.
        other->execute(u"delete from Klvid where NF = 1"_s);
        // The EngineError's message must name the table, and the failed edit leaves the dataset in
        // Browse.
        const QString message = engineErrorOf([&] { patients.edit(); });
        QVERIFY2(message.contains(u"Klvid"_s), qPrintable(message));
        QCOMPARE(patients.state(), engine::DatasetState::Browse);
    }

    // A deletion with its cascade either happens whole or not at all.
    void transactionCommitsOrRollsBackTogether()
    {
        TestDatabase db;
        db.addPatient(u"ANA"_s);
        db.addTreatment(1, u"11"_s, u"X"_s);
        engine::Connection& connection = db.connection();
        Table patients(connection, u"patients"_s, u"Klvid"_s);
        patients.open();
        auto other = otherConnection(db.location());

        connection.startTransaction();
        // A second startTransaction while one is open raises an error.
        QVERIFY(!engineErrorOf([&] { connection.startTransaction(); }).isEmpty());
        // The treatment and then the patient are deleted inside one transaction.
        connection.execute(u"delete from BDTR where NFTR = 1"_s);
        patients.remove();
        // The other connection still counts the patient, because nothing is committed yet.
        QCOMPARE(other->select(u"select count(*) from Klvid"_s).value(0).value(0).toInt(), 1); // not yet
        // Rollback brings back both rows; the table only counts the patient again after its
        // refresh.
        connection.rollback();
        QVERIFY(!connection.inTransaction());
        patients.refresh();
        QCOMPARE(patients.recordCount(), 1);
        QCOMPARE(db.count(u"BDTR"_s), 1);

        connection.startTransaction();
        connection.execute(u"delete from BDTR where NFTR = 1"_s);
        patients.remove();
        connection.commit();
        // After the commit, the other connection sees both deletions.
        QCOMPARE(other->select(u"select count(*) from Klvid"_s).value(0).value(0).toInt(), 0);
        QCOMPARE(other->select(u"select count(*) from BDTR"_s).value(0).value(0).toInt(), 0);
    }

    // A damaged page: the check of the file finds it, and a statement that meets it names the file.
    void damagedPageIsFoundAndTold()
    {
        // Skipped on a server, because it writes into the local SQLite file itself.
        SKIP_ON_TEST_SERVER("damages a page of the database file");
        QTemporaryDir dir;
        {
            auto connection = engine::Connection::createDefault(u"Zuvazezo"_s);
            connection->open(dir.path());
            // An index on NOME is made, and 300 long names give it many entries.
            connection->execute(u"create table klvid (NF autoinc, NOME char(50))"_s);
            connection->execute(u"create index KLVIDEX_NO on klvid (NOME)"_s);
            for (int i = 0; i < 300; ++i)
                connection->execute(u"insert into klvid (NOME) values (:n)"_s, {u"PACIENTE %1 DE NOME LONGO"_s.arg(i)});
            QCOMPARE(connection->checkIntegrity(), QString());
            // The checkpoint copies the write-ahead log into the main file and empties the log, so
            // the damage written next cannot be undone from the log.
            connection->execute(u"PRAGMA wal_checkpoint(TRUNCATE)"_s);
            // The page size and the index's root page are read before closing, because after the
            // damage they could not be read.
            const int page = connection->select(u"PRAGMA page_size"_s).value(0).value(0).toInt();
            const int root = connection->select(u"select rootpage from sqlite_master where name = 'KLVIDEX_NO'"_s)
                                 .value(0)
                                 .value(0)
                                 .toInt();
            connection->close();
            QFile file(dir.filePath(u"klv.sqlite"_s));
            QVERIFY(file.open(QIODevice::ReadWrite));
            // SQLite numbers pages from 1, so page root starts at (root - 1) * page bytes; for
            // example, root 3 with 4096-byte pages starts at byte 8192.
            QVERIFY(file.seek(qint64(root - 1) * page));
            // Overwrites that whole page with one repeated byte.
            file.write(QByteArray(page, char(0x5a)));
        }
        auto connection = engine::Connection::createDefault(u"Zuvazezo"_s);
        connection->open(dir.path());
        QVERIFY(!connection->checkIntegrity().isEmpty());
        // An ordered select must fail, with a message giving the file's path in native separators
        // and the word "danificado".
        const QString message = engineErrorOf([&] { connection->select(u"select NOME from klvid order by NOME"_s); });
        QVERIFY2(message.contains(QDir::toNativeSeparators(dir.filePath(u"klv.sqlite"_s)))
                     && message.contains(u"danificado"_s),
                 qPrintable(message));
    }

    void fileThatIsNotADatabase()
    {
        SKIP_ON_TEST_SERVER("writes a database file that is not one");
        QTemporaryDir dir;
        QFile file(dir.filePath(u"klv.sqlite"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QByteArray garbage;
        // 4096 bytes of repeating letters A to Z, so the file exists but does not begin like a
        // database.
        for (int i = 0; i < 4096; ++i)
            garbage.append(char('A' + i % 26));
        file.write(garbage);
        file.close();

        auto connection = engine::Connection::createDefault(u"Zuvazezo"_s);
        // The open must fail with a message naming the file, and leave the connection closed.
        const QString message = engineErrorOf([&] { connection->open(dir.path()); });
        QVERIFY2(message.contains(dir.filePath(u"klv.sqlite"_s)), qPrintable(message));
        QVERIFY(!connection->isOpen());
        // Opening the same directory through an alias must fail as well; the alias is forgotten
        // afterwards.
        engine::Aliases::define(u"Vizoviv2"_s, dir.path());
        QVERIFY(!engineErrorOf([&] { connection->openAlias(u"Vizoviv2"_s); }).isEmpty());
        engine::Aliases::forget(u"Vizoviv2"_s);

        // The file is left as it was, and the same connection opens a good database afterwards.
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The failed opens wrote nothing to the file.
        QCOMPARE(file.readAll(), garbage);
        QTemporaryDir good;
        // After both failures, the same connection object opens a fresh directory and runs DDL.
        connection->open(good.path());
        QVERIFY(connection->isOpen());
        connection->execute(u"create table posicao (form integer, t integer, l integer, h integer, w integer)"_s);
    }

    void openThroughAlias()
    {
        TestDatabase db;
        db.addPatient(u"ANA"_s);
        auto connection = engine::Connection::createDefault(u"Zuvazezo"_s);
        // The read that follows must find ANA, so the alias Vizoviv2 has to lead to the database
        // filled above.
        connection->openAlias(u"Vizoviv2"_s);
        QCOMPARE(connection->aliasName(), u"Vizoviv2"_s);
        Table patients(*connection, u"patients"_s, u"Klvid"_s);
        patients.open();
        QCOMPARE(patients.fieldByName(u"NOME"_s).asString(), u"ANA"_s);
        // Closing the connection closes its datasets.
        connection->close();
        // The closed table cannot be opened again while its connection is closed.
        QVERIFY(!patients.isActive());
        QVERIFY(!engineErrorOf([&] { patients.open(); }).isEmpty());
    }
};

int main(int argc, char* argv[])
{
    // Five arguments are the program, the flag, the location, the count and the tag; anything else
    // runs the tests.
    if (argc == 5 && qstrcmp(argv[1], appendRowsFlag) == 0) {
        QCoreApplication app(argc, argv);
        // The count is parsed with toInt, so a value that is not a number gives 0 and nothing is
        // appended.
        return appendRows(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt(),
                          QString::fromLocal8Bit(argv[4]));
    }
    QCoreApplication app(argc, argv);
    EngineConnectionTest test;
    // QTEST_SET_MAIN_SOURCE_PATH does for this hand-written main what QTEST_MAIN would, letting
    // QTest find files relative to this source.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_engine_connection.moc"
