// A forward-only read of a table's rows: one statement stepped from first to last.
#include "engine/TableReader.h"

#include "engine/Backend.h"
#include "engine/BoundSql.h"
#include "engine/Connection.h"
#include "engine/EngineError.h"
#include "engine/Field.h"
#include "engine/Filter.h"

using namespace Qt::StringLiterals;

namespace engine {

// Builds the statement once: each requested field maps to its place among the selected columns, or
// to -1 when the table has no such column.
TableReader::TableReader(Connection& connection, const TableInfo& table, const QStringList& fields,
                         const QString& order, const QString& filter)
    : m_backend(connection.backend())
{
    QStringList selected;
    for (const QString& field : fields) {
        const int column = table.columnIndex(field);
        // The place is the count of columns selected before it; for example, fields "A", "X", "B"
        // with X missing map to 0, -1 and 1.
        m_columns.append(column < 0 ? -1 : int(selected.size()));
        m_types.append(column < 0 ? FieldType::Unknown : table.columns[column].type);
        if (column >= 0)
            selected.append(m_backend.quoteIdentifier(table.columns[column].name));
    }
    // With no known field, the row identity keeps the select list non-empty, and every text() then
    // reads as empty.
    if (selected.isEmpty())
        selected.append(m_backend.rowIdColumn());
    QStringList ordering;
    for (const QString& field : order.split(u';', Qt::SkipEmptyParts)) {
        const int column = table.columnIndex(field.trimmed());
        // An unknown order field throws here, while an unknown read field just reads as empty.
        if (column < 0)
            throw EngineError(u"«%1»: o campo «%2» não existe."_s.arg(table.name, field.trimmed()));
        ordering.append(m_backend.quoteIdentifier(table.columns[column].name));
    }
    // The row identity breaks ties, so rows with equal order values come in stored order.
    ordering.append(m_backend.rowIdColumn());
    BoundSql sql =
        plainSql(u"SELECT "_s + selected.join(u", "_s) + u" FROM "_s + m_backend.quoteIdentifier(table.name));
    if (!filter.trimmed().isEmpty())
        sql += plainSql(u" WHERE "_s) + compileFilter(filter, table, m_backend);
    sql += plainSql(u" ORDER BY "_s + ordering.join(u", "_s));
    m_statement = &connection.prepared(sql);
}

TableReader::~TableReader()
{
    // A reset is needed only when stepping stopped before the last row; once next() has returned
    // false, m_stepping is already false.
    if (m_stepping)
        m_statement->reset();
}

bool TableReader::next()
{
    m_stepping = m_statement->next();
    return m_stepping;
}

QString TableReader::text(int field) const
{
    // value(field, -1) also covers an index past the fields read, giving an empty string.
    const int column = m_columns.value(field, -1);
    if (column < 0)
        return QString();
    return valueText(m_backend.decode(m_statement->value(column), m_types[field]), m_types[field]);
}

} // namespace engine
