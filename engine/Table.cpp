// Tables: an ordered list of row identities for the current link, filter and order; rows read
// in pages; every change written at once.
#include "engine/Table.h"

#include "engine/Connection.h"
#include "engine/EngineError.h"

using namespace Qt::StringLiterals;

namespace engine {

namespace {
constexpr int pageSize = 64;
constexpr int cacheLimit = 1024;

// A GLOB pattern matching text whatever the case of its letters, accented ones included (LIKE and
// NOCASE fold ASCII letters only): "âb*" becomes "[âÂ][bB][*]".
QString caseInsensitiveGlob(const QString& text)
{
    QString pattern;
    for (const QChar c : text) {
        const QChar lower = c.toLower();
        const QChar upper = c.toUpper();
        if (c == u'*' || c == u'?' || c == u'[')
            pattern += u'[' + QString(c) + u']';
        else if (lower != upper)
            pattern += u'[' + QString(lower) + QString(upper) + u']';
        else
            pattern += c;
    }
    return pattern;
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

static void checkOrder(const TableInfo& info, const QString& indexFieldNames, const QString& indexName, const QString& table)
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
    loadKeys();
    resync(std::max(positionOf(current), 0));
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
    loadKeys();
    resync(std::max(positionOf(current), 0));
}

QString Table::orderClause() const
{
    QStringList parts;
    for (const QString& field : orderFields())
        parts.append(quoted(field.trimmed()));
    parts.append(connection().backend().rowIdColumn());
    return u" ORDER BY "_s + parts.join(u", "_s);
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
        forgetRows();
        loadKeys();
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
    QStringList conditions;
    if (m_master) {
        const QVariantList values = masterValues();
        if (values.isEmpty()) {
            where.empty = true;
            return where;
        }
        for (int i = 0; i < m_detailFields.size(); ++i) {
            const int column = m_info.columnIndex(m_detailFields[i]);
            const FieldType type = column >= 0 ? m_info.columns[column].type : FieldType::Unknown;
            conditions.append(quoted(m_detailFields[i]) + u" = ?"_s);
            where.binds.append(connection().backend().encode(values[i], type));
        }
    }
    if (m_hasFilter) {
        conditions.append(m_filter.sql);
        where.binds.append(m_filter.binds);
    }
    if (!conditions.isEmpty())
        where.sql = u" WHERE "_s + conditions.join(u" AND "_s);
    return where;
}

void Table::applyFilter(const QString& text, bool filtered)
{
    if (filtered && !text.trimmed().isEmpty()) {
        m_filter = compileFilter(text, m_info, connection().backend());
        m_hasFilter = true;
    } else {
        m_filter = CompiledFilter();
        m_hasFilter = false;
    }
    if (isActive()) {
        forgetRows();
        loadKeys();
    }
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
    forgetRows();
    loadKeys();
    resync(0);
    notifyDetails();
    fire(events.afterScroll);
}

// ---- rows ---------------------------------------------------------------------------------

QList<Dataset::ColumnSpec> Table::openCursor()
{
    const std::optional<TableInfo> info = connection().describeTable(m_tableName);
    if (!info)
        throw EngineError(u"A tabela «%1» não existe na base de dados «%2»."_s.arg(m_tableName, connection().location()));
    checkOrder(*info, m_indexFieldNames, m_indexName, m_tableName);
    m_info = *info;

    QList<ColumnSpec> columns;
    for (const ColumnInfo& column : std::as_const(m_info.columns))
        columns.append({column.name, column.type, column.size, column.notNull});
    // Pages start with the key, order and link columns; a form's fields join as it reads them.
    m_wanted = QBitArray(int(m_info.columns.size()));
    for (const QString& name : m_info.primaryKey + orderFields() + m_detailFields) {
        const int column = m_info.columnIndex(name.trimmed());
        if (column >= 0 && !isBlobType(m_info.columns[column].type))
            m_wanted.setBit(column);
    }
    choosePageColumns();
    m_hasFilter = false;
    if (isFiltered() && !filter().trimmed().isEmpty()) {
        m_filter = compileFilter(filter(), m_info, connection().backend());
        m_hasFilter = true;
    }
    forgetRows();
    loadKeys();
    return columns;
}

void Table::closeCursor()
{
    m_keys.clear();
    forgetRows();
}

void Table::forgetRows()
{
    m_cache.clear();
}

void Table::loadKeys()
{
    m_keys.clear();
    const Where where = whereClause();
    if (where.empty)
        return;
    const QString sql = u"SELECT "_s + connection().backend().rowIdColumn() + u" FROM "_s + quoted(m_info.name) + where.sql
        + orderClause();
    BackendStatement& statement = connection().cached(sql);
    for (int i = 0; i < where.binds.size(); ++i)
        statement.bind(i, where.binds[i]);
    while (statement.next())
        m_keys.append(statement.integerValue(0));
}

int Table::positionOf(qint64 rowId) const
{
    const auto it = std::find(m_keys.cbegin(), m_keys.cend(), rowId);
    return it == m_keys.cend() ? -1 : int(it - m_keys.cbegin());
}

qint64 Table::currentRowId() const
{
    const int row = currentRow();
    return state() != DatasetState::Insert && row >= 0 && row < m_keys.size() ? m_keys[row] : 0;
}

void Table::choosePageColumns()
{
    QStringList select{connection().backend().rowIdColumn()};
    m_pageColumns.clear();
    for (int c = 0; c < m_info.columns.size(); ++c) {
        if (m_wanted.testBit(c)) {
            m_pageColumns.append(c);
            select.append(quoted(m_info.columns[c].name));
        }
    }
    QString placeholders = u"?"_s;
    for (int i = 1; i < pageSize; ++i)
        placeholders += u",?"_s;
    m_pageSql = u"SELECT "_s + select.join(u", "_s) + u" FROM "_s + quoted(m_info.name) + u" WHERE "_s
        + connection().backend().rowIdColumn() + u" IN ("_s + placeholders + u')';
}

void Table::fetchPage(int row)
{
    if (m_cache.size() > cacheLimit)
        m_cache.clear();
    const int start = row - row % pageSize;
    BackendStatement& statement = connection().cached(m_pageSql);
    for (int i = 0; i < pageSize; ++i)
        statement.bind(i, start + i < m_keys.size() ? QVariant(m_keys[start + i]) : QVariant(qlonglong(-1)));
    const int columnCount = int(m_info.columns.size());
    while (statement.next()) {
        QVector<QVariant> values(columnCount);
        for (int i = 0; i < m_pageColumns.size(); ++i)
            values[m_pageColumns[i]] = statement.value(i + 1);
        m_cache.insert(statement.integerValue(0), values);
    }
}

QVector<QVariant> Table::readRow(int row)
{
    const qint64 id = m_keys.value(row);
    auto it = m_cache.constFind(id);
    if (it == m_cache.cend()) {
        fetchPage(row);
        it = m_cache.constFind(id);
        if (it == m_cache.cend())
            return QVector<QVariant>(m_info.columns.size()); // deleted meanwhile by someone else
    }
    return *it;
}

bool Table::isLazyColumn(int bufferIndex) const
{
    return bufferIndex >= 0 && bufferIndex < m_wanted.size() && !m_wanted.testBit(bufferIndex);
}

QVariant Table::readLazyValue(int row, int bufferIndex)
{
    if (!isBlobType(m_info.columns[bufferIndex].type)) {
        // From now on the column comes with every page.
        m_wanted.setBit(bufferIndex);
        choosePageColumns();
        m_cache.clear();
        return readRow(row).value(bufferIndex);
    }
    const QString sql = u"SELECT "_s + quoted(m_info.columns[bufferIndex].name) + u" FROM "_s + quoted(m_info.name)
        + u" WHERE "_s + connection().backend().rowIdColumn() + u" = ?"_s;
    BackendStatement& statement = connection().cached(sql);
    statement.bind(0, m_keys.value(row));
    QVariant value;
    while (statement.next())
        value = statement.value(0);
    return value;
}

QVector<QVariant> Table::rereadRow(int row)
{
    const qint64 id = m_keys.value(row);
    m_cache.remove(id);
    fetchPage(row);
    if (!m_cache.contains(id))
        throw EngineError(u"O registo de «%1» foi apagado por outro utilizador.\nUse Actualizar para reler a tabela."_s.arg(m_tableName));
    return m_cache.value(id);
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
    BackendStatement& statement = connection().cached(sql);
    for (int i = 0; i < values.size(); ++i)
        statement.bind(i, values[i]);
    try {
        while (statement.next()) {
        }
    } catch (const EngineError& error) {
        throw EngineError(u"Erro ao gravar em «%1»: %2"_s.arg(m_tableName, error.message()));
    }
    const qint64 id = connection().backend().lastInsertId();
    if (newRowGoesLast()) {
        // An engine-numbered row sorts after every row we hold: no need to re-read the order.
        m_keys.append(id);
        return int(m_keys.size()) - 1;
    }
    forgetRows();
    loadKeys();
    const int position = positionOf(id);
    return position >= 0 ? position : currentRow();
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

int Table::writeUpdate(int row, const QVector<QVariant>& buffer, const QBitArray& changed)
{
    const qint64 id = m_keys.value(row);
    QStringList assignments;
    QVariantList values;
    bool reorders = false;
    QStringList keyed = orderFields() + m_detailFields;
    for (int c = 0; c < m_info.columns.size(); ++c) {
        if (!changed.testBit(c))
            continue;
        assignments.append(quoted(m_info.columns[c].name) + u" = ?"_s);
        values.append(buffer[c]);
        reorders = reorders || m_hasFilter || keyed.contains(m_info.columns[c].name, Qt::CaseInsensitive);
    }
    if (assignments.isEmpty())
        return row;
    const QString sql = u"UPDATE "_s + quoted(m_info.name) + u" SET "_s + assignments.join(u", "_s) + u" WHERE "_s
        + connection().backend().rowIdColumn() + u" = ?"_s;
    BackendStatement& statement = connection().cached(sql);
    for (int i = 0; i < values.size(); ++i)
        statement.bind(i, values[i]);
    statement.bind(int(values.size()), QVariant(id));
    try {
        while (statement.next()) {
        }
    } catch (const EngineError& error) {
        throw EngineError(u"Erro ao gravar em «%1»: %2"_s.arg(m_tableName, error.message()));
    }
    if (statement.changes() == 0)
        throw EngineError(u"O registo de «%1» foi apagado por outro utilizador; as alterações não foram gravadas."_s.arg(m_tableName));
    m_cache.remove(id);
    if (!reorders)
        return row;
    loadKeys();
    const int position = positionOf(id);
    return position >= 0 ? position : row;
}

int Table::writeDelete(int row)
{
    const qint64 id = m_keys.value(row);
    const QString sql = u"DELETE FROM "_s + quoted(m_info.name) + u" WHERE "_s + connection().backend().rowIdColumn()
        + u" = ?"_s;
    BackendStatement& statement = connection().cached(sql);
    statement.bind(0, QVariant(id));
    while (statement.next()) {
    }
    m_cache.remove(id);
    m_keys.removeAt(row);
    return std::min(row, int(m_keys.size()) - 1);
}

int Table::reread(int row)
{
    const qint64 id = m_keys.value(row);
    forgetRows();
    loadKeys();
    const int position = positionOf(id);
    return position >= 0 ? position : row;
}

// ---- search -------------------------------------------------------------------------------

int Table::findRow(const QString& fieldName, const QVariant& value, int options)
{
    Field& field = fieldByName(fieldName);
    if (field.isLookup() || field.bufferIndex() < 0)
        return Dataset::findRow(fieldName, value, options);
    Where where = whereClause();
    if (where.empty)
        return -1;
    const QString column = quoted(field.name());
    QString condition;
    QVariant bind;
    QVariantList extraBinds; // bound before bind
    if ((options & PartialKey) && field.type() == FieldType::String) {
        const QString text = value.toString();
        if (options & CaseInsensitive) {
            condition = column + u" GLOB ?"_s;
            bind = caseInsensitiveGlob(text) + u'*';
            // The plain ASCII start of the text bounds a range an index ignoring case can serve.
            QString lead;
            for (const QChar c : text) {
                if (c.unicode() >= 128)
                    break;
                lead += c.toLower();
            }
            if (!lead.isEmpty()) {
                QString upper = lead;
                upper.back() = QChar(upper.back().unicode() + 1);
                condition = column + u" >= ? COLLATE NOCASE AND "_s + column + u" < ? COLLATE NOCASE AND "_s + condition;
                extraBinds = {lead, upper};
            }
        } else {
            condition = u"substr("_s + column + u", 1, "_s + QString::number(text.size()) + u") = ? COLLATE BINARY"_s;
            bind = text;
        }
    } else if (field.type() == FieldType::String && (options & CaseInsensitive)) {
        condition = column + u" GLOB ?"_s;
        bind = caseInsensitiveGlob(field.fitted(value).toString());
    } else if (field.type() == FieldType::String) {
        condition = column + u" = ? COLLATE BINARY"_s;
        bind = field.fitted(value);
    } else {
        condition = column + u" = ?"_s;
        bind = connection().backend().encode(field.fitted(value), field.type());
    }
    const QString sql = u"SELECT "_s + connection().backend().rowIdColumn() + u" FROM "_s + quoted(m_info.name)
        + (where.sql.isEmpty() ? u" WHERE "_s : where.sql + u" AND "_s) + condition + orderClause() + u" LIMIT 1"_s;
    BackendStatement& statement = connection().cached(sql);
    where.binds.append(extraBinds);
    where.binds.append(bind);
    for (int i = 0; i < where.binds.size(); ++i)
        statement.bind(i, where.binds[i]);
    qint64 id = 0;
    bool found = false;
    while (statement.next()) {
        id = statement.value(0).toLongLong();
        found = true;
    }
    return found ? positionOf(id) : -1;
}

bool Table::findKey(const QVariantList& values)
{
    checkActive();
    checkBrowseMode();
    const QStringList fields = orderFields();
    if (values.isEmpty() || values.size() > fields.size())
        throw EngineError(u"«%1»: procura com %2 valores numa ordem de %3 campos."_s.arg(name()).arg(values.size()).arg(fields.size()));
    Where where = whereClause();
    if (where.empty)
        return false;
    QStringList conditions;
    for (int i = 0; i < values.size(); ++i) {
        Field& field = fieldByName(fields[i]);
        conditions.append(quoted(field.name()) + u" = ?"_s);
        where.binds.append(connection().backend().encode(field.fitted(values[i]), field.type()));
    }
    const QString sql = u"SELECT "_s + connection().backend().rowIdColumn() + u" FROM "_s + quoted(m_info.name)
        + (where.sql.isEmpty() ? u" WHERE "_s : where.sql + u" AND "_s) + conditions.join(u" AND "_s) + orderClause()
        + u" LIMIT 1"_s;
    BackendStatement& statement = connection().cached(sql);
    for (int i = 0; i < where.binds.size(); ++i)
        statement.bind(i, where.binds[i]);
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
    Where where = whereClause();
    if (where.empty)
        return QVariant();
    const QString sql = u"SELECT "_s + quoted(result.name()) + u" FROM "_s + quoted(m_info.name)
        + (where.sql.isEmpty() ? u" WHERE "_s : where.sql + u" AND "_s) + quoted(key.name()) + u" = ?"_s + orderClause()
        + u" LIMIT 1"_s;
    BackendStatement& statement = connection().cached(sql);
    where.binds.append(bind);
    for (int i = 0; i < where.binds.size(); ++i)
        statement.bind(i, where.binds[i]);
    QVariant value;
    while (statement.next())
        value = connection().backend().decode(statement.value(0), result.type());
    return value;
}

} // namespace engine
