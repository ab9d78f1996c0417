// The marks of the current patient's treatment rows, read once and kept until the rows change.
#pragma once

#include "chart/MarkPainter.h"

#include <QDateTime>
#include <QList>
#include <QObject>

namespace engine {
class Dataset;
class Field;
} // namespace engine

namespace chart {

// One visible row of the treatments: its mark, the chart it was made on (CF) and when it was recorded
// (DATAI; invalid for older rows that have none).
struct MarkEntry {
    Mark mark;
    int view = 0;
    QDateTime recorded;
};

// Reads the drawing fields of the treatments' visible rows, in their order, without moving the dataset or
// filtering it, and keeps them until the dataset tells that its rows changed (another patient, a post from
// the grid, a refresh that brought rows from another workstation, a filter). A row the chart writes itself
// is taken in without reading the others again.
class PatientMarks : public QObject {
    Q_OBJECT
public:
    explicit PatientMarks(engine::Dataset& treatments, QObject* parent = nullptr);

    // The rows' marks, read when they changed since the last call. Engine errors go on to the caller.
    const QList<MarkEntry>& entries();
    // Counts every change of the rows: a picture drawn at the same generation is still right.
    quint64 generation() const { return m_generation; }

    // Around the chart's own write of one row: the dataset's signals meanwhile are that write's. When it
    // added one row and left it current, the row is taken in at its place and its index among the
    // entries returned; otherwise (nothing written, or the rows changed in another way) -1, and the rows
    // are read again at the next call of entries().
    void beginOwnRow();
    int endOwnRow(bool written);

private:
    void changed();
    MarkEntry entryAt(int row);

    engine::Dataset& m_treatments;
    const engine::Field* m_fields[6] = {}; // CX, CY, CC, CR, CF, DATAI
    QList<MarkEntry> m_entries;
    bool m_stale = true;
    bool m_writing = false;
    bool m_staleBeforeWriting = false;
    int m_rowsBeforeWriting = 0;
    bool m_changedWhileWriting = false;
    quint64 m_generation = 1;
};

// Whether a row belongs to a chart: its own rows, and those made outside the charts (CF 0) unless
// "Restrição de Dados" is checked.
bool belongsTo(const MarkEntry& entry, int view, bool restrictionOfData);

} // namespace chart
