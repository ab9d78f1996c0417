// What the audit log keeps of a deleted treatment row, so that a chart can be drawn as it stood before.
//
// The "apagar" entry of a treatment names only the patient and the treatment text. Beside it, in the
// log's column `marca` (which the sibling product does not read), the writer keeps the row's drawing
// fields and the moment it was recorded, as one line: "NFTR=12;CF=1;CX=152;CY=229;CC=0;CR=5;DENTE=36;
// DATAI=2024-03-12T10:15:00.000" (DATAI empty when the row had none).
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace engine {
class Connection;
class Dataset;
} // namespace engine

namespace data {

struct DeletedMark {
    qint64 patient = 0; // NFTR
    int view = 0;       // CF
    int x = 0, y = 0;   // CX, CY
    qint32 colour = 0;  // CC
    int radius = 0;     // CR
    QString tooth;      // DENTE
    QDateTime recorded; // DATAI; invalid when the row had none
    QDateTime deleted;  // when the log entry was written
};

// The line kept for the current row of the treatments.
QString deletedMarkLine(engine::Dataset& treatments);
// The mark a line describes; none for a line this writer did not make.
std::optional<DeletedMark> parseDeletedMarkLine(const QString& line);

// Every treatment row of the patient whose deletion the log records with its mark, in the log's order.
// Entries written without the line (the sibling product, older versions) cannot be told apart and are
// left out. Engine errors go on to the caller.
QList<DeletedMark> readDeletedMarks(engine::Connection& connection, qint64 patient);

// Adds the column `marca` to a log table that lacks it, and the index that finds a patient's lines (a prefix
// of the column); nothing when both are there.
void addDeletedMarkColumn(engine::Connection& connection);

} // namespace data
