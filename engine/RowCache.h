// The rows of a table read so far, kept while nothing changes: runs of consecutive rows in the
// current order (a few pages in all), the count, and every row id in order once a place had to be
// found. The table decides what to read and when what it holds is no longer valid.
#pragma once

#include "engine/BoundSql.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>
#include <limits>

namespace engine {

class Connection;

class RowCache {
public:
    static constexpr int pageSize = 64;     // rows read at a time
    static constexpr int cacheLimit = 1024; // rows kept in all before runs far from the current row go

    // Stored values of one row's page columns, read with the columns wanted at the time (its generation).
    struct CachedRow {
        QVector<QVariant> values; // in the order of the table's page columns
        int generation = 0;
        bool gone = false; // deleted by someone else since the row ids were read
    };
    // Consecutive rows in the current order, from row `start`.
    struct Run {
        int start = 0;
        QVector<qint64> ids;
        QVector<CachedRow> rows;
        int end() const { return start + int(ids.size()); }
    };
    // One row as a page reads it.
    struct Fetched {
        qint64 id;
        QVector<QVariant> values;
        bool gone = false;
    };
    // The runs about a row that none holds: the one ending just before it, the first one after it,
    // and the end of the last one before it.
    struct Around {
        Run* before = nullptr;
        Run* after = nullptr;
        int previousEnd = 0;
        int nextStart() const { return after ? after->start : std::numeric_limits<int>::max(); }
    };

    // Everything read goes.
    void clear();

    int count() const { return m_count; } // -1: not counted
    void setCount(int count) { m_count = count; }

    bool hasRuns() const { return !m_runs.isEmpty(); }
    Run* runAt(int row);
    Around around(int row);
    void addRun(int start, const QList<Fetched>& rows, int generation);
    void appendToRun(Run& run, const QList<Fetched>& rows, int generation);
    // Rows just before the run, nearest first; the run starts that much earlier.
    void prependToRun(Run& run, const QList<Fetched>& nearestFirst, int generation);
    // The runs go, the count stays.
    void clearRuns() { m_runs.clear(); }
    // Every run moves by delta places (their places were estimates, now corrected).
    void shift(int delta);
    // The place just after the last row held; 0 when none.
    int heldEnd() const { return m_runs.isEmpty() ? 0 : m_runs.last().end(); }
    int heldStart() const { return m_runs.isEmpty() ? 0 : m_runs.first().start; }
    // Keeps the cache small: runs away from keepRow go, and a long run loses its far end.
    void trim(int keepRow);
    // The place of a row among the runs; -1 when none holds it.
    int placeInRuns(qint64 rowId) const;
    // The row is read again when next asked for.
    void markStale(int row);
    // Takes out a row we deleted: the rows after it move up by one; the row ids in order are read
    // again when needed.
    void removeRow(int row);

    // Every row id in order, once read; they count the rows too.
    bool keysLoaded() const { return m_keysLoaded; }
    const QVector<qint64>& keys() const { return m_keys; }
    void setKeys(QVector<qint64> keys);
    void appendKey(qint64 rowId); // a row we inserted, last in the order
    int keyPosition(qint64 rowId) const { return m_keyPositions.value(rowId, -1); }

    // The row we inserted whose place is not known yet.
    CachedRow& unplaced() { return m_unplaced; }

    // The rows a statement reads: the row id, then the columnCount page columns.
    static QList<Fetched> fetch(Connection& connection, const BoundSql& sql, int columnCount);
    // The rows of ids, a page at a time through one statement of pageSize markers (those left over
    // bind -1, which names no row). select reads the row id and the page columns from the table.
    static QHash<qint64, QVector<QVariant>> fetchIds(Connection& connection, const QString& select,
                                                     const QString& rowIdColumn, const QVector<qint64>& ids,
                                                     int columnCount);

private:
    int m_count = -1;
    QList<Run> m_runs;      // sorted by start, not overlapping; a few pages in all
    QVector<qint64> m_keys; // every row id in order, read only when a place must be found
    QHash<qint64, int> m_keyPositions;
    bool m_keysLoaded = false;
    CachedRow m_unplaced;
};

} // namespace engine
