// What the server's catalog adds to a statement of PostgreSQL's SQL before it is prepared.
#pragma once

#include "engine/TableInfo.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace engine {

// A stored table as the catalog describes it.
struct PostgresTable {
    TableInfo info;            // declared spellings, without the row identity
    QStringList storedColumns; // as the server names them, in the order of info.columns
    bool hasRowId = false;
};
using PostgresTableLookup = std::function<std::optional<PostgresTable>(const QString& storedName)>;

struct DeclaredColumn {
    FieldType type = FieldType::Unknown;
    int size = 0;
};

struct CompletedSql {
    QString sql;
    bool returnsRowId = false;
    // The declared types of a select's result columns, by position, where a column is a table's
    // own (the server tells only the stored type); empty when not known.
    QList<DeclaredColumn> declaredColumns;
};

// "select *" lists the columns by their declared spelling, without the row identity; an insert
// without a column list names the table's columns (the row identity may not be last after columns
// were added) and returns the row identity it was given; rows of one table read without an order
// come in row-identity order, as the embedded engine gives them; empty values come first in an
// order, as there. Statements it cannot read are left as written.
CompletedSql completeWithCatalog(const QString& nativeSql, const PostgresTableLookup& catalog);

} // namespace engine
