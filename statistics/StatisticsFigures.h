// The figures of a production statistics node over a range of whole days: in total and month by month.
#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

namespace engine {
class Connection;
class Query;
} // namespace engine

namespace statistics {

// Both ends of a range are whole days: the first from its midnight, the last up to its final moment,
// so that rows recorded during the last day count.
QVariant rangeStart(const QDate& first);
QVariant rangeEnd(const QDate& last);

struct StatisticsTotals {
    int count = 0; // distinct pairs (patient, moment)
    QVariant sum;  // null when no row passed
};

// Runs the node's count and sum statements on the two queries (their texts are replaced) and leaves
// them open on their results. Throws engine::EngineError.
StatisticsTotals computeStatistics(engine::Query& countQuery, engine::Query& sumQuery, int node, const QDate& first,
                                   const QDate& last);

struct PeriodFigures {
    QDate first;
    QDate last;
    QString label; // "01/2026", or "2026" for a whole year
    qint64 count = 0;
    double sum = 0;
};

// The node's count and sum for each month of the range (each year, for a range over three years),
// with the same filters as the totals. Empty when the first date is after the last.
QList<PeriodFigures> computePeriodFigures(engine::Connection& connection, int node, const QDate& first,
                                          const QDate& last);

} // namespace statistics
