// Import of a practice's Paradox tables (.DB with their .MB files) from one folder into a new
// practice: every table of the system and of the sibling product, every row and field, or a line
// saying what could not be read and why.
#pragma once

#include "engine/EngineError.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace engine {
class Connection;
}

namespace paradox {

// Refused before anything was written to the target (the target holds a practice, a wrong password,
// a folder without tables).
class ImportRefused : public engine::EngineError {
public:
    using engine::EngineError::EngineError;
};

// Failed in the middle; everything written was rolled back, so the same import can run again.
class ImportFailed : public engine::EngineError {
public:
    using engine::EngineError::EngineError;
};

// A value, a row or a table that did not go in as it was. row is 1-based, in the order stored
// (0 for the table as a whole, or a field of every row); field is empty for a whole row.
struct ImportProblem {
    QString table;
    int row = 0;
    QString field;
    QString reason;
};

struct TableImport {
    QString file;          // "RAIOX.DB"
    QString table;         // the practice's table: "RAIOX.DB", "Klvid", "agenda"
    qint64 sourceRows = 0; // as the table's header counts them; -1 when the table could not be opened
    qint64 writtenRows = 0;
    qint64 refusedFields = 0;
    bool complete() const { return sourceRows >= 0 && sourceRows == writtenRows && refusedFields == 0; }
};

struct ImportProgress {
    QString table;
    int tableNumber = 0; // 1-based
    int tableCount = 0;
    qint64 read = 0;
    qint64 total = 0;
};

struct ImportSettings {
    // Empty every table of a target that holds a practice, instead of refusing it.
    bool replace = false;
    // Asked for the password of an encrypted table; again is true after a wrong one. No answer
    // (std::nullopt) ends the import before anything is written.
    std::function<std::optional<QString>(const QString& table, bool again)> password;
    // Called every few hundred rows; may throw engine::EngineError to stop (everything is rolled back).
    std::function<void(const ImportProgress&)> progress;
    // Called for each problem as it is found.
    std::function<void(const ImportProblem&)> problem;
};

struct ImportResult {
    QList<TableImport> tables;
    QList<ImportProblem> problems;
    bool complete() const;
};

// The Paradox tables (.DB files) of folder, the system's first in the order they are made, then the others by name.
QStringList paradoxTables(const QString& folder);

// Imports every Paradox table of folder into target in one transaction: the system's tables made as
// the system makes them (keys, indexes), with the source's extra fields added; the others made from
// their own fields and key. Rows in the order stored, autoinc numbers kept and numbering set to go
// on after the highest given; the system's tables the folder lacks are made empty.
ImportResult importParadox(const QString& folder, engine::Connection& target, const ImportSettings& settings = {});

} // namespace paradox
