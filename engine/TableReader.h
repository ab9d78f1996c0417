// One pass over the rows of a stored table, first to last in an order, under a filter: for exports,
// which visit every row once and need no cursor, no pages kept and no change checks.
#pragma once

#include "engine/FieldType.h"
#include "engine/TableInfo.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace engine {

class BackendStatement;
class Backend;
class Connection;

class TableReader {
public:
    // Reads the named fields of the table's rows (a name that is no column reads as empty), ordered by
    // the fields of order ("NOME", "NF;NOME") and then as stored, keeping the rows that pass the
    // condition text filter (empty: every row), as a table's filter takes it. Throws EngineError.
    TableReader(Connection& connection, const TableInfo& table, const QStringList& fields, const QString& order,
                const QString& filter);
    ~TableReader();
    TableReader(const TableReader&) = delete;
    TableReader& operator=(const TableReader&) = delete;

    // Steps to the next row; false after the last. Throws EngineError.
    bool next();
    // The i-th field of the row as Field::asString gives it.
    QString text(int field) const;

private:
    Backend& m_backend;
    BackendStatement* m_statement = nullptr;
    QList<int> m_columns;     // for each field, its column in the statement; -1 for no column
    QList<FieldType> m_types; // for each field
    bool m_stepping = false;
};

} // namespace engine
