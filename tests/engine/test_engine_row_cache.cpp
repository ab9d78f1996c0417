// Tests of the paged row cache on its own: which rows stay after a row is taken out and after the
// cache is trimmed, and what lies about a row that no run holds. Rows are numbered so that the row
// at place p was read with id 1000 + p.
#include "engine/RowCache.h"

#include <QtTest>

using engine::RowCache;

namespace {

using Spans = QList<QPair<int, int>>; // [start, end) of each run

// The rows from place start to end (exclusive), as a page reads them.
QList<RowCache::Fetched> rowsRead(int start, int end)
{
    QList<RowCache::Fetched> rows;
    for (int place = start; place < end; ++place)
        rows.append({1000 + place, {QVariant(place)}});
    return rows;
}

// A cache holding runs of rows read, generation 1.
RowCache cacheOf(const Spans& runs)
{
    RowCache cache;
    for (const auto& [start, end] : runs)
        cache.addRun(start, rowsRead(start, end), 1);
    return cache;
}

// The runs held as [start, end) pairs with the id at each end, to compare against what is expected.
struct HeldRun {
    int start, end;
    qint64 firstId, lastId;
    bool operator==(const HeldRun&) const = default;
};

QList<HeldRun> held(RowCache& cache, int upTo)
{
    QList<HeldRun> runs;
    for (int row = 0; row < upTo; ++row) {
        if (const RowCache::Run* run = cache.runAt(row)) {
            runs.append({run->start, run->end(), run->ids.first(), run->ids.last()});
            row = run->end() - 1;
        }
    }
    return runs;
}

char* toString(const HeldRun& run)
{
    return qstrdup(QStringLiteral("[%1,%2) ids %3..%4")
                       .arg(run.start)
                       .arg(run.end)
                       .arg(run.firstId)
                       .arg(run.lastId)
                       .toUtf8()
                       .constData());
}

} // namespace

Q_DECLARE_METATYPE(QList<HeldRun>)

class EngineRowCacheTest : public QObject {
    Q_OBJECT
private slots:
    // A row we deleted: the rows after it move up by one place, in its run and in the runs after it.
    void removeRowMovesTheRowsAfterIt_data()
    {
        QTest::addColumn<int>("removed");
        QTest::addColumn<QList<HeldRun>>("expected");
        // Runs [0,64) and [128,192) hold the rows; 500 rows in all.
        QTest::newRow("first row") << 0 << QList<HeldRun>{{0, 63, 1001, 1063}, {127, 191, 1128, 1191}};
        QTest::newRow("inside the first run") << 10 << QList<HeldRun>{{0, 63, 1000, 1063}, {127, 191, 1128, 1191}};
        QTest::newRow("last row of the first run") << 63 << QList<HeldRun>{{0, 63, 1000, 1062}, {127, 191, 1128, 1191}};
        QTest::newRow("between the runs") << 100 << QList<HeldRun>{{0, 64, 1000, 1063}, {127, 191, 1128, 1191}};
        QTest::newRow("inside the second run") << 150 << QList<HeldRun>{{0, 64, 1000, 1063}, {128, 191, 1128, 1191}};
        QTest::newRow("after every run") << 300 << QList<HeldRun>{{0, 64, 1000, 1063}, {128, 192, 1128, 1191}};
    }
    void removeRowMovesTheRowsAfterIt()
    {
        QFETCH(int, removed);
        QFETCH(QList<HeldRun>, expected);
        RowCache cache = cacheOf({{0, 64}, {128, 192}});
        QVector<qint64> keys;
        for (int place = 0; place < 500; ++place)
            keys.append(1000 + place);
        cache.setKeys(keys);
        cache.removeRow(removed);
        QCOMPARE(held(cache, 500), expected);
        QCOMPARE(cache.count(), 499);
        QVERIFY(!cache.keysLoaded()); // the ids in order are read again when a place is wanted
        QCOMPARE(cache.keyPosition(1000 + removed), -1);
    }

    void removingTheOnlyRowOfARunDropsTheRun()
    {
        RowCache cache = cacheOf({{0, 64}, {100, 101}});
        cache.removeRow(100);
        QCOMPARE(held(cache, 200), (QList<HeldRun>{{0, 64, 1000, 1063}}));
        QCOMPARE(cache.count(), -1); // never counted: stays so
    }

    // Trimming keeps the run that holds (or ends just before) the row kept, at most four pages of it
    // around that row; the other runs go. Under the limit nothing goes.
    void trimKeepsFourPagesAroundTheRow_data()
    {
        QTest::addColumn<Spans>("runs");
        QTest::addColumn<int>("keepRow");
        QTest::addColumn<QList<HeldRun>>("expected");
        const Spans small{{0, 64}, {640, 704}};
        QTest::newRow("under the limit") << small << 650 << QList<HeldRun>{{0, 64, 1000, 1063}, {640, 704, 1640, 1703}};
        const Spans long_{{0, 1100}, {2000, 2064}};
        QTest::newRow("middle of a long run") << long_ << 600 << QList<HeldRun>{{472, 728, 1472, 1727}};
        QTest::newRow("near its start") << long_ << 5 << QList<HeldRun>{{0, 256, 1000, 1255}};
        QTest::newRow("near its end") << long_ << 1099 << QList<HeldRun>{{844, 1100, 1844, 2099}};
        QTest::newRow("just past its end") << long_ << 1100 << QList<HeldRun>{{844, 1100, 1844, 2099}};
        QTest::newRow("in the short run") << long_ << 2010 << QList<HeldRun>{{2000, 2064, 3000, 3063}};
        QTest::newRow("in no run") << long_ << 1500 << QList<HeldRun>{};
    }
    void trimKeepsFourPagesAroundTheRow()
    {
        QFETCH(Spans, runs);
        QFETCH(int, keepRow);
        QFETCH(QList<HeldRun>, expected);
        RowCache cache = cacheOf(runs);
        cache.trim(keepRow);
        QCOMPARE(held(cache, 3000), expected);
    }

    // What fetching a row that no run holds starts from: the run it continues, the run it must stop
    // before, and the end of what is held before it.
    void aroundARowNotHeld_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("beforeStart"); // -1: none ends just before the row
        QTest::addColumn<int>("nextStart");   // -1: no run after the row
        QTest::addColumn<int>("previousEnd");
        QTest::newRow("right after the first run") << 64 << 0 << 128 << 64;
        QTest::newRow("in the gap") << 100 << -1 << 128 << 64;
        QTest::newRow("right after the second run") << 192 << 128 << -1 << 192;
        QTest::newRow("past every run") << 400 << -1 << -1 << 192;
    }
    void aroundARowNotHeld()
    {
        QFETCH(int, row);
        QFETCH(int, beforeStart);
        QFETCH(int, nextStart);
        QFETCH(int, previousEnd);
        RowCache cache = cacheOf({{0, 64}, {128, 192}});
        const RowCache::Around around = cache.around(row);
        QCOMPARE(around.before ? around.before->start : -1, beforeStart);
        QCOMPARE(around.after ? around.nextStart() : -1, nextStart);
        QCOMPARE(around.previousEnd, previousEnd);
        if (!around.after)
            QCOMPARE(around.nextStart(), std::numeric_limits<int>::max());
    }

    // Rows appended to a run carry the generation of the columns they were read with.
    void appendedRowsJoinTheirRun()
    {
        RowCache cache = cacheOf({{0, 64}});
        RowCache::Run* run = cache.runAt(63);
        QVERIFY(run);
        cache.appendToRun(*run, rowsRead(64, 320), 2);
        QCOMPARE(held(cache, 400), (QList<HeldRun>{{0, 320, 1000, 1319}}));
        QCOMPARE(cache.runAt(10)->rows[10].generation, 1);
        QCOMPARE(cache.runAt(300)->rows[300].generation, 2);
        cache.markStale(300);
        QCOMPARE(cache.runAt(300)->rows[300].generation, 0);
        QCOMPARE(cache.placeInRuns(1300), 300);
        QCOMPARE(cache.placeInRuns(1320), -1);
    }
};

QTEST_GUILESS_MAIN(EngineRowCacheTest)

#include "test_engine_row_cache.moc"
