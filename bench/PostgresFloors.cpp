// The floors of klv-bench on a PostgreSQL server, through libpq alone: each statement prepared once, the
// statements of one user action sent together in pipeline mode (one round trip), every row of the answer
// read and every column touched.
#include "bench/PostgresFloors.h"

#include "bench/Median.h"

#include <QTime>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <libpq-fe.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <time.h>
#include <vector>

namespace bench {

namespace {

// Milliseconds on the thread's CPU clock when cpuTime is set, otherwise on the monotonic clock;
// only differences between two calls mean anything. For example, 2 s and 500000 ns give 2000.5.
double now(bool cpuTime)
{
    timespec ts{};
    clock_gettime(cpuTime ? CLOCK_THREAD_CPUTIME_ID : CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Sorts a copy and takes the element at size × percent / 100. For example, 1000 timings at 95 give
// index 950. An empty list gives 0, because value() returns the default for an index out of range.
double percentile(QList<double> values, int percent)
{
    std::sort(values.begin(), values.end());
    return values.value(values.size() * percent / 100);
}

// One "name v1 v2 ..." line on stdout, the format the parent process parses. %.17g prints enough
// digits for each double to read back unchanged.
void printFigure(const QString& name, const QList<double>& values)
{
    std::printf("%s", qPrintable(name));
    for (const double value : values)
        std::printf(" %.17g", value);
    std::printf("\n");
}

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

// A prepared statement run with its values, as text.
struct Run {
    // The name given to prepare(), not SQL text.
    const char* statement;
    // The parameters $1, $2, ... in order, all sent as text.
    std::vector<std::string> values;
};

// One connection in pipeline mode: every batch of statements goes out at once and is answered in one
// round trip.
class Client {
public:
    explicit Client(const QString& location) : m_connection(PQconnectdb(location.toUtf8().constData()))
    {
        // A failure throws with libpq's message. The exception leaves the constructor, so the
        // destructor does not run for this object.
        if (PQstatus(m_connection) != CONNECTION_OK)
            fail("PQconnectdb");
        if (!PQenterPipelineMode(m_connection))
            fail("PQenterPipelineMode");
    }
    // The connection is owned by the Client and closed with it.
    ~Client() { PQfinish(m_connection); }
    // Copying is disabled because two copies would both call PQfinish on the same connection.
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Each preparation is its own round trip. sync(1) waits for its single result, so an SQL error
    // in the statement throws here rather than at its first run. The floors call this before any
    // timing starts.
    void prepare(const char* name, const char* sql)
    {
        if (!PQsendPrepare(m_connection, name, sql, 0, nullptr))
            fail("PQsendPrepare");
        sync(1);
    }

    // The statements' results, in order.
    std::vector<Result> batch(const std::vector<Run>& runs)
    {
        // Only queues the statements. Nothing is read until sync(), so all of them travel in one
        // round trip.
        for (const Run& run : runs) {
            // These pointers point into run.values, which stays alive for the whole
            // PQsendQueryPrepared call.
            std::vector<const char*> values;
            for (const std::string& value : run.values)
                values.push_back(value.c_str());
            // Null lengths and formats mean text parameters, and the final 0 asks for text
            // results. This is why walk() parses NF with strtoll.
            if (!PQsendQueryPrepared(m_connection, run.statement, int(values.size()), values.data(), nullptr, nullptr,
                                     0))
                fail("PQsendQueryPrepared");
        }
        // One result is expected per statement, in the order the statements were sent.
        return sync(runs.size());
    }
    // A batch of one. The single result is moved out of the vector before the vector is destroyed.
    Result one(const Run& run) { return std::move(batch({run}).front()); }

private:
    // Sends the sync, then collects `expected` non-null results. libpq returns a null between the
    // results of consecutive statements, and those nulls are skipped. The second loop then reads
    // up to the PIPELINE_SYNC marker, so the next batch starts with nothing left pending.
    std::vector<Result> sync(size_t expected)
    {
        if (!PQpipelineSync(m_connection))
            fail("PQpipelineSync");
        std::vector<Result> results;
        // A null result on a connection that is still up only separates statements. A null on a
        // broken connection throws, so the loop cannot spin forever on a dead link.
        while (results.size() < expected) {
            Result result(PQgetResult(m_connection), &PQclear);
            if (!result) {
                if (PQstatus(m_connection) != CONNECTION_OK)
                    fail("PQgetResult");
                continue; // the end of one statement's results
            }
            const ExecStatusType status = PQresultStatus(result.get());
            // Any other status throws with the server's message. In pipeline mode the statements
            // after a failed one report PGRES_PIPELINE_ABORTED, so they also land here.
            if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
                throw std::runtime_error(std::string("libpq: ") + PQresStatus(status) + " "
                                         + PQresultErrorMessage(result.get()));
            results.push_back(std::move(result));
        }
        // Results after the expected count, up to the sync marker, are released without being
        // looked at.
        for (;;) { // up to the end of the batch: NULL after the last statement, then the sync
            const Result result(PQgetResult(m_connection), &PQclear);
            if (result && PQresultStatus(result.get()) == PGRES_PIPELINE_SYNC)
                return results;
            if (!result && PQstatus(m_connection) != CONNECTION_OK)
                fail("PQgetResult");
        }
    }
    // The message comes from the connection, so it describes the most recent libpq failure on it.
    [[noreturn]] void fail(const char* what)
    {
        throw std::runtime_error(std::string(what) + ": " + PQerrorMessage(m_connection));
    }

    // Owned: opened in the constructor and freed in the destructor.
    PGconn* m_connection;
};

// Decimal text for a prepared statement's text parameter. For example, 1234 becomes "1234".
std::string number(qint64 value)
{
    return std::to_string(value);
}

// Touches every column of every row, as the engine's fields would read them.
qint64 touchRows(const PGresult* result)
{
    // Adds each non-null value's length and first byte. The total reaches the printed sink, so
    // every read has a use. An empty value contributes its terminating zero byte.
    qint64 sum = 0;
    const int rows = PQntuples(result), columns = PQnfields(result);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            if (!PQgetisnull(result, r, c))
                sum += PQgetlength(result, r, c) + PQgetvalue(result, r, c)[0];
    return sum;
}

// ---- walks -----------------------------------------------------------------------------------

// Reads NF as an integer and NOME as a QString from every row, as the engine's walk does.
double walk(Client& client, const char* statement, qint64* checksum, qint64* rowCount, bool cpuTime)
{
    // The time covers the round trip, the transfer of every row and the conversions below.
    const double start = now(cpuTime);
    const Result result = client.one({statement, {}});
    // Lower-case names, because PostgreSQL folds unquoted column names. Both indexes are looked up
    // once, not per row.
    const int nf = PQfnumber(result.get(), "nf"), name = PQfnumber(result.get(), "nome");
    qint64 sum = 0;
    const int rows = PQntuples(result.get());
    for (int r = 0; r < rows; ++r) {
        // NF arrives as text. A null value reads as an empty string, which strtoll turns into 0.
        sum += std::strtoll(PQgetvalue(result.get(), r, nf), nullptr, 10);
        // The explicit length stops the conversion at the value's end, as the engine's QString
        // field would.
        sum += QString::fromUtf8(PQgetvalue(result.get(), r, name), PQgetlength(result.get(), r, name)).size();
    }
    const double elapsed = now(cpuTime) - start;
    *checksum = sum;
    *rowCount = rows;
    return elapsed;
}

// Prints narrow-, star- and sum- figures for each order under the same names the SQLite floor
// uses, so the parent reads either floor the same way.
int walkFloor(Client& client, int runs, bool cpuTime)
{
    struct Case {
        const char* order;
        const char* narrow;
        const char* star;
    };
    // PostgreSQL sorts nulls last in ascending order by default, while SQLite sorts them first.
    // NULLS FIRST makes both floors give the same order.
    const Case cases[] = {
        {"NF", "SELECT nf, nome FROM klvid ORDER BY nf NULLS FIRST", "SELECT * FROM klvid ORDER BY nf NULLS FIRST"},
        {"NOME", "SELECT nf, nome FROM klvid ORDER BY nome NULLS FIRST, klv_row",
         "SELECT * FROM klvid ORDER BY nome NULLS FIRST, klv_row"},
    };
    for (const Case& c : cases) {
        // For example "narrow-NF" and "star-NF". These names are the prepared statements' names
        // and also the printed figures' names.
        const std::string narrow = std::string("narrow-") + c.order, star = std::string("star-") + c.order;
        client.prepare(narrow.c_str(), c.narrow);
        client.prepare(star.c_str(), c.star);
        QList<double> narrowTimes, starTimes;
        qint64 narrowSum = 0, narrowRows = 0, starSum = 0, starRows = 0;
        // This untimed star walk is not counted.
        walk(client, star.c_str(), &starSum, &starRows, cpuTime); // warms the server's cache for both
        // Narrow and star walks alternate within each run, so a slow stretch of the machine
        // affects both lists alike.
        for (int run = 0; run < runs; ++run) {
            narrowTimes.append(walk(client, narrow.c_str(), &narrowSum, &narrowRows, cpuTime));
            starTimes.append(walk(client, star.c_str(), &starSum, &starRows, cpuTime));
        }
        printFigure(QString::fromLatin1(narrow.c_str()), {median(narrowTimes)});
        printFigure(QString::fromLatin1(star.c_str()), {median(starTimes)});
        // The checksum and row count come from the last narrow walk. The parent compares them with
        // the engine's walk to check that both read the same rows.
        printFigure(QStringLiteral("sum-") + QLatin1StringView(c.order), {double(narrowSum), double(narrowRows)});
    }
    return 0;
}

// ---- locates ---------------------------------------------------------------------------------

// The first row in the order within the prefix's range of the name index (the column's collation
// ignores case): the range from the prefix to the prefix followed by the highest character. The orders
// are the indexes' own (empty values first), so that the index gives them.
int locateFloor(Client& client, int runs, bool cpuTime, const PostgresFloorWork& work)
{
    // Parameters $1 and $2 are the low and high ends of the range built below. klv_row breaks ties
    // between equal names, as rowid does in SQLite.
    client.prepare("locate-NOME", "SELECT klv_row FROM klvid WHERE nome >= $1 AND nome < $2 "
                                  "ORDER BY nome NULLS FIRST, klv_row LIMIT 1");
    // Same range, but the first match in number order. This case is a reference and has no goal in
    // the parent.
    client.prepare("locate-NF", "SELECT klv_row FROM klvid WHERE nome >= $1 AND nome < $2 ORDER BY nf NULLS FIRST "
                                "LIMIT 1");
    // Index i matches the parent's locateCases numbering, so "median-i", "slowest-i" and "ids-i"
    // line up with its lines.
    for (int i = 0; i < work.locates.size(); ++i) {
        const auto& [order, prefixes] = work.locates[i];
        // The order is "NF" or "NOME", which selects one of the two statements prepared above.
        const std::string statement = "locate-" + order.toStdString();
        QList<double> times, ids;
        for (int run = 0; run < runs; ++run) {
            for (const QString& prefix : prefixes) {
                // Names are stored in capitals. For example, "ál" becomes the range from "ÁL" up
                // to "ÁL" followed by U+FFFF, which holds every name that begins with ÁL.
                const std::string low = prefix.toUpper().toStdString();
                const std::string high = (prefix.toUpper() + QChar(0xFFFF)).toStdString();
                const double start = now(cpuTime);
                const Result result = client.one({statement.c_str(), {low, high}});
                // With no match the id is 0, which the parent counts as not found.
                const qint64 row =
                    PQntuples(result.get()) ? std::strtoll(PQgetvalue(result.get(), 0, 0), nullptr, 10) : 0;
                times.append(now(cpuTime) - start);
                // Ids are kept from the first run only: one per prefix, in prefix order, for the
                // parent's row-by-row comparison.
                if (run == 0)
                    ids.append(double(row));
            }
        }
        // Sorted so that last() is the slowest locate. median() sorts its own copy.
        std::sort(times.begin(), times.end());
        printFigure(QStringLiteral("median-%1").arg(i), {median(times)});
        // An empty list of prefixes gives 0 instead of reading past the end.
        printFigure(QStringLiteral("slowest-%1").arg(i), {times.isEmpty() ? 0.0 : times.last()});
        printFigure(QStringLiteral("ids-%1").arg(i), ids);
    }
    return 0;
}

// ---- a patient and its details ---------------------------------------------------------------

const char* const detailStatements[][2] = {
    {"treatments", "SELECT * FROM bdtr WHERE nftr = $1"},
    {"plans", "SELECT * FROM klvp WHERE nfp = $1"},
    {"prostheses", "SELECT * FROM protese WHERE nfprot = $1"},
    {"radiographs", "SELECT * FROM raiox WHERE nfrx = $1"},
};

// Five preparations, each its own round trip, done before anything is timed. detailStatements
// supplies both the names and the SQL.
void prepareDetails(Client& client)
{
    for (const auto& [name, sql] : detailStatements)
        client.prepare(name, sql);
    client.prepare("patient", "SELECT * FROM klvid WHERE nf = $1");
}

// The four details of a patient (and the patient's row, when asked), in one round trip.
qint64 readPatient(Client& client, qint64 patient, bool withPatientRow, qint64* sink)
{
    std::vector<Run> runs;
    if (withPatientRow)
        runs.push_back({"patient", {number(patient)}});
    for (const auto& [name, sql] : detailStatements)
        runs.push_back({name, {number(patient)}});
    qint64 rows = 0;
    // Every row of every result is touched, the patient's row included.
    for (const Result& result : client.batch(runs)) {
        *sink += touchRows(result.get());
        rows += PQntuples(result.get());
    }
    return rows - (withPatientRow ? 1 : 0);
}

// Each patient is timed once per run. With 1000 patients and 3 runs there are 3000 timings, and
// the row count is summed over all of them, as the engine's side sums its own.
int masterFloor(Client& client, int runs, bool cpuTime, const PostgresFloorWork& work)
{
    prepareDetails(client);
    QList<double> times;
    qint64 rows = 0, sink = 0;
    for (int run = 0; run < runs; ++run) {
        for (const qint64 patient : work.patients) {
            const double start = now(cpuTime);
            rows += readPatient(client, patient, false, &sink);
            times.append(now(cpuTime) - start);
        }
    }
    printFigure(QStringLiteral("median"), {median(times)});
    printFigure(QStringLiteral("p95"), {percentile(times, 95)});
    // The values are total detail rows, number of timings and the sink's lowest bit. The parent
    // divides the first by the second to get rows per move.
    printFigure(QStringLiteral("rows"), {double(rows), double(times.size()), double(sink & 1)});
    return 0;
}

// The patient's row and its details read again; then the same after another connection committed a task.
int nextFloor(Client& client, const QString& location, int runs, bool cpuTime, const PostgresFloorWork& work)
{
    prepareDetails(client);
    QList<double> times, afterCommits;
    qint64 sink = 0;
    for (int run = 0; run < runs; ++run) {
        for (const qint64 patient : work.patients) {
            const double start = now(cpuTime);
            readPatient(client, patient, true, &sink);
            times.append(now(cpuTime) - start);
        }
    }
    // A second connection plays another workstation. Outside a transaction each of its INSERTs
    // commits on its own.
    Client writer(location);
    writer.prepare("task", "INSERT INTO tarefa (medico, dia, hora, assunto) VALUES (998, '2030-01-01', $1, "
                           "'klv-bench floor')");
    // At most stepsAfterCommits × runs steps, and never more than the number of patients. For
    // example, 40 × 3 = 120 steps out of 1000 patients.
    for (int i = 0; i < work.stepsAfterCommits * runs && i < work.patients.size(); ++i) {
        // Step i writes the hour i minutes after midnight. For example, i = 61 gives "01:01:00".
        writer.one({"task", {QTime(0, 0).addSecs(i * 60).toString(QStringLiteral("HH:mm:ss")).toStdString()}});
        const double start = now(cpuTime);
        readPatient(client, work.patients[i], true, &sink);
        afterCommits.append(now(cpuTime) - start);
    }
    // Removes every task the loop wrote under doctor 998, so repeated runs leave the table as it
    // was.
    writer.prepare("clear", "DELETE FROM tarefa WHERE medico = 998");
    writer.one({"clear", {}});
    printFigure(QStringLiteral("median"), {median(times)});
    printFigure(QStringLiteral("afterCommit"), {median(afterCommits)});
    printFigure(QStringLiteral("sink"), {double(sink & 1)});
    return 0;
}

} // namespace

// Returns 0 on success, 2 for an unknown mode and 1 for any exception, which it reports on stderr
// together with the location.
int postgresFloor(const QString& mode, const QString& location, int runs, bool cpuTime, const PostgresFloorWork& work)
{
    try {
        // The connection is opened before the mode is checked, so an unreachable server fails with
        // 1 even for an unknown mode.
        Client client(location);
        if (mode == QLatin1StringView("walk"))
            return walkFloor(client, runs, cpuTime);
        if (mode == QLatin1StringView("locate"))
            return locateFloor(client, runs, cpuTime, work);
        if (mode == QLatin1StringView("master"))
            return masterFloor(client, runs, cpuTime, work);
        if (mode == QLatin1StringView("next"))
            return nextFloor(client, location, runs, cpuTime, work);
        return 2;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "klv-bench floor on %s: %s\n", qPrintable(location), error.what());
        return 1;
    }
}

} // namespace bench
