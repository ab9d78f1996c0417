// The paged row cache: runs of rows read through the order, trimmed to a few pages around the current
// row, and the statements that read a page.
#include "engine/RowCache.h"

#include "engine/Connection.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace engine {

// A count of -1 means not counted, so the table counts again when next asked; every run, the row
// ids in order and the unplaced row go with it.
void RowCache::clear()
{
    m_count = -1;
    m_runs.clear();
    m_keys.clear();
    m_keyPositions.clear();
    m_keysLoaded = false;
    m_unplaced = CachedRow();
}

RowCache::Run* RowCache::runAt(int row)
{
    for (Run& run : m_runs)
        if (row >= run.start && row < run.end())
            return &run;
    return nullptr;
}

RowCache::Around RowCache::around(int row)
{
    Around around;
    for (Run& run : m_runs) {
        // Only a run ending exactly at row is the one before it. Runs are sorted by start, so the
        // first run starting after row is the nearest one after it. For example, with runs [0,64)
        // and [128,192) and row 100: before stays null, after is the run at 128, and previousEnd
        // is 64.
        if (run.end() == row)
            around.before = &run;
        if (run.start > row && !around.after)
            around.after = &run;
        if (run.end() <= row)
            around.previousEnd = std::max(around.previousEnd, run.end());
    }
    return around;
}

void RowCache::addRun(int start, const QList<Fetched>& rows, int generation)
{
    // An empty page adds no run, so no run is ever empty.
    if (rows.isEmpty())
        return;
    Run run;
    run.start = start;
    for (const Fetched& row : rows) {
        run.ids.append(row.id);
        run.rows.append({row.values, generation, row.gone});
    }
    // The run is inserted where its start keeps m_runs sorted by start.
    const auto place =
        std::lower_bound(m_runs.begin(), m_runs.end(), start, [](const Run& r, int s) { return r.start < s; });
    m_runs.insert(place, run);
}

void RowCache::appendToRun(Run& run, const QList<Fetched>& rows, int generation)
{
    for (const Fetched& row : rows) {
        run.ids.append(row.id);
        run.rows.append({row.values, generation, row.gone});
    }
}

void RowCache::prependToRun(Run& run, const QList<Fetched>& nearestFirst, int generation)
{
    QVector<qint64> ids;
    QVector<CachedRow> rows;
    ids.reserve(nearestFirst.size() + run.ids.size());
    rows.reserve(nearestFirst.size() + run.rows.size());
    // nearestFirst is walked backwards so the farthest row comes first. A run at 100 given the
    // rows of places 99, 98 and 97 becomes a run at 97 holding 97, 98, 99 and then its old rows.
    for (auto row = nearestFirst.crbegin(); row != nearestFirst.crend(); ++row) {
        ids.append(row->id);
        rows.append({row->values, generation, row->gone});
    }
    ids += run.ids;
    rows += run.rows;
    run.ids = std::move(ids);
    run.rows = std::move(rows);
    run.start -= int(nearestFirst.size());
}

void RowCache::shift(int delta)
{
    for (Run& run : m_runs)
        run.start += delta;
}

void RowCache::trim(int keepRow)
{
    int total = 0;
    for (const Run& run : std::as_const(m_runs))
        total += int(run.ids.size());
    // Below the limit nothing goes, however far the runs lie from keepRow.
    if (total <= cacheLimit)
        return;
    QList<Run> kept;
    for (Run& run : m_runs) {
        // A run is kept only if it holds keepRow or touches it at either end (start - 1 up to
        // end); every other run is dropped.
        if (keepRow < run.start - 1 || keepRow > run.end())
            continue;
        constexpr int keptRows = 4 * pageSize;
        if (run.ids.size() > keptRows) {
            // A kept run longer than 256 rows keeps a 256-row window centred on keepRow, clamped
            // to the run. For example, start 0 with 1000 rows and keepRow 900 gives from =
            // clamp(772, 0, 744) = 744, so the run keeps rows 744 to 999.
            const int from = std::clamp(keepRow - run.start - keptRows / 2, 0, int(run.ids.size()) - keptRows);
            run.ids = run.ids.mid(from, keptRows);
            run.rows = run.rows.mid(from, keptRows);
            run.start += from;
        }
        kept.append(run);
    }
    m_runs = kept;
}

int RowCache::placeInRuns(qint64 rowId) const
{
    for (const Run& run : std::as_const(m_runs)) {
        // A linear search in each run; the first run holding the id gives the place.
        const qsizetype index = run.ids.indexOf(rowId);
        if (index >= 0)
            return run.start + int(index);
    }
    return -1;
}

void RowCache::markStale(int row)
{
    // A row outside every run is left alone; only the generation changes, and the values stay.
    if (Run* run = runAt(row))
        run->rows[row - run->start].generation = 0;
}

void RowCache::removeRow(int row)
{
    // The row ids in order are dropped because every place after the row moves.
    m_keys.clear();
    m_keyPositions.clear();
    m_keysLoaded = false;
    if (m_count >= 0)
        --m_count;
    for (int i = 0; i < m_runs.size(); ++i) {
        Run& run = m_runs[i];
        // Within the run holding the row, the entry is removed; runs after it start one place
        // earlier. For example, removing row 10 moves a run at 64 to 63.
        if (row >= run.start && row < run.end()) {
            run.ids.removeAt(row - run.start);
            run.rows.removeAt(row - run.start);
        } else if (run.start > row) {
            --run.start;
        }
    }
    // A run left empty goes, which keeps the rule that no run is empty.
    m_runs.removeIf([](const Run& run) { return run.ids.isEmpty(); });
}

void RowCache::setKeys(QVector<qint64> keys)
{
    m_keys = std::move(keys);
    m_keyPositions.clear();
    m_keyPositions.reserve(m_keys.size());
    // For a repeated id, the later index overwrites the earlier one in the hash.
    for (int i = 0; i < m_keys.size(); ++i)
        m_keyPositions.insert(m_keys[i], i);
    m_keysLoaded = true;
    m_count = int(m_keys.size());
}

void RowCache::appendKey(qint64 rowId)
{
    // The position is inserted before the append, so it equals the new last index.
    m_keyPositions.insert(rowId, int(m_keys.size()));
    m_keys.append(rowId);
    m_count = int(m_keys.size());
}

QList<RowCache::Fetched> RowCache::fetch(Connection& connection, const BoundSql& sql, int columnCount)
{
    BackendStatement& statement = connection.prepared(sql);
    QList<Fetched> rows;
    while (statement.next()) {
        QVector<QVariant> values(columnCount);
        for (int i = 0; i < columnCount; ++i)
            values[i] = statement.value(i + 1);
        rows.append({statement.integerValue(0), values});
    }
    return rows;
}

QHash<qint64, QVector<QVariant>> RowCache::fetchIds(Connection& connection, const QString& select,
                                                    const QString& rowIdColumn, const QVector<qint64>& ids,
                                                    int columnCount)
{
    // The marker list always has pageSize markers, so every page runs the same statement text. For
    // example, 100 ids give two reads: the second binds 36 ids and then -1 28 times.
    QString placeholders = u"?"_s;
    for (int i = 1; i < pageSize; ++i)
        placeholders += u",?"_s;
    const QString sql = select + u" WHERE "_s + rowIdColumn + u" IN ("_s + placeholders + u')';
    QHash<qint64, QVector<QVariant>> found;
    // With no ids the loop never runs, no statement is executed and the hash is empty. An id that
    // no row has is simply missing from the result.
    for (int from = 0; from < ids.size(); from += pageSize) {
        QVariantList binds;
        for (int i = 0; i < pageSize; ++i)
            binds.append(from + i < ids.size() ? QVariant(ids[from + i]) : QVariant(qlonglong(-1)));
        for (const Fetched& row : fetch(connection, {sql, binds}, columnCount))
            found.insert(row.id, row.values);
    }
    return found;
}

} // namespace engine
