// Production statistics figures: the node's two statements over the range, and the same per period.
#include "statistics/StatisticsFigures.h"

#include "engine/Query.h"
#include "statistics/StatisticsNodes.h"

using namespace Qt::StringLiterals;

namespace statistics {

// Returns the bare first date; with rangeEnd it makes a whole-day range, so 01/03 to 31/03 takes
// every row from 1 March at midnight to the end of 31 March.
QVariant rangeStart(const QDate& first)
{
    return first;
}

QVariant rangeEnd(const QDate& last)
{
    // The last millisecond of the last day, so a row recorded at 18:30 on that day still passes
    // "data <= :D2".
    return QDateTime(last, QTime(23, 59, 59, 999));
}

namespace {

// Runs in this order: close, replace the text, bind D1 and D2, open. Both statements of a node
// carry the same two parameters.
void openWithRange(engine::Query& query, const QString& sql, const QDate& first, const QDate& last)
{
    // Closing first lets a query that an earlier call left open on its result be run again with
    // new text.
    query.close();
    query.setSql(sql);
    query.setParam(u"D1"_s, rangeStart(first));
    query.setParam(u"D2"_s, rangeEnd(last));
    query.open();
}

// The months of the range, or its years when it spans more than three of them.
QList<PeriodFigures> periodsOf(const QDate& first, const QDate& last)
{
    QList<PeriodFigures> periods;
    // Invalid or reversed dates give no periods, and computePeriodFigures then returns without
    // opening any query.
    if (!first.isValid() || !last.isValid() || first > last)
        return periods;
    // The span in calendar months decides. 15/02/2023 to 10/02/2026 gives 3*12 + 2 - 2 = 36, so
    // the periods are years. 01/03/2023 to 28/02/2026 gives 35, so they are months.
    const bool byYear = (last.year() - first.year()) * 12 + last.month() - first.month() >= 36;
    // Periods start on the first of a month (or on 1 January), so they follow calendar boundaries.
    // Only the first and last periods are clipped to the range.
    QDate start(first.year(), byYear ? 1 : first.month(), 1);
    while (start <= last) {
        const QDate next = byYear ? start.addYears(1) : start.addMonths(1);
        PeriodFigures period;
        period.first = std::max(start, first);
        // For 15/01/2026 to 10/03/2026 by month, this gives 15/01–31/01, 01/02–28/02 and
        // 01/03–10/03, labelled 01/2026, 02/2026 and 03/2026.
        period.last = std::min(next.addDays(-1), last);
        period.label = byYear ? QString::number(start.year()) : start.toString(u"MM/yyyy"_s);
        periods.append(period);
        start = next;
    }
    return periods;
}

} // namespace

StatisticsTotals computeStatistics(engine::Query& countQuery, engine::Query& sumQuery, int node, const QDate& first,
                                   const QDate& last)
{
    openWithRange(countQuery, statisticsCountSql(node), first, last);
    openWithRange(sumQuery, statisticsSumSql(node), first, last);
    StatisticsTotals totals;
    // The count statement selects the distinct pairs themselves, so the total count is the number
    // of rows it returns.
    totals.count = countQuery.recordCount();
    // The sum stays a null QVariant when the query has no first field.
    totals.sum = sumQuery.fields().value(0) ? sumQuery.fields().value(0)->value() : QVariant();
    return totals;
}

QList<PeriodFigures> computePeriodFigures(engine::Connection& connection, int node, const QDate& first,
                                          const QDate& last)
{
    QList<PeriodFigures> periods = periodsOf(first, last);
    if (periods.isEmpty())
        return periods;
    // The count of distinct pairs is made by the database: no pair travels to be counted.
    engine::Query counts(connection, u"QueryBordoPeriodo"_s);
    engine::Query sums(connection, u"QueryBordo1Periodo"_s);
    // Wrapping the distinct select as a subquery returns a single row that holds the count.
    const QString countSql = u"select count(*) from ("_s + statisticsCountSql(node) + u") pairs"_s;
    const QString sumSql = statisticsSumSql(node);
    // The same two query objects are reopened for each period, so a twelve-month range runs 24
    // statements.
    for (PeriodFigures& period : periods) {
        openWithRange(counts, countSql, period.first, period.last);
        openWithRange(sums, sumSql, period.first, period.last);
        period.count = counts.fields().at(0)->asInteger();
        period.sum = sums.fields().at(0)->asFloat();
    }
    return periods;
}

} // namespace statistics
