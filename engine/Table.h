// A stored table opened by name, in a key order, optionally linked to a master and filtered.
#pragma once

#include "engine/Connection.h"
#include "engine/Dataset.h"
#include "engine/Filter.h"
#include "engine/RowCache.h"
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
    int rowCount() const override;
    bool hasRows() const override;
    bool hasRow(int row) const override;
    int placeOfUnplacedRow() const override;
    QVector<QVariant> readRow(int row) override;
    void readRowInto(int row, QVector<QVariant>& buffer) override;
    const QBitArray* columnsReadWithRow() const override { return &m_wanted; }
    QVariant readLazyValue(int row, int bufferIndex) override;
    bool isLazyColumn(int bufferIndex) const override;
    int writeInsert(QVector<QVariant>& buffer, const QBitArray& assigned) override;
    int writeUpdate(int row, const QVector<QVariant>& buffer, const QBitArray& changed,
                    const QVector<QVariant>& read) override;
    int writeDelete(int row) override;
    int reread(int row) override;
    QVector<QVariant> rereadRow(int row) override;
    int findRow(const QString& fieldName, const QVariant& value, int options) override;
    void applyFilter(const QString& text, bool filtered) override;
    void newRowDefaults(QVector<QVariant>& buffer, QBitArray& assigned) override;
    void masterChanged() override;

private:
    struct Where {
        BoundSql condition; // the link and the filter; empty when there is neither
        bool empty = false; // the link has no master row: no rows at all
    };
    Where whereClause() const;
    QString orderClause(bool descending = false) const;
    QString quoted(const QString& identifier) const;
    BoundSql selectFrom(const Where& where, const BoundSql& extraCondition = BoundSql()) const;
    void useOrderColumns();
    void choosePageColumns();
    bool newRowGoesLast() const;
    [[noreturn]] void refuseUpdate(qint64 id, const QBitArray& changed, const QVector<QVariant>& read);
    QVariantList masterValues() const;

    // What was read is valid while the change mark taken before reading it stays the same.
    void forget() const;
    void markReading() const;
    bool unchangedSinceRead() const;
    void adoptOwnWrite(bool wasCurrent) const;

    int countRows() const;
    void loadKeys() const;
    int positionOf(qint64 rowId) const;
    QList<BoundSql> beforeParts(const QVector<QVariant>& values, qint64 id) const;
    int countBefore(const Where& where, const QVector<QVariant>& values, qint64 id) const;
    QList<RowCache::Fetched> readBefore(const Where& where, const RowCache::Run& run, int wanted) const;
    qint64 rowIdAt(int row) const;
    const RowCache::CachedRow* cachedRow(int row) const;
    int fetchAround(int row) const;

    // Estimated places (large tables without a link or filter): see Table.cpp.
    struct SampleRow {
        QVector<QVariant> key; // the order's values
        qint64 id = 0;
    };
    static bool sampleLess(const SampleRow& a, const SampleRow& b);
    SampleRow sampleRowOf(const QVector<QVariant>& pageValues, qint64 id) const;
    void takeSample() const;
    bool estimatesPlaces() const;
    int estimatePlace(const QVector<QVariant>& pageValues, qint64 id) const;
    int placeOf(const RowCache::Fetched& row) const;
    int placeFound(const QList<RowCache::Fetched>& rows, qint64 rowId) const;
    void dropHeldRows() const;
    void unplaceCurrentRow() const;
    int correctPlaces(int delta) const;
    int keepEstimatesInside() const;
    int reachedEnd(int end) const;
    void refreshStaleRows(RowCache::Run& run, int row) const;
    void staleRow(int row) const;
    QList<RowCache::Fetched> fetch(const BoundSql& sql) const;
    QHash<qint64, QVector<QVariant>> fetchIds(const QVector<qint64>& ids) const;
    BoundSql afterCondition(const RowCache::CachedRow& row, qint64 id) const;
    QVector<QVariant> wholeRow(const QVector<QVariant>& pageValues) const;

    QString m_tableName;
    QString m_indexFieldNames;
    QString m_indexName;
    TableInfo m_info;
    QBitArray m_wanted; // columns read with each page; others are read when first used
    QList<int> m_pageColumns;
    QVector<int> m_pageSlot; // a column's place among the page columns, or -1
    QList<int> m_orderColumns;
    QString m_selectList; // "rowid, col, ..." of the wanted columns
    int m_generation = 1; // grows when a column joins the wanted ones
    BoundSql m_filter;
    bool m_hasFilter = false;
    Dataset* m_master = nullptr;
    QStringList m_masterFields;
    QStringList m_detailFields;
    QVariantList m_followedKey; // the master's key the rows were read for

    // Read lazily and kept while nothing changes.
    mutable ChangeMark m_mark;
    mutable bool m_marked = false;
    mutable RowCache m_cache;
    mutable bool m_estimated = false;  // the places of the rows held are estimates (one run of rows)
    mutable QList<SampleRow> m_sample; // rows spread over the table, in the current order
    mutable int m_sampledRows = -1;    // the rows the sample stands for; -1: none taken
    mutable qint64 m_unplacedId = 0;   // the row behind Dataset::unplacedRow
    mutable int m_walked = 0;          // rows the walk under way has read, page after page
    mutable int m_walkEnd = -1;        // the row after its last page
};

} // namespace engine
