// Writers of chart marks, grid edits and patient deletions, killed with SIGKILL at random moments or
// running side by side with a stand-in for the sibling product: every operation whose post returned
// is stored, no detail row outlives its patient, and the database stays sound (on SQLite or a server).
#include "data/DataModule.h"
#include "engine/Connection.h"
#include "engine/EngineError.h"
#include "engine/Location.h"
#include "platform/FakeClock.h"
#include "platform/ScriptedDialogs.h"
#include "tests/support/TestDatabase.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>

#include <sqlite3.h>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Both tests add this patient first and check that addPatient returned this number; every mark and
// fee edit in the writer, and every fee lookup in verify, is keyed by NF = Anchor.
constexpr int Anchor = 1; // the patient every mark is made on

// The writer: loops until killed, or for `operations` steps, printing one line per operation after
// its post returned.
int runWriter(const QString& location, quint32 seed, int operations)
{
    // The alias is defined before the DataModule is built, because the location enters the
    // writer's data path only through this alias.
    engine::Aliases::define(u"Vizoviv2"_s, location);
    platform::ScriptedDialogs dialogs;
    // A fixed clock makes the save timestamps independent of when the test runs.
    platform::FakeClock clock{QDateTime(QDate(2026, 12, 12), QTime(10, 30))};
    data::DataModule module(dialogs, clock);
    auto& patients = module.patients;
    auto& treatments = module.treatments;
    // Seeded from the command line, so a given seed replays the same sequence of operation kinds
    // and edit targets up to the moment of the kill.
    QRandomGenerator random(seed);
    QStringList marks;
    // Each line is flushed at once because the parent kills the process with SIGKILL. Anything
    // still in stdio's buffer would be lost, so only flushed lines count as acknowledged. Every
    // call comes after the post it reports has returned.
    auto ack = [](const QString& line) {
        std::fputs(qPrintable(line + u'\n'), stdout);
        std::fflush(stdout);
    };
    // Appends the treatment under whichever patient is current. Callers make the intended patient
    // current first, since verify looks the mark up by that patient's number.
    auto mark = [&](const QString& token) {
        treatments.append();
        treatments.fieldByName(u"DENTE"_s).setAsString(u"36"_s);
        treatments.fieldByName(u"TRATAMENTO"_s).setAsString(token);
        treatments.fieldByName(u"CF"_s).setAsInteger(1);
        treatments.post();
    };
    // An operations value of 0 means no limit: the kill test passes no count and ends the loop
    // with SIGKILL, while the side-by-side test passes 150.
    for (int seq = 0; operations == 0 || seq < operations; ++seq) {
        // Seed 3, step 7 gives K3-7. Kill runs use their run number as the seed and the two
        // side-by-side writers use 101 and 102, so no two operations share a token and verify can
        // demand exactly one row per mark.
        const QString token = u"K%1-%2"_s.arg(seed).arg(seq);
        // Draws 0–4 make a mark, 5–7 edit a fee, and 8–9 create and delete a patient. An edit
        // drawn before this process has made any mark falls back to a mark, since there is nothing
        // to edit yet.
        const int draw = random.bounded(10);
        if (draw < 5 || (draw < 8 && marks.isEmpty())) { // a chart mark
            if (!patients.locate(u"NF"_s, Anchor))
                return 3;
            mark(token);
            marks << token;
            ack(u"M "_s + token);
        } else if (draw < 8) { // an edit of the fee in the grid
            // Targets only marks made by this process. Marks from earlier, killed runs are never
            // edited again, so their last acknowledged fee stays the one collect recorded.
            const QString target = marks.at(random.bounded(int(marks.size())));
            if (!patients.locate(u"NF"_s, Anchor) || !treatments.locate(u"TRATAMENTO"_s, target))
                return 4;
            treatments.edit();
            // The fee is the step number, and an edit is never drawn at step 0. Each later edit of
            // a mark therefore stores a larger value than the previous one, and every edit value
            // exceeds the -1 recorded for a new mark. verify relies on this to accept a stored fee
            // above the acknowledged one but never below it.
            treatments.fieldByName(u"honor"_s).setAsFloat(seq);
            treatments.post();
            ack(u"E %1 %2"_s.arg(target).arg(seq));
        } else { // a new patient with details, then its deletion
            patients.append();
            patients.fieldByName(u"NOME"_s).setAsString(u"APAGAR "_s + token);
            patients.post();
            // The number read back after the post is the one the acknowledgement lines carry.
            const qint64 nf = patients.fieldByName(u"NF"_s).asInteger();
            mark(token);
            // A second kind of detail row, so that the deletion has more than treatments to
            // remove.
            module.plans.append();
            module.plans.post();
            // collect ignores P lines. Only the D line, written after remove returned, puts the
            // number into the set that verify requires to be gone. A kill between the two lines
            // leaves a patient that may or may not exist, and verify accepts either.
            ack(u"P %1"_s.arg(nf));
            // Queued before remove so that the confirmation it asks for is answered Yes.
            dialogs.answerYes();
            patients.remove();
            ack(u"D %1"_s.arg(nf));
        }
    }
    return 0;
}

// The sibling product's stand-in: numbers patients in the same table and books them in its agenda,
// through its own connection (SQLite's own library on a file, with the same patience for locks).
int runSibling(const QString& location, int operations)
{
    // The two statements are joined by "; ". The server path splits on that separator to execute
    // them one at a time, and the SQLite path runs the joined text in a single sqlite3_exec. Klvid
    // gets only NOME, so the database assigns the number.
    auto booking = [](int i) {
        return u"insert into Klvid (NOME) values ('NCM %1'); insert into agenda (codmedico, data, hora, nomeag) "
               "values (1, '2026-12-12 00:00:00.000', '10:00', 'NCM %1')"_s.arg(i);
    };
    auto acknowledge = [](int i) {
        std::printf("N %d\n", i);
        std::fflush(stdout);
    };
    if (engine::isServerLocation(location)) {
        auto connection = engine::Connection::createDefault(u"NCM"_s);
        connection->open(location);
        for (int i = 0; i < operations; ++i) {
            // The patient and its booking commit together, and acknowledge runs only after the
            // commit.
            connection->startTransaction();
            for (const QString& statement : booking(i).split(u"; "_s))
                connection->execute(statement);
            connection->commit();
            acknowledge(i);
        }
        return 0;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open((location + u"/klv.sqlite"_s).toUtf8().constData(), &db) != SQLITE_OK)
        return 5;
    // Waits up to 10 s for a lock held by the writers instead of failing at once with SQLITE_BUSY.
    sqlite3_busy_timeout(db, 10000);
    for (int i = 0; i < operations; ++i) {
        // "begin immediate" takes the write lock at the start. Any wait therefore happens before
        // either insert runs, rather than the transaction failing midway when it upgrades from a
        // read lock.
        const QByteArray sql = (u"begin immediate; "_s + booking(i) + u"; commit;"_s).toUtf8();
        char* error = nullptr;
        // The SQLite message goes to stderr, which the side-by-side test shows when the exit code
        // is not 0.
        if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &error) != SQLITE_OK) {
            std::fprintf(stderr, "%s\n", error);
            return 6;
        }
        acknowledge(i);
    }
    sqlite3_close(db);
    return 0;
}

// What a connection of its own finds in the database.
class Inspector {
public:
    explicit Inspector(const QString& location) : m_connection(engine::Connection::createDefault(u"Inspector"_s))
    {
        m_connection->open(location);
    }

    QStringList column(const QString& sql)
    {
        QStringList values;
        // Keeps only the first column of each row. For example, "select count(*)" yields a
        // one-element list.
        for (const QVariantList& row : m_connection->select(sql))
            values << row.value(0).toString();
        return values;
    }
    // Empty when the database is sound.
    QString damage() { return m_connection->checkIntegrity(); }

private:
    std::unique_ptr<engine::Connection> m_connection;
};

} // namespace

class WritersTest : public QObject {
    Q_OBJECT

    // What every writer acknowledged is in the database, which is sound.
    static void verify(const QString& location, int run, const QHash<QString, double>& fees,
                       const QSet<QString>& deleted)
    {
        // A separate connection, opened after the writer has exited, sees only what reached the
        // database.
        Inspector inspect(location);
        QCOMPARE(inspect.damage(), QString());
        // Read once here; every mark's check below searches this same list.
        const QStringList saves =
            inspect.column(u"select descr from logs where tabela = 'Tratamentos' and accao = 'gravado'"_s);
        for (auto it = fees.cbegin(); it != fees.cend(); ++it) {
            // coalesce turns a NULL fee into -1, the same value collect records for a mark that
            // has no acknowledged edit. An unedited mark therefore passes with -1 >= -1.
            const QStringList stored = inspect.column(
                u"select coalesce(honor, -1) from BDTR where NFTR = %1 and TRATAMENTO = '%2'"_s.arg(Anchor).arg(
                    it.key()));
            // Zero rows means an acknowledged post was lost; two or more means it was stored
            // twice.
            QVERIFY2(stored.size() == 1,
                     qPrintable(u"run %1: mark %2 stored %3 times"_s.arg(run).arg(it.key()).arg(stored.size())));
            // The save and its audit entry were committed together.
            const bool logged = std::any_of(saves.cbegin(), saves.cend(), [&](const QString& description) {
                // Matching the "Tratamento: " prefix keeps K3-7 from matching K13-7.
                return description.endsWith(u"Tratamento: "_s + it.key());
            });
            QVERIFY2(logged, qPrintable(u"run %1: mark %2 has no log entry"_s.arg(run).arg(it.key())));
            // A later edit may have reached the database before the kill; an earlier value may not.
            QVERIFY2(
                stored[0].toDouble() >= it.value(),
                qPrintable(
                    u"run %1: %2 has fee %3, acknowledged %4"_s.arg(run).arg(it.key(), stored[0]).arg(it.value())));
        }
        // Checks every acknowledged deletion from this run and all earlier ones.
        for (const QString& nf : std::as_const(deleted))
            QVERIFY2(inspect.column(u"select NF from Klvid where NF = "_s + nf).isEmpty(), qPrintable(nf));
        // The four detail tables, each with its patient-number column. Any value missing from
        // Klvid's NF counts as an orphan.
        for (const auto& [table, column] : {std::pair{u"BDTR"_s, u"NFTR"_s},
                                            {u"KLVP"_s, u"NFP"_s},
                                            {u"PROTESE"_s, u"NFPROT"_s},
                                            {u"RAIOX"_s, u"NFRX"_s}}) {
            const QStringList orphans =
                inspect.column(u"select %1 from %2 where %1 not in (select NF from Klvid)"_s.arg(column, table));
            QVERIFY2(orphans.isEmpty(),
                     qPrintable(u"run %1: %2 rows of deleted patients %3"_s.arg(run).arg(table, orphans.join(u','))));
        }
    }

    // Reads a writer's acknowledgements.
    static void collect(QProcess& writer, QHash<QString, double>& fees, QSet<QString>& deleted, int* sibling = nullptr)
    {
        // Reads everything the process wrote, which is read only after it finished. Empty pieces
        // are skipped, so the final newline adds no line.
        const QStringList lines = QString::fromUtf8(writer.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        for (const QString& line : lines) {
            const QStringList parts = line.split(u' ');
            if (parts[0] == u"M"_s)
                fees.insert(parts[1], -1);
            else if (parts[0] == u"E"_s)
                fees[parts[1]] = parts[2].toDouble();
            else if (parts[0] == u"D"_s)
                deleted.insert(parts[1]);
            else if (parts[0] == u"N"_s && sibling)
                ++*sibling;
        }
    }

private slots:
    // Repeatedly kills a writer mid-loop and checks after each kill that all acknowledged work is
    // stored and the database is sound.
    void acknowledgedWorkSurvivesKills()
    {
        TestDatabase db;
        db.createSiblingTables();
        // The first patient in the fresh database must get number 1, or the writers would mark the
        // wrong patient.
        QCOMPARE(db.addPatient(u"ÂNCORA"_s), Anchor);
        const QString location = db.location();

        QHash<QString, double> fees; // mark -> last acknowledged fee (-1: none yet)
        QSet<QString> deleted;       // patient numbers whose deletion returned
        // A fixed seed makes the kill moments the same on every test run.
        QRandomGenerator moments(20261212);
        // All 20 runs share one database, and fees and deleted accumulate. Each verify therefore
        // rechecks everything acknowledged in earlier runs as well.
        for (int run = 1; run <= 20; ++run) {
            QProcess writer;
            // Starts this same binary with --writer, the location and the run number as seed. No
            // count is passed, so the writer loops until it is killed.
            writer.start(QCoreApplication::applicationFilePath(), {u"--writer"_s, location, QString::number(run)});
            QVERIFY(writer.waitForStarted());
            // Past the writer's start-up, into its loop, at a different moment each time.
            writer.waitForReadyRead(10000);
            // Waits between 20 and 399 ms, since the upper bound of bounded() is exclusive.
            QTest::qWait(moments.bounded(20, 400));
            writer.kill();
            QVERIFY(writer.waitForFinished());
            // CrashExit shows the kill landed while the writer was still inside its loop.
            QCOMPARE(writer.exitStatus(), QProcess::CrashExit); // it was still writing

            collect(writer, fees, deleted);
            verify(location, run, fees, deleted);
            // Stops at the first failing run so that later runs do not add failures on top of it.
            if (QTest::currentTestFailed())
                return;
        }
        qInfo("%d marks, %d deletions acknowledged", int(fees.size()), int(deleted.size()));
        // Requires more than 20 marks across all runs.
        QVERIFY2(fees.size() > 20, "the writers did too little work to prove anything");
        QVERIFY(!deleted.isEmpty());
    }

    // Two writers and the sibling program run against one database at the same time; none of their
    // acknowledged work may be lost.
    void writersSideBySideLoseNothing()
    {
        TestDatabase db;
        db.createSiblingTables();
        QCOMPARE(db.addPatient(u"ÂNCORA"_s), Anchor);
        const QString location = db.location();
        constexpr int Operations = 150;
        QList<QProcess*> processes;
        // Two writers with seeds 101 and 102, 150 operations each. None is waited for here, so
        // they run alongside the sibling.
        for (int seed : {101, 102}) {
            auto* writer = new QProcess(this);
            writer->start(QCoreApplication::applicationFilePath(),
                          {u"--writer"_s, location, QString::number(seed), QString::number(Operations)});
            processes << writer;
        }
        auto* sibling = new QProcess(this);
        sibling->start(QCoreApplication::applicationFilePath(),
                       {u"--sibling"_s, location, QString::number(Operations)});
        processes << sibling;

        QHash<QString, double> fees;
        QSet<QString> deleted;
        int siblingRows = 0;
        // Waits in list order. A process that ends earlier simply keeps its output buffered until
        // its turn.
        for (QProcess* process : std::as_const(processes)) {
            QVERIFY(process->waitForFinished(120000));
            // On failure, the process's stderr (an engine or SQLite message) becomes the failure
            // text.
            QVERIFY2(process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0,
                     qPrintable(QString::fromUtf8(process->readAllStandardError())));
            // Only the sibling prints N lines, so siblingRows counts its committed bookings.
            collect(*process, fees, deleted, &siblingRows);
            delete process;
        }
        QCOMPARE(siblingRows, Operations);
        verify(location, 0, fees, deleted);
        Inspector inspect(location);
        const QStringList names = inspect.column(u"select NOME from Klvid"_s);
        // The pattern matches only "NCM <digits>", so the anchor and the writers' "APAGAR"
        // patients are not counted. Exactly 150 matches shows the writers' deletions removed none
        // of the sibling's patients.
        QCOMPARE(names.filter(QRegularExpression(u"^NCM \\d+$"_s)).size(), Operations);
        // agenda must hold exactly one row per sibling booking.
        QCOMPARE(inspect.column(u"select count(*) from agenda"_s), QStringList{QString::number(Operations)});
    }
};

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    // The sibling needs exactly program, flag, location and count. The writer accepts an optional
    // fifth argument holding its operation count.
    const bool sibling = argc == 4 && qstrcmp(argv[1], "--sibling") == 0;
    if (sibling || (argc >= 4 && qstrcmp(argv[1], "--writer") == 0)) {
        // Child processes set the same Portuguese (Portugal) default locale regardless of the
        // machine's settings.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal));
        const QString location = QString::fromLocal8Bit(argv[2]);
        try {
            // With no count given, 0 is passed and the writer loops until it is killed.
            return sibling
                       ? runSibling(location, QByteArray(argv[3]).toInt())
                       : runWriter(location, QByteArray(argv[3]).toUInt(), argc > 4 ? QByteArray(argv[4]).toInt() : 0);
        } catch (const engine::EngineError& error) {
            std::fprintf(stderr, "%s\n", qPrintable(error.message()));
            return 2;
        }
    }
    // Without a recognised flag, the binary runs as the test suite.
    WritersTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_writers.moc"
