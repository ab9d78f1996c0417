// Queries: the rows of a select read at opening; other statements executed.
#include "engine/Query.h"

#include "engine/Connection.h"
#include "engine/EngineError.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace engine {

namespace {
// Number of rows kept when a query opens with typed columns; if the statement still yields a row
// after these, the page is dropped and the whole result is read at first use instead.
constexpr int openingRows = 64;

// Classifies a parameter value for translation: null and non-date values give None, a valid date
// gives DayStart, and a date-time gives DayStart at 00:00, DayEnd at 23:59:59.999 and Moment at
// any other time; invalid dates and date-times give Moment.
MomentMarker momentMarkerOf(const QVariant& value)
{
    if (value.isNull())
        return MomentMarker::None;
    switch (value.metaType().id()) {
    case QMetaType::QDate: return value.toDate().isValid() ? MomentMarker::DayStart : MomentMarker::Moment;
    case QMetaType::QDateTime: {
        const QTime time = value.toDateTime().time();
        return !value.toDateTime().isValid()    ? MomentMarker::Moment
               : time == QTime(0, 0)            ? MomentMarker::DayStart
               : time == QTime(23, 59, 59, 999) ? MomentMarker::DayEnd
                                                : MomentMarker::Moment;
    }
    default: return MomentMarker::None;
    }
}
} // namespace

Query::Query(Connection& connection, QString name, QObject* parent) : Dataset(connection, std::move(name), parent)
{
}

// Closes the dataset first, then makes one unbound parameter per distinct marker name, compared
// without case, so markers a, A, b yield two parameters, a and b.
void Query::setSql(const QString& text)
{
    close();
    m_sql = text;
    m_params.clear();
    for (const QString& marker : connection().translate(text).parameterNames) {
        bool seen = false;
        for (const Parameter& p : std::as_const(m_params))
            seen = seen || p.name.compare(marker, Qt::CaseInsensitive) == 0;
        if (!seen)
            m_params.append({marker, QVariant(), false});
    }
    m_paramsFromText = true;
}

// Switches binding to positional mode; the parameter goes after any already in the list, and the
// returned reference lasts only until the list next grows.
Parameter& Query::addParam(const QString& name, const QVariant& value)
{
    m_paramsFromText = false;
    m_params.append({name, value, true});
    return m_params.last();
}

// Returns the first parameter whose name matches without case; throws an EngineError naming the
// query when none does.
Parameter& Query::paramByName(const QString& name)
{
    for (Parameter& p : m_params)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return p;
    throw EngineError(u"«%1»: parâmetro «%2» não encontrado."_s.arg(this->name(), name));
}

void Query::setParam(const QString& name, const QVariant& value)
{
    Parameter& p = paramByName(name);
    p.value = value;
    p.bound = true;
}

// Translates the text twice: first to learn the marker names so each bound value can be
// classified, then with those classes to get the final SQL and its marker order.
Query::Prepared Query::prepareBound()
{
    if (!connection().isOpen())
        throw EngineError(u"«%1»: a base de dados não está ligada."_s.arg(name()));
    if (m_sql.trimmed().isEmpty())
        throw EngineError(u"«%1»: não há instrução SQL."_s.arg(name()));
    // Markers bound to dates compare as moments, whatever form the stored text takes.
    const QList<QString> markers = connection().translate(m_sql).parameterNames;
    QList<MomentMarker> momentMarkers;
    for (int i = 0; i < markers.size(); ++i) {
        // In positional mode a missing parameter reads as a null value, giving None here; the
        // binding loop below rejects it.
        const QVariant value = m_paramsFromText ? paramByName(markers[i]).value : m_params.value(i).value;
        momentMarkers.append(momentMarkerOf(value));
    }
    const TranslatedSql translated = connection().translate(m_sql, momentMarkers);
    // A schema statement makes the connection drop its cached statements before this one is
    // fetched from the cache.
    if (Connection::isSchemaStatement(translated.sql))
        connection().forgetStatements();
    BackendStatement& statement = connection().cached(translated.sql);
    // Parameters made from the text bind every marker of their name; added ones bind by position,
    // the i-th marker taking the i-th parameter.
    for (int i = 0; i < translated.parameterNames.size(); ++i) {
        if (m_paramsFromText) {
            statement.bind(i, paramByName(translated.parameterNames[i]).value);
            continue;
        }
        if (i >= m_params.size())
            throw EngineError(u"«%1»: falta o valor do parâmetro «%2».\nInstrução: %3"_s.arg(
                name(), translated.parameterNames[i], m_sql));
        statement.bind(i, m_params[i].value);
    }
    // The statement belongs to the connection's cache; only its address is returned.
    return {&statement, translated.parameterNames};
}

QList<Dataset::ColumnSpec> Query::openCursor()
{
    Prepared prepared = prepareBound();
    BackendStatement& statement = *prepared.statement;
    QList<ColumnSpec> columns;
    for (int c = 0; c < statement.columnCount(); ++c) {
        int size = 0;
        const FieldType type = statement.columnType(c, &size);
        columns.append({statement.columnName(c), type, size, false});
    }
    // No columns also counts as untyped, so readAll raises its error for statements that return no
    // records.
    const bool typed = !columns.isEmpty() && std::none_of(columns.cbegin(), columns.cend(), [](const ColumnSpec& c) {
        return c.type == FieldType::Unknown;
    });
    if (!typed) {
        // Computed columns take their types from the values: read them now.
        readAll(statement);
        return m_columns;
    }
    // A short result is read now; a long one is left at its first page and read whole at first use.
    m_columns = columns;
    m_values.clear();
    m_width = int(columns.size());
    bool more = false;
    try {
        // next() runs before the row check, so with 64 rows held one more fetch tells whether a
        // 65th exists; a result of exactly 64 rows ends with more false and is kept.
        while ((more = statement.next()) && rowsHeld() < openingRows) {
            for (int c = 0; c < m_width; ++c)
                m_values.append(statement.value(c));
        }
    } catch (...) {
        m_values.clear();
        statement.reset();
        throw;
    }
    if (more) {
        statement.reset();
        m_values.clear();
    }
    // Rows exist if some were kept or the fetch stopped with rows still pending.
    m_hasRows = more || !m_values.isEmpty();
    m_rowsRead = !more;
    return m_columns;
}

// Runs the statement again and reads every row, then restores the column specs from opening,
// because readAll rebuilds them from the statement.
void Query::readRowsIfNotRead() const
{
    if (m_rowsRead)
        return;
    m_rowsRead = true;
    auto* self = const_cast<Query*>(this);
    Prepared prepared = self->prepareBound();
    const QList<ColumnSpec> columns = m_columns;
    self->readAll(*prepared.statement);
    self->m_columns = columns;
}

// Counting forces the full read; hasRows does not.
int Query::rowCount() const
{
    readRowsIfNotRead();
    return rowsHeld();
}

bool Query::hasRows() const
{
    return m_rowsRead ? !m_values.isEmpty() : m_hasRows;
}

// Values are stored row after row, width per row: with width 3, row 2 is elements 6 to 8. An
// out-of-range row gives an empty vector.
QVector<QVariant> Query::readRow(int row)
{
    readRowsIfNotRead();
    if (row < 0 || row >= rowsHeld())
        return {};
    const auto first = m_values.cbegin() + qsizetype(row) * m_width;
    return QVector<QVariant>(first, first + m_width);
}

void Query::readAll(BackendStatement& statement)
{
    m_values.clear();
    m_columns.clear();
    const int columnCount = statement.columnCount();
    // A statement with no result columns is reset and rejected.
    if (columnCount == 0) {
        statement.reset();
        throw EngineError(u"«%1»: a instrução não devolve registos.\nInstrução: %2"_s.arg(name(), m_sql));
    }
    for (int c = 0; c < columnCount; ++c) {
        int size = 0;
        const FieldType type = statement.columnType(c, &size);
        m_columns.append({statement.columnName(c), type, size, false});
    }
    m_width = columnCount;
    try {
        while (statement.next()) {
            for (int c = 0; c < columnCount; ++c)
                m_values.append(statement.value(c));
        }
    } catch (...) {
        // Partial rows are dropped before rethrowing; the column specs built above stay.
        m_values.clear();
        throw;
    }
    // Computed columns have no declared type: take it from the values.
    for (int c = 0; c < columnCount; ++c) {
        if (m_columns[c].type != FieldType::Unknown)
            continue;
        FieldType guessed = FieldType::Unknown;
        // Scans column c with a stride of columnCount; the first non-null value decides, and a
        // column of only nulls stays Unknown.
        for (qsizetype at = c; at < m_values.size(); at += columnCount) {
            const QVariant& value = m_values.at(at);
            const int id = value.metaType().id();
            if (value.isNull())
                continue;
            // Integers, doubles and byte arrays map to their own types; every other type, dates
            // included, becomes String.
            guessed = id == QMetaType::LongLong     ? FieldType::Integer
                      : id == QMetaType::Double     ? FieldType::Float
                      : id == QMetaType::QByteArray ? FieldType::Blob
                                                    : FieldType::String;
            break;
        }
        // Columns named as sums or averages are always Float, overriding what the values suggest.
        if (m_columns[c].name.startsWith(u"SUM OF "_s, Qt::CaseInsensitive)
            || m_columns[c].name.startsWith(u"AVG OF "_s, Qt::CaseInsensitive))
            guessed = FieldType::Float;
        m_columns[c].type = guessed;
    }
}

void Query::closeCursor()
{
    m_values.clear();
    // Marking the rows read keeps rowCount and readRow from running the statement again after
    // closing.
    m_rowsRead = true;
}

// Runs the statement again and replaces all rows, keeping the current column specs; the row index
// comes back unchanged.
int Query::reread(int row)
{
    Prepared prepared = prepareBound();
    const QList<ColumnSpec> before = m_columns;
    m_rowsRead = true;
    readAll(*prepared.statement);
    m_columns = before;
    return row;
}

int Query::execSql()
{
    close();
    Prepared prepared = prepareBound();
    BackendStatement& statement = *prepared.statement;
    connection().noteWrite();
    // Steps through every row the statement yields without keeping any, so the affected count is
    // read only after it finishes.
    while (statement.next()) {
    }
    m_rowsAffected = statement.changes();
    return m_rowsAffected;
}

} // namespace engine
