// The tables of the system: fields in declared order, types, display attributes, keys, indexes, lookups.
#pragma once

#include "engine/FieldAttributes.h"
#include "engine/FieldType.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace data {

// A stored column.
struct FieldDefinition {
    QString name;          // as the tables name it, case kept ("NF", "honor", "movel")
    QString sqlType;       // in the local dialect: "char(50)", "smallint", "blob(240, 1)" ...
    bool required = false; // created "not null"; also set in attributes.required
    engine::FieldAttributes attributes;

    engine::FieldType type() const; // the engine type the column type declares
    int size() const;               // characters of a char(n) column, bytes kept in the row of a blob(n, k); else 0
};

// A read-only field computed from keyField: lookupTable's row whose lookupKey equals it gives resultField.
struct LookupDefinition {
    QString name;
    QString keyField;
    QString lookupTable;
    QString lookupKey;
    QString resultField;
    int size = 0;  // characters of the text result
    QString after; // the stored field it is declared after
    engine::FieldAttributes attributes;
};

struct IndexDefinition {
    QString name;
    QStringList fields;
    bool unique = false;
};

struct TableDefinition {
    QString name;                  // as opened: "Klvid", "RAIOX.DB", "logs.db"
    QList<FieldDefinition> fields; // stored fields in declared order
    QStringList primaryKey;        // a single autoinc field is the row key and needs no clause
    QList<IndexDefinition> indexes;
    QList<LookupDefinition> lookups;
    bool reference = false; // kept outside the system (doctors, procedures, health systems): read, never made

    QString storedName() const; // without extension: "RAIOX"
    QString sqlName() const;    // as written in a statement: Klvid, "RAIOX.DB"
    QString createStatement() const;
    QStringList indexStatements() const;

    // Case-insensitive; nullptr when missing.
    const FieldDefinition* field(const QString& fieldName) const;
    const LookupDefinition* lookup(const QString& fieldName) const;
    // Stored and lookup fields in the order the data module declares them.
    QStringList declaredFieldNames() const;
};

// Every table of the system (not the sibling product's), in the order they are created.
const QList<TableDefinition>& systemTables();

// Case-insensitive, with or without extension; nullptr for a table that is not the system's.
const TableDefinition* findTableDefinition(const QString& name);
// As findTableDefinition; throws engine::EngineError for a table that is not the system's.
const TableDefinition& tableDefinition(const QString& name);

} // namespace data
