// Reads and keeps the drawing fields of the current patient's treatment rows for the charts.
#include "chart/PatientMarks.h"

#include "engine/Dataset.h"

using namespace Qt::StringLiterals;

namespace chart {

PatientMarks::PatientMarks(engine::Dataset& treatments, QObject* parent) : QObject(parent), m_treatments(treatments)
{
    // Any rowsChanged from the dataset goes to changed().
    connect(&treatments, &engine::Dataset::rowsChanged, this, &PatientMarks::changed);
}

void PatientMarks::changed()
{
    // During the chart's own write, the change is only noted, so endOwnRow can decide whether a
    // single insert is enough.
    if (m_writing) {
        m_changedWhileWriting = true;
        return;
    }
    // The generation is bumped only when the cache goes from fresh to stale. For example, at
    // generation 5, two signals before the next entries() leave it at 6.
    if (!m_stale)
        ++m_generation;
    m_stale = true;
}

MarkEntry PatientMarks::entryAt(int row)
{
    // Field lookup is lazy: a null first slot means the fields were not yet looked up.
    if (!m_fields[0]) {
        const QString names[] = {u"CX"_s, u"CY"_s, u"CC"_s, u"CR"_s, u"CF"_s, u"DATAI"_s};
        for (int i = 0; i < 6; ++i)
            m_fields[i] = &m_treatments.fieldByName(names[i]); // found once: fields live as long as the dataset
    }
    // Each value is read as a 64-bit integer, then narrowed to int.
    auto value = [&](int field) { return int(m_treatments.valueAt(row, *m_fields[field]).toLongLong()); };
    MarkEntry entry;
    entry.mark.x = value(0);
    entry.mark.y = value(1);
    entry.mark.colour = qint32(value(2));
    entry.mark.radius = value(3);
    entry.view = value(4);
    entry.recorded = m_treatments.valueAt(row, *m_fields[5]).toDateTime();
    return entry;
}

const QList<MarkEntry>& PatientMarks::entries()
{
    if (!m_stale)
        return m_entries;
    m_entries.clear();
    // An inactive dataset gives an empty list, and the cache still counts as fresh.
    if (m_treatments.isActive()) {
        const int rows = m_treatments.recordCount();
        m_entries.reserve(rows);
        for (int row = 0; row < rows; ++row)
            m_entries.append(entryAt(row));
    }
    m_stale = false;
    return m_entries;
}

void PatientMarks::beginOwnRow()
{
    m_staleBeforeWriting = m_stale;
    m_rowsBeforeWriting = int(m_entries.size());
    m_changedWhileWriting = false;
    m_writing = true;
}

int PatientMarks::endOwnRow(bool written)
{
    m_writing = false;
    // If the dataset did not signal, the cache is untouched and the generation is unchanged.
    if (!m_changedWhileWriting)
        return -1;
    const int row = m_treatments.currentRow();
    // For example, with 10 cached entries, a posted write leaving 11 rows in Browse with row 4
    // current inserts row 4 and returns 4. Anything else, such as a stale cache or 12 rows, falls
    // back to a full reread.
    const bool oneMore = written && !m_staleBeforeWriting && m_treatments.state() == engine::DatasetState::Browse
                         && m_treatments.recordCount() == m_rowsBeforeWriting + 1 && row >= 0
                         && row <= m_rowsBeforeWriting;
    ++m_generation;
    if (!oneMore) {
        m_stale = true;
        return -1;
    }
    m_entries.insert(row, entryAt(row));
    return row;
}

bool belongsTo(const MarkEntry& entry, int view, bool restrictionOfData)
{
    // Rows with CF 0 belong to every view unless the restriction is on.
    return entry.view == view || (entry.view == 0 && !restrictionOfData);
}

} // namespace chart
