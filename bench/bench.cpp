// klv-bench: times the engine's tables against the same work done with raw SQLite on a generated database.
#include "bench/Generator.h"
#include "bench/Median.h"
#include "bench/PostgresFloors.h"
#include "data/ChangeTracking.h"

#include "engine/Connection.h"
#include "engine/EngineError.h"
#include "engine/Table.h"
#include "engine/postgres/PostgresLocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QTime>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <sqlite3.h>
#include <time.h>

using namespace Qt::StringLiterals;

namespace {

// The number options match GeneratorOptions' defaults.
struct Options {
    int patients = 100000;
    int treatments = 1000000;
    quint64 seed = 1;
    int runs = 3;
    // Where generated databases are kept for later runs. When it is empty they go to a temporary
    // directory that is removed at exit.
    QString keep;
    // Part names are matched exactly, as selected() in main checks them.
    QStringList only; // walk, locate, master, next, memory; empty runs them all
    QString server;   // postgresql://user@host:port/database: the engine runs there
};

// A generated practice: its SQLite directory, which the floor reads, and where the engine opens it (the
// same directory, or a database on a PostgreSQL server holding the same rows).
struct Practice {
    // Always the SQLite copy, which the floors and the prefix and patient choices read.
    QString directory;
    // The same directory, or the server URL of a database generated with the same rows.
    QString engineLocation;
};

// smallMemoryPatients and largeMemoryPatients are the two practice sizes compared by the memory
// and next-patient lines. With the default options, the large one is the main practice.
constexpr int smallMemoryPatients = 10000;
constexpr int largeMemoryPatients = 100000;
// Prefixes per locate case; prefixesOf stops once it has this many.
constexpr int locateCount = 200;
// Moves per run, starting after masterStart. patientsAfter() picks the same patients for the
// floors.
constexpr int masterMoves = 1000;
// findKey must find this patient number, or the master and next benchmarks throw.
constexpr int masterStart = 100;

using bench::median;

// Wall-clock time by default; with --cpu the CPU time of this thread, steadier on a busy machine.
bool measureCpuTime = false;

// Starts at construction. Its clock is chosen by measureCpuTime at each reading, so the flag must
// not change while a timing is under way.
class Stopwatch {
public:
    Stopwatch() { restart(); }
    void restart() { m_start = now(); }
    double milliseconds() const { return double(now() - m_start) / 1e6; }

private:
    static qint64 now()
    {
        timespec ts{};
        clock_gettime(measureCpuTime ? CLOCK_THREAD_CPUTIME_ID : CLOCK_MONOTONIC, &ts);
        // Nanoseconds in 64 bits, enough for any clock value.
        return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
    }
    qint64 m_start = 0;
};

// Deterministic choices for the workloads (prefixes), independent of the standard library.
class Lcg {
public:
    // The state starts as the seed advanced by one step. The same seed gives the same sequence on
    // every platform.
    explicit Lcg(quint64 seed) : m_state(seed * 6364136223846793005ull + 1442695040888963407ull) {}
    // n must be at least 1. Taking the high bits avoids the short cycles of the low bits of a
    // power-of-two generator, and the result lies in [0, n).
    int below(int n)
    {
        m_state = m_state * 6364136223846793005ull + 1442695040888963407ull;
        return int((m_state >> 33) % quint64(n));
    }

private:
    quint64 m_state;
};

// ---- raw SQLite -------------------------------------------------------------------------------

class RawDatabase {
public:
    // Opens klv.sqlite in the directory for reading and writing but does not create it, so a
    // missing database throws.
    explicit RawDatabase(const QString& directory)
    {
        const QByteArray path = QDir(directory).absoluteFilePath(u"klv.sqlite"_s).toUtf8();
        if (sqlite3_open_v2(path.constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw engine::EngineError(u"sqlite3_open_v2: "_s + QString::fromUtf8(sqlite3_errmsg(m_db)));
        // Waits up to 10 s for another connection's lock, such as the writer in nextFloor, instead
        // of failing with SQLITE_BUSY.
        sqlite3_busy_timeout(m_db, 10000);
    }
    ~RawDatabase() { sqlite3_close_v2(m_db); }
    RawDatabase(const RawDatabase&) = delete;
    RawDatabase& operator=(const RawDatabase&) = delete;

    // Throws with SQLite's message and the SQL. The result is never null, which StatementGuard
    // relies on.
    sqlite3_stmt* prepare(const char* sql)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK)
            throw engine::EngineError(
                u"sqlite3_prepare_v2: %1\n%2"_s.arg(QString::fromUtf8(sqlite3_errmsg(m_db)), QString::fromUtf8(sql)));
        return statement;
    }
    // The first column of the first row as a 64-bit integer, or -1 when there is no row. A DELETE
    // returns no row, so it yields -1, which callers ignore.
    qint64 scalar(const char* sql)
    {
        sqlite3_stmt* statement = prepare(sql);
        const qint64 value = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
        sqlite3_finalize(statement);
        return value;
    }

private:
    sqlite3* m_db = nullptr;
};

// Finalizes a raw statement when it goes out of scope.
struct StatementGuard {
    // Takes ownership of one prepared statement and finalizes it exactly once, when the guard goes
    // out of scope.
    StatementGuard(sqlite3_stmt* prepared) : statement(prepared) {}
    ~StatementGuard() { sqlite3_finalize(statement); }
    StatementGuard(const StatementGuard&) = delete;
    StatementGuard& operator=(const StatementGuard&) = delete;
    sqlite3_stmt* statement;
};

// Steps a select of Klvid reading NF (an integer) and NOME (as a QString) from the given columns.
double rawWalk(RawDatabase& db, const char* sql, int nfColumn, int nameColumn, qint64* checksum, qint64* rows)
{
    // The timer starts before preparing, so the preparation is counted, as engineWalk counts
    // opening its table.
    Stopwatch timer;
    StatementGuard guard{db.prepare(sql)};
    qint64 sum = 0, count = 0;
    while (sqlite3_step(guard.statement) == SQLITE_ROW) {
        sum += sqlite3_column_int64(guard.statement, nfColumn);
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(guard.statement, nameColumn));
        // Conversion to QString mirrors the engine's asString(), so both sides pay for the same
        // UTF-8 decoding.
        sum += QString::fromUtf8(text, sqlite3_column_bytes(guard.statement, nameColumn)).size();
        ++count;
    }
    const double elapsed = timer.milliseconds();
    *checksum = sum;
    *rows = count;
    return elapsed;
}

// Touches every column of the current row as the stored type gives it.
qint64 touchRow(sqlite3_stmt* statement)
{
    // NULL values are skipped. Text and blobs are fetched and then their byte count is added, so
    // every value is actually read.
    qint64 sum = 0;
    const int columns = sqlite3_column_count(statement);
    for (int c = 0; c < columns; ++c) {
        switch (sqlite3_column_type(statement, c)) {
        case SQLITE_INTEGER: sum += sqlite3_column_int64(statement, c); break;
        case SQLITE_FLOAT: sum += qint64(sqlite3_column_double(statement, c)); break;
        case SQLITE_TEXT:
            // Fetching the text first makes the following byte count the size of the UTF-8 text.
            sqlite3_column_text(statement, c);
            sum += sqlite3_column_bytes(statement, c);
            break;
        case SQLITE_BLOB:
            sqlite3_column_blob(statement, c);
            sum += sqlite3_column_bytes(statement, c);
            break;
        default: break;
        }
    }
    return sum;
}

// ---- engine -----------------------------------------------------------------------------------

double engineWalk(engine::Connection& connection, const QString& order, qint64* checksum, qint64* rows)
{
    // The timing covers constructing, ordering and opening the table, not only the walk.
    Stopwatch timer;
    engine::Table table(connection, u"patients"_s, u"Klvid"_s);
    table.setIndexFieldNames(order);
    table.open();
    const engine::Field& nf = table.fieldByName(u"NF"_s);
    const engine::Field& name = table.fieldByName(u"NOME"_s);
    qint64 sum = 0, count = 0;
    // first() followed by next() until eof() visits each row once, in the index order.
    table.first();
    while (!table.eof()) {
        sum += nf.asInteger();
        sum += name.asString().size();
        ++count;
        table.next();
    }
    const double elapsed = timer.milliseconds();
    *checksum = sum;
    *rows = count;
    return elapsed;
}

std::unique_ptr<engine::Connection> openConnection(const QString& location)
{
    auto connection = engine::Connection::createDefault(u"Zuvazezo"_s);
    connection->open(location);
    // Change tracking is on, so the engine's figures include its cost.
    data::trackTableChanges(*connection); // as the data module does when it opens a practice
    return connection;
}

// ---- databases --------------------------------------------------------------------------------

// Generates the practice at location, saying how long it took.
void generateTimed(const QString& location, int patients, int treatments, quint64 seed)
{
    // Printed without a newline and flushed, so the message shows during a long generation.
    std::printf("generating %d patients and %d treatments in %s ... ", patients, treatments, qPrintable(location));
    std::fflush(stdout);
    QElapsedTimer timer;
    timer.start();
    bench::generateDatabase(location, {patients, treatments, seed});
    std::printf("%.1f s\n", double(timer.elapsed()) / 1000.0);
}

// The database directory for a size under base, generated unless a complete one is already there.
QString ensureDatabase(const QString& base, int patients, int treatments, quint64 seed)
{
    // The name encodes size and seed. For example, p100000-t1000000-s1. Different options never
    // share a directory.
    const QString directory = QDir(base).absoluteFilePath(u"p%1-t%2-s%3"_s.arg(patients).arg(treatments).arg(seed));
    // Written only after generation has finished. Its presence alone marks the database as
    // complete.
    const QString marker = QDir(directory).absoluteFilePath(u"generated"_s);
    if (QFileInfo::exists(marker)) {
        std::printf("reusing %s\n", qPrintable(directory));
        return directory;
    }
    // A database without the marker was left by an interrupted generation: start again.
    for (const QString& file : {u"klv.sqlite"_s, u"klv.sqlite-wal"_s, u"klv.sqlite-shm"_s})
        QFile::remove(QDir(directory).absoluteFilePath(file));
    generateTimed(directory, patients, treatments, seed);
    QFile file(marker);
    if (!file.open(QIODevice::WriteOnly))
        throw engine::EngineError(u"Não foi possível escrever «%1»."_s.arg(marker));
    // The content is "patients treatments seed", for a person to read; it is never checked.
    file.write(QByteArray::number(patients) + ' ' + QByteArray::number(treatments) + ' ' + QByteArray::number(seed)
               + '\n');
    return directory;
}

// Makes the database named on the server, through the database that server names, unless it is there.
void createServerDatabase(const QString& server, const QString& database)
{
    // The administrative connection uses the server URL's own database, because the new database
    // cannot be opened before it exists.
    const engine::PostgresLocation where = engine::PostgresLocation::parse(server);
    const QString connectionName = u"klv-bench-admin"_s;
    QString error;
    {
        // Scoped so the query and the database handle are destroyed before removeDatabase(), which
        // Qt expects when removing a connection.
        QSqlDatabase admin = QSqlDatabase::addDatabase(u"QPSQL"_s, connectionName);
        admin.setHostName(where.host);
        admin.setPort(where.port);
        admin.setUserName(where.user);
        admin.setDatabaseName(where.database);
        QSqlQuery query(admin);
        if (!admin.open())
            error = admin.lastError().text();
        else if (!query.exec(u"SELECT 1 FROM pg_database WHERE datname = '%1'"_s.arg(database)))
            error = query.lastError().text();
        else if (!query.next() && !query.exec(u"CREATE DATABASE %1"_s.arg(database)))
            error = query.lastError().text();
    }
    // Runs whether or not the steps succeeded, so no connection under this name stays registered.
    QSqlDatabase::removeDatabase(connectionName);
    if (!error.isEmpty())
        throw engine::EngineError(
            u"Não foi possível criar a base de dados %1 em %2: %3"_s.arg(database, server, error));
}

// The same practice on the server: a database of its own there, named for its size, generated with the
// same rows unless it already holds them all.
QString ensureServerDatabase(const QString& server, int patients, int treatments, quint64 seed)
{
    // For example klv_bench_p100000_t1000000_s1: lower case, so it needs no quoting in CREATE
    // DATABASE.
    const QString database = u"klv_bench_p%1_t%2_s%3"_s.arg(patients).arg(treatments).arg(seed);
    createServerDatabase(server, database);
    // Only the path changes, so user, host and port stay those of --server.
    QUrl location(server);
    location.setPath(u'/' + database);
    const QString name = location.toString();
    {
        // Scoped so this connection closes before the generation opens its own.
        auto connection = openConnection(name);
        if (connection->tableExists(u"Klvid"_s)) {
            const qint64 stored = connection->select(u"select count(*) from Klvid"_s).value(0).value(0).toLongLong();
            const qint64 done = connection->select(u"select count(*) from BDTR"_s).value(0).value(0).toLongLong();
            // Reused only when both counts match. A size or seed change gets its own database
            // through the name, so it never reaches this point.
            if (stored == patients && done == treatments) {
                std::printf("reusing %s\n", qPrintable(name));
                return name;
            }
            // A database holding other patients would break the comparison. With Klvid present but
            // empty, generation goes ahead, which its own rule of holding no patients allows.
            if (stored > 0)
                throw engine::EngineError(u"A base de dados «%1» tem outros dados; apague-a no servidor."_s.arg(name));
        }
    }
    generateTimed(name, patients, treatments, seed);
    return name;
}

// ---- report -----------------------------------------------------------------------------------

constexpr double notMeasured = std::numeric_limits<double>::quiet_NaN();

// ours is the engine's figure and raw is the floor's; notMeasured prints as "-". met only shows
// when hasGoal is set.
struct Line {
    QString operation;
    double ours = notMeasured;
    double raw = notMeasured;
    QString unit;
    QString goal;
    bool met = true;
    bool hasGoal = false;
};

// Decimals shrink as the value grows: 250 gives "250", 12.34 gives "12.3", 3.456 gives "3.46" and
// 0.1234 gives "0.123", each followed by the unit.
QString figure(double value, const QString& unit)
{
    if (std::isnan(value))
        return u"-"_s;
    const double size = std::abs(value);
    const int decimals = size >= 100 ? 0 : size >= 10 ? 1 : size >= 1 ? 2 : 3;
    return QString::number(value, 'f', decimals) + u' ' + unit;
}

// The floor column's heading: raw SQLite, or a plain libpq client on the engine's server.
QString floorLabel = u"raw SQLite"_s;

// Fixed column widths: 58 for the operation, then 12, 13 and 8. The dashes run 22 characters past
// the header to cover the goal text.
void printTable(const QList<Line>& lines)
{
    auto pad = [](const QString& text, int width) {
        return text + QString(std::max(0, width - int(text.size())), u' ');
    };
    auto left = [](const QString& text, int width) {
        return QString(std::max(0, width - int(text.size())), u' ') + text;
    };
    const QString header =
        pad(u"Operation"_s, 58) + left(u"engine"_s, 12) + left(floorLabel, 13) + left(u"ratio"_s, 8) + u"   goal"_s;
    std::printf("\n%s\n%s\n", qPrintable(header), qPrintable(QString(header.size() + 22, u'-')));
    for (const Line& line : lines) {
        QString ratio = u"-"_s;
        // A NaN floor fails the > 0 test, so unmeasured lines show "-" instead of a ratio.
        if (!std::isnan(line.ours) && line.raw > 0)
            ratio = QString::number(line.ours / line.raw, 'f', 2) + u"×"_s;
        QString goal = line.goal;
        // Lines without a goal print the goal text bare, with no verdict, even when met is false.
        if (line.hasGoal)
            goal += line.met ? u"  ok"_s : u"  MISSED"_s;
        std::printf("%s\n", qPrintable(pad(line.operation, 58) + left(figure(line.ours, line.unit), 12)
                                       + left(figure(line.raw, line.unit), 13) + left(ratio, 8) + u"   "_s + goal));
    }
}

// ---- peak memory (child process) --------------------------------------------------------------

qint64 peakResidentKb()
{
    // VmHWM is the process's peak resident size in kB, read from Linux's /proc. -1 means it was
    // not found.
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// In the child: walks Klvid in NF and NOME order and prints the peak resident size before and after.
int walkForMemory(const QString& location, bool raw)
{
    // "Before" is read after opening, so it includes the open connection. The row count printed is
    // that of the last walk, the NOME order.
    qint64 checksum = 0, rows = 0;
    if (raw) {
        // The raw side always opens the SQLite directory. The location passed to it is
        // practice.directory.
        RawDatabase db(location);
        const qint64 before = peakResidentKb();
        rawWalk(db, "SELECT * FROM Klvid ORDER BY NF", 0, 1, &checksum, &rows);
        rawWalk(db, "SELECT * FROM Klvid ORDER BY NOME", 0, 1, &checksum, &rows);
        std::printf("%lld %lld %lld\n", before, peakResidentKb(), rows);
        return 0;
    }
    auto connection = openConnection(location);
    const qint64 before = peakResidentKb();
    engineWalk(*connection, u"NF"_s, &checksum, &rows);
    engineWalk(*connection, u"NOME"_s, &checksum, &rows);
    std::printf("%lld %lld %lld\n", before, peakResidentKb(), rows);
    return 0;
}

// The sizes stay -1 when the child did not report them.
struct Peak {
    qint64 beforeKb = -1;
    qint64 afterKb = -1;
    qint64 rows = 0;
};

// A fresh process per measurement, because VmHWM never falls and an earlier walk would hide a
// later one.
Peak measurePeak(const Practice& practice, bool raw)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {raw ? u"--walk-memory-raw"_s : u"--walk-memory"_s,
                                                          raw ? practice.directory : practice.engineLocation});
    // Ten minutes at most. A timeout or a non-zero exit throws with the child's stderr.
    if (!child.waitForFinished(600000) || child.exitCode() != 0)
        throw engine::EngineError(u"O processo de medição de memória falhou: "_s
                                  + QString::fromUtf8(child.readAllStandardError()));
    const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split(' ');
    // Missing fields read as 0.
    return {parts.value(0).toLongLong(), parts.value(1).toLongLong(), parts.value(2).toLongLong()};
}

// ---- the benchmarks ---------------------------------------------------------------------------

// ---- floors (child processes) ---------------------------------------------------------------
//
// Every floor runs in a process of its own started for it, with no engine connection open, and prints
// its figures as "name value" lines.

using Figures = QHash<QString, QList<double>>;

// The same format as PostgresFloors.cpp's printFigure, so runFloor parses the SQLite and libpq
// floors the same way.
void printFigure(const char* name, const QList<double>& values)
{
    std::printf("%s", name);
    for (const double value : values)
        std::printf(" %.17g", value);
    std::printf("\n");
}

// On a server the floor is a plain client of that server (see PostgresFloors.h) reading the practice's
// database there; the SQLite directory still chooses the prefixes and patients.
Figures runFloor(const QString& mode, const Practice& practice, const Options& options)
{
    // The arguments must keep the exact order and count (6, or 7 with a server) that main's floor
    // branch reads by position.
    QProcess child;
    QStringList arguments{u"--floor"_s,
                          mode,
                          practice.directory,
                          QString::number(options.runs),
                          QString::number(options.seed),
                          measureCpuTime ? u"cpu"_s : u"wall"_s};
    if (!options.server.isEmpty())
        arguments.append(practice.engineLocation);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    // Thirty minutes at most. A failed floor aborts the whole benchmark.
    if (!child.waitForFinished(1800000) || child.exitCode() != 0)
        throw engine::EngineError(u"O processo do chão «%1» falhou: "_s.arg(mode)
                                  + QString::fromUtf8(child.readAllStandardError()));
    Figures figures;
    // Lines with fewer than two words, such as the trailing empty one, are skipped. A repeated
    // name appends its values to the same list.
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.trimmed().split(' ');
        if (parts.size() < 2)
            continue;
        QList<double>& values = figures[QString::fromUtf8(parts[0])];
        for (qsizetype i = 1; i < parts.size(); ++i)
            values.append(parts[i].toDouble());
    }
    return figures;
}

double figureOf(const Figures& figures, const QString& name)
{
    // The first value, or NaN when the floor did not print that name.
    return figures.value(name).value(0, notMeasured);
}

// order is passed to setIndexFieldNames and forms the figure names; narrow is the timed floor and
// star a reference.
struct WalkCase {
    QString order;
    const char* narrow;
    const char* star;
};

// The floor reads the same two columns in the same order; SQLite answers it from the table's key or the
// name index alone, the plan the engine's pages use too.
const WalkCase walkCases[] = {
    {u"NF"_s, "SELECT NF, NOME FROM Klvid ORDER BY NF", "SELECT * FROM Klvid ORDER BY NF"},
    {u"NOME"_s, "SELECT NF, NOME FROM Klvid ORDER BY NOME, rowid", "SELECT * FROM Klvid ORDER BY NOME, rowid"},
};

int walkFloor(const QString& directory, int runs)
{
    // Prints narrow-, star- and sum- figures for each order.
    RawDatabase raw(directory);
    for (const WalkCase& c : walkCases) {
        QList<double> narrow, star;
        qint64 narrowSum = 0, narrowRows = 0, starSum = 0, starRows = 0;
        // This untimed star walk is not counted.
        rawWalk(raw, c.star, 0, 1, &starSum, &starRows); // warms the file cache for both
        for (int run = 0; run < runs; ++run) {
            narrow.append(rawWalk(raw, c.narrow, 0, 1, &narrowSum, &narrowRows));
            star.append(rawWalk(raw, c.star, 0, 1, &starSum, &starRows));
        }
        // These names must match the lookups in benchWalks.
        printFigure(qPrintable(u"narrow-"_s + c.order), {median(narrow)});
        printFigure(qPrintable(u"star-"_s + c.order), {median(star)});
        printFigure(qPrintable(u"sum-"_s + c.order), {double(narrowSum), double(narrowRows)});
    }
    return 0;
}

void benchWalks(const Practice& practice, const Options& options, QList<Line>& lines)
{
    // The floor runs first, in a child, while this process has no engine connection open.
    const Figures floor = runFloor(u"walk"_s, practice, options);
    auto connection = openConnection(practice.engineLocation);
    for (const WalkCase& c : walkCases) {
        QList<double> ours;
        qint64 oursSum = 0, oursRows = 0;
        // Not counted: the first walk only loads the data.
        engineWalk(*connection, c.order, &oursSum, &oursRows); // warms the file cache
        for (int run = 0; run < options.runs; ++run)
            ours.append(engineWalk(*connection, c.order, &oursSum, &oursRows));
        const QList<double> sums = floor.value(u"sum-"_s + c.order);
        // Both sides add NF and the NOME length for each row, so equal figures mean the same rows
        // were read. A mismatch only prints a warning.
        if (double(oursSum) != sums.value(0) || double(oursRows) != sums.value(1))
            std::printf("warning: the %s walks read different rows (engine %lld rows, raw %.0f rows)\n",
                        qPrintable(c.order), oursRows, sums.value(1));
        Line line{u"Open Klvid in %1 order, walk first..last (NF, NOME)"_s.arg(c.order), median(ours),
                  figureOf(floor, u"narrow-"_s + c.order), u"ms"_s, u"≤ 2× floor"_s};
        line.hasGoal = true;
        // A missing floor (NaN) makes the comparison false, so the line reports MISSED.
        line.met = line.ours <= 2 * line.raw;
        lines.append(line);
        // A reference line: no engine figure and no goal, only the floor's SELECT * time.
        lines.append({u"  reference: raw SELECT * ... ORDER BY %1"_s.arg(c.order),
                      notMeasured,
                      figureOf(floor, u"star-"_s + c.order),
                      u"ms"_s,
                      {}});
    }
}

// The range of names that begin with prefix as stored (in capitals): [PREFIX, PREFIX+1).
QPair<QByteArray, QByteArray> storedRange(const QString& prefix)
{
    // Stored names are in capitals. Incrementing the last character gives the end of the range:
    // "sil" gives ["SIL", "SIM"). prefixesOf only yields prefixes of two characters or more, so
    // back() exists.
    const QString low = prefix.toUpper();
    QString high = low;
    high.back() = QChar(high.back().unicode() + 1);
    return {low.toUtf8(), high.toUtf8()};
}

// Prefixes of 2 to 4 letters of the names of random patients, typed in lower case; with
// accentedFirst, only names that begin with an accented capital (ÁLVARO, ÓSCAR).
QStringList prefixesOf(RawDatabase& raw, quint64 seed, bool accentedFirst, int* nonAscii)
{
    QStringList prefixes;
    // Prepared once and reset after each step, so the loop re-binds it instead of preparing it
    // again.
    StatementGuard byNumber{raw.prepare("SELECT NOME FROM Klvid WHERE NF = ?")};
    Lcg random(seed);
    // Numbers are drawn from 1 to max(NF). A number with no patient yields no row and costs only a
    // try.
    const qint64 patients = raw.scalar("SELECT max(NF) FROM Klvid");
    // The 40000-try cap ends the search when few names qualify, as with accented first letters.
    // The result can then hold fewer than locateCount prefixes.
    for (int tries = 0; prefixes.size() < locateCount && tries < 200 * locateCount; ++tries) {
        sqlite3_bind_int64(byNumber.statement, 1, 1 + random.below(int(patients)));
        if (sqlite3_step(byNumber.statement) == SQLITE_ROW) {
            const QString name =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(byNumber.statement, 0)));
            // Takes 2 to 4 characters. Trimming drops a space that follows a short first word: "LI
            // SILVA" cut to three gives "li", while "A SILVA" cut to two gives "a", which is then
            // rejected.
            const QString prefix = name.left(2 + random.below(3)).trimmed().toLower();
            // A first character above 127 is taken as accented.
            const bool accented = !prefix.isEmpty() && prefix.front().unicode() > 127;
            if (prefix.size() >= 2 && (!accentedFirst || accented)) {
                prefixes.append(prefix);
                *nonAscii += std::any_of(prefix.cbegin(), prefix.cend(), [](QChar ch) { return ch.unicode() > 127; });
            }
        }
        // The reset comes before the next bind.
        sqlite3_reset(byNumber.statement);
    }
    return prefixes;
}

struct LocateCase {
    QString order;
    QString label;
    bool accented; // only prefixes of names that begin with an accented capital
    const char* sql;
    // Whether the line counts against its goal. The NF order case is only a reference.
    bool goal;
};

// The floor: the first name in the order within the prefix's range of the name index.
const LocateCase locateCases[] = {
    {u"NOME"_s, u"NOME order"_s, false,
     "SELECT rowid FROM Klvid WHERE NOME >= ? AND NOME < ? ORDER BY NOME, rowid LIMIT 1", true},
    {u"NOME"_s, u"NOME order, accented capital first"_s, true,
     "SELECT rowid FROM Klvid WHERE NOME >= ? AND NOME < ? ORDER BY NOME, rowid LIMIT 1", true},
    {u"NF"_s, u"NF order"_s, false, "SELECT rowid FROM Klvid WHERE NOME >= ? AND NOME < ? ORDER BY NF LIMIT 1", false},
};

// The accented case uses seed + 1, so its draws differ from the plain case's. The floors and the
// engine call this with the same seed, so both get identical lists.
QStringList locatePrefixes(RawDatabase& raw, quint64 seed, bool accented, int* nonAscii)
{
    return prefixesOf(raw, accented ? seed + 1 : seed, accented, nonAscii);
}

int locateFloor(const QString& directory, int runs, quint64 seed)
{
    RawDatabase raw(directory);
    // i names the figures ("median-0", ...), which benchLocate reads by the same index.
    for (int i = 0; i < int(std::size(locateCases)); ++i) {
        const LocateCase& c = locateCases[i];
        int nonAscii = 0;
        const QStringList prefixes = locatePrefixes(raw, seed, c.accented, &nonAscii);
        StatementGuard floor{raw.prepare(c.sql)};
        QList<double> times, ids;
        for (int run = 0; run < runs; ++run) {
            for (const QString& prefix : prefixes) {
                // The range's bytes are UTF-8. SQLITE_TRANSIENT makes SQLite copy them, so they
                // need not outlive the binding.
                const auto [low, high] = storedRange(prefix);
                // Binding, stepping and resetting are all inside the timing, as the engine's
                // locate includes its own statement work.
                Stopwatch timer;
                sqlite3_bind_text(floor.statement, 1, low.constData(), int(low.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(floor.statement, 2, high.constData(), int(high.size()), SQLITE_TRANSIENT);
                const bool hit = sqlite3_step(floor.statement) == SQLITE_ROW;
                const qint64 row = hit ? sqlite3_column_int64(floor.statement, 0) : 0;
                // Resetting lets the statement be bound and stepped again for the next prefix.
                sqlite3_reset(floor.statement);
                times.append(timer.milliseconds());
                if (run == 0)
                    ids.append(double(row));
            }
        }
        std::sort(times.begin(), times.end());
        printFigure(qPrintable(u"median-%1"_s.arg(i)), {median(times)});
        printFigure(qPrintable(u"slowest-%1"_s.arg(i)), {times.isEmpty() ? 0.0 : times.last()});
        printFigure(qPrintable(u"ids-%1"_s.arg(i)), ids);
    }
    return 0;
}

// Compares engine locates with the floor's for each case. It also checks that every row found
// starts with its prefix and is the row the floor found.
void benchLocate(const Practice& practice, const Options& options, QList<Line>& lines)
{
    const Figures floor = runFloor(u"locate"_s, practice, options);
    QList<QStringList> prefixSets;
    QList<int> nonAsciiCounts;
    {
        RawDatabase raw(practice.directory); // closed before the engine's connection opens
        for (const LocateCase& c : locateCases) {
            int nonAscii = 0;
            // Same seed and the same function, so these lists equal the ones the floor child drew,
            // prefix for prefix.
            prefixSets.append(locatePrefixes(raw, options.seed, c.accented, &nonAscii));
            nonAsciiCounts.append(nonAscii);
        }
    }
    auto connection = openConnection(practice.engineLocation);
    for (int i = 0; i < int(std::size(locateCases)); ++i) {
        const LocateCase& c = locateCases[i];
        const QStringList& prefixes = prefixSets[i];
        // A case with no prefixes adds no lines.
        if (prefixes.isEmpty())
            continue;
        // The first locate on a freshly opened table: the first keystroke of the quick search.
        QList<double> firsts;
        // Up to 20 tables, each constructed and opened fresh outside the timing, so only the first
        // locate on each is timed.
        for (int k = 0; k < std::min<int>(20, int(prefixes.size())); ++k) {
            engine::Table fresh(*connection, u"patients"_s, u"Klvid"_s);
            fresh.setIndexFieldNames(c.order);
            fresh.open();
            Stopwatch timer;
            fresh.locate(u"NOME"_s, prefixes[k], engine::CaseInsensitive | engine::PartialKey);
            firsts.append(timer.milliseconds());
        }
        // One table, reused for every timed locate.
        engine::Table table(*connection, u"patients"_s, u"Klvid"_s);
        table.setIndexFieldNames(c.order);
        table.open();
        const engine::Field& name = table.fieldByName(u"NOME"_s);
        // One floor id per prefix, in the same order as prefixes.
        const QList<double> floorIds = floor.value(u"ids-%1"_s.arg(i));
        QList<double> ours;
        int oursFound = 0, rawFound = 0, wrong = 0, different = 0;
        for (int run = 0; run < options.runs; ++run) {
            for (int p = 0; p < prefixes.size(); ++p) {
                const QString& prefix = prefixes[p];
                Stopwatch timer;
                const bool found = table.locate(u"NOME"_s, prefix, engine::CaseInsensitive | engine::PartialKey);
                ours.append(timer.milliseconds());
                // The counts come from the first run only, matching the ids the floor kept.
                if (run == 0) {
                    const qint64 rawRow = qint64(floorIds.value(p));
                    oursFound += found;
                    rawFound += rawRow != 0;
                    // Wrong: a row was found whose name does not start with the prefix, ignoring
                    // case.
                    wrong += found && !name.asString().startsWith(prefix, Qt::CaseInsensitive);
                    // Different: only one side found a row, or both found rows with different row
                    // ids.
                    different += found != (rawRow != 0) || (found && table.currentRowId() != rawRow);
                }
            }
        }
        // The floor's median also fills the floor column of the first-locate line, so its ratio
        // compares it with the floor.
        const double floorMedian = figureOf(floor, u"median-%1"_s.arg(i));
        Line line{u"Locate NOME by prefix ignoring case, %1, median"_s.arg(c.label), median(ours), floorMedian, u"ms"_s,
                  c.goal ? u"≤ 3× floor"_s : u"(reference)"_s};
        line.hasGoal = c.goal;
        line.met = line.ours <= 3 * line.raw;
        lines.append(line);
        QList<double> sorted = ours;
        std::sort(sorted.begin(), sorted.end());
        // sorted is never empty here: the prefixes are non-empty and runs is at least 1.
        lines.append({u"  slowest locate"_s, sorted.last(), figureOf(floor, u"slowest-%1"_s.arg(i)), u"ms"_s, {}});
        Line first{u"  first locate on a freshly opened table, median"_s, median(firsts), floorMedian, u"ms"_s,
                   u"≤ 5× a later locate"_s};
        first.hasGoal = c.goal;
        // Compared with the engine's own later locates, not with the floor.
        first.met = first.ours <= 5 * line.ours;
        lines.append(first);
        lines.append(
            {u"  found: engine %1, floor %2 of %3 prefixes (%4 with accents); wrong rows %5, other row than the floor %6"_s
                 .arg(oursFound)
                 .arg(rawFound)
                 .arg(prefixes.size())
                 .arg(nonAsciiCounts[i])
                 .arg(wrong)
                 .arg(different),
             notMeasured,
             notMeasured,
             {},
             {}});
    }
}

// The patient table in number order with its four details following it, as the data module has them.
struct PatientFile {
    // The four detail tables follow patients through NF. Treatments are also ordered by tooth and
    // date within a patient.
    explicit PatientFile(engine::Connection& connection)
        : patients(connection, u"patients"_s, u"Klvid"_s), treatments(connection, u"treatments"_s, u"BDTR"_s),
          plans(connection, u"plans"_s, u"KLVP"_s), prostheses(connection, u"prostheses"_s, u"PROTESE"_s),
          radiographs(connection, u"radiographs"_s, u"RAIOX.DB"_s)
    {
        patients.setIndexFieldNames(u"NF"_s);
        treatments.setIndexFieldNames(u"NFTR;DENTE;DATA"_s);
        treatments.setMasterSource(&patients, u"NF"_s, u"NFTR"_s);
        plans.setMasterSource(&patients, u"NF"_s, u"NFP"_s);
        prostheses.setMasterSource(&patients, u"NF"_s, u"NFPROT"_s);
        radiographs.setMasterSource(&patients, u"NF"_s, u"NFRX"_s);
        // patients opens first, so that each detail table opens with its master already open.
        for (engine::Table* table : {&patients, &treatments, &plans, &prostheses, &radiographs})
            table->open();
    }
    // The detail rows of the current patient, across the four tables.
    qint64 detailRows()
    {
        qint64 rows = 0;
        for (engine::Table* detail : details)
            rows += detail->recordCount();
        return rows;
    }
    engine::Table patients, treatments, plans, prostheses, radiographs;
    engine::Table* details[4] = {&treatments, &plans, &prostheses, &radiographs};
};

// The same four detail selects as PostgresFloors.cpp's detailStatements, each bound to the patient
// number.
struct RawDetails {
    explicit RawDetails(RawDatabase& raw)
        : statements{{raw.prepare("SELECT * FROM BDTR WHERE NFTR = ?")},
                     {raw.prepare("SELECT * FROM KLVP WHERE NFP = ?")},
                     {raw.prepare("SELECT * FROM PROTESE WHERE NFPROT = ?")},
                     {raw.prepare("SELECT * FROM RAIOX WHERE NFRX = ?")}}
    {
    }
    // Returns the number of detail rows and adds their touched values to sink.
    qint64 read(qint64 number, qint64* sink)
    {
        qint64 rows = 0;
        for (StatementGuard& detail : statements) {
            sqlite3_bind_int64(detail.statement, 1, number);
            while (sqlite3_step(detail.statement) == SQLITE_ROW) {
                *sink += touchRow(detail.statement);
                ++rows;
            }
            // Reset keeps the binding, but the next call re-binds the new number anyway.
            sqlite3_reset(detail.statement);
        }
        return rows;
    }
    StatementGuard statements[4];
};

// The patient numbers the moves visit, for the raw statements.
QList<qint64> patientsAfter(RawDatabase& raw, int start, int count)
{
    // Up to count numbers above start, in order. For example, start 100 and count 1000 give 101 to
    // 1100 when there are no gaps. These are the rows the engine's next() visits from
    // findKey(100).
    QList<qint64> numbers;
    StatementGuard following{raw.prepare("SELECT NF FROM Klvid WHERE NF > ? ORDER BY NF LIMIT ?")};
    sqlite3_bind_int64(following.statement, 1, start);
    sqlite3_bind_int(following.statement, 2, count);
    while (sqlite3_step(following.statement) == SQLITE_ROW)
        numbers.append(sqlite3_column_int64(following.statement, 0));
    return numbers;
}

double percentile(QList<double> values, int percent)
{
    std::sort(values.begin(), values.end());
    return values.value(values.size() * percent / 100);
}

// Times the detail reads for each chosen patient, once per run. The patient's own row is not read,
// as in the engine's master move only the details are counted.
int masterFloor(const QString& directory, int runs)
{
    RawDatabase raw(directory);
    const QList<qint64> numbers = patientsAfter(raw, masterStart, masterMoves);
    RawDetails rawDetails(raw);
    QList<double> times;
    qint64 rows = 0, sink = 0;
    for (int run = 0; run < runs; ++run) {
        for (const qint64 number : numbers) {
            Stopwatch timer;
            // Summed over all runs, as benchMasterMoves sums oursRows.
            rows += rawDetails.read(number, &sink);
            times.append(timer.milliseconds());
        }
    }
    printFigure("median", {median(times)});
    printFigure("p95", {percentile(times, 95)});
    printFigure("rows", {double(rows), double(times.size()), double(sink & 1)});
    return 0;
}

void benchMasterMoves(const Practice& practice, const Options& options, QList<Line>& lines)
{
    // Positions patients at masterStart in each run, then times up to masterMoves next() calls
    // with the detail row counts.
    const Figures floor = runFloor(u"master"_s, practice, options);
    auto connection = openConnection(practice.engineLocation);
    PatientFile file(*connection);

    QList<double> ours;
    qint64 oursRows = 0;
    for (int run = 0; run < options.runs; ++run) {
        // Each run starts from the same patient, so every run repeats the same moves.
        if (!file.patients.findKey({masterStart}))
            throw engine::EngineError(u"O doente %1 não existe."_s.arg(masterStart));
        // Stops early at the last patient. The floor's list is shorter in the same case.
        for (int move = 0; move < masterMoves && !file.patients.eof(); ++move) {
            Stopwatch timer;
            file.patients.next();
            oursRows += file.detailRows();
            ours.append(timer.milliseconds());
        }
    }
    const QList<double> rawRows = floor.value(u"rows"_s);
    // Both totals cover every run, so they agree only when the same rows followed each move.
    if (double(oursRows) != rawRows.value(0))
        std::printf("warning: the master moves saw %lld detail rows in the engine, %.0f in raw SQLite\n", oursRows,
                    rawRows.value(0));
    Line line{u"Master move: Klvid.next() with 4 details following, median"_s, median(ours),
              figureOf(floor, u"median"_s), u"ms"_s, u"< 1 ms"_s};
    line.hasGoal = true;
    // An absolute goal that does not depend on the floor.
    line.met = line.ours < 1.0;
    lines.append(line);
    lines.append({u"  95th percentile"_s, percentile(ours, 95), figureOf(floor, u"p95"_s), u"ms"_s, {}});
    // Rows divided by moves. For example, 12000 rows over 3000 timings gives 4.0. max() avoids a
    // division by zero when the floor made no moves.
    lines.append({u"  detail rows per move: %1"_s.arg(rawRows.value(0) / std::max(rawRows.value(1), 1.0), 0, 'f', 1),
                  notMeasured,
                  notMeasured,
                  {},
                  {}});
}

// Next patient as the patient page does it: next(), then a refresh of the patient table so that others'
// changes are seen, the details following both; and a refresh alone. Then the same step after another
// connection committed to a table none of the five reads, to a patient, and a new patient. Floor:
// re-reading the patient's row and its detail rows.
struct StepFigures {
    // next, refresh and the three after* values are engine medians. floor and floorAfterCommit
    // come from the floor child.
    double next = 0, refresh = 0, floor = 0, floorAfterCommit = 0;
    double afterOtherTable = 0, afterPatient = 0, afterNewPatient = 0;
    qint64 patients = 0;
};

// Commit rounds per run. The engine makes three commits per round, and the floors time at most
// this many steps per run.
constexpr int stepsAfterCommits = 40;

// Times re-reading each patient's row and details. It then times the same reads, each after a
// commit by a second connection.
int nextFloor(const QString& directory, int runs)
{
    RawDatabase raw(directory);
    const QList<qint64> numbers = patientsAfter(raw, masterStart, masterMoves);
    RawDetails rawDetails(raw);
    StatementGuard patientRow{raw.prepare("SELECT * FROM Klvid WHERE NF = ?")};
    qint64 sink = 0;
    // The patient's row and its details, timed.
    const auto readPatient = [&](qint64 number) {
        Stopwatch timer;
        sqlite3_bind_int64(patientRow.statement, 1, number);
        while (sqlite3_step(patientRow.statement) == SQLITE_ROW)
            sink += touchRow(patientRow.statement);
        sqlite3_reset(patientRow.statement);
        rawDetails.read(number, &sink);
        return timer.milliseconds();
    };
    QList<double> times;
    for (int run = 0; run < runs; ++run) {
        for (const qint64 number : numbers) {
            times.append(readPatient(number));
        }
    }
    // The same reads, each after another connection committed to a table they do not read: SQLite
    // drops the reader's page cache at every commit by others.
    QList<double> afterCommits;
    {
        // A second connection on the same file. Each INSERT commits on its own, and the busy
        // timeout covers any lock contention.
        RawDatabase writer(directory);
        StatementGuard task{writer.prepare(
            "INSERT INTO Tarefa (Medico, Dia, Hora, Assunto) VALUES (998, '2030-01-01', ?, 'klv-bench floor')")};
        // Bounded by the number of patients, as in the libpq floor.
        for (int i = 0; i < stepsAfterCommits * runs && i < numbers.size(); ++i) {
            const QByteArray hour = QTime(0, 0).addSecs(i * 60).toString(u"HH:mm:ss"_s).toUtf8();
            sqlite3_bind_text(task.statement, 1, hour.constData(), int(hour.size()), SQLITE_TRANSIENT);
            sqlite3_step(task.statement);
            sqlite3_reset(task.statement);
            afterCommits.append(readPatient(numbers[i]));
        }
        // Removes the tasks written under doctor 998. scalar() returns -1 for a DELETE, and the
        // value is ignored.
        writer.scalar("DELETE FROM Tarefa WHERE Medico = 998");
    }
    printFigure("median", {median(times)});
    printFigure("afterCommit", {median(afterCommits)});
    printFigure("sink", {double(sink & 1)});
    return 0;
}

// The name of every patient the benchmark adds, so they can all be deleted by name at the end.
const QString benchPatientName = u"ZZZ KLV BENCH"_s;

StepFigures nextPatientSteps(const Practice& practice, const Options& options)
{
    const Figures floor = runFloor(u"next"_s, practice, options);
    auto connection = openConnection(practice.engineLocation);
    // Another workstation: a connection of its own on the same database.
    auto other = engine::Connection::createDefault(u"Zuvazezo-other"_s);
    other->open(practice.engineLocation);
    PatientFile file(*connection);

    QList<double> steps, refreshes, afterOtherTable, afterPatient, afterNewPatient;
    qint64 sink = 0;
    // Each step moves, refreshes and reads the name and the detail counts, so the refresh's effect
    // on the details is timed too.
    auto step = [&] {
        Stopwatch timer;
        file.patients.next();
        file.patients.refresh();
        sink += file.patients.fieldByName(u"NOME"_s).asString().size() + file.detailRows();
        return timer.milliseconds();
    };
    // Counts across runs, giving each task a different day and time: written = 1500 gives day + 1
    // and 500 minutes, that is 08:20.
    int written = 0;
    for (int run = 0; run < options.runs; ++run) {
        if (!file.patients.findKey({masterStart}))
            throw engine::EngineError(u"O doente %1 não existe."_s.arg(masterStart));
        for (int move = 0; move < masterMoves && !file.patients.eof(); ++move)
            steps.append(step());
        // Refreshes at the position reached after the moves, with no change by anyone in between.
        for (int i = 0; i < masterMoves; ++i) {
            Stopwatch timer;
            file.patients.refresh();
            sink += file.patients.fieldByName(u"NOME"_s).asString().size() + file.detailRows();
            refreshes.append(timer.milliseconds());
        }
        // Back to masterStart, so the steps after commits visit the same patients in every run.
        if (!file.patients.findKey({masterStart}))
            throw engine::EngineError(u"O doente %1 não existe."_s.arg(masterStart));
        // Each round commits three times, each followed by a step: a row in a table the file does
        // not read, patient 5's TELEF, and a new patient.
        for (int i = 0; i < stepsAfterCommits; ++i) {
            ++written;
            other->execute(u"insert into \"Tarefa.DB\" (Medico, Dia, Hora, Assunto) values (:m, :d, :h, :a)"_s,
                           {999, QDate(2030, 1, 1).addDays(written / 1000), QTime(0, 0).addSecs(written % 1000 * 60),
                            u"klv-bench"_s});
            afterOtherTable.append(step());
            // The TELEF value changes with written, so each UPDATE changes the row.
            other->execute(u"update Klvid set TELEF = :t where NF = :n"_s, {QString::number(written), 5});
            afterPatient.append(step());
            other->execute(u"insert into Klvid (NOME) values (:n)"_s, {benchPatientName});
            afterNewPatient.append(step());
        }
    }
    // Cleans up every task written under doctor 999 and every added patient, after all runs.
    other->execute(u"delete from \"Tarefa.DB\" where Medico = 999"_s);
    other->execute(u"delete from Klvid where NOME = :n"_s, {benchPatientName});
    StepFigures figures;
    figures.next = median(steps);
    figures.refresh = median(refreshes);
    figures.floor = figureOf(floor, u"median"_s);
    figures.floorAfterCommit = figureOf(floor, u"afterCommit"_s);
    figures.afterOtherTable = median(afterOtherTable);
    figures.afterPatient = median(afterPatient);
    figures.afterNewPatient = median(afterNewPatient);
    // Refreshed after the deletions, so the count shown is the practice's own size.
    file.patients.refresh();
    figures.patients = file.patients.recordCount() + (sink & 0);
    return figures;
}

// Measures the small practice, then the large one. The next and refresh goals apply to the large
// one only, while the after-commit goals apply to both.
void benchNextPatient(const Practice& small, const Practice& large, const Options& options, QList<Line>& lines)
{
    const StepFigures few = nextPatientSteps(small, options);
    const StepFigures many = nextPatientSteps(large, options);
    for (const StepFigures* figures : {&few, &many}) {
        const bool goals = figures == &many;
        Line next{u"Next patient and refresh, 4 details, %1 patients, median"_s.arg(figures->patients), figures->next,
                  figures->floor, u"ms"_s, u"≤ 0.5 ms"_s};
        next.hasGoal = goals;
        next.met = next.ours <= 0.5;
        lines.append(next);
        Line refresh{u"  refresh alone, nothing changed"_s, figures->refresh, figures->floor, u"ms"_s, u"≤ 0.5 ms"_s};
        refresh.hasGoal = goals;
        refresh.met = refresh.ours <= 0.5;
        lines.append(refresh);
        const QPair<QString, double> afterCommits[] = {
            {u"  after another connection committed to another table"_s, figures->afterOtherTable},
            {u"  after another connection committed to a patient"_s, figures->afterPatient},
            {u"  after another connection added a patient"_s, figures->afterNewPatient},
        };
        for (const auto& [label, value] : afterCommits) {
            Line line{label, value, figures->floorAfterCommit, u"ms"_s, u"≤ 3× nobody wrote"_s};
            line.hasGoal = true;
            // Compared with the engine's own step when nobody wrote, not with the floor.
            line.met = value <= 3 * figures->next;
            lines.append(line);
        }
    }
    // The engine's large figure goes in the engine column and its small one in the floor column,
    // so the ratio column shows the growth factor.
    Line growth{u"  next patient and refresh, %1 against %2 patients"_s.arg(many.patients).arg(few.patients), many.next,
                few.next, u"ms"_s, u"≤ 1.5×"_s};
    growth.hasGoal = true;
    growth.met = many.next <= 1.5 * few.next;
    lines.append(growth);
    // The slowest of the three after-commit medians for each size.
    const double worstFew = std::max({few.afterOtherTable, few.afterPatient, few.afterNewPatient});
    const double worstMany = std::max({many.afterOtherTable, many.afterPatient, many.afterNewPatient});
    Line commitGrowth{u"  worst step after a commit, %1 against %2 patients"_s.arg(many.patients).arg(few.patients),
                      worstMany, worstFew, u"ms"_s, u"≤ 1.5×"_s};
    commitGrowth.hasGoal = true;
    commitGrowth.met = worstMany <= 1.5 * worstFew;
    lines.append(commitGrowth);
}

// Four child processes, one per size and side. The row counts they report label the lines.
void benchMemory(const Practice& small, const Practice& large, QList<Line>& lines)
{
    const Peak oursSmall = measurePeak(small, false);
    const Peak oursLarge = measurePeak(large, false);
    const Peak rawSmall = measurePeak(small, true);
    const Peak rawLarge = measurePeak(large, true);
    auto mb = [](qint64 kb) { return double(kb) / 1024.0; };
    lines.append({u"Peak memory (VmHWM) of both walks, %1 patients"_s.arg(oursSmall.rows),
                  mb(oursSmall.afterKb),
                  mb(rawSmall.afterKb),
                  u"MB"_s,
                  {}});
    lines.append({u"Peak memory (VmHWM) of both walks, %1 patients"_s.arg(oursLarge.rows),
                  mb(oursLarge.afterKb),
                  mb(rawLarge.afterKb),
                  u"MB"_s,
                  {}});
    lines.append({u"  before the walks (connection open), %1 patients"_s.arg(oursLarge.rows),
                  mb(oursLarge.beforeKb),
                  mb(rawLarge.beforeKb),
                  u"MB"_s,
                  {}});
    // The difference of the two peaks, for the engine and for raw SQLite.
    Line growth{u"Peak memory growth from %1 to %2 patients"_s.arg(oursSmall.rows).arg(oursLarge.rows),
                mb(oursLarge.afterKb - oursSmall.afterKb), mb(rawLarge.afterKb - rawSmall.afterKb), u"MB"_s,
                u"< 10 MB"_s};
    growth.hasGoal = true;
    growth.met = growth.ours < 10.0;
    lines.append(growth);
}

// The floor on the server, reading what the SQLite floors read: the same prefixes and patients.
int postgresFloor(const QString& mode, const QString& location, const QString& directory, int runs, quint64 seed)
{
    bench::PostgresFloorWork work;
    {
        RawDatabase raw(directory);
        for (const LocateCase& c : locateCases) {
            int nonAscii = 0;
            work.locates.append({c.order, locatePrefixes(raw, seed, c.accented, &nonAscii)});
        }
        work.patients = patientsAfter(raw, masterStart, masterMoves);
    }
    work.stepsAfterCommits = stepsAfterCommits;
    return bench::postgresFloor(mode, location, runs, measureCpuTime, work);
}

// Rejects any unknown argument, an option without its value, or a number that does not parse. Then
// checks the ranges: at least one patient and one run, and no negative treatment count.
bool parseOptions(const QStringList& args, Options& options)
{
    for (int i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        bool ok = true;
        if (arg == u"--patients"_s && hasValue)
            options.patients = args[++i].toInt(&ok);
        else if (arg == u"--treatments"_s && hasValue)
            options.treatments = args[++i].toInt(&ok);
        else if (arg == u"--seed"_s && hasValue)
            options.seed = args[++i].toULongLong(&ok);
        else if (arg == u"--runs"_s && hasValue)
            options.runs = args[++i].toInt(&ok);
        else if (arg == u"--keep"_s && hasValue)
            options.keep = args[++i];
        else if (arg == u"--cpu"_s)
            measureCpuTime = true;
        else if (arg == u"--server"_s && hasValue)
            options.server = args[++i];
        else if (arg == u"--only"_s && hasValue)
            options.only = args[++i].split(u',', Qt::SkipEmptyParts);
        else
            return false;
        if (!ok)
            return false;
    }
    return options.patients >= 1 && options.treatments >= 0 && options.runs >= 1;
}

} // namespace

// Child modes are recognised first by their exact argument counts. Any other command line goes to
// option parsing and runs the full benchmark.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    try {
        // Memory child: prints "before after rows" for measurePeak.
        if (args.size() == 3 && (args[1] == u"--walk-memory"_s || args[1] == u"--walk-memory-raw"_s))
            return walkForMemory(args[2], args[1] == u"--walk-memory-raw"_s);
        // Floor child, started by runFloor. Position 6 is cpu or wall, and an eighth argument is
        // the server location.
        if ((args.size() == 7 || args.size() == 8) && args[1] == u"--floor"_s) {
            measureCpuTime = args[6] == u"cpu"_s;
            const QString& mode = args[2];
            const QString& directory = args[3];
            const int runs = args[4].toInt();
            // With a server, the same mode runs as a libpq client instead of on SQLite.
            if (args.size() == 8)
                return postgresFloor(mode, args[7], directory, runs, args[5].toULongLong());
            if (mode == u"walk"_s)
                return walkFloor(directory, runs);
            if (mode == u"locate"_s)
                return locateFloor(directory, runs, args[5].toULongLong());
            if (mode == u"master"_s)
                return masterFloor(directory, runs);
            if (mode == u"next"_s)
                return nextFloor(directory, runs);
            // Exit code 2 for an unknown mode makes runFloor throw.
            return 2;
        }

        Options options;
        if (!parseOptions(args, options)) {
            std::fprintf(
                stderr,
                "usage: klv-bench [--patients N] [--treatments M] [--keep DIR] [--seed S] [--runs R]\n"
                "                 [--cpu] [--only walk,locate,master,next,memory] [--server postgresql://USER@HOST:PORT/DB]\n");
            return 2;
        }
        // Only the floor column's heading changes. The engine figures always come from
        // engineLocation.
        if (!options.server.isEmpty())
            floorLabel = u"libpq"_s;
        // Kept until main returns, so the generated databases live through every benchmark and are
        // then removed.
        std::unique_ptr<QTemporaryDir> temporary;
        QString base = options.keep;
        if (base.isEmpty()) {
            temporary = std::make_unique<QTemporaryDir>(QDir::temp().absoluteFilePath(u"klv-bench-XXXXXX"_s));
            if (!temporary->isValid())
                throw engine::EngineError(u"Não foi possível criar uma pasta temporária."_s);
            base = temporary->path();
        }
        // The SQLite copy is always generated or reused. With --server the same rows are also put
        // on the server.
        auto practice = [&](int patients, int treatments) {
            Practice generated;
            generated.directory = ensureDatabase(base, patients, treatments, options.seed);
            generated.engineLocation = options.server.isEmpty()
                                           ? generated.directory
                                           : ensureServerDatabase(options.server, patients, treatments, options.seed);
            return generated;
        };
        const Practice main = practice(options.patients, options.treatments);
        // Sizes equal to the main practice reuse it. Others scale the treatments in 64 bits:
        // 1000000 × 10000 / 100000 gives 100000.
        auto scaled = [&](int patients) {
            return patients == options.patients
                       ? main
                       : practice(patients, int(qint64(options.treatments) * patients / options.patients));
        };
        auto selected = [&](const QString& part) { return options.only.isEmpty() || options.only.contains(part); };
        Practice small, large;
        // The two sizes are generated only when a part that needs them was chosen.
        if (selected(u"memory"_s) || selected(u"next"_s)) {
            small = scaled(smallMemoryPatients);
            large = scaled(largeMemoryPatients);
        }

        // Printed after any generation, so the generation messages come before it.
        std::printf("\nklv-bench: %d patients, %d treatments, seed %llu, %d runs (medians), %s time; SQLite %s; "
                    "the engine on %s\n",
                    options.patients, options.treatments, static_cast<unsigned long long>(options.seed), options.runs,
                    measureCpuTime ? "CPU" : "wall-clock", sqlite3_libversion(),
                    options.server.isEmpty() ? "SQLite" : qPrintable(u"PostgreSQL, "_s + main.engineLocation));
        QList<Line> lines;
        if (selected(u"walk"_s))
            benchWalks(main, options, lines);
        if (selected(u"locate"_s))
            benchLocate(main, options, lines);
        if (selected(u"master"_s))
            benchMasterMoves(main, options, lines);
        if (selected(u"next"_s))
            benchNextPatient(small, large, options, lines);
        if (selected(u"memory"_s))
            benchMemory(small, large, lines);
        printTable(lines);
    } catch (const engine::EngineError& error) {
        std::fprintf(stderr, "klv-bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
