// SQLite statements: values bound in their stored form, steps that wait for another writer, rows read
// column by column.
#include "engine/sqlite/SqliteStatement.h"

#include "engine/EngineError.h"
#include "engine/sqlite/SqliteBackend.h"
#include "engine/sqlite/SqliteCatalog.h"
#include "engine/sqlite/SqliteSession.h"
#include "engine/sqlite/SqliteValues.h"

#include <QElapsedTimer>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace engine {

// The initializer list runs in the header's declaration order, so m_stmt is set before
// parameterCount() sizes m_bound. Every slot starts as an invalid QVariant, which bindOne binds as
// NULL if a busy retry happens before that slot was bound.
SqliteStatement::SqliteStatement(sqlite3* db, sqlite3_stmt* stmt, QString sql, std::shared_ptr<BusyWait> busy)
    : m_db(db), m_stmt(stmt), m_sql(std::move(sql)), m_busy(std::move(busy)), m_bound(parameterCount())
{
}

SqliteStatement::~SqliteStatement()
{
    // The statement handle belongs to this object and is finalized once here.
    sqlite3_finalize(m_stmt);
}

void SqliteStatement::bind(int index, const QVariant& value)
{
    // Only in-range positions are remembered for the busy retry in next(). An out-of-range index
    // still reaches bindOne, where SQLite refuses it and bindOne throws.
    if (index >= 0 && index < m_bound.size())
        m_bound[index] = value;
    bindOne(index, value);
}

void SqliteStatement::bindOne(int index, const QVariant& value)
{
    // The callers' positions start at 0 and SQLite's start at 1, so index 0 binds the first
    // placeholder.
    const int i = index + 1;
    int rc = SQLITE_OK;
    // Null and invalid variants both bind SQL NULL.
    if (value.isNull() || !value.isValid()) {
        rc = sqlite3_bind_null(m_stmt, i);
    } else {
        switch (value.metaType().id()) {
        case QMetaType::Bool: rc = sqlite3_bind_int(m_stmt, i, value.toBool() ? 1 : 0); break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        // Every integer width is widened through toLongLong and stored as a 64-bit integer.
        case QMetaType::ULong: rc = sqlite3_bind_int64(m_stmt, i, value.toLongLong()); break;
        case QMetaType::Double:
        case QMetaType::Float: rc = sqlite3_bind_double(m_stmt, i, value.toDouble()); break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, because `bytes` is destroyed when this
            // case ends.
            rc = sqlite3_bind_blob(m_stmt, i, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        // A date binds as the text of its local midnight, in the same "yyyy-MM-dd HH:mm:ss.zzz"
        // form as a date-time, so both kinds compare as text.
        case QMetaType::QDate: rc = bindText(i, sqliteCanonicalDateTime(value.toDate().startOfDay())); break;
        case QMetaType::QDateTime: rc = bindText(i, sqliteCanonicalDateTime(value.toDateTime())); break;
        case QMetaType::QTime: rc = bindText(i, sqliteCanonicalTime(value.toTime())); break;
        // Any other type binds as its toString() text.
        default: rc = bindText(i, value.toString());
        }
    }
    // The message reports the 1-based position, the one SQLite uses.
    if (rc != SQLITE_OK)
        throw EngineError(
            u"Erro ao ligar o parâmetro %1 da instrução «%2»: %3"_s.arg(i).arg(m_sql, sqliteErrorText(m_db)));
}

int SqliteStatement::bindText(int i, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // The length is given in bytes, so no terminating zero is needed. SQLITE_TRANSIENT copies the
    // text before `utf8` goes away.
    return sqlite3_bind_text(m_stmt, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

int SqliteStatement::parameterCount() const
{
    return sqlite3_bind_parameter_count(m_stmt);
}

bool SqliteStatement::next()
{
    // Only the first step of a run may wait. After a row has been returned, a reset would restart
    // the query and hand back rows already read.
    const bool firstStep = !m_stepping;
    int rc = sqlite3_step(m_stmt);
    // Another workstation holds the database: until it lets go, or the wait runs out, try again
    // from the start (no row has been read yet), keeping the windows painted in between.
    if (firstStep && sqliteIsBusy(rc) && m_busy) {
        QElapsedTimer waited;
        waited.start();
        // The wait is measured from the first busy answer, so retries stop once totalMs has passed
        // even if the database is still held.
        while (sqliteIsBusy(rc) && waited.elapsed() < m_busy->totalMs) {
            sqlite3_reset(m_stmt);
            m_busy->pause();
            sqlite3_reset(m_stmt);
            for (int i = 0; i < m_bound.size(); ++i)
                bindOne(i, m_bound[i]); // the pause may have run this statement for someone else
            rc = sqlite3_step(m_stmt);
        }
    }
    // Once a row is out, m_stepping stops later busy answers in this run from retrying.
    if (rc == SQLITE_ROW) {
        m_stepping = true;
        return true;
    }
    m_stepping = false;
    if (rc == SQLITE_DONE) {
        // The change count is read at completion, before the reset.
        m_changes = sqlite3_changes(m_db);
        sqlite3_reset(m_stmt);
        return false;
    }
    // The code and message are taken before the reset, so the reset's own outcome cannot take
    // their place.
    const int extended = sqlite3_extended_errcode(m_db);
    const QString message = sqliteErrorText(m_db);
    sqlite3_reset(m_stmt);
    throwSqliteError(m_db, extended, message, m_sql);
}

void SqliteStatement::reset()
{
    // Clearing m_stepping lets the next run's first step wait for a busy database again. SQLite's
    // reset leaves the bindings in place.
    m_stepping = false;
    sqlite3_reset(m_stmt);
}

int SqliteStatement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QString SqliteStatement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
}

FieldType SqliteStatement::columnType(int column, int* size) const
{
    const char* declared = sqlite3_column_decltype(m_stmt, column);
    // SQLite gives no declared type for a result that is an expression, and an empty declaration
    // is passed on in that case.
    return sqliteTypeFromDeclaration(declared ? QString::fromUtf8(declared) : QString(), size);
}

QVariant SqliteStatement::value(int column) const
{
    // The variant's type follows the value as stored in this row, not the column's declared type.
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(m_stmt, column)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(m_stmt, column));
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        // The byte count is passed so that text containing zero characters is kept whole.
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, column)));
    }
    case SQLITE_BLOB: {
        // An empty blob comes back as a null pointer: it is an empty value, not a missing one.
        const auto* data = static_cast<const char*>(sqlite3_column_blob(m_stmt, column));
        return QVariant(QByteArray(data ? data : "", sqlite3_column_bytes(m_stmt, column)));
    }
    // SQL NULL comes back as an invalid QVariant.
    default: return QVariant();
    }
}

qint64 SqliteStatement::integerValue(int column) const
{
    // SQLite converts text and floats to an integer by its own rules, and NULL reads as 0.
    return sqlite3_column_int64(m_stmt, column);
}

// ---------------------------------------------------------------------------------------------

void SqliteScript::bind(int, const QVariant&)
{
    throw EngineError(u"Esta instrução não aceita parâmetros."_s);
}

bool SqliteScript::next()
{
    // A savepoint nests inside any transaction already open, so the whole script is undone
    // together on failure.
    m_backend.runStatement(u"SAVEPOINT klv_script"_s);
    try {
        for (const QString& statement : std::as_const(m_statements))
            m_backend.runStatement(statement);
    } catch (...) {
        // Rolling back to a savepoint leaves it open, so it is released as well before the error
        // is rethrown.
        m_backend.runStatement(u"ROLLBACK TO klv_script"_s);
        m_backend.runStatement(u"RELEASE klv_script"_s);
        throw;
    }
    m_backend.runStatement(u"RELEASE klv_script"_s);
    // The script yields no rows, and each call to next() runs every statement again.
    return false;
}

FieldType SqliteScript::columnType(int, int* size) const
{
    // Callers may pass a null size.
    if (size)
        *size = 0;
    return FieldType::Unknown;
}

} // namespace engine
