// A stored table opened by name, in a key order, optionally linked to a master and filtered.
#pragma once

#include "engine/Dataset.h"
#include "engine/Filter.h"
#include "engine/TableInfo.h"

#include <QHash>

namespace engine {

class Table : public Dataset {
    Q_OBJECT
public:
    Table(Connection& connection, QString name, QString tableName, QObject* parent = nullptr);

    const QString& tableName() const { return m_tableName; } // as given, e.g. "RAIOX.DB"
    void setTableName(const QString& tableName);

    // Key order: field names separated by ';' ("NFTR;DENTE;DATA"), or an index name.
    // Changing it while open keeps the current row.
    void setIndexFieldNames(const QString& fieldNames);
    const QString& indexFieldNames() const { return m_indexFieldNames; }
    void setIndexName(const QString& indexName);
    const QString& indexName() const { return m_indexName; }
    QStringList orderFields() const; // the fields of the current order

    // Master/detail: detailFields of this table equal masterFields of master's current row.
    void setMasterSource(Dataset* master, const QString& masterFields, const QString& detailFields);
    Dataset* master() const { return m_master; }

    // Positions on the row whose key fields (of the current order) equal values.
    bool findKey(const QVariantList& values);
    // Positions on the stored row that another view of the same table stands on.
    bool gotoCurrent(const Dataset& other);
    // The identity of the current stored row (0 when none).
    qint64 currentRowId() const;

    QVariant lookupValue(const QString& keyField, const QVariant& keyValue, const QString& resultField) override;
    const TableInfo& info() const { return m_info; }

protected:
    QList<ColumnSpec> openCursor() override;
    void closeCursor() override;
    int rowCount() const override { return int(m_keys.size()); }
    QVector<QVariant> readRow(int row) override;
    QVariant readLazyValue(int row, int bufferIndex) override;
    bool isLazyColumn(int bufferIndex) const override;
    int writeInsert(QVector<QVariant>& buffer, const QBitArray& assigned) override;
    int writeUpdate(int row, const QVector<QVariant>& buffer, const QBitArray& changed) override;
    int writeDelete(int row) override;
    int reread(int row) override;
    QVector<QVariant> rereadRow(int row) override;
    int findRow(const QString& fieldName, const QVariant& value, int options) override;
    void applyFilter(const QString& text, bool filtered) override;
    void newRowDefaults(QVector<QVariant>& buffer, QBitArray& assigned) override;
    void masterChanged() override;

private:
    struct Where {
        QString sql;          // " WHERE ..." or empty
        QVariantList binds;
        bool empty = false;   // the link has no master row: no rows at all
    };
    Where whereClause() const;
    QString orderClause() const;
    QString quoted(const QString& identifier) const;
    void loadKeys();
    bool newRowGoesLast() const;
    int positionOf(qint64 rowId) const;
    void fetchPage(int row);
    void choosePageColumns();
    void forgetRows();
    QVariantList masterValues() const;

    QString m_tableName;
    QString m_indexFieldNames;
    QString m_indexName;
    TableInfo m_info;
    QBitArray m_wanted;                  // columns read with each page; others are read when first used
    QList<int> m_pageColumns;
    QString m_pageSql;
    CompiledFilter m_filter;
    bool m_hasFilter = false;
    Dataset* m_master = nullptr;
    QStringList m_masterFields;
    QStringList m_detailFields;
    QVector<qint64> m_keys;
    QHash<qint64, QVector<QVariant>> m_cache;
};

} // namespace engine
