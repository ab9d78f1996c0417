// The server's catalogs read as the engine describes a table: declared spellings (kept in comments),
// types (the dialect's own domains included), the key, indexes without the row identity.
#include "engine/postgres/PostgresCatalog.h"

#include "engine/postgres/PostgresDialect.h"
#include "engine/postgres/PostgresSession.h"
#include "engine/postgres/PostgresStatement.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace engine {

namespace {

// Maps a pg_type name to the engine's field type. The dialect's own domain names are matched
// alongside the built-in names. int4 and int8 become AutoInc only when the column is an identity
// column. Any name not listed gives Unknown.
FieldType typeFromCatalog(const QString& typeName, bool identity)
{
    if (typeName == u"varchar"_s || typeName == u"bpchar"_s || typeName == u"name"_s)
        return FieldType::String;
    if (typeName == u"text"_s)
        return FieldType::Memo;
    if (typeName == QLatin1StringView(postgresGraphicType))
        return FieldType::Graphic;
    if (typeName == u"bytea"_s)
        return FieldType::Blob;
    if (typeName == u"int2"_s || typeName == QLatin1StringView(postgresSmallIntType))
        return FieldType::SmallInt;
    if (typeName == u"int4"_s || typeName == u"int8"_s)
        return identity ? FieldType::AutoInc : FieldType::Integer;
    if (typeName == u"float4"_s || typeName == u"float8"_s || typeName == u"numeric"_s || typeName == u"money"_s)
        return FieldType::Float;
    if (typeName == u"timestamp"_s || typeName == u"timestamptz"_s)
        return FieldType::DateTime;
    if (typeName == u"date"_s)
        return FieldType::Date;
    if (typeName == u"time"_s || typeName == u"timetz"_s)
        return FieldType::Time;
    if (typeName == u"bool"_s)
        return FieldType::Boolean;
    return FieldType::Unknown;
}

} // namespace

PostgresCatalog::PostgresCatalog(std::shared_ptr<PostgresSession> session) : m_session(std::move(session))
{
}

PostgresCatalog::~PostgresCatalog() = default;

// Prepares the statement into its slot on first use only, then resets it so each call reruns the
// same prepared text with fresh bindings. The returned reference lives as long as the slot owns
// the statement.
BackendStatement& PostgresCatalog::statement(std::unique_ptr<BackendStatement>& slot, const QString& sql)
{
    if (!slot)
        slot = std::make_unique<PostgresStatement>(m_session, sql, false);
    slot->reset();
    return *slot;
}

// Results are cached by stored name. The whole cache is dropped once the session's schema
// generation moves. A cached entry serves a request if it was read with indexes or none are asked
// for. An entry read without indexes is read again, and replaced, when indexes are later wanted.
std::optional<PostgresTable> PostgresCatalog::describe(const QString& storedName, bool withIndexes)
{
    const QString stored = postgresStoredName(storedTableName(storedName));
    if (m_schemaGeneration != m_session->schemaGeneration) {
        m_described.clear();
        m_schemaGeneration = m_session->schemaGeneration;
    }
    if (const auto found = m_described.constFind(stored);
        found != m_described.constEnd() && (found->withIndexes || !withIndexes))
        return found->table;
    std::optional<PostgresTable> described = read(stored, withIndexes);
    // A table not there is asked again: another workstation may make it.
    if (described && m_schemaGeneration == m_session->schemaGeneration)
        m_described.insert(stored, {*described, withIndexes});
    return described;
}

// Both queries look only at ordinary and partitioned tables in the current schema. Declared
// spellings come from the comments on the table and its columns, falling back to the stored names.
std::optional<PostgresTable> PostgresCatalog::read(const QString& stored, bool withIndexes)
{
    const QString inSchema = u"c.relname = ? AND c.relkind IN ('r', 'p') AND c.relnamespace = "
                             u"(SELECT oid FROM pg_namespace WHERE nspname = current_schema())"_s;
    BackendStatement& columns = statement(
        m_columnsOf,
        u"SELECT a.attname, coalesce(col_description(c.oid, a.attnum), a.attname::text), t.typname, a.atttypmod, "
        u"a.attnotnull, a.attidentity <> '', coalesce(obj_description(c.oid, 'pg_class'), c.relname::text) "
        u"FROM pg_class c JOIN pg_attribute a ON a.attrelid = c.oid JOIN pg_type t ON t.oid = a.atttypid WHERE "_s
            + inSchema + u" AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum"_s);
    columns.bind(0, stored);
    PostgresTable described;
    QHash<QString, QString> declared; // stored column name -> declared spelling
    bool found = false;
    while (columns.next()) {
        found = true;
        described.info.name = columns.value(6).toString();
        const QString storedColumn = columns.value(0).toString();
        // The row identity column is hidden from the described columns and only recorded as
        // present.
        if (storedColumn == QLatin1StringView(postgresRowColumn)) {
            described.hasRowId = true;
            continue;
        }
        ColumnInfo column;
        column.name = columns.value(1).toString();
        column.type = typeFromCatalog(columns.value(2).toString(), columns.value(5).toBool());
        const int modifier = columns.value(3).toInt();
        // For varchar and bpchar the modifier includes a four-byte header: varchar(20) reports 24,
        // giving size 20. A column without a length reports -1, giving 0.
        column.size = column.type == FieldType::String && modifier > 4 ? modifier - 4 : 0;
        // An identity column is filled by the server, so it is not reported as required.
        column.notNull = columns.value(4).toBool() && column.type != FieldType::AutoInc;
        described.info.columns.append(column);
        described.storedColumns.append(storedColumn);
        declared.insert(storedColumn, column.name);
    }
    // No rows means no such table here; a table whose columns were all dropped also reads as
    // absent.
    if (!found)
        return std::nullopt;
    if (!withIndexes)
        return described;

    BackendStatement& indexes = statement(
        m_indexesOf,
        u"SELECT i.relname, coalesce(obj_description(i.oid, 'pg_class'), i.relname::text), x.indisunique, "
        u"x.indisprimary, x.indexprs IS NOT NULL, array_to_string(ARRAY(SELECT a.attname FROM unnest(x.indkey::int2[]) "
        u"WITH ORDINALITY AS k(attnum, position) JOIN pg_attribute a ON a.attrelid = x.indrelid AND a.attnum = k.attnum "
        u"ORDER BY k.position), ',') FROM pg_class c JOIN pg_index x ON x.indrelid = c.oid "
        u"JOIN pg_class i ON i.oid = x.indexrelid WHERE "_s
            + inSchema + u" ORDER BY i.relname"_s);
    indexes.bind(0, stored);
    // The key's index is recognised by its name alone: the stored table name followed by "$key".
    const QString keyIndex = stored + u"$key"_s;
    while (indexes.next()) {
        if (indexes.value(3).toBool() || indexes.value(4).toBool())
            continue; // the row identity's own index; an index over expressions gives no order
        QStringList fields;
        // Index parts are stored column names mapped back to declared spellings; a name with no
        // declared spelling, such as the row identity, stays as stored.
        for (const QString& part : indexes.value(5).toString().split(u',', Qt::SkipEmptyParts))
            fields.append(declared.value(part, part));
        // A trailing row identity is dropped, so the key and index fields list only user columns.
        if (!fields.isEmpty() && fields.last() == QLatin1StringView(postgresRowColumn))
            fields.removeLast();
        if (indexes.value(0).toString() == keyIndex) {
            described.info.primaryKey = fields;
            continue;
        }
        IndexInfo index;
        index.name = indexes.value(1).toString();
        index.unique = indexes.value(2).toBool();
        index.fields = fields;
        described.info.indexes.append(index);
    }
    return described;
}

// Lists the tables by their declared names, ordered by stored name. The change counter table is
// left out.
QStringList PostgresCatalog::tableNames()
{
    BackendStatement& tables = statement(
        m_tables, u"SELECT coalesce(obj_description(c.oid, 'pg_class'), c.relname::text) FROM pg_class c "
                  u"WHERE c.relkind IN ('r', 'p') AND c.relnamespace = (SELECT oid FROM pg_namespace WHERE nspname = "
                  u"current_schema()) ORDER BY c.relname"_s);
    QStringList names;
    while (tables.next())
        if (const QString name = tables.value(0).toString(); name != changeCounterTable)
            names.append(name);
    return names;
}

} // namespace engine
