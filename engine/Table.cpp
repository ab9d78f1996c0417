// Tables: rows read in pages through the order's index, from the rows held, forwards and backwards;
// counts and places read only when asked for and kept until the data changes; every change written at
// once. On a large table without a link or filter the place of a row reached by a search is estimated
// from a sample of the table's rows instead of counted; the estimate is corrected when a page read
// reaches the first or the last row.
#include "engine/Table.h"

#include "engine/EngineError.h"

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace engine {

namespace {
constexpr int pageSize = RowCache::pageSize;
constexpr int shortPage = 16;           // rows read on from a lone row (a search, a refresh)
constexpr int countedPlacesUpTo = 4096; // smaller tables have every place counted
constexpr int sampleRows = 64;

// Stored values in the order's sense, empty values first.
int compareStored(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return int(!a.isNull()) - int(!b.isNull());
    const QPartialOrdering order = QVariant::compare(a, b);
    return order == QPartialOrdering::Less ? -1 : order == QPartialOrdering::Greater ? 1 : 0;
}

bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double: return true;
    default: return false;
    }
}
} // namespace

Table::Table(Connection& connection, QString name, QString tableName, QObject* parent)
    : Dataset(connection, std::move(name), parent), m_tableName(std::move(tableName))
{
}

void Table::setTableName(const QString& tableName)
{
    if (isActive())
        throw EngineError(u"«%1»: a tabela só pode ser mudada com o conjunto fechado."_s.arg(name()));
    m_tableName = tableName;
}

QString Table::quoted(const QString& identifier) const
{
    return connection().backend().quoteIdentifier(identifier);
}

// ---- order --------------------------------------------------------------------------------

QStringList Table::orderFields() const
{
    if (!m_indexFieldNames.isEmpty())
        return m_indexFieldNames.split(u';', Qt::SkipEmptyParts);
    if (!m_indexName.isEmpty()) {
        if (const IndexInfo* index = m_info.findIndex(m_indexName))
            return index->fields;
        return {};
    }
    return m_info.primaryKey;
}

static void checkOrder(const TableInfo& info, const QString& indexFieldNames, const QString& indexName,
                       const QString& table)
{
    if (!indexName.isEmpty() && !info.findIndex(indexName))
        throw EngineError(u"O índice «%1» não existe na tabela «%2»."_s.arg(indexName, table));
    for (const QString& field : indexFieldNames.split(u';', Qt::SkipEmptyParts))
        if (info.columnIndex(field.trimmed()) < 0)
            throw EngineError(u"Não é possível ordenar «%1» por «%2»: o campo não existe."_s.arg(table, field));
}

void Table::setIndexFieldNames(const QString& fieldNames)
{
    if (!isActive()) {
        m_indexFieldNames = fieldNames;
        m_indexName.clear();
        return;
    }
    checkBrowseMode();
    checkOrder(m_info, fieldNames, QString(), m_tableName);
    const qint64 current = currentRowId();
    m_indexFieldNames = fieldNames;
    m_indexName.clear();
    useOrderColumns();
    forget();
    resync(current ? std::max(positionOf(current), 0) : 0);
}

void Table::setIndexName(const QString& indexName)
{
    if (!isActive()) {
        m_indexName = indexName;
        m_indexFieldNames.clear();
        return;
    }
    checkBrowseMode();
    checkOrder(m_info, QString(), indexName, m_tableName);
    const qint64 current = currentRowId();
    m_indexName = indexName;
    m_indexFieldNames.clear();
    useOrderColumns();
    forget();
    resync(current ? std::max(positionOf(current), 0) : 0);
}

QString Table::orderClause(bool descending) const
{
    const QString direction = descending ? u" DESC"_s : QString();
    QStringList parts;
    for (const int column : m_orderColumns)
        parts.append(quoted(m_info.columns[column].name) + direction);
    parts.append(connection().backend().rowIdColumn() + direction);
    return u" ORDER BY "_s + parts.join(u", "_s);
}

// The order's columns come with every page: the next page starts after the last row's values.
void Table::useOrderColumns()
{
    m_sample.clear();
    m_sampledRows = -1;
    m_orderColumns.clear();
    bool added = false;
    for (const QString& name : orderFields()) {
        const int column = m_info.columnIndex(name.trimmed());
        if (column < 0)
            continue;
        m_orderColumns.append(column);
        if (!m_wanted.testBit(column)) {
            m_wanted.setBit(column);
            added = true;
        }
    }
    if (added) {
        ++m_generation;
        choosePageColumns();
    }
}

// ---- link and filter ----------------------------------------------------------------------

void Table::setMasterSource(Dataset* master, const QString& masterFields, const QString& detailFields)
{
    if (m_master)
        m_master->removeDetail(this);
    m_master = master;
    m_masterFields = masterFields.split(u';', Qt::SkipEmptyParts);
    m_detailFields = detailFields.split(u';', Qt::SkipEmptyParts);
    if (m_masterFields.size() != m_detailFields.size())
        throw EngineError(u"«%1»: a ligação ao mestre tem campos em número diferente."_s.arg(name()));
    if (m_master)
        m_master->addDetail(this);
    if (isActive()) {
        forget();
        resync(0);
    }
}

QVariantList Table::masterValues() const
{
    QVariantList values;
    if (!m_master || !m_master->isActive() || m_master->state() == DatasetState::Insert || m_master->isEmpty())
        return values;
    for (const QString& field : m_masterFields) {
        const QVariant value = m_master->fieldByName(field).value();
        if (value.isNull())
            return {};
        values.append(value);
    }
    return values;
}

Table::Where Table::whereClause() const
{
    Where where;
    QList<BoundSql> conditions;
    if (m_master) {
        const QVariantList values = masterValues();
        if (values.isEmpty()) {
            where.empty = true;
            return where;
        }
        for (int i = 0; i < m_detailFields.size(); ++i) {
            const int column = m_info.columnIndex(m_detailFields[i]);
            const FieldType type = column >= 0 ? m_info.columns[column].type : FieldType::Unknown;
            conditions.append(
                {quoted(m_detailFields[i]) + u" = ?"_s, {connection().backend().encode(values[i], type)}});
        }
    }
    if (m_hasFilter)
        conditions.append(m_filter);
    where.condition = allOf(conditions);
    return where;
}

// " FROM table WHERE link AND filter AND extra" (the WHERE left out when there is no condition).
BoundSql Table::selectFrom(const Where& where, const BoundSql& extraCondition) const
{
    const BoundSql condition = allOf({where.condition, extraCondition});
    BoundSql sql = plainSql(u" FROM "_s + quoted(m_info.name));
    if (!condition.isEmpty())
        sql += plainSql(u" WHERE "_s) + condition;
    return sql;
}

void Table::applyFilter(const QString& text, bool filtered)
{
    if (filtered && !text.trimmed().isEmpty()) {
        m_filter = compileFilter(text, m_info, connection().backend());
        m_hasFilter = true;
    } else {
        m_filter = BoundSql();
        m_hasFilter = false;
    }
    if (isActive())
        forget();
}

void Table::newRowDefaults(QVector<QVariant>& buffer, QBitArray& assigned)
{
    if (!m_master)
        return;
    const QVariantList values = masterValues();
    for (int i = 0; i < m_detailFields.size() && i < values.size(); ++i) {
        Field& field = fieldByName(m_detailFields[i]);
        buffer[field.bufferIndex()] = connection().backend().encode(field.fitted(values[i]), field.type());
        assigned.setBit(field.bufferIndex());
    }
}

void Table::masterChanged()
{
    if (!isActive())
        return;
    checkBrowseMode();
    // The same master row (a refresh of the master) and nothing written: the rows read still hold.
    const QVariantList key = masterValues();
    if (key != m_followedKey || !unchangedSinceRead())
        forget();
    m_followedKey = key;
    resync(0);
    notifyDetails();
    fire(events.afterScroll);
}

// ---- opening ------------------------------------------------------------------------------

QList<Dataset::ColumnSpec> Table::openCursor()
{
    const std::optional<TableInfo> info = connection().describeTable(m_tableName);
    if (!info)
        throw EngineError(
            u"A tabela «%1» não existe na base de dados «%2»."_s.arg(m_tableName, connection().location()));
    checkOrder(*info, m_indexFieldNames, m_indexName, m_tableName);
    m_info = *info;

    QList<ColumnSpec> columns;
    for (const ColumnInfo& column : std::as_const(m_info.columns))
        columns.append({column.name, column.type, column.size, column.notNull});
    // Pages start with the key, order and link columns; a form's fields join as it reads them.
    m_wanted = QBitArray(int(m_info.columns.size()));
    for (const QString& name : m_info.primaryKey + m_detailFields) {
        const int column = m_info.columnIndex(name.trimmed());
        if (column >= 0 && !isBlobType(m_info.columns[column].type))
            m_wanted.setBit(column);
    }
    ++m_generation;
    useOrderColumns();
    choosePageColumns();
    m_hasFilter = false;
    if (isFiltered() && !filter().trimmed().isEmpty()) {
        m_filter = compileFilter(filter(), m_info, connection().backend());
        m_hasFilter = true;
    }
    forget();
    return columns;
}

void Table::closeCursor()
{
    forget();
    m_unplacedId = 0;
}

void Table::choosePageColumns()
{
    QStringList select{connection().backend().rowIdColumn()};
    m_pageColumns.clear();
    m_pageSlot = QVector<int>(m_info.columns.size(), -1);
    for (int c = 0; c < m_info.columns.size(); ++c) {
        if (m_wanted.testBit(c)) {
            m_pageSlot[c] = int(m_pageColumns.size());
            m_pageColumns.append(c);
            select.append(quoted(m_info.columns[c].name));
        }
    }
    m_selectList = u"SELECT "_s + select.join(u", "_s);
}

// ---- what was read, and whether it still holds ---------------------------------------------

void Table::forget() const
{
    m_marked = false;
    m_estimated = false;
    m_cache.clear();
}

void Table::markReading() const
{
    if (!m_marked) {
        m_mark = connection().changeMark(m_info.name);
        m_marked = true;
    }
}

bool Table::unchangedSinceRead() const
{
    return m_marked && connection().changeMark(m_info.name).unchangedSince(m_mark);
}

// After our own write: what we hold stays valid when nothing else changed before it; the caller
// has put our change into it.
void Table::adoptOwnWrite(bool wasCurrent) const
{
    connection().noteWrite(m_info.name);
    if (wasCurrent)
        m_mark = connection().changeMark(m_info.name);
    else
        forget();
}

// ---- counting and placing -----------------------------------------------------------------

int Table::rowCount() const
{
    if (!isActive())
        return 0;
    if (m_cache.keysLoaded())
        return int(m_cache.keys().size());
    if (m_cache.count() < 0) {
        // A short first page is the whole count (details of one patient, small tables).
        if (!m_cache.hasRuns())
            fetchAround(0);
        if (m_cache.count() < 0) {
            m_cache.setCount(countRows());
            keepEstimatesInside();
        }
    }
    return m_cache.count();
}

// The first page tells: a table that fits in it is counted as it is now, not when first asked.
bool Table::hasRows() const
{
    if (!isActive())
        return false;
    if (m_cache.count() >= 0 || m_cache.keysLoaded())
        return rowCount() > 0;
    if (!m_cache.hasRuns())
        fetchAround(0);
    return m_cache.hasRuns();
}

// A row next to one held is read with the page that follows it, through the order's index; only a row
// no page reaches needs the count.
bool Table::hasRow(int row) const
{
    if (!isActive() || row < 0)
        return false;
    if (m_cache.keysLoaded() || (m_cache.count() >= 0 && !m_estimated))
        return row < rowCount();
    if (m_cache.runAt(row))
        return true;
    // Estimated places: the count may not hold what lies next to the rows held; the page tells.
    const RowCache::Around around = m_cache.around(row);
    const bool next = around.before && around.before->end() == row;
    const bool justBefore = around.after && row >= around.after->start - pageSize && row >= around.previousEnd;
    if (!next && !justBefore && (row != 0 || m_estimated))
        return row < rowCount();
    row += fetchAround(row);
    return m_cache.runAt(row) != nullptr || (!m_estimated && row < rowCount());
}

int Table::countRows() const
{
    const Where where = whereClause();
    if (where.empty)
        return 0;
    markReading();
    BackendStatement& statement = connection().prepared(plainSql(u"SELECT count(*)"_s) + selectFrom(where));
    int count = 0;
    try {
        while (statement.next())
            count = int(statement.integerValue(0));
    } catch (const EngineError&) {
        // SQLite counts through any index; a damaged one that the order does not use must not stop
        // the table: count the rows in the order's own way.
        loadKeys();
        return int(m_cache.keys().size());
    }
    return count;
}

void Table::loadKeys() const
{
    QVector<qint64> keys;
    const Where where = whereClause();
    if (!where.empty) {
        markReading();
        BackendStatement& statement =
            connection().prepared(plainSql(u"SELECT "_s + connection().backend().rowIdColumn()) + selectFrom(where)
                                  + plainSql(orderClause()));
        while (statement.next())
            keys.append(statement.integerValue(0));
    }
    m_cache.setKeys(std::move(keys));
}

// The place of a stored row in the current order, without reading every key: the row itself, then the
// rows before it counted through the order's index. The row joins what is held as a run of one.
int Table::positionOf(qint64 rowId) const
{
    if (const int place = m_cache.placeInRuns(rowId); place >= 0)
        return place;
    if (m_cache.keysLoaded())
        return m_cache.keyPosition(rowId);
    const Where where = whereClause();
    if (rowId == 0 || where.empty)
        return -1;
    markReading();
    const QString rowIdColumn = connection().backend().rowIdColumn();
    const QList<RowCache::Fetched> rows =
        fetch(plainSql(m_selectList) + selectFrom(where, {rowIdColumn + u" = ?"_s, {rowId}}));
    if (rows.isEmpty())
        return -1; // gone, or outside the link or the filter
    return placeFound(rows, rowId);
}

// The place of a row read with its page columns (marked as read before it was).
int Table::placeOf(const RowCache::Fetched& row) const
{
    if (const int place = m_cache.placeInRuns(row.id); place >= 0)
        return place;
    if (m_cache.keysLoaded())
        return m_cache.keyPosition(row.id);
    return placeFound({row}, row.id);
}

// Places a row found by its identity: estimated on a large table, counted otherwise and near the start.
int Table::placeFound(const QList<RowCache::Fetched>& rows, qint64 rowId) const
{
    int place = estimatesPlaces() ? estimatePlace(rows.first().values, rowId) : -1;
    if (m_estimated || place >= 0)
        dropHeldRows(); // what was held is placed otherwise
    m_estimated = place >= 2 * pageSize;
    if (!m_estimated) {
        place = countBefore(whereClause(), rows.first().values, rowId);
        if (m_cache.runAt(place))
            m_cache.clear(); // what was held no longer agrees with the table
    }
    m_cache.addRun(place, rows, m_generation);
    return place + keepEstimatesInside();
}

// The rows before one row in the current order, empty values first as the order puts them, as
// conditions on ranges of the order's index, nearest first: the range up to the row's own values, then
// the rows whose first order value is empty.
QList<BoundSql> Table::beforeParts(const QVector<QVariant>& values, qint64 id) const
{
    BoundSql rest{connection().backend().rowIdColumn() + u" < ?"_s, {id}};
    for (qsizetype i = m_orderColumns.size() - 1; i >= 1; --i) {
        const QString name = quoted(m_info.columns[m_orderColumns[i]].name);
        const QVariant value = values.value(m_pageSlot[m_orderColumns[i]]);
        if (value.isNull())
            rest = plainSql(u'(' + name + u" IS NULL AND "_s) + rest + plainSql(u")"_s);
        else
            rest = BoundSql{u'(' + name + u" < ? OR "_s + name + u" IS NULL OR ("_s + name + u" = ? AND "_s,
                            {value, value}}
                   + rest + plainSql(u"))"_s);
    }
    if (m_orderColumns.isEmpty())
        return {rest};
    const QString first = quoted(m_info.columns[m_orderColumns.first()].name);
    const QVariant value = values.value(m_pageSlot[m_orderColumns.first()]);
    if (value.isNull())
        return {plainSql(first + u" IS NULL AND "_s) + rest};
    return {BoundSql{first + u" <= ? AND ("_s + first + u" < ? OR ("_s + first + u" = ? AND "_s, {value, value, value}}
                + rest + plainSql(u"))"_s),
            plainSql(first + u" IS NULL"_s)};
}

int Table::countBefore(const Where& where, const QVector<QVariant>& values, qint64 id) const
{
    int counted = 0;
    for (const BoundSql& part : beforeParts(values, id)) {
        BackendStatement& statement = connection().prepared(plainSql(u"SELECT count(*)"_s) + selectFrom(where, part));
        while (statement.next())
            counted += int(statement.integerValue(0));
    }
    return counted;
}

// Up to wanted rows just before a run's first row, nearest first, read backwards through the order's
// index.
QList<RowCache::Fetched> Table::readBefore(const Where& where, const RowCache::Run& run, int wanted) const
{
    QList<RowCache::Fetched> rows;
    for (const BoundSql& part : beforeParts(run.rows.first().values, run.ids.first())) {
        if (rows.size() >= wanted)
            break;
        rows += fetch(plainSql(m_selectList) + selectFrom(where, part)
                      + plainSql(orderClause(true) + connection().backend().limitClause(wanted - int(rows.size()))));
    }
    return rows;
}

// ---- estimated places ---------------------------------------------------------------------
//
// A large table without a link or filter is not counted to place a row a search reached: the row's
// order values are ranked among a sample of the table's rows (spread over its row identities, read once
// per order), which gives its place give or take a few percent. The rows held are then one run about
// it, read on through the order's index; the places move when a page reaches the first or the last row
// (Dataset::shiftPlaces), and the count, when known, bounds them.

bool Table::sampleLess(const SampleRow& a, const SampleRow& b)
{
    for (qsizetype i = 0; i < a.key.size() && i < b.key.size(); ++i)
        if (const int order = compareStored(a.key[i], b.key[i]); order != 0)
            return order < 0;
    return a.id < b.id;
}

Table::SampleRow Table::sampleRowOf(const QVector<QVariant>& pageValues, qint64 id) const
{
    SampleRow row{{}, id};
    for (const int column : m_orderColumns)
        row.key.append(pageValues.value(m_pageSlot[column]));
    return row;
}

void Table::takeSample() const
{
    m_sample.clear();
    m_sampledRows = 0;
    const QString rowId = connection().backend().rowIdColumn();
    // Each bound in a select of its own: one select of both would read the whole table.
    const QString from = u" FROM "_s + quoted(m_info.name) + u')';
    BackendStatement& bounds = connection().prepared(
        plainSql(u"SELECT (SELECT min("_s + rowId + u')' + from + u", (SELECT max("_s + rowId + u')' + from));
    qint64 low = 0, high = -1;
    while (bounds.next())
        if (!bounds.value(0).isNull()) {
            low = bounds.integerValue(0);
            high = bounds.integerValue(1);
        }
    const qint64 span = high - low + 1;
    if (span <= countedPlacesUpTo) {
        m_sampledRows = int(std::max<qint64>(span, 0));
        return;
    }
    QString marks;
    QVariantList ids;
    for (int i = 0; i < sampleRows; ++i) {
        marks += i ? u",?"_s : u"?"_s;
        ids.append(low + span * (2 * i + 1) / (2 * sampleRows));
    }
    QString sql = u"SELECT "_s + rowId;
    for (const int column : m_orderColumns)
        sql += u", "_s + quoted(m_info.columns[column].name);
    sql += u" FROM "_s + quoted(m_info.name) + u" WHERE "_s + rowId + u" IN ("_s + marks + u')' + orderClause();
    for (const RowCache::Fetched& row : RowCache::fetch(connection(), {sql, ids}, int(m_orderColumns.size())))
        m_sample.append({row.values, row.id});
    m_sampledRows = int(std::min<qint64>(span * m_sample.size() / sampleRows, std::numeric_limits<int>::max() / 2));
}

bool Table::estimatesPlaces() const
{
    if (m_master || m_hasFilter || m_cache.keysLoaded())
        return false;
    if (m_sampledRows < 0)
        takeSample();
    const int rows = m_cache.count() >= 0 ? m_cache.count() : m_sampledRows;
    return rows > countedPlacesUpTo && m_sample.size() >= 2;
}

// Sample row i stands at place (i + 1/2) * rows / n; a row ranked between two of them lies between
// their places: halfway, or as far as its number lies between theirs.
int Table::estimatePlace(const QVector<QVariant>& pageValues, qint64 id) const
{
    const SampleRow row = sampleRowOf(pageValues, id);
    const int rank = int(std::lower_bound(m_sample.cbegin(), m_sample.cend(), row, sampleLess) - m_sample.cbegin());
    const int n = int(m_sample.size());
    const double rows = m_cache.count() >= 0 ? m_cache.count() : m_sampledRows;
    double fraction = 0.5;
    if (!row.key.isEmpty() && rank > 0 && rank < n) {
        const QVariant& low = m_sample[rank - 1].key.first();
        const QVariant& high = m_sample[rank].key.first();
        const QVariant& value = row.key.first();
        if (isNumber(low) && isNumber(high) && isNumber(value) && high.toDouble() > low.toDouble())
            fraction = std::clamp((value.toDouble() - low.toDouble()) / (high.toDouble() - low.toDouble()), 0.0, 1.0);
    }
    return int(std::clamp((rank - 0.5 + fraction) * rows / n, 0.0, std::max(rows - 1, 0.0)));
}

// The current row keeps its identity while the rows about it go: it is read by identity and placed
// again when its place is asked for.
void Table::unplaceCurrentRow() const
{
    const int current = rawRow();
    if (current < 0 || current == unplacedRow)
        return;
    if (const RowCache::Run* run = m_cache.runAt(current)) {
        m_unplacedId = run->ids[current - run->start];
        m_cache.unplaced() = run->rows[current - run->start];
        currentPlaceLost();
    }
}

void Table::dropHeldRows() const
{
    unplaceCurrentRow();
    m_cache.clearRuns();
    m_estimated = false;
}

int Table::correctPlaces(int delta) const
{
    if (delta != 0) {
        m_cache.shift(delta);
        shiftPlaces(delta);
    }
    return delta;
}

// Estimated places stay inside the count, with a place of room at each end: a row before the first
// held or after the last one is there to be read.
int Table::keepEstimatesInside() const
{
    if (!m_estimated || m_cache.count() < 0 || !m_cache.hasRuns())
        return 0;
    const int count = m_cache.count();
    const int start = m_cache.heldStart();
    const int end = m_cache.heldEnd();
    int delta = 0;
    if (end + delta > count - 1)
        delta = count - 1 - end;
    if (start + delta < 1)
        delta = 1 - start;
    return correctPlaces(delta);
}

// A page read forwards reached the last row, which stands at end - 1: the count, or with estimated
// places the count taken now, puts it at its true place.
int Table::reachedEnd(int end) const
{
    if (!m_estimated) {
        m_cache.setCount(end);
        return 0;
    }
    m_estimated = false;
    if (m_cache.count() < 0)
        m_cache.setCount(countRows());
    return correctPlaces(m_cache.count() - end);
}

int Table::placeOfUnplacedRow() const
{
    const int position = positionOf(m_unplacedId);
    return position >= 0 ? position : rowCount() - 1;
}

qint64 Table::rowIdAt(int row) const
{
    if (row == unplacedRow)
        return m_unplacedId;
    if (row < 0)
        return 0;
    if (m_cache.keysLoaded())
        return m_cache.keys().value(row);
    if (const RowCache::Run* run = m_cache.runAt(row))
        return run->ids[row - run->start];
    row += fetchAround(row);
    const RowCache::Run* run = m_cache.runAt(row);
    return run ? run->ids[row - run->start] : 0;
}

qint64 Table::currentRowId() const
{
    return state() != DatasetState::Insert && isActive() ? rowIdAt(rawRow()) : 0;
}

// ---- reading rows -------------------------------------------------------------------------

QList<RowCache::Fetched> Table::fetch(const BoundSql& sql) const
{
    return RowCache::fetch(connection(), sql, int(m_pageColumns.size()));
}

QHash<qint64, QVector<QVariant>> Table::fetchIds(const QVector<qint64>& ids) const
{
    return RowCache::fetchIds(connection(), m_selectList + u" FROM "_s + quoted(m_info.name),
                              connection().backend().rowIdColumn(), ids, int(m_pageColumns.size()));
}

// The rows after one row in the current order: (order values, row id) greater than its own, with
// empty values first as the order puts them. The first column's bound leads, so that the order's
// index gives the range.
BoundSql Table::afterCondition(const RowCache::CachedRow& row, qint64 id) const
{
    BoundSql condition;
    QString closing;
    for (const int column : m_orderColumns) {
        const QString name = quoted(m_info.columns[column].name);
        const QVariant value = row.values.value(m_pageSlot[column]);
        if (value.isNull())
            condition += plainSql(u'(' + name + u" IS NOT NULL OR ("_s + name + u" IS NULL AND "_s);
        else
            condition += {u'(' + name + u" > ? OR ("_s + name + u" = ? AND "_s, {value, value}};
        closing += u"))"_s;
    }
    condition += {connection().backend().rowIdColumn() + u" > ?"_s + closing, {id}};
    if (!m_orderColumns.isEmpty()) {
        const int first = m_orderColumns.first();
        const QVariant value = row.values.value(m_pageSlot[first]);
        if (!value.isNull())
            condition = BoundSql{quoted(m_info.columns[first].name) + u" >= ? AND "_s, {value}} + condition;
    }
    return condition;
}

// Reads the page that holds row: after the run that ends just before it or before the run that starts
// just after it, through the order's index; else from the start, by row ids when they are known, or by
// place. Returns how far the places moved meanwhile (estimated ones corrected at the first or last row):
// the row asked for is then at row + the result.
int Table::fetchAround(int row) const
{
    const int count = m_cache.count();
    if (row < 0 || (count >= 0 && row >= count && !m_estimated))
        return 0;
    const Where where = whereClause();
    if (where.empty) {
        m_cache.setCount(0);
        return 0;
    }
    markReading();
    RowCache::Around around = m_cache.around(row);
    const bool next = around.before != nullptr;
    const bool justBefore = around.after && row >= around.after->start - pageSize && row >= around.previousEnd;
    if (m_estimated && !next && !justBefore)
        dropHeldRows(); // a row away from the estimated ones: read at its own place
    else if (m_estimated && std::abs(rawRow() - row) > pageSize)
        unplaceCurrentRow(); // the trim keeps the rows about row only
    m_cache.trim(row);
    around = m_cache.around(row);
    RowCache::Run* before = around.before;
    RowCache::Run* after = around.after;
    const int previousEnd = around.previousEnd;
    const int nextStart = around.nextStart();
    const Backend& backend = connection().backend();

    if (before || (row == 0 && !after)) {
        // A walk reads on in longer pages, as long as the backend likes them.
        const int walked = before && before->end() == m_walkEnd ? m_walked : 0;
        const int preferred = backend.walkPageRows(walked);
        const int page = !before         ? pageSize
                         : preferred > 0 ? preferred
                                         : std::clamp(int(before->ids.size()), shortPage, 4 * pageSize);
        const int wanted = int(std::min<qint64>(page, qint64(nextStart) - row));
        const BoundSql condition = before ? afterCondition(before->rows.last(), before->ids.last()) : BoundSql();
        const QList<RowCache::Fetched> rows = fetch(plainSql(m_selectList) + selectFrom(where, condition)
                                                    + plainSql(orderClause() + backend.limitClause(wanted)));
        m_walked = walked + int(rows.size());
        m_walkEnd = row + int(rows.size());
        if (before)
            m_cache.appendToRun(*before, rows, m_generation);
        else
            m_cache.addRun(row, rows, m_generation);
        if (rows.size() < wanted && !after)
            return reachedEnd(row + int(rows.size())); // the end of the rows
        return keepEstimatesInside();
    }
    if (after && row >= after->start - pageSize && row >= previousEnd) {
        // Backwards from the run just after; with estimated places one row more tells whether the
        // first row is reached.
        const int start = std::max(previousEnd, after->start - pageSize);
        const int wanted = after->start - start + (m_estimated ? 1 : 0);
        QList<RowCache::Fetched> rows = readBefore(where, *after, wanted);
        if (!m_estimated) {
            m_cache.prependToRun(*after, rows, m_generation);
            return 0;
        }
        if (rows.size() < wanted) {
            m_cache.prependToRun(*after, rows, m_generation);
            m_estimated = false;
            return correctPlaces(-after->start); // the first row is at the start
        }
        rows.removeLast();
        m_cache.prependToRun(*after, rows, m_generation);
        return after->start < 1 ? correctPlaces(pageSize - after->start) : keepEstimatesInside();
    }
    int start = std::max(row - row % pageSize, previousEnd);
    if (m_cache.keysLoaded()) {
        const QVector<qint64>& keys = m_cache.keys();
        const int end = std::min({start + pageSize, nextStart, int(keys.size())});
        const QVector<qint64> ids = keys.mid(start, end - start);
        const QHash<qint64, QVector<QVariant>> found = fetchIds(ids);
        QList<RowCache::Fetched> rows;
        for (const qint64 id : ids)
            rows.append({id, found.value(id), !found.contains(id)}); // a row deleted by someone else reads empty
        m_cache.addRun(start, rows, m_generation);
        return 0;
    }
    if (count >= 0 && after == nullptr && row >= count - pageSize) {
        // The last page, read backwards from the end.
        start = std::max(count - pageSize, previousEnd);
        QList<RowCache::Fetched> rows = fetch(plainSql(m_selectList) + selectFrom(where)
                                              + plainSql(orderClause(true) + backend.limitClause(count - start)));
        std::reverse(rows.begin(), rows.end());
        m_cache.addRun(count - int(rows.size()), rows, m_generation);
        return 0;
    }
    const int wanted = std::min(pageSize, nextStart - start);
    const QList<RowCache::Fetched> rows =
        fetch(plainSql(m_selectList) + selectFrom(where)
              + plainSql(orderClause() + backend.limitClause(wanted) + u" OFFSET "_s + QString::number(start)));
    m_cache.addRun(start, rows, m_generation);
    return 0;
}

// Rows read before a column joined the wanted ones are read again, a page at a time.
void Table::refreshStaleRows(RowCache::Run& run, int row) const
{
    QVector<qint64> ids;
    const int end = std::min(run.end(), row + pageSize);
    for (int r = row; r < end; ++r)
        if (run.rows[r - run.start].generation != m_generation)
            ids.append(run.ids[r - run.start]);
    const QHash<qint64, QVector<QVariant>> found = fetchIds(ids);
    for (int r = row; r < end; ++r) {
        RowCache::CachedRow& cached = run.rows[r - run.start];
        if (cached.generation != m_generation)
            cached = {found.value(run.ids[r - run.start]), m_generation, !found.contains(run.ids[r - run.start])};
    }
}

const RowCache::CachedRow* Table::cachedRow(int row) const
{
    if (row == unplacedRow) {
        RowCache::CachedRow& unplaced = m_cache.unplaced();
        if (unplaced.generation != m_generation) {
            const QHash<qint64, QVector<QVariant>> found = fetchIds({m_unplacedId});
            unplaced = {found.value(m_unplacedId), m_generation, !found.contains(m_unplacedId)};
        }
        return &unplaced;
    }
    RowCache::Run* run = m_cache.runAt(row);
    if (!run) {
        row += fetchAround(row);
        run = m_cache.runAt(row);
        if (!run)
            return nullptr;
    }
    if (run->rows[row - run->start].generation != m_generation)
        refreshStaleRows(*run, row);
    return &run->rows[row - run->start];
}

void Table::staleRow(int row) const
{
    if (row == unplacedRow)
        m_cache.unplaced().generation = 0;
    else
        m_cache.markStale(row);
}

QVector<QVariant> Table::wholeRow(const QVector<QVariant>& pageValues) const
{
    QVector<QVariant> values(m_info.columns.size());
    for (int i = 0; i < pageValues.size(); ++i)
        values[m_pageColumns[i]] = pageValues[i];
    return values;
}

QVector<QVariant> Table::readRow(int row)
{
    const RowCache::CachedRow* cached = cachedRow(row);
    return wholeRow(cached && !cached->gone ? cached->values
                                            : QVector<QVariant>()); // deleted meanwhile by someone else
}

void Table::readRowInto(int row, QVector<QVariant>& buffer)
{
    const RowCache::CachedRow* cached = cachedRow(row);
    if (!cached || cached->gone || buffer.size() != m_info.columns.size()) {
        buffer = readRow(row);
        return;
    }
    for (int i = 0; i < cached->values.size(); ++i)
        buffer[m_pageColumns[i]] = cached->values[i];
}

bool Table::isLazyColumn(int bufferIndex) const
{
    return bufferIndex >= 0 && bufferIndex < m_wanted.size() && !m_wanted.testBit(bufferIndex);
}

QVariant Table::readLazyValue(int row, int bufferIndex)
{
    if (!isBlobType(m_info.columns[bufferIndex].type)) {
        // From now on the column comes with every page; rows already read get it when next read.
        m_wanted.setBit(bufferIndex);
        ++m_generation;
        choosePageColumns();
    }
    const QString sql = u"SELECT "_s + quoted(m_info.columns[bufferIndex].name) + u" FROM "_s + quoted(m_info.name)
                        + u" WHERE "_s + connection().backend().rowIdColumn() + u" = ?"_s;
    BackendStatement& statement = connection().prepared({sql, {rowIdAt(row)}});
    QVariant value;
    while (statement.next())
        value = statement.value(0);
    return value;
}

QVector<QVariant> Table::rereadRow(int row)
{
    const qint64 id = rowIdAt(row);
    const QHash<qint64, QVector<QVariant>> found = fetchIds({id});
    const QVector<QVariant> values = found.value(id);
    if (!found.contains(id))
        throw EngineError(
            u"O registo de «%1» foi apagado por outro utilizador.\nUse Actualizar para reler a tabela."_s.arg(
                m_tableName));
    if (row == unplacedRow)
        m_cache.unplaced() = {values, m_generation};
    else if (RowCache::Run* run = m_cache.runAt(row))
        run->rows[row - run->start] = {values, m_generation};
    return wholeRow(values);
}

// ---- writing ------------------------------------------------------------------------------

int Table::writeInsert(QVector<QVariant>& buffer, const QBitArray& assigned)
{
    QStringList columns;
    QVariantList values;
    for (int c = 0; c < m_info.columns.size(); ++c) {
        if (m_info.columns[c].type == FieldType::AutoInc || (!assigned.testBit(c) && buffer[c].isNull()))
            continue;
        columns.append(quoted(m_info.columns[c].name));
        values.append(buffer[c]);
    }
    QString sql = u"INSERT INTO "_s + quoted(m_info.name);
    if (columns.isEmpty()) {
        sql += u" DEFAULT VALUES"_s;
    } else {
        QStringList marks(columns.size(), u"?"_s);
        sql += u" ("_s + columns.join(u", "_s) + u") VALUES ("_s + marks.join(u", "_s) + u')';
    }
    BackendStatement& statement = connection().prepared({sql, values});
    try {
        while (statement.next()) {
        }
    } catch (const DatabaseUnavailable&) {
        throw;
    } catch (const EngineError& error) {
        throw EngineError(u"Erro ao gravar em «%1»: %2"_s.arg(m_tableName, error.message()));
    }
    // Asked after the write: another workstation may commit between our last read and the write, and
    // its rows would then be missing from what we hold.
    const bool current = unchangedSinceRead();
    const qint64 id = connection().backend().lastInsertId();
    const bool last = newRowGoesLast();
    adoptOwnWrite(current && last);
    if (!last) {
        // One row more, unless a filter may leave it out.
        const int count = current && !m_hasFilter ? m_cache.count() : -1;
        forget();
        if (count >= 0)
            m_cache.setCount(count + 1);
        const int position = positionOf(id);
        return position >= 0 ? position : currentRow();
    }
    // An engine-numbered row sorts after every row: it is the last, wherever that is.
    if (m_cache.keysLoaded()) {
        m_cache.appendKey(id);
        return m_cache.count() - 1;
    }
    if (const int count = m_cache.count(); count >= 0) {
        m_cache.setCount(count + 1);
        return count;
    }
    m_unplacedId = id;
    m_cache.unplaced() = RowCache::CachedRow();
    return unplacedRow;
}

bool Table::newRowGoesLast() const
{
    if (m_hasFilter)
        return false;
    for (const QString& field : orderFields()) {
        const int column = m_info.columnIndex(field.trimmed());
        const bool autoNumbered = column >= 0 && m_info.columns[column].type == FieldType::AutoInc;
        if (!autoNumbered && !m_detailFields.contains(field.trimmed(), Qt::CaseInsensitive))
            return false;
    }
    return true;
}

int Table::writeUpdate(int row, const QVector<QVariant>& buffer, const QBitArray& changed,
                       const QVector<QVariant>& read)
{
    const qint64 id = rowIdAt(row);
    QStringList assignments;
    QVariantList values;
    // Each written column must still hold what was read before the change: a column another
    // connection changed meanwhile is not written over without a word.
    QString unchangedElsewhere;
    QVariantList readValues;
    bool reorders = false;
    QStringList keyed = orderFields() + m_detailFields;
    for (int c = 0; c < m_info.columns.size(); ++c) {
        if (!changed.testBit(c))
            continue;
        assignments.append(quoted(m_info.columns[c].name) + u" = ?"_s);
        values.append(buffer[c]);
        reorders = reorders || m_hasFilter || keyed.contains(m_info.columns[c].name, Qt::CaseInsensitive);
        unchangedElsewhere +=
            u" AND "_s + connection().backend().holdsSameValue(quoted(m_info.columns[c].name), m_info.columns[c].type);
        readValues.append(read.value(c));
    }
    if (assignments.isEmpty())
        return row;
    const QString sql = u"UPDATE "_s + quoted(m_info.name) + u" SET "_s + assignments.join(u", "_s) + u" WHERE "_s
                        + connection().backend().rowIdColumn() + u" = ?"_s + unchangedElsewhere;
    BackendStatement& statement = connection().prepared({sql, values + QVariantList{id} + readValues});
    try {
        while (statement.next()) {
        }
    } catch (const DatabaseUnavailable&) {
        throw;
    } catch (const EngineError& error) {
        throw EngineError(u"Erro ao gravar em «%1»: %2"_s.arg(m_tableName, error.message()));
    }
    const bool current = unchangedSinceRead(); // after the write, as for an insert
    if (statement.changes() == 0)
        refuseUpdate(id, changed, read);
    adoptOwnWrite(current && !reorders);
    staleRow(row);
    if (!reorders && current)
        return row;
    if (row == unplacedRow && !reorders)
        return row;
    const int position = positionOf(id);
    return position >= 0 ? position : std::min(row, rowCount() - 1);
}

// An update that reached no row: the row is gone, or a column it writes holds what another
// connection stored there since it was read.
void Table::refuseUpdate(qint64 id, const QBitArray& changed, const QVector<QVariant>& read)
{
    QStringList columns;
    QList<int> indexes;
    for (int c = 0; c < m_info.columns.size(); ++c)
        if (changed.testBit(c)) {
            columns.append(quoted(m_info.columns[c].name));
            indexes.append(c);
        }
    const QString sql = u"SELECT "_s + columns.join(u", "_s) + u" FROM "_s + quoted(m_info.name) + u" WHERE "_s
                        + connection().backend().rowIdColumn() + u" = ?"_s;
    BackendStatement& statement = connection().prepared({sql, {id}});
    QVariantList stored;
    bool found = false;
    while (statement.next()) {
        found = true;
        for (int i = 0; i < indexes.size(); ++i)
            stored.append(statement.value(i));
    }
    if (!found)
        throw EngineError(
            u"O registo de «%1» foi apagado por outro utilizador; as alterações não foram gravadas."_s.arg(
                m_tableName));
    QList<RowChangedElsewhere::Change> changes;
    QStringList names;
    const Backend& backend = connection().backend();
    for (int i = 0; i < indexes.size(); ++i) {
        const FieldType type = m_info.columns[indexes[i]].type;
        if (backend.decode(stored[i], type) == backend.decode(read.value(indexes[i]), type))
            continue;
        changes.append({indexes[i], stored[i]});
        names.append(m_info.columns[indexes[i]].name);
    }
    throw RowChangedElsewhere(u"O registo de «%1» foi alterado noutro posto (%2); as alterações não foram gravadas.\n"
                              u"Use Actualizar para reler a tabela."_s.arg(m_tableName, names.join(u", "_s)),
                              changes);
}

int Table::writeDelete(int row)
{
    const qint64 id = rowIdAt(row);
    const QString sql =
        u"DELETE FROM "_s + quoted(m_info.name) + u" WHERE "_s + connection().backend().rowIdColumn() + u" = ?"_s;
    BackendStatement& statement = connection().prepared({sql, {id}});
    while (statement.next()) {
    }
    const bool current = unchangedSinceRead(); // after the write, as for an insert
    adoptOwnWrite(current);
    if (current)
        m_cache.removeRow(row); // the rows after it move up by one
    return std::min(row, rowCount() - 1);
}

// Re-reads the rows: when nothing was written since they were read, only the current row is read
// again; otherwise everything read is dropped and the current row is found again.
int Table::reread(int row)
{
    const qint64 id = rowIdAt(row);
    if (unchangedSinceRead()) {
        staleRow(row);
        return row;
    }
    // On a large table the row keeps its place, an estimate now, and the rows about it are read again
    // from it through the order's index; the count is taken again when asked for.
    const bool keepPlace = id != 0 && row != unplacedRow && row >= 2 * pageSize && estimatesPlaces();
    forget();
    if (id == 0 || row == unplacedRow)
        return row;
    if (keepPlace) {
        markReading();
        const QList<RowCache::Fetched> rows = fetch(
            plainSql(m_selectList) + selectFrom(Where(), {connection().backend().rowIdColumn() + u" = ?"_s, {id}}));
        if (!rows.isEmpty()) {
            m_cache.addRun(row, rows, m_generation);
            m_estimated = true;
            return row;
        }
    }
    const int position = positionOf(id);
    return position >= 0 ? position : row;
}

// ---- search -------------------------------------------------------------------------------

int Table::findRow(const QString& fieldName, const QVariant& value, int options)
{
    Field& field = fieldByName(fieldName);
    if (field.isLookup() || field.bufferIndex() < 0)
        return Dataset::findRow(fieldName, value, options);
    const Where where = whereClause();
    if (where.empty)
        return -1;
    const QString column = quoted(field.name());
    // The first match comes with its page columns: placing it needs no second read.
    markReading();
    auto firstMatch = [&](const BoundSql& condition) -> std::optional<RowCache::Fetched> {
        const QList<RowCache::Fetched> rows = fetch(plainSql(m_selectList) + selectFrom(where, condition)
                                                    + plainSql(orderClause() + connection().backend().limitClause(1)));
        if (rows.isEmpty())
            return std::nullopt;
        return rows.first();
    };
    auto place = [&](const std::optional<RowCache::Fetched>& row) { return row ? placeOf(*row) : -1; };

    const bool partial = options & PartialKey;
    Backend& backend = connection().backend();
    if (field.type() == FieldType::String && (options & CaseInsensitive) && !value.toString().isEmpty()) {
        const QString text = partial ? value.toString() : field.fitted(value).toString();
        const QList<BoundSql> conditions = backend.startsWithIgnoringCase(column, text, !partial);
        if (!m_orderColumns.isEmpty() && m_orderColumns.first() == field.bufferIndex()) {
            // In the field's own order the conditions follow each other: the first that holds a
            // match holds the first match.
            for (const BoundSql& condition : conditions)
                if (const std::optional<RowCache::Fetched> row = firstMatch(condition))
                    return placeOf(*row);
            return -1;
        }
        return place(firstMatch(anyOf(conditions)));
    }
    auto placeFirst = [&](const BoundSql& condition) { return place(firstMatch(condition)); };
    if (partial && field.type() == FieldType::String) {
        const QString text = value.toString();
        if (options & CaseInsensitive)
            return placeFirst(backend.startsWithIgnoringCase(column, text, false).constFirst());
        return placeFirst(backend.startsWith(column, text));
    }
    if (field.type() == FieldType::String)
        return placeFirst(backend.equalsExactly(column, field.fitted(value).toString()));
    return place(firstMatch({column + u" = ?"_s, {backend.encode(field.fitted(value), field.type())}}));
}

bool Table::findKey(const QVariantList& values)
{
    checkActive();
    checkBrowseMode();
    const QStringList fields = orderFields();
    if (values.isEmpty() || values.size() > fields.size())
        throw EngineError(u"«%1»: procura com %2 valores numa ordem de %3 campos."_s.arg(name())
                              .arg(values.size())
                              .arg(fields.size()));
    const Where where = whereClause();
    if (where.empty)
        return false;
    QList<BoundSql> keys;
    for (int i = 0; i < values.size(); ++i) {
        Field& field = fieldByName(fields[i]);
        keys.append(
            {quoted(field.name()) + u" = ?"_s, {connection().backend().encode(field.fitted(values[i]), field.type())}});
    }
    BackendStatement& statement = connection().prepared(
        plainSql(u"SELECT "_s + connection().backend().rowIdColumn()) + selectFrom(where, allOf(keys))
        + plainSql(orderClause() + connection().backend().limitClause(1)));
    qint64 id = 0;
    bool found = false;
    while (statement.next()) {
        id = statement.value(0).toLongLong();
        found = true;
    }
    const int position = found ? positionOf(id) : -1;
    if (position < 0)
        return false;
    scrollTo(position);
    return true;
}

bool Table::gotoCurrent(const Dataset& other)
{
    const auto* table = qobject_cast<const Table*>(&other);
    if (!table || storedTableName(table->tableName()).compare(storedTableName(m_tableName), Qt::CaseInsensitive) != 0)
        throw EngineError(u"«%1» e «%2» não são vistas da mesma tabela."_s.arg(name(), other.name()));
    checkActive();
    checkBrowseMode();
    const int position = positionOf(table->currentRowId());
    if (position < 0)
        return false;
    scrollTo(position);
    return true;
}

QVariant Table::lookupValue(const QString& keyField, const QVariant& keyValue, const QString& resultField)
{
    if (!isActive() || keyValue.isNull())
        return QVariant();
    Field& key = fieldByName(keyField);
    Field& result = fieldByName(resultField);
    if (key.isLookup() || result.isLookup())
        return Dataset::lookupValue(keyField, keyValue, resultField);
    QVariant bind;
    try {
        bind = connection().backend().encode(key.fitted(keyValue), key.type());
    } catch (const EngineError&) {
        return QVariant(); // a key that cannot be stored matches no row
    }
    const Where where = whereClause();
    if (where.empty)
        return QVariant();
    BackendStatement& statement = connection().prepared(
        plainSql(u"SELECT "_s + quoted(result.name())) + selectFrom(where, {quoted(key.name()) + u" = ?"_s, {bind}})
        + plainSql(orderClause() + connection().backend().limitClause(1)));
    QVariant value;
    while (statement.next())
        value = connection().backend().decode(statement.value(0), result.type());
    return value;
}

} // namespace engine
