// A practice being copied into is marked until the copy's last table is checked: the application refuses
// to open it (half a practice would look whole), and the copy can be resumed or emptied and made again.
#pragma once

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

namespace engine {
class Connection;
}

namespace data {

// The table that marks the copy, never one of the practice's own.
inline constexpr char16_t copyMarkTable[] = u"klv_copia_em_curso";
bool isCopyMarkTable(const QString& storedName);

// A table copied and checked: its rows, and a fingerprint of what they held in the source (empty when
// the tool keeps none) that tells whether the source changed since.
struct TableDone {
    qint64 rows = 0;
    QString fingerprint;
};

struct CopyMark {
    QString tool;                        // the program that copies: "klv-migrate", ...
    QString source;                      // where from, as the tool's command line takes it
    QDateTime started;                   // when the copy began
    QMap<QString, TableDone> tablesDone; // tables copied and checked
};

// The mark of a copy not finished on the open database; nullopt when there is none.
std::optional<CopyMark> copyInProgress(engine::Connection& target);
// Marks the open database as a copy in progress from source (committed at once).
void markCopyStarted(engine::Connection& target, const QString& tool, const QString& source, const QDateTime& started);
// Notes a table copied and checked (committed at once), in place of what was noted of it before.
void markTableCopied(engine::Connection& target, const QString& table, const TableDone& done);
// The copy is whole: the mark goes.
void clearCopyMark(engine::Connection& target);

// A table of a database and the rows it holds.
struct TableRows {
    QString table; // the stored name
    qint64 rows = 0;
    QString text() const; // "Klvid (3 registos)"
};

// The tables of the open database that hold rows, the copy's mark left out: empty when it holds no data.
// What every tool that writes a whole practice checks before it writes.
QList<TableRows> tablesWithRows(engine::Connection& target);

// What the user is told on opening a marked practice at location: which copy, and the commands that
// finish it or remove it.
QString copyInProgressMessage(const CopyMark& mark, const QString& location);

} // namespace data
