// klv-statistics-bench: times each production statistics node over a year against its floor, the same two
// statements on the SQLite C API through the covering index, run in a process of its own.
#include "bench/Generator.h"

#include "engine/Connection.h"
#include "engine/EngineError.h"
#include "engine/Query.h"
#include "statistics/StatisticsFigures.h"
#include "statistics/StatisticsNodes.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Defaults: 100000 patients, 1,000,000 treatments, 5 runs, the year 2020, wall-clock times.
struct Options {
    int patients = 100000;
    int treatments = 1000000;
    int runs = 5;
    int year = 2020;
    QString keep;     // a folder that keeps the generated database between runs
    bool cpu = false; // the thread's CPU time instead of wall-clock time: steadier on a busy machine
};

// Read by timed; main sets it before any timing, in the parent from --cpu and in the child from
// its last argument, so both measure alike.
bool cpuTime = false;

Options parse(const QStringList& arguments)
{
    Options options;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        const QString value = i + 1 < arguments.size() ? arguments[i + 1] : QString();
        // The four numeric flags share one path through a pointer to their field; a missing value
        // becomes 0.
        int* number = argument == u"--patients"     ? &options.patients
                      : argument == u"--treatments" ? &options.treatments
                      : argument == u"--runs"       ? &options.runs
                      : argument == u"--year"       ? &options.year
                                                    : nullptr;
        if (number) {
            *number = value.toInt();
            ++i;
        } else if (argument == u"--keep") {
            options.keep = value;
            ++i;
        } else if (argument == u"--cpu") {
            options.cpu = true;
        } else {
            std::fprintf(
                stderr,
                "usage: klv-statistics-bench [--patients N] [--treatments N] [--runs N] [--year Y] [--keep DIR] [--cpu]\n");
            std::exit(2);
        }
    }
    // Runs is kept at least 1 after all flags, so times in timed is never empty.
    options.runs = std::max(1, options.runs);
    return options;
}

double threadCpuMs()
{
    timespec t;
    // The CPU time of the calling thread only, in milliseconds.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Median milliseconds of runs of work, after one run that warms the caches.
double timed(int runs, const std::function<void()>& work)
{
    // The first run is not timed; it warms the caches.
    work();
    QList<double> times;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        // Both clocks are read on every run; cpuTime picks which one is kept.
        const double cpuStart = threadCpuMs();
        work();
        times.append(cpuTime ? threadCpuMs() - cpuStart : double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    // The middle entry after sorting; with an even count it is the upper one, so 4 runs give
    // times[2].
    return times[times.size() / 2];
}

// The floor: the same two statements prepared once with the SQLite C API, every row stepped and its
// columns read, through the practice's covering index BDTR_DATA (a range on DATA with every other column
// they read).
class RawStatistics {
public:
    explicit RawStatistics(const QString& file)
    {
        // Opened read-only; a failure throws, which the child's main reports on stderr.
        if (sqlite3_open_v2(file.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            throw engine::EngineError(u"cannot open "_s + file);
        // Joins the columns of the BDTR_DATA index with commas; without the index the column is
        // null and "(missing)" is kept.
        sqlite3_stmt* info = prepare("SELECT group_concat(name, ',') FROM pragma_index_info('BDTR_DATA')");
        sqlite3_step(info);
        const auto* columns = reinterpret_cast<const char*>(sqlite3_column_text(info, 0));
        m_index = columns ? QString::fromUtf8(columns) : u"(missing)"_s;
        sqlite3_finalize(info);
    }
    ~RawStatistics()
    {
        // Every cached statement is finalized before the database is closed.
        for (sqlite3_stmt* statement : std::as_const(m_statements))
            sqlite3_finalize(statement);
        sqlite3_close(m_db);
    }
    const QString& indexColumns() const { return m_index; }

    // Runs the count and sum statements; returns the count and leaves the sum in sum.
    int run(const QString& countSql, const QString& sumSql, const QByteArray& from, const QByteArray& to, double* sum)
    {
        sqlite3_stmt* count = cached(countSql);
        sqlite3_stmt* total = cached(sumSql);
        int rows = 0;
        for (sqlite3_stmt* statement : {count, total}) {
            // Both statements get the same two range bounds as text; SQLITE_STATIC means from and
            // to must stay alive until the statements are reset, which happens before run returns.
            sqlite3_bind_text(statement, 1, from.constData(), int(from.size()), SQLITE_STATIC);
            sqlite3_bind_text(statement, 2, to.constData(), int(to.size()), SQLITE_STATIC);
        }
        qint64 checksum = 0;
        // Each row of the count statement has its first column read as an integer and its second
        // as text, so the values are actually fetched; rows counts them.
        while (sqlite3_step(count) == SQLITE_ROW) {
            checksum += sqlite3_column_int(count, 0);
            checksum += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(count, 1))).size();
            ++rows;
        }
        // Reset so the next call steps the statement from the start.
        sqlite3_reset(count);
        // The sum statement is stepped once and its first column read as the sum.
        sqlite3_step(total);
        *sum = sqlite3_column_double(total, 0);
        sqlite3_reset(total);
        m_checksum += checksum; // the values read are used
        return rows;
    }

private:
    sqlite3_stmt* prepare(const char* sql)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK)
            throw engine::EngineError(QString::fromUtf8(sqlite3_errmsg(m_db)));
        return statement;
    }
    sqlite3_stmt* cached(const QString& localSql)
    {
        QString native = localSql;
        // The statements use named parameters :D1 and :D2; they become ?1 and ?2, so "DATA BETWEEN
        // :D1 AND :D2" becomes "DATA BETWEEN ?1 AND ?2", and each distinct text is prepared only
        // once.
        native.replace(u":D1"_s, u"?1"_s).replace(u":D2"_s, u"?2"_s);
        auto it = m_statements.find(native);
        if (it == m_statements.end())
            it = m_statements.insert(native, prepare(native.toUtf8().constData()));
        return it.value();
    }

    sqlite3* m_db = nullptr;
    QString m_index;
    qint64 m_checksum = 0;
    QHash<QString, sqlite3_stmt*> m_statements;
};

// The nodes the bench times: every one that runs statements.
QList<int> timedNodes()
{
    // Every node but materialsNode and the group nodes.
    QList<int> nodes;
    for (int node = 0; node < statistics::statisticsNodeCount; ++node)
        if (node != statistics::materialsNode && !statistics::isGroupNode(node))
            nodes.append(node);
    return nodes;
}

// The range of a year as the statistics bind it: from its first midnight to the last moment of its last day.
QPair<QDate, QDate> yearRange(int year)
{
    // Only the dates: the end of the last day is added where the range is bound, through rangeEnd.
    return {QDate(year, 1, 1), QDate(year, 12, 31)};
}

// In the child: each node's floor as "node count sum ms" lines, and "index columns".
int statisticsFloor(const QString& directory, int runs, int year)
{
    // The child opens the klv.sqlite of the folder directly, outside the engine.
    RawStatistics raw(QDir(directory).filePath(u"klv.sqlite"_s));
    const auto [first, last] = yearRange(year);
    // The bounds are bound as text; the start of 2020 reads "2020-01-01 00:00:00.000".
    const QByteArray from = first.startOfDay().toString(u"yyyy-MM-dd HH:mm:ss.zzz"_s).toUtf8();
    const QByteArray to = statistics::rangeEnd(last).toDateTime().toString(u"yyyy-MM-dd HH:mm:ss.zzz"_s).toUtf8();
    // runFloor parses these lines: the index line first, then one line per node; %.17g keeps each
    // double exact through the text.
    std::printf("index %s\n", qPrintable(raw.indexColumns()));
    for (const int node : timedNodes()) {
        int count = 0;
        double sum = 0;
        const double ms = timed(runs, [&] {
            count = raw.run(statistics::statisticsCountSql(node), statistics::statisticsSumSql(node), from, to, &sum);
        });
        std::printf("node %d %d %.17g %.17g\n", node, count, sum, ms);
    }
    return 0;
}

struct FloorFigures {
    QString index;
    QHash<int, int> counts;
    QHash<int, double> sums;
    QHash<int, double> ms;
};

FloorFigures runFloor(const QString& directory, const Options& options)
{
    QProcess child;
    // Starts this same program with the five arguments main checks for "--floor" (six with the
    // program), passing wall or CPU time on.
    child.start(QCoreApplication::applicationFilePath(),
                {u"--floor"_s, directory, QString::number(options.runs), QString::number(options.year),
                 cpuTime ? u"cpu"_s : u"wall"_s});
    // Waits at most 30 minutes (1,800,000 ms); a timeout or a non-zero exit throws with the
    // child's error output.
    if (!child.waitForFinished(1800000) || child.exitCode() != 0)
        throw engine::EngineError(u"the floor failed: "_s + QString::fromUtf8(child.readAllStandardError()));
    FloorFigures figures;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        // The index columns are joined by commas without spaces, so they stay whole in parts[1]; a
        // node line needs exactly five parts and any other line is ignored.
        const QList<QByteArray> parts = line.trimmed().split(' ');
        if (parts.value(0) == "index") {
            figures.index = QString::fromUtf8(parts.value(1));
        } else if (parts.value(0) == "node" && parts.size() == 5) {
            const int node = parts[1].toInt();
            figures.counts[node] = parts[2].toInt();
            figures.sums[node] = parts[3].toDouble();
            figures.ms[node] = parts[4].toDouble();
        }
    }
    return figures;
}

void benchStatistics(const QString& directory, const Options& options)
{
    // The floor runs in its own process and finishes before this process opens the database.
    const FloorFigures floor = runFloor(directory, options);
    auto connection = engine::Connection::createDefault(u"Zuvazezo"_s);
    connection->open(directory);
    engine::Query countQuery(*connection, u"statisticsCount"_s);
    engine::Query sumQuery(*connection, u"statisticsSum"_s);
    const auto [first, last] = yearRange(options.year);

    std::printf("production statistics, %s to %s, median of %d runs; floor in a process of its own, index "
                "BDTR_DATA on %s\n",
                qPrintable(first.toString(Qt::ISODate)), qPrintable(last.toString(Qt::ISODate)), options.runs,
                qPrintable(floor.index));
    std::printf("  %-18s %8s %12s %10s %10s %7s %12s\n", "node", "count", "sum", "engine ms", "floor ms", "ratio",
                "chart ms");
    double worst = 0;
    for (const int node : timedNodes()) {
        statistics::StatisticsTotals totals;
        // The engine's totals and the period figures are timed separately, each with its own
        // warm-up run.
        const double engineMs = timed(
            options.runs, [&] { totals = statistics::computeStatistics(countQuery, sumQuery, node, first, last); });
        const double chartMs =
            timed(options.runs, [&] { statistics::computePeriodFigures(*connection, node, first, last); });
        const double floorMs = floor.ms.value(node);
        // A node missing from the floor's output gets 0 from value(), and then the ratio is 0.
        const double ratio = floorMs > 0 ? engineMs / floorMs : 0;
        worst = std::max(worst, ratio);
        // The node differs when its count is not equal or its sum is more than 1e-6 from the
        // floor's.
        const bool differs =
            floor.counts.value(node) != totals.count || std::abs(floor.sums.value(node) - totals.sum.toDouble()) > 1e-6;
        std::printf("  %-18s %8d %12.2f %10.2f %10.2f %6.2fx %12.2f%s\n",
                    qPrintable(statistics::statisticsNodes().at(node).caption.leftJustified(18, u' ')), totals.count,
                    totals.sum.toDouble(), engineMs, floorMs, ratio, chartMs,
                    differs ? "  (differs from the floor!)" : "");
    }
    // The worst is the largest ratio over all the nodes timed.
    std::printf("  worst ratio %.2fx (goal: within 1.2x of the floor)\n\n", worst);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    // Exactly six arguments starting with --floor run this as the floor's child.
    if (arguments.size() == 6 && arguments[1] == u"--floor") {
        cpuTime = arguments[5] == u"cpu";
        try {
            return statisticsFloor(arguments[2], arguments[3].toInt(), arguments[4].toInt());
        } catch (const engine::EngineError& error) {
            std::fprintf(stderr, "%s\n", error.what());
            return 1;
        }
    }
    const Options options = parse(arguments);
    cpuTime = options.cpu;
    std::printf("times: %s\n", cpuTime ? "CPU time of the thread" : "wall-clock");

    QTemporaryDir temporary;
    const QString directory = options.keep.isEmpty() ? temporary.path() : options.keep;
    try {
        // With --keep an existing klv.sqlite is reused; the temporary folder never has one, so it
        // is always generated there.
        if (!QFileInfo::exists(QDir(directory).filePath(u"klv.sqlite"_s))) {
            QDir().mkpath(directory);
            QElapsedTimer timer;
            timer.start();
            bench::GeneratorOptions generator;
            generator.patients = options.patients;
            generator.treatments = options.treatments;
            const bench::GeneratedCounts counts = bench::generateDatabase(directory, generator);
            std::printf("generated %lld patients and %lld treatments in %.0f s\n", counts.patients, counts.treatments,
                        double(timer.elapsed()) / 1000);
        } else {
            std::printf("reusing %s\n", qPrintable(directory));
        }
        benchStatistics(directory, options);
    } catch (const engine::EngineError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
