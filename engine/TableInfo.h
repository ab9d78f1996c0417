// What the backend reports about a stored table: its columns, keys and indexes.
#pragma once

#include "engine/FieldType.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace engine {

struct ColumnInfo {
    QString name;
    FieldType type = FieldType::Unknown;
    int size = 0; // characters of a text column
    bool notNull = false;
};

struct IndexInfo {
    QString name;
    QStringList fields;
    bool unique = false;
};

struct TableInfo {
    QString name; // the stored name, without extension
    QList<ColumnInfo> columns;
    QStringList primaryKey;
    QList<IndexInfo> indexes;

    int columnIndex(const QString& column) const; // case-insensitive; -1 when missing
    const IndexInfo* findIndex(const QString& indexName) const;
};

// "RAIOX.DB", "logs.db", "Klvid" -> the stored table name without the extension.
QString storedTableName(const QString& name);

} // namespace engine
