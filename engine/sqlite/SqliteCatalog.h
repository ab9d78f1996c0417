// What SQLite's schema tells of the stored tables.
#pragma once

#include "engine/TableInfo.h"

#include <QStringList>
#include <optional>

namespace engine {

class SqliteBackend;

// The field type of a column declared with declaredType (its size, for text, into size).
FieldType sqliteTypeFromDeclaration(const QString& declaredType, int* size);

class SqliteCatalog {
public:
    explicit SqliteCatalog(SqliteBackend& backend) : m_backend(backend) {}

    // The table's columns, key and indexes; nothing when it is not there.
    std::optional<TableInfo> describe(const QString& storedName);
    // The stored tables by stored name.
    QStringList tableNames();
    // A count of a whole table's rows as SQLite's SQL reads it fastest; empty when nativeSql is not
    // such a count or the table has no index to read it through.
    QString countThroughNarrowIndex(const QString& nativeSql);

private:
    SqliteBackend& m_backend;
};

} // namespace engine
