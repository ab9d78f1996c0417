// Statements on the server: prepared, bound, run, their rows read; scripts run as written.
#include "engine/postgres/PostgresStatement.h"

#include "engine/EngineError.h"
#include "engine/SqlTokenizer.h"
#include "engine/postgres/PostgresDialect.h"
#include "engine/postgres/PostgresSession.h"
#include "engine/postgres/PostgresValues.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace engine {

namespace {

FieldType typeFromOid(int oid, int length, int* size)
{
    if (size)
        *size = 0;
    switch (oid) {
    case 16: return FieldType::Boolean;
    case 17: return FieldType::Blob;
    case 20:
    case 23: return FieldType::Integer;
    case 21: return FieldType::SmallInt;
    case 25: return FieldType::Memo;
    case 19:
    case 1042:
    case 1043:
        if (size)
            *size = std::max(length, 0);
        return FieldType::String;
    case 700:
    case 701:
    case 790:
    case 1700: return FieldType::Float;
    case 1082: return FieldType::Date;
    case 1083:
    case 1266: return FieldType::Time;
    case 1114:
    case 1184: return FieldType::DateTime;
    default: return FieldType::Unknown;
    }
}

// How many '?' markers the statement holds outside its quotes.
int markerCount(const QString& sql)
{
    int count = 0;
    QChar quote;
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'?') {
            ++count;
        }
    }
    return count;
}

// The statements of a script, split at the semicolons outside quotes and brackets.
QStringList splitScript(const QString& script)
{
    QStringList statements;
    QString current;
    for (const SqlToken& token : tokenizeSql(script)) {
        if (token.isSymbol(";")) {
            if (!current.trimmed().isEmpty())
                statements.append(current.trimmed());
            current.clear();
        } else {
            current += token.text;
        }
    }
    if (!current.trimmed().isEmpty())
        statements.append(current.trimmed());
    return statements;
}

// A select that ends with a limit on its rows: a page.
bool isBounded(const QString& sql)
{
    static const QRegularExpression limit(u"\\sLIMIT\\s+\\d+(\\s+OFFSET\\s+\\d+)?\\s*$"_s,
                                          QRegularExpression::CaseInsensitiveOption);
    return limit.match(sql).hasMatch();
}

} // namespace

QString postgresFirstWord(const QString& sql)
{
    static const QRegularExpression word(u"^\\s*([A-Za-z]+)"_s);
    return word.match(sql).captured(1).toLower();
}

bool PostgresStatement::writes() const
{
    return m_kind == u"insert"_s || m_kind == u"update"_s || m_kind == u"delete"_s;
}

PostgresStatement::PostgresStatement(std::shared_ptr<PostgresSession> session, QString sql, bool returnsRowId,
                                     QList<DeclaredColumn> declared)
    : m_session(std::move(session)), m_sql(std::move(sql)), m_kind(postgresFirstWord(m_sql)),
      m_returnsRowId(returnsRowId),
      m_asksRowId(m_sql.contains(QLatin1StringView(postgresRowColumn), Qt::CaseInsensitive)),
      m_bound(markerCount(m_sql)), m_declared(std::move(declared)), m_bounded(isBounded(m_sql))
{
    m_session->statements.insert(this);
    try {
        m_session->run(true, [this] {
            m_session->beforeStatement(this);
            prepareOnServer();
        });
    } catch (...) {
        m_session->statements.remove(this);
        throw;
    }
}

PostgresStatement::~PostgresStatement()
{
    forgetReading();
    m_session->statements.remove(this);
}

void PostgresStatement::bind(int index, const QVariant& value)
{
    if (m_state != State::Idle)
        reset();
    if (index >= 0 && index < m_bound.size())
        m_bound[index] = value;
}

bool PostgresStatement::next()
{
    if (m_state == State::Idle) {
        if (m_lost) {
            m_lost = false;
            throw DatabaseUnavailable(m_session->lostMessage());
        }
        start();
        if (m_state == State::Idle)
            return false; // a write: done
    }
    if (m_state == State::Buffered) {
        if (m_buffer.isEmpty()) {
            m_state = State::Idle;
            if (m_deferred) {
                const EngineError error = *m_deferred;
                m_deferred.reset();
                throw error;
            }
            return false;
        }
        m_current = m_buffer.takeFirst();
        return true;
    }
    if (m_query->next()) {
        m_current = currentRow();
        return true;
    }
    finishReading();
    return false;
}

void PostgresStatement::reset()
{
    forgetReading();
    m_buffer.clear();
    m_deferred.reset();
    m_lost = false;
    m_state = State::Idle;
}

int PostgresStatement::columnCount() const
{
    if (!m_columnsKnown && !writes())
        const_cast<PostgresStatement*>(this)->start();
    return int(m_columns.size());
}

// The declared type of a table's own column (as the embedded engine gives it), else the
// server's type of the value.
FieldType PostgresStatement::columnType(int column, int* size) const
{
    if (m_declared.size() == m_columns.size() && m_declared[column].type != FieldType::Unknown) {
        if (size)
            *size = m_declared[column].size;
        return m_declared[column].type;
    }
    const Column c = m_columns.value(column);
    return typeFromOid(c.oid, c.length, size);
}

// The connection is gone: the server-side statement with it.
void PostgresStatement::dropServerPart()
{
    if (m_state == State::Running) {
        m_state = State::Idle;
        m_lost = true; // rows were being read: the reader learns they stopped
    }
    if (m_session->reading == this)
        m_session->reading = nullptr;
    m_query.reset();
}

// Another statement needs the connection: what is left of this result is read now.
void PostgresStatement::readRest()
{
    if (m_state != State::Running)
        return;
    m_session->reading = nullptr;
    while (m_query->next())
        m_buffer.append(currentRow());
    if (m_query->lastError().isValid()) {
        if (!m_session->alive()) {
            m_state = State::Idle;
            m_lost = true;
            return;
        }
        if (m_session->inTransaction)
            m_session->transactionFailed = true;
        m_deferred = PostgresSession::errorFor(m_query->lastError(), m_sql);
    }
    m_state = State::Buffered;
}

void PostgresStatement::prepareOnServer()
{
    auto query = std::make_unique<QSqlQuery>(m_session->database());
    // Rows one at a time keep a long result out of memory, at the cost of a message and a result per
    // row; a page of a few rows comes faster whole.
    query->setForwardOnly(!m_bounded);
    // A statement the server refuses inside a transaction would undo the transaction: it is
    // tried under a savepoint.
    const bool nested = m_session->inTransaction;
    if (nested)
        m_session->execute(u"SAVEPOINT klv_step"_s);
    if (!query->prepare(m_sql)) {
        const QSqlError error = query->lastError();
        if (nested && m_session->alive()) {
            m_session->execute(u"ROLLBACK TO SAVEPOINT klv_step"_s);
            m_session->execute(u"RELEASE SAVEPOINT klv_step"_s);
        }
        m_session->throwFailure(error, m_sql);
    }
    if (nested)
        m_session->execute(u"RELEASE SAVEPOINT klv_step"_s);
    m_query = std::move(query);
    m_generation = m_session->generation;
}

void PostgresStatement::forgetReading()
{
    if (m_session->reading == this)
        m_session->reading = nullptr;
}

// Runs the statement: a write to its end (under a savepoint inside a transaction, so that a
// failure or a lock held by another workstation leaves the transaction usable), a select to its
// first row. Lost connections are made again unless a transaction or a write was cut.
void PostgresStatement::start()
{
    m_session->run(!writes(), [this] {
        m_session->beforeStatement(this);
        if (!m_query || m_generation != m_session->generation)
            prepareOnServer();
        execute();
    });
}

void PostgresStatement::execute()
{
    const bool guarded = writes() && m_session->inTransaction;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (guarded)
            m_session->execute(u"SAVEPOINT klv_step"_s);
        for (int i = 0; i < m_bound.size(); ++i)
            m_query->bindValue(i, postgresBindable(m_bound[i]));
        const bool ran = m_query->exec() && (!writes() || finishWrite());
        if (ran) {
            if (writes()) {
                if (guarded)
                    m_session->execute(u"RELEASE SAVEPOINT klv_step"_s);
                return;
            }
            readColumns();
            m_state = State::Running;
            m_session->reading = this;
            return;
        }
        const QSqlError error = m_query->lastError();
        if (!m_session->alive())
            throw LostConnection{};
        if (guarded) {
            m_session->execute(u"ROLLBACK TO SAVEPOINT klv_step"_s);
            m_session->execute(u"RELEASE SAVEPOINT klv_step"_s);
        } else if (m_session->inTransaction) {
            m_session->transactionFailed = true;
        }
        if (PostgresSession::isBusy(error) && (guarded || !m_session->inTransaction)
            && waited.elapsed() < m_session->busyMs) {
            m_session->pause();
            continue;
        }
        m_session->throwFailure(error, m_sql);
    }
}

// A write's returned row identity read; false when the server refused it on the way.
bool PostgresStatement::finishWrite()
{
    qint64 id = 0;
    bool returned = false;
    while (m_query->next()) {
        id = m_query->value(0).toLongLong();
        returned = true;
    }
    if (m_query->lastError().isValid())
        return false;
    if (m_returnsRowId && returned)
        m_session->lastInsertId = id;
    m_changes = m_query->numRowsAffected();
    m_state = State::Idle;
    return true;
}

void PostgresStatement::readColumns()
{
    if (m_columnsKnown)
        return;
    const QSqlRecord record = m_query->record();
    m_columns.clear();
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField field = record.field(i);
        if (!m_asksRowId && field.name() == QLatin1StringView(postgresRowColumn))
            continue; // the hidden row identity, never seen by a statement that does not name it
        m_columns.append({field.name(), i, field.typeID(), field.length()});
    }
    m_columnsKnown = true;
}

QVector<QVariant> PostgresStatement::currentRow() const
{
    QVector<QVariant> row(m_columns.size());
    for (int c = 0; c < m_columns.size(); ++c)
        row[c] = postgresNormalised(m_query->value(m_columns[c].source));
    return row;
}

void PostgresStatement::finishReading()
{
    forgetReading();
    m_state = State::Idle;
    if (!m_query->lastError().isValid()) {
        m_changes = m_query->numRowsAffected();
        return;
    }
    const QSqlError error = m_query->lastError();
    if (!m_session->alive()) {
        m_session->disconnect();
        throw DatabaseUnavailable(m_session->lostMessage());
    }
    if (m_session->inTransaction)
        m_session->transactionFailed = true;
    throw PostgresSession::errorFor(error, m_sql);
}

PostgresScript::PostgresScript(std::shared_ptr<PostgresSession> session, const QString& sql)
    : m_session(std::move(session)), m_statements(splitScript(sql))
{
    if (m_statements.isEmpty())
        throw EngineError(u"Instrução SQL vazia."_s);
}

void PostgresScript::bind(int, const QVariant&)
{
    throw EngineError(u"Esta instrução não aceita parâmetros."_s);
}

bool PostgresScript::next()
{
    const bool write = !m_statements.first().startsWith(u"SET "_s, Qt::CaseInsensitive);
    static const QStringList schemaWords{u"create"_s, u"alter"_s, u"drop"_s, u"comment"_s};
    for (const QString& statement : std::as_const(m_statements))
        if (schemaWords.contains(postgresFirstWord(statement)))
            ++m_session->schemaGeneration;
    m_session->run(!write, [this] {
        m_session->beforeStatement(nullptr);
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            try {
                // Inside a transaction even one statement runs under a savepoint: its failure
                // must not undo the transaction.
                if (m_statements.size() == 1 && !m_session->inTransaction)
                    m_session->execute(m_statements.first());
                else
                    m_session->executeAtomically(m_statements);
                return;
            } catch (const ServerBusy&) {
                if (waited.elapsed() >= m_session->busyMs)
                    throw;
                m_session->pause();
            }
        }
    });
    return false;
}

FieldType PostgresScript::columnType(int, int* size) const
{
    if (size)
        *size = 0;
    return FieldType::Unknown;
}

} // namespace engine
