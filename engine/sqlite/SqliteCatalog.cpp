// The SQLite backend's catalog: sqlite_master and the table and index pragmas.
#include "engine/sqlite/SqliteCatalog.h"

#include "engine/sqlite/SqliteBackend.h"

#include <QRegularExpression>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace engine {

// E.g. "VARCHAR(40)" gives String with size 40, and "NUMERIC(10,2)" gives Float with size 10,
// because the text after the first number up to ")" is skipped. "DOUBLE PRECISION" and an empty
// declaration both give Unknown.
FieldType sqliteTypeFromDeclaration(const QString& declaredType, int* size)
{
    static const QRegularExpression pattern(u"^\\s*([A-Za-z ]+?)\\s*(?:\\(\\s*(\\d+)[^)]*\\))?\\s*$"_s);
    const auto match = pattern.match(declaredType);
    const QString base = match.hasMatch() ? match.captured(1).toUpper() : declaredType.toUpper();
    if (size)
        *size = match.hasMatch() ? match.captured(2).toInt() : 0;
    if (base == u"CHAR" || base == u"VARCHAR" || base == u"CHARACTER" || base == u"TEXT" || base == u"ALPHA")
        return FieldType::String;
    if (base == u"SMALLINT" || base == u"SHORT")
        return FieldType::SmallInt;
    if (base == u"INTEGER" || base == u"INT" || base == u"LONG")
        return FieldType::Integer;
    if (base == u"FLOAT" || base == u"REAL" || base == u"DOUBLE" || base == u"NUMERIC" || base == u"MONEY")
        return FieldType::Float;
    if (base == u"TIMESTAMP" || base == u"DATETIME")
        return FieldType::DateTime;
    if (base == u"DATE")
        return FieldType::Date;
    if (base == u"TIME")
        return FieldType::Time;
    if (base == u"BOOLEAN" || base == u"LOGICAL")
        return FieldType::Boolean;
    if (base == u"MEMO")
        return FieldType::Memo;
    if (base == u"GRAPHIC")
        return FieldType::Graphic;
    if (base == u"BLOB")
        return FieldType::Blob;
    return FieldType::Unknown;
}

std::optional<TableInfo> SqliteCatalog::describe(const QString& storedName)
{
    // The name is matched ignoring case, and info.name takes the spelling stored in the schema.
    auto master =
        m_backend.prepare(u"SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"_s);
    master->bind(0, storedName);
    if (!master->next())
        return std::nullopt;
    TableInfo info;
    info.name = master->value(0).toString();
    const bool autoIncrement = master->value(1).toString().contains(u"AUTOINCREMENT"_s, Qt::CaseInsensitive);
    master->reset();

    // table_info gives per column: 1 the name, 2 the declared type, 3 the not-null flag, and 5 the
    // position in the primary key (0 when the column is not part of the key).
    auto columns = m_backend.prepare(u"PRAGMA table_info(%1)"_s.arg(m_backend.quoteIdentifier(info.name)));
    QList<QPair<int, QString>> key;
    while (columns->next()) {
        ColumnInfo column;
        column.name = columns->value(1).toString();
        column.type = sqliteTypeFromDeclaration(columns->value(2).toString(), &column.size);
        column.notNull = columns->value(3).toInt() != 0;
        const int keyPosition = columns->value(5).toInt();
        if (keyPosition > 0) {
            key.append({keyPosition, column.name});
            // Only an integer key column of an AUTOINCREMENT table becomes AutoInc; a SMALLINT key
            // stays SmallInt.
            if (autoIncrement && column.type == FieldType::Integer)
                column.type = FieldType::AutoInc;
        }
        info.columns.append(column);
    }
    // Sorting by key position gives a composite key in its declared order rather than in column
    // order.
    std::sort(key.begin(), key.end());
    for (const auto& part : key)
        info.primaryKey.append(part.second);

    auto indexes = m_backend.prepare(u"PRAGMA index_list(%1)"_s.arg(m_backend.quoteIdentifier(info.name)));
    while (indexes->next()) {
        IndexInfo index;
        index.name = indexes->value(1).toString();
        index.unique = indexes->value(2).toInt() != 0;
        // index_info column 2 holds the indexed column's name, or NULL for an expression.
        auto parts = m_backend.prepare(u"PRAGMA index_info(%1)"_s.arg(m_backend.quoteIdentifier(index.name)));
        bool onExpressions = false;
        while (parts->next()) {
            onExpressions = onExpressions || parts->value(2).isNull();
            index.fields.append(parts->value(2).toString());
        }
        // An index over expressions (the one that keeps empty key parts unique) gives no order.
        if (!onExpressions)
            info.indexes.append(index);
    }
    return info;
}

QStringList SqliteCatalog::tableNames()
{
    // SQLite's own tables and the change-counter table are left out; the counter table's name is
    // bound as a parameter.
    auto master = m_backend.prepare(
        u"SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' AND name <> ? ORDER BY name"_s);
    master->bind(0, changeCounterTable);
    QStringList names;
    while (master->next())
        names.append(master->value(0).toString());
    return names;
}

// SQLite counts a whole table through the index it deems narrowest, judging by declared types; a
// timestamp index can be three times the size of a small-integer one. Counting through an index of
// integer columns only reads the fewest pages (a cold start reads them from disk).
QString SqliteCatalog::countThroughNarrowIndex(const QString& nativeSql)
{
    // Matches only a bare count such as SELECT count(*) FROM "t"; or SELECT count(*) AS "n" FROM
    // t. Any WHERE, join or quoted name with other characters fails, and the statement is then
    // prepared as written.
    static const QRegularExpression wholeCount(
        u"^\\s*SELECT\\s+count\\(\\s*\\*\\s*\\)(\\s+AS\\s+\"[^\"]*\")?\\s+FROM\\s+(\"?)([A-Za-z_][A-Za-z0-9_]*)\\2\\s*;?\\s*$"_s,
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = wholeCount.match(nativeSql);
    if (!match.hasMatch())
        return QString();
    // The table name from the third capture is matched ignoring case by describe(), which also
    // supplies the stored spelling used in the rewrite.
    const std::optional<TableInfo> info = describe(match.captured(3));
    if (!info)
        return QString();
    const IndexInfo* narrowest = nullptr;
    for (const IndexInfo& index : info->indexes) {
        const bool integers = std::all_of(index.fields.cbegin(), index.fields.cend(), [&](const QString& field) {
            const int column = info->columnIndex(field);
            const FieldType type = column >= 0 ? info->columns[column].type : FieldType::Unknown;
            return type == FieldType::SmallInt || type == FieldType::Integer || type == FieldType::AutoInc;
        });
        // The index with the fewest columns, all of them integers, is chosen; on a tie the first
        // one listed is kept.
        if (integers && !index.fields.isEmpty() && (!narrowest || index.fields.size() < narrowest->fields.size()))
            narrowest = &index;
    }
    if (!narrowest)
        return QString();
    // "WHERE 1" keeps SQLite's own whole-table count, which would pick its index again, out of the way.
    return u"SELECT count(*)"_s + match.captured(1) + u" FROM "_s + m_backend.quoteIdentifier(info->name)
           + u" INDEXED BY "_s + m_backend.quoteIdentifier(narrowest->name) + u" WHERE 1"_s;
}

} // namespace engine
