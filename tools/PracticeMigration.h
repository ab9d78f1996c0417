// Copies a whole practice from one database to another (SQLite directory or PostgreSQL server), table by table.
#pragma once

#include "engine/EngineError.h"
#include "tools/CopyTarget.h"

#include <QList>
#include <QString>
#include <functional>

namespace engine {
class Connection;
}

namespace tools {

// The copy was refused before anything was written to the target.
class MigrationRefused : public engine::EngineError {
public:
    using engine::EngineError::EngineError;
};

// The copy failed in the middle of a table; the message says which and what became of the target.
class MigrationFailed : public engine::EngineError {
public:
    MigrationFailed(QString table, const QString& message) : EngineError(message), m_table(std::move(table)) {}
    const QString& table() const { return m_table; }

private:
    QString m_table;
};

// Rows of one table in the source and, once copied, in the target.
struct TableCount {
    QString table;
    qint64 source = 0;
    qint64 target = -1; // -1 until the table is copied
    bool matches() const { return source == target; }
};

// Where the copy stands, reported after every batch of rows written.
struct MigrationProgress {
    QString table;
    int tableNumber = 0; // 1-based
    int tableCount = 0;
    qint64 copied = 0;
    qint64 total = 0;
};

struct MigrationSettings {
    // What to do with a target a copy left half-way, and the command that names it.
    TargetChoice target;
    // The source as the mark of the copy names it (never with a password).
    QString sourceShown;
    // Rows written per transaction of the target; a failure rolls back at most this many.
    int rowsPerTransaction = 20000;
    std::function<void(const MigrationProgress&)> progress;
    // Told what the copy does beyond what was asked (tables of a resumed copy made again).
    std::function<void(const QString&)> notice;
};

// Opens the practice to copy from. A location that holds no database is refused with
// MigrationRefused, and nothing is made there.
void openSource(engine::Connection& connection, const QString& location);

// Opens the database to copy into, making it (and a directory for it) when missing.
void openTarget(engine::Connection& connection, const QString& location);

// Copies every table of source into target: each table made on the target from the source's
// description (columns, key, indexes) in the target's own way, its rows in the order they were
// stored, values unchanged (autoinc numbers included), then the target's numbering set to go on where
// the source's would (never giving again the number of a row since deleted).
// The source is read inside one transaction, so no other writer changes it meanwhile.
// The target is marked as a copy in progress from before its first table is made until its last is
// checked (data/CopyInProgress.h): killed at any moment, it is refused by the application until the copy
// is resumed or replaced (settings.target). A resumed copy keeps the tables already done whose rows the
// source still holds unchanged (the same rows, value for value, by a fingerprint noted with each table
// done), and makes the others again, those the source changed since included (told to settings.notice).
// Refuses, before writing anything, a target in which any table holds rows (TargetRefused), a source
// without tables, and a column of a type the engine does not know (MigrationRefused). A failure in the
// middle rolls back the target's open transaction, drops the tables this copy made, and throws
// MigrationFailed naming the table.
// Returns the rows of every table in source and target, in the order copied.
QList<TableCount> copyPractice(engine::Connection& source, engine::Connection& target,
                               const MigrationSettings& settings = {});

} // namespace tools
