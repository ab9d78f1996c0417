// PostgreSQL backend: one QPSQL connection per workstation; statements prepared once on the server,
// values bound by position, rows read one at a time; a lost connection is made again by the next
// statement outside a transaction, and a transaction it cut reports failure.
#include "engine/PostgresBackend.h"

#include "engine/EngineError.h"
#include "engine/PostgresCompletion.h"
#include "engine/PostgresDialect.h"
#include "engine/SqlTokenizer.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <atomic>
#include <thread>

using namespace Qt::StringLiterals;

namespace engine {

namespace {

// Each try waits this long on the server for a lock another workstation holds; between tries the
// interface is kept alive.
constexpr int busyStepMs = 100;
// Passed to the client library as connect_timeout for the session connection and for each own
// connection, so an open against an unreachable server gives up after about this many seconds.
constexpr int connectTimeoutSeconds = 5;

// The connection went away under a statement; caught where the statement began.
struct LostConnection {};

// A lock another workstation holds outlasted one try.
class ServerBusy : public DatabaseUnavailable {
public:
    using DatabaseUnavailable::DatabaseUnavailable;
};

// Reduces a server message to one line. It trims the text, strips a leading ERROR:, FATAL: or
// ERRO: prefix, keeps only the part before the first newline and removes a trailing five-character
// code in brackets. For example "ERROR:  relation x\nLINE 1: ..." gives "relation x".
QString firstLine(QString text)
{
    text = text.trimmed();
    for (const QString& prefix : {u"ERROR:"_s, u"FATAL:"_s, u"ERRO:"_s})
        if (text.startsWith(prefix))
            text = text.mid(prefix.size()).trimmed();
    text = text.section(u'\n', 0, 0).trimmed();
    static const QRegularExpression code(u"\\s*\\([0-9A-Z]{5}\\)$"_s);
    return text.remove(code);
}

// Why the client library could not connect, in words (its own text is English).
QString reasonInWords(const QString& reason)
{
    // Matched in order by case-insensitive substring, so the first entry whose English text
    // appears in the reason wins.
    static const QList<QPair<QString, QString>> known{
        {u"Connection refused"_s, u"o servidor recusou a ligação (não está a funcionar ou não escuta nessa porta)"_s},
        {u"timeout expired"_s, u"o servidor não respondeu a tempo"_s},
        {u"could not translate host name"_s, u"o nome do servidor não é conhecido"_s},
        {u"No route to host"_s, u"a rede não chega ao servidor"_s},
        {u"Network is unreachable"_s, u"a rede não chega ao servidor"_s},
        {u"password authentication failed"_s, u"a palavra-passe foi recusada"_s},
        {u"no password supplied"_s, u"falta a palavra-passe"_s},
        {u"no pg_hba.conf entry"_s, u"o servidor não aceita ligações deste posto (veja o pg_hba.conf do servidor)"_s},
        {u"role \""_s, u"o utilizador não existe no servidor"_s},
        {u"too many connections"_s, u"o servidor já tem ligações a mais"_s},
        {u"the database system is starting up"_s, u"o servidor ainda está a arrancar"_s},
        {u"the database system is shutting down"_s, u"o servidor está a desligar-se"_s},
        {u"server closed the connection"_s, u"o servidor fechou a ligação"_s},
    };
    for (const auto& [english, words] : known)
        if (reason.contains(english, Qt::CaseInsensitive))
            return words;
    // When nothing is recognised, unreachableMessage leaves its first sentence without the colon
    // and explanation.
    return QString();
}

// Builds the text shown when no connection could be made. A reason naming a missing database gets
// a message of its own. Otherwise the recognised reason follows a colon, and the advice line
// depends on whether the reason mentions a password.
QString unreachableMessage(const PostgresLocation& where, const QString& reason)
{
    // Both words must appear, so a reason such as a missing role, which also says "does not
    // exist", falls through to the general message.
    if (reason.contains(u"does not exist"_s) && reason.contains(u"database"_s))
        return u"A base de dados «%1» não existe no servidor «%2».\n"
               u"Criar a base de dados é tarefa do administrador do servidor (veja o README)."_s.arg(where.database, where.server());
    const QString words = reasonInWords(reason);
    QString message = u"Não foi possível ligar ao servidor de bases de dados «%1» (base de dados «%2»)%3.\n"_s
                          .arg(where.server(), where.database, words.isEmpty() ? QString() : u": "_s + words);
    // Case-sensitive: both "password authentication failed" and "no password supplied" contain the
    // word and get the password advice.
    if (reason.contains(u"password"_s))
        message += u"Confirme o utilizador e a palavra-passe (variável PGPASSWORD ou o ficheiro «%1»)."_s.arg(postgresPasswordFile());
    else
        message += u"Verifique se o servidor está ligado e se este posto chega a ele pela rede; depois tente de novo."_s;
    return message;
}

// Only the date and the time of day are written, milliseconds included, and the value's time zone
// or offset is not. A time of 09:30:00 and 7 ms is written as 09:30:00.007 after the date.
QString canonicalDateTime(const QDateTime& value)
{
    return value.date().toString(u"yyyy-MM-dd"_s) + u' ' + value.time().toString(u"HH:mm:ss.zzz"_s);
}

// The value as the driver writes it into the statement: dates and times as text, so that nothing
// shifts them between time zones.
QVariant bindable(const QVariant& value)
{
    // Null and invalid values bind as a null value of string type, whatever the parameter's column
    // type.
    if (!value.isValid() || value.isNull())
        return QVariant(QMetaType::fromType<QString>());
    // Every integer width widens to 64 bits and both floating types to double, so what is bound
    // depends on the kind of value, not its width. Kinds not listed are sent as text.
    switch (value.metaType().id()) {
    case QMetaType::QDateTime: return canonicalDateTime(value.toDateTime());
    case QMetaType::QDate: return value.toDate().toString(u"yyyy-MM-dd"_s);
    case QMetaType::QTime: return value.toTime().toString(u"HH:mm:ss.zzz"_s);
    case QMetaType::Bool: return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong: return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float: return value.toDouble();
    case QMetaType::QByteArray: return value.toByteArray();
    default: return value.toString();
    }
}

// A value read from the server in the stored form the engine decodes: integers as 64 bits, a
// timestamp with the date and time stored, empty as invalid.
QVariant normalised(const QVariant& value)
{
    // Null and invalid values become an invalid QVariant, which the decoding in this file treats
    // as empty.
    if (!value.isValid() || value.isNull())
        return QVariant();
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort: return value.toLongLong();
    // The value is rebuilt from its date and time alone, dropping any zone or offset the driver
    // attached, so the wall-clock time stays as stored.
    case QMetaType::QDateTime: {
        const QDateTime read = value.toDateTime();
        return QDateTime(read.date(), read.time());
    }
    default: return value;
    }
}

// Maps the server's type number of a result column to a field type; columnType uses it when no
// declared type applies. A size is written only for the string kinds. All other kinds, and numbers
// not listed, give a size of 0.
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
        // A negative length, meaning none was reported, becomes 0.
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

// Maps a catalog type name to a field type for describe. The dialect's two domain names are
// checked so that graphic and small-integer columns keep their own kinds. An int4 or int8 column
// with identity becomes AutoInc. Names not listed give Unknown.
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

// How many '?' markers the statement holds outside its quotes.
int markerCount(const QString& sql)
{
    // Counts '?' outside single- or double-quoted runs. A doubled quote inside a string closes and
    // reopens the run, which leaves the count unchanged: SELECT ? WHERE a = 'it''s ?' gives 1. The
    // count sizes the statement's list of bound values.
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

// Gives the leading run of letters after any whitespace, lower-cased. A text that opens with
// anything else, such as a bracket, gives an empty word, so prepare sends it down the script path.
QString firstWord(const QString& sql)
{
    static const QRegularExpression word(u"^\\s*([A-Za-z]+)"_s);
    return word.match(sql).captured(1).toLower();
}

// The statements of a script, split at the semicolons outside quotes and brackets.
QStringList splitScript(const QString& script)
{
    // Builds statements from the tokenizer's tokens and cuts only at a token that is the ';'
    // symbol. Empty pieces, such as those from ';;' or a trailing ';', are dropped.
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

class PostgresStatement;

} // namespace

// ---------------------------------------------------------------------------------------------
// The connection and what every statement on it shares: transaction state, the busy wait, the
// statement that is still reading its rows.

class PostgresSession {
public:
    // The parsed location, used in every message and copied into the integrity check.
    PostgresLocation where;
    // The name under which the Qt connection is registered; database() looks it up by this name.
    QString qtName;
    // True between PostgresBackend::open and close. While it is false, ensureConnected refuses
    // every statement.
    bool open = false;
    // Set by connect and cleared by disconnect, so the next run connects again.
    bool connected = false;
    // connect increments it. Each statement keeps the value it was prepared under and prepares
    // again when the two differ.
    quint64 generation = 0; // a new connection prepares statements again
    // The total time a statement keeps retrying while another workstation holds a lock. Each
    // single try waits up to busyStepMs on the server.
    int busyMs = 5000;
    // Called by pause between tries when it is set; pausing keeps it from running inside itself.
    std::function<void()> whileWaiting;
    bool pausing = false;
    // Set by begin and cleared by commit, rollback and close. It chooses between BEGIN and a
    // savepoint, and a lost connection is never retried while it is set.
    bool inTransaction = false;
    bool transactionLost = false;   // the connection went away inside it
    bool transactionFailed = false; // a statement failed inside it: the server undid it
    // Written only by a write whose statement returns a row id and that actually returned a row.
    qint64 lastInsertId = 0;
    // Every live prepared statement registers here, so disconnect can drop all of their
    // server-side parts.
    QSet<PostgresStatement*> statements;
    // There is at most one such statement. beforeStatement makes it buffer its rest before any
    // other statement uses the connection.
    PostgresStatement* reading = nullptr; // has rows not yet read on the connection

    // The second argument false looks up the registered connection without opening it.
    QSqlDatabase database() const { return QSqlDatabase::database(qtName, false); }

    // True only when the session marked itself connected and both the Qt connection and its driver
    // report open. The error paths use it to tell a lost connection from a refused statement.
    bool alive() const
    {
        const QSqlDatabase db = database();
        return connected && db.isOpen() && db.driver() && db.driver()->isOpen();
    }

    void connect();
    void disconnect(); // after a loss: every statement forgets its server-side part
    void ensureConnected();
    void beforeStatement(PostgresStatement* statement);
    void pause();

    // Runs work; a lost connection outside a transaction is made again and work tried once more
    // when retry allows it (nothing was written).
    template <typename Work>
    void run(bool retry, Work&& work)
    {
        // There are at most two passes. After the first loss, work is tried again only when retry
        // is set, no transaction was open and this was the first attempt; otherwise the loss
        // becomes DatabaseUnavailable. Other exceptions pass through untouched.
        for (int attempt = 0;; ++attempt) {
            ensureConnected();
            try {
                work();
                return;
            } catch (const LostConnection&) {
                const bool wasInTransaction = inTransaction;
                disconnect();
                // A transaction cut by a loss is never retried: disconnect has marked it lost, so
                // ensureConnected refuses further work until commit or rollback clears it.
                if (!retry || wasInTransaction || attempt > 0)
                    throw DatabaseUnavailable(lostMessage());
            }
        }
    }

    // One statement of the server's SQL as written, no parameters; throws LostConnection.
    void execute(const QString& sql)
    {
        // Forward-only, since the result is never scrolled back. A failure goes to throwFailure,
        // which chooses between a lost connection, a busy server and an ordinary error.
        QSqlQuery query(database());
        query.setForwardOnly(true);
        if (!query.exec(sql)) {
            const QSqlError error = query.lastError();
            throwFailure(error, sql);
        }
    }

    // Runs several statements as one: all of them or none (a savepoint inside a transaction).
    void executeAtomically(const QStringList& statements)
    {
        const bool nested = inTransaction;
        // Outside a transaction the group gets its own BEGIN and COMMIT. Inside one it runs under
        // the klv_step savepoint, so a failure undoes only this group and the outer transaction
        // stays usable.
        execute(nested ? u"SAVEPOINT klv_step"_s : u"BEGIN"_s);
        try {
            for (const QString& statement : statements)
                execute(statement);
        } catch (...) {
            // The undo is sent only on a live connection, and the original exception is then
            // rethrown.
            if (alive())
                execute(nested ? u"ROLLBACK TO SAVEPOINT klv_step"_s : u"ROLLBACK"_s);
            // After ROLLBACK TO the savepoint still exists; releasing it keeps savepoints from
            // piling up within the transaction.
            if (nested && alive())
                execute(u"RELEASE SAVEPOINT klv_step"_s);
            throw;
        }
        execute(nested ? u"RELEASE SAVEPOINT klv_step"_s : u"COMMIT"_s);
    }

    // A dead connection, or a code starting with 08 or 57P, becomes LostConnection, which run
    // turns into a reconnect or DatabaseUnavailable. A busy code becomes ServerBusy so that
    // callers can wait and retry. Anything else becomes the EngineError built by errorFor.
    [[noreturn]] void throwFailure(const QSqlError& error, const QString& sql)
    {
        if (!alive() || error.nativeErrorCode().startsWith(u"08"_s) || error.nativeErrorCode().startsWith(u"57P"_s))
            throw LostConnection{};
        if (isBusy(error))
            throw ServerBusy(errorFor(error, sql).message());
        throw errorFor(error, sql);
    }

    // Names the server and database. It is used wherever a statement or transaction was cut by the
    // loss of the connection.
    QString lostMessage() const
    {
        return u"O servidor da base de dados «%1/%2» deixou de responder; a operação em curso não foi concluída.\n"
               u"Verifique se o servidor está a funcionar e se este posto chega a ele pela rede; depois tente de novo."_s
            .arg(where.server(), where.database);
    }

    // These three codes are treated as contention with another workstation. Callers wait and try
    // again until busyMs runs out.
    static bool isBusy(const QSqlError& error)
    {
        const QString code = error.nativeErrorCode();
        return code == u"55P03"_s || code == u"40P01"_s || code == u"40001"_s;
    }

    // Turns a server error into the text the user sees. Busy, duplicate-key and
    // aborted-transaction codes get fixed messages; any other error gets the server's first line
    // followed by the statement.
    static EngineError errorFor(const QSqlError& error, const QString& sql)
    {
        const QString code = error.nativeErrorCode();
        if (isBusy(error))
            return EngineError(u"Outro posto de trabalho está a ocupar a base de dados; nada foi gravado.\n"
                               u"Tente de novo dentro de momentos."_s);
        if (code == u"23505"_s)
            return EngineError(u"Violação de chave: já existe um registo com a mesma chave."_s);
        if (code == u"25P02"_s)
            return EngineError(u"Um erro anterior desfez a transacção em curso; nada do que ela gravou ficou guardado."_s);
        // The server's own text is preferred; the driver's text is used only when the server gave
        // none.
        const QString text = firstLine(error.databaseText().isEmpty() ? error.text() : error.databaseText());
        return EngineError(u"%1\nInstrução: %2"_s.arg(text, sql));
    }
};

namespace {

// A statement prepared on the server. Rows come one at a time; when another statement must run
// before all are read, the rest is read into memory first (the connection carries one result).
class PostgresStatement : public BackendStatement {
public:
    // m_bound gets one empty value per '?' marker, so parameterCount is known before any bind.
    // m_asksRowId records whether the text names the hidden row column, which readColumns uses to
    // show or hide that column.
    PostgresStatement(std::shared_ptr<PostgresSession> session, QString sql, bool returnsRowId,
                      QList<DeclaredColumn> declared = {})
        : m_session(std::move(session))
        , m_sql(std::move(sql))
        , m_kind(firstWord(m_sql))
        , m_returnsRowId(returnsRowId)
        , m_asksRowId(m_sql.contains(QLatin1StringView(postgresRowColumn), Qt::CaseInsensitive))
        , m_bound(markerCount(m_sql))
        , m_declared(std::move(declared))
    {
        // Registered before preparing, so a disconnect during preparation also reaches this
        // statement. It is removed again if construction throws, because the destructor will not
        // run then.
        m_session->statements.insert(this);
        try {
            // Preparation writes nothing, so run may make a lost connection again and prepare once
            // more, as long as no transaction is open.
            m_session->run(true, [this] {
                m_session->beforeStatement(this);
                prepareOnServer();
            });
        } catch (...) {
            m_session->statements.remove(this);
            throw;
        }
    }

    // Gives up being the session's reader, so beforeStatement never calls into a destroyed
    // statement.
    ~PostgresStatement() override
    {
        forgetReading();
        m_session->statements.remove(this);
    }

    // Decided by the first word alone. A write runs to its end at once and is not retried after a
    // loss; every other kind is read row by row.
    bool writes() const { return m_kind == u"insert"_s || m_kind == u"update"_s || m_kind == u"delete"_s; }

    // Binding while rows are being read or are buffered first resets the statement, dropping the
    // unread rows. An index outside the markers is ignored.
    void bind(int index, const QVariant& value) override
    {
        if (m_state != State::Idle)
            reset();
        if (index >= 0 && index < m_bound.size())
            m_bound[index] = value;
    }

    int parameterCount() const override { return int(m_bound.size()); }

    // An Idle statement is started first. A Buffered statement serves rows from memory and then
    // raises any error readRest deferred. A Running statement reads the next row from the server.
    // A loss recorded by dropServerPart or readRest is raised once, on the next call.
    bool next() override
    {
        if (m_state == State::Idle) {
            if (m_lost) {
                m_lost = false;
                throw DatabaseUnavailable(m_session->lostMessage());
            }
            start();
            // start leaves a write Idle, so next returns false for a write and there is nothing to
            // read.
            if (m_state == State::Idle)
                return false; // a write: done
        }
        if (m_state == State::Buffered) {
            if (m_buffer.isEmpty()) {
                m_state = State::Idle;
                // The error that stopped readRest is raised only after the rows read before it, in
                // the order the server sent them.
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
        // Reached both at the end of the rows and when the driver stops on an error; finishReading
        // tells the two apart.
        finishReading();
        return false;
    }

    // Drops unread rows, a pending error and a pending loss. The prepared query and the known
    // columns are kept for the next run.
    void reset() override
    {
        forgetReading();
        m_buffer.clear();
        m_deferred.reset();
        m_lost = false;
        m_state = State::Idle;
    }

    // A select's columns are known only once it has run, so asking before the first next runs it.
    // The rows it fetched are then served by next without running it again. A write reports 0
    // without running.
    int columnCount() const override
    {
        if (!m_columnsKnown && !writes())
            const_cast<PostgresStatement*>(this)->start();
        return int(m_columns.size());
    }

    QString columnName(int column) const override { return m_columns.value(column).name; }

    // The declared type of a table's own column (as the embedded engine gives it), else the
    // server's type of the value.
    FieldType columnType(int column, int* size) const override
    {
        // Catalog types apply only when the completed statement declared exactly as many columns
        // as the result has. A declared Unknown, or a count that differs, falls back to the
        // server's type number.
        if (m_declared.size() == m_columns.size() && m_declared[column].type != FieldType::Unknown) {
            if (size)
                *size = m_declared[column].size;
            return m_declared[column].type;
        }
        const Column c = m_columns.value(column);
        return typeFromOid(c.oid, c.length, size);
    }

    QVariant value(int column) const override { return m_current.value(column); }
    int changes() const override { return m_changes; }

    // The connection is gone: the server-side statement with it.
    void dropServerPart()
    {
        // Called by disconnect for every registered statement. A statement still in the middle of
        // its rows is marked lost; a Buffered one keeps its state, since its rows are already in
        // memory.
        if (m_state == State::Running) {
            m_state = State::Idle;
            m_lost = true; // rows were being read: the reader learns they stopped
        }
        if (m_session->reading == this)
            m_session->reading = nullptr;
        // The query belonged to the closed connection. With m_query empty, the next start prepares
        // again.
        m_query.reset();
    }

    // Another statement needs the connection: what is left of this result is read now.
    void readRest()
    {
        // Only a Running statement still has rows on the connection; afterwards it serves them
        // from m_buffer.
        if (m_state != State::Running)
            return;
        // Cleared first, so the session no longer counts this statement as holding the connection,
        // even if the reading below fails.
        m_session->reading = nullptr;
        while (m_query->next())
            m_buffer.append(currentRow());
        // On a dead connection the statement becomes Idle and lost: the rows buffered so far are
        // not served, and the next call to next raises DatabaseUnavailable. On a live one, a
        // running transaction is marked failed and the error is kept to raise after the buffered
        // rows.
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

private:
    // Idle means not running or finished, Running means rows are still on the connection, and
    // Buffered means the rest was read into m_buffer.
    enum class State { Idle, Running, Buffered };
    // source is the field's position in the driver's record. It differs from the column's own
    // position once the hidden row column has been skipped.
    struct Column {
        QString name;
        int source = 0;
        int oid = 0;
        int length = 0;
    };

    // Prepares on the current connection and records that connection's generation. The new query
    // replaces m_query only after a successful prepare, so a failed preparation leaves the old
    // generation in place and the next start tries again.
    void prepareOnServer()
    {
        auto query = std::make_unique<QSqlQuery>(m_session->database());
        query->setForwardOnly(true);
        // A statement the server refuses inside a transaction would undo the transaction: it is
        // tried under a savepoint.
        const bool nested = m_session->inTransaction;
        if (nested)
            m_session->execute(u"SAVEPOINT klv_step"_s);
        if (!query->prepare(m_sql)) {
            const QSqlError error = query->lastError();
            // The savepoint is undone only on a live connection; on a dead one, throwFailure
            // reports the loss.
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

    // Leaves the session's reader alone when another statement holds it.
    void forgetReading()
    {
        if (m_session->reading == this)
            m_session->reading = nullptr;
    }

    // Runs the statement: a write to its end (under a savepoint inside a transaction, so that a
    // failure or a lock held by another workstation leaves the transaction usable), a select to its
    // first row. Lost connections are made again unless a transaction or a write was cut.
    void start()
    {
        // Only reads are retried on a new connection. beforeStatement first makes any other reader
        // buffer its rows. A changed generation means the query was prepared on an earlier
        // connection, so it is prepared again.
        m_session->run(!writes(), [this] {
            m_session->beforeStatement(this);
            if (!m_query || m_generation != m_session->generation)
                prepareOnServer();
            execute();
        });
    }

    void execute()
    {
        // Only a write inside a transaction runs under a savepoint. Outside a transaction the
        // statement is its own transaction; a failed read inside one marks the transaction failed
        // instead.
        const bool guarded = writes() && m_session->inTransaction;
        // Measures the whole wait across all tries, which is compared with busyMs.
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            if (guarded)
                m_session->execute(u"SAVEPOINT klv_step"_s);
            // Every marker is bound on each try. A marker never bound goes through bindable as a
            // null value.
            for (int i = 0; i < m_bound.size(); ++i)
                m_query->bindValue(i, bindable(m_bound[i]));
            if (m_query->exec()) {
                if (writes()) {
                    finishWrite();
                    if (guarded)
                        m_session->execute(u"RELEASE SAVEPOINT klv_step"_s);
                    return;
                }
                // A select stops after executing. next then reads its rows one by one, and the
                // session records it as the reader.
                readColumns();
                m_state = State::Running;
                m_session->reading = this;
                return;
            }
            const QSqlError error = m_query->lastError();
            // A dead connection is reported before any savepoint is touched, since any statement
            // sent on it would fail too.
            if (!m_session->alive())
                throw LostConnection{};
            // With a savepoint, the failure is undone and the transaction stays usable. Without
            // one, a failure inside a transaction is marked, so later statements and commit
            // refuse.
            if (guarded) {
                m_session->execute(u"ROLLBACK TO SAVEPOINT klv_step"_s);
                m_session->execute(u"RELEASE SAVEPOINT klv_step"_s);
            } else if (m_session->inTransaction) {
                m_session->transactionFailed = true;
            }
            // Waits and tries again only when the busy failure left the transaction usable
            // (guarded, or no transaction open) and less than busyMs has passed since the first
            // try. With busyMs at 5000, tries go on until 5000 ms have passed, and then the busy
            // error is raised.
            if (PostgresSession::isBusy(error) && (guarded || !m_session->inTransaction) && waited.elapsed() < m_session->busyMs) {
                m_session->pause();
                continue;
            }
            m_session->throwFailure(error, m_sql);
        }
    }

    // Takes the first value of the last row the write returned as the inserted id, but keeps it
    // only for statements built to return the row id.
    void finishWrite()
    {
        qint64 id = 0;
        bool returned = false;
        while (m_query->next()) {
            id = m_query->value(0).toLongLong();
            returned = true;
        }
        if (m_query->lastError().isValid())
            m_session->throwFailure(m_query->lastError(), m_sql);
        if (m_returnsRowId && returned)
            m_session->lastInsertId = id;
        // The number of affected rows as the driver reports it; changes() returns it.
        m_changes = m_query->numRowsAffected();
        m_state = State::Idle;
    }

    // Done once per statement: the column layout from the first execution is kept across later
    // runs and reconnects.
    void readColumns()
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

    // Reads each visible column from its source position and normalises it, so integers come out
    // as 64 bits and timestamps without their zone.
    QVector<QVariant> currentRow() const
    {
        QVector<QVariant> row(m_columns.size());
        for (int c = 0; c < m_columns.size(); ++c)
            row[c] = normalised(m_query->value(m_columns[c].source));
        return row;
    }

    // A false from next means either the end of the rows or a failure; an error recorded on the
    // query marks a failure. A dead connection is given up here, because no run loop surrounds the
    // reading of rows.
    void finishReading()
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

    std::shared_ptr<PostgresSession> m_session;
    QString m_sql;
    QString m_kind;
    bool m_returnsRowId;
    bool m_asksRowId;
    // One value per marker, kept between runs; bind overwrites single entries.
    QVariantList m_bound;
    // Catalog types for the result's columns; it may be empty.
    QList<DeclaredColumn> m_declared;
    std::unique_ptr<QSqlQuery> m_query;
    // The session generation the current query was prepared under.
    quint64 m_generation = 0;
    State m_state = State::Idle;
    // Set when the connection went while rows remained; next raises it once.
    bool m_lost = false;
    QList<Column> m_columns;
    bool m_columnsKnown = false;
    QVector<QVariant> m_current;
    QList<QVector<QVariant>> m_buffer;
    // An error met by readRest, raised after the buffered rows.
    std::optional<EngineError> m_deferred;
    int m_changes = 0;
};

// Statements the server does not prepare (tables, indexes, settings): run as written, several of
// them as one.
class PostgresScript : public BackendStatement {
public:
    // The text is split once. An empty script is refused here, so next can rely on a first
    // statement.
    PostgresScript(std::shared_ptr<PostgresSession> session, const QString& sql)
        : m_session(std::move(session)), m_statements(splitScript(sql))
    {
        if (m_statements.isEmpty())
            throw EngineError(u"Instrução SQL vazia."_s);
    }

    void bind(int, const QVariant&) override { throw EngineError(u"Esta instrução não aceita parâmetros."_s); }
    int parameterCount() const override { return 0; }
    bool next() override
    {
        // A script that opens with SET counts as writing nothing and may be retried after a lost
        // connection; any other script is not retried.
        const bool write = !m_statements.first().startsWith(u"SET "_s, Qt::CaseInsensitive);
        m_session->run(!write, [this] {
            // nullptr because the script holds no rows of its own, so any current reader buffers
            // its rest first.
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
                    // Only ServerBusy is retried: executeAtomically has already rolled back its
                    // savepoint or its own transaction, so the next try starts from the same
                    // state.
                    if (waited.elapsed() >= m_session->busyMs)
                        throw;
                    m_session->pause();
                }
            }
        });
        // A script never has rows; all of its work is done in this single call.
        return false;
    }
    void reset() override {}
    int columnCount() const override { return 0; }
    QString columnName(int) const override { return QString(); }
    FieldType columnType(int, int* size) const override
    {
        if (size)
            *size = 0;
        return FieldType::Unknown;
    }
    QVariant value(int) const override { return QVariant(); }
    int changes() const override { return 0; }

private:
    std::shared_ptr<PostgresSession> m_session;
    QStringList m_statements;
};

// Opens a connection of its own to the location, under a name no one else uses.
class OwnConnection {
public:
    // The counter gives each own connection a distinct name, so it never replaces another
    // registered connection.
    explicit OwnConnection(const PostgresLocation& where)
    {
        static std::atomic<int> counter = 0;
        m_name = u"klv-postgres-own#"_s + QString::number(++counter);
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QPSQL"_s, m_name);
        db.setHostName(where.host);
        db.setPort(where.port);
        db.setDatabaseName(where.database);
        db.setUserName(where.user);
        db.setConnectOptions(u"connect_timeout=%1"_s.arg(connectTimeoutSeconds));
        // A failure is kept as text instead of thrown; callers decide whether it is an error.
        m_open = db.open();
        if (!m_open)
            m_error = firstLine(db.lastError().databaseText().isEmpty() ? db.lastError().text() : db.lastError().databaseText());
    }
    // The handle lives in its own scope, so no QSqlDatabase copy is left when removeDatabase runs.
    ~OwnConnection()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    bool isOpen() const { return m_open; }
    const QString& error() const { return m_error; }
    QSqlDatabase database() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
    bool m_open = false;
    QString m_error;
};

// Reads every table through on a connection of its own; the server tells what it cannot read.
class PostgresIntegrityCheck : public IntegrityCheck {
public:
    explicit PostgresIntegrityCheck(PostgresLocation where) : m_where(std::move(where)) {}

    // Returns an empty text for a sound database, an unreachable server, a failed table list or a
    // cancelled check. Only a read the server fails with an XX code gives a description, naming
    // the first table where that happened.
    QString run() override
    {
        OwnConnection connection(m_where);
        if (!connection.isOpen())
            return QString(); // out of reach is not damage; the work itself will say so
        // Only ordinary tables of the current schema are listed, in name order.
        QSqlQuery tables(connection.database());
        if (!tables.exec(u"SELECT c.relname FROM pg_class c WHERE c.relkind = 'r' AND c.relnamespace = "
                         u"(SELECT oid FROM pg_namespace WHERE nspname = current_schema()) ORDER BY 1"_s))
            return QString();
        QStringList names;
        while (tables.next())
            names.append(tables.value(0).toString());
        for (const QString& table : std::as_const(names)) {
            // The flag is checked between tables, so a table already being counted is finished
            // first.
            if (m_cancelled)
                return QString();
            QSqlQuery read(connection.database());
            read.setForwardOnly(true);
            // count(*) makes the server go through the table's rows. The name is quoted for the
            // server.
            if (!read.exec(u"SELECT count(*) FROM "_s + postgresIdentifier(table))) {
                // Only the server's own kind of failure (XX: data it cannot read) is damage.
                if (read.lastError().nativeErrorCode().startsWith(u"XX"_s))
                    return u"tabela «%1»: %2"_s.arg(table, firstLine(read.lastError().databaseText()));
            }
        }
        return QString();
    }

    void cancel() override { m_cancelled = true; }

private:
    PostgresLocation m_where;
    std::atomic<bool> m_cancelled = false;
};

} // namespace

// ---- session --------------------------------------------------------------------------------

void PostgresSession::connect()
{
    // Opens the registered connection. A refusal becomes DatabaseUnavailable with the message
    // built from the client's reason.
    QSqlDatabase db = database();
    if (!db.open()) {
        const QSqlError error = db.lastError();
        throw DatabaseUnavailable(unreachableMessage(where, firstLine(error.databaseText().isEmpty() ? error.text() : error.databaseText())));
    }
    connected = true;
    // Every statement prepared on an earlier connection now sees a different generation and
    // prepares again.
    ++generation;
    try {
        // Each try waits at most busyStepMs for a lock held elsewhere, which lets the retry loops
        // pause between tries.
        execute(u"SET lock_timeout = %1"_s.arg(busyStepMs));
    } catch (const LostConnection&) {
        disconnect();
        throw DatabaseUnavailable(lostMessage());
    }
}

// Statements go first, so none keeps a query on the closed connection. Then the reader is cleared
// and the Qt connection is closed in its own scope. A transaction open at this point is marked
// lost until commit or rollback.
void PostgresSession::disconnect()
{
    for (PostgresStatement* statement : std::as_const(statements))
        statement->dropServerPart();
    reading = nullptr;
    {
        QSqlDatabase db = database();
        db.close();
    }
    connected = false;
    if (inTransaction)
        transactionLost = true;
}

void PostgresSession::ensureConnected()
{
    // Checked in this order: a closed backend, then a transaction cut by a loss, then a missing
    // connection, which is made again here.
    if (!open)
        throw EngineError(u"A base de dados não está aberta."_s);
    if (transactionLost)
        throw DatabaseUnavailable(lostMessage());
    if (!connected)
        connect();
}

void PostgresSession::beforeStatement(PostgresStatement* statement)
{
    // The connection carries one result at a time, so any other statement still holding rows reads
    // them into memory first.
    if (reading && reading != statement)
        reading->readRest();
    // After a failure inside a transaction, every further statement is refused until commit or
    // rollback clears the flag.
    if (transactionFailed)
        throw EngineError(u"Um erro anterior desfez a transacção em curso; nada do que ela gravou ficou guardado."_s);
}

void PostgresSession::pause()
{
    // A wait within a wait (the pause ran code that writes) does not pause again: it only sleeps.
    if (whileWaiting && !pausing) {
        // While whileWaiting runs, pausing is set, so a wait it starts itself falls back to
        // sleeping. Exceptions it throws are swallowed, so the wait goes on.
        pausing = true;
        try {
            whileWaiting();
        } catch (...) {
        }
        pausing = false;
    } else {
        // A quarter of busyStepMs, which is 25 ms with the value above.
        std::this_thread::sleep_for(std::chrono::milliseconds(busyStepMs / 4));
    }
}

// ---- backend --------------------------------------------------------------------------------

PostgresBackend::PostgresBackend() : m_session(std::make_shared<PostgresSession>())
{
}

PostgresBackend::~PostgresBackend()
{
    // Closing also disconnects and removes the registered connection.
    close();
}

QString PostgresBackend::name() const
{
    return u"PostgreSQL"_s;
}

// Closes any earlier database, registers a new Qt connection and connects. It then makes sure the
// collation and the two domains the dialect relies on exist, creating those that are missing. Any
// failure closes again, so a failed open leaves the backend closed.
void PostgresBackend::open(const QString& location, const QString& connectionName)
{
    close();
    const PostgresLocation where = PostgresLocation::parse(location);
    checkPostgresPasswordFile();
    static std::atomic<int> counter = 0;
    m_session->where = where;
    // The counter keeps the registered name distinct across repeated opens with the same
    // connectionName.
    m_session->qtName = connectionName + u"#pg"_s + QString::number(++counter);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QPSQL"_s, m_session->qtName);
        db.setHostName(where.host);
        db.setPort(where.port);
        db.setDatabaseName(where.database);
        db.setUserName(where.user);
        db.setConnectOptions(u"connect_timeout=%1;application_name=klv"_s.arg(connectTimeoutSeconds));
    }
    m_session->open = true;
    try {
        m_session->connect();
        // What the dialect's tables need: the collation that ignores case, the types of their own.
        QSqlQuery present(m_session->database());
        // A single query counts each of the three objects; a count of 0 means the object is
        // missing.
        if (!present.exec(u"SELECT (SELECT count(*) FROM pg_collation WHERE collname = '%1'), "
                          u"(SELECT count(*) FROM pg_type WHERE typname = '%2'), (SELECT count(*) FROM pg_type WHERE typname = '%3')"_s
                              .arg(QLatin1StringView(postgresTextCollation), QLatin1StringView(postgresGraphicType),
                                   QLatin1StringView(postgresSmallIntType)))
            || !present.next())
            throw EngineError(u"O servidor «%1» não respondeu: %2"_s.arg(where.server(), firstLine(present.lastError().databaseText())));
        const QStringList missing = {
            present.value(0).toInt() ? QString()
                                     : u"CREATE COLLATION IF NOT EXISTS %1 (provider = icu, locale = 'und-u-ks-level2', "
                                       u"deterministic = false)"_s.arg(QLatin1StringView(postgresTextCollation)),
            present.value(1).toInt() ? QString() : u"CREATE DOMAIN %1 AS bytea"_s.arg(QLatin1StringView(postgresGraphicType)),
            present.value(2).toInt() ? QString() : u"CREATE DOMAIN %1 AS integer"_s.arg(QLatin1StringView(postgresSmallIntType))};
        // Frees the result before the same connection runs the creating statements.
        present.finish();
        // Each missing object is created on its own, so a refusal for one does not stop the
        // others.
        for (const QString& statement : missing) {
            try {
                if (!statement.isEmpty())
                    m_session->execute(statement);
            } catch (const EngineError&) {
                // Made meanwhile by another workstation; a server that refuses says so at the first table.
            }
        }
    } catch (const LostConnection&) {
        const QString message = m_session->lostMessage();
        close();
        throw EngineError(message);
    } catch (...) {
        close();
        throw;
    }
}

void PostgresBackend::close()
{
    // Closing twice does nothing.
    if (!m_session->open)
        return;
    // The catalog statements are destroyed while the session still exists, and each one removes
    // itself from its registry.
    m_columnsOf.reset();
    m_indexesOf.reset();
    m_tables.reset();
    m_session->inTransaction = false;
    m_session->disconnect();
    m_session->transactionLost = false;
    m_session->transactionFailed = false;
    m_session->open = false;
    QSqlDatabase::removeDatabase(m_session->qtName);
    // Statements still held elsewhere belong to the old connection; a new session serves the next open.
    auto busyMs = m_session->busyMs;
    auto whileWaiting = m_session->whileWaiting;
    // busyMs and whileWaiting, set by setBusyWait, carry over into the new session; everything
    // else starts fresh.
    m_session = std::make_shared<PostgresSession>();
    m_session->busyMs = busyMs;
    m_session->whileWaiting = whileWaiting;
}

bool PostgresBackend::isOpen() const
{
    return m_session->open;
}

QString PostgresBackend::location() const
{
    return m_session->open ? m_session->where.text() : QString();
}

// Uses a connection of its own and leaves the session untouched. A missing database gives false,
// and any other failure to connect throws. The database counts as present only if its current
// schema holds a table, so an empty database also gives false.
bool PostgresBackend::databaseExists(const QString& location) const
{
    const PostgresLocation where = PostgresLocation::parse(location);
    checkPostgresPasswordFile();
    OwnConnection connection(where);
    if (!connection.isOpen()) {
        if (connection.error().contains(u"does not exist"_s) && connection.error().contains(u"database"_s))
            return false;
        throw DatabaseUnavailable(unreachableMessage(where, connection.error()));
    }
    QSqlQuery tables(connection.database());
    if (!tables.exec(u"SELECT count(*) FROM pg_class WHERE relkind IN ('r', 'p') AND relnamespace = "
                     u"(SELECT oid FROM pg_namespace WHERE nspname = current_schema())"_s)
        || !tables.next())
        throw DatabaseUnavailable(unreachableMessage(where, firstLine(tables.lastError().databaseText())));
    return tables.value(0).toLongLong() > 0;
}

std::unique_ptr<IntegrityCheck> PostgresBackend::integrityCheck() const
{
    if (!m_session->open)
        throw EngineError(u"A base de dados não está aberta."_s);
    // The check gets only the location and opens its own connection when it runs.
    return std::make_unique<PostgresIntegrityCheck>(m_session->where);
}

void PostgresBackend::setBusyWait(int totalMs, std::function<void()> whileWaiting)
{
    // Both values are kept across close, which copies them into the new session.
    m_session->busyMs = totalMs;
    m_session->whileWaiting = std::move(whileWaiting);
}

TranslatedSql PostgresBackend::translate(const QString& localSql) const
{
    return translateToPostgres(localSql);
}

std::unique_ptr<BackendStatement> PostgresBackend::prepare(const QString& nativeSql)
{
    if (!m_session->open)
        throw EngineError(u"A base de dados não está aberta."_s);
    // Only statements opening with these words are prepared on the server; anything else, such as
    // CREATE or SET, runs as a script.
    static const QStringList prepared{u"select"_s, u"with"_s, u"values"_s, u"insert"_s, u"update"_s, u"delete"_s};
    if (!prepared.contains(firstWord(nativeSql)))
        return std::make_unique<PostgresScript>(m_session, nativeSql);
    // The completion uses the table descriptions from the catalog. It tells whether the statement
    // returns a row id and gives the declared column types.
    const CompletedSql completed = completeWithCatalog(nativeSql, [this](const QString& table) { return describe(table, false); });
    return std::make_unique<PostgresStatement>(m_session, completed.sql, completed.returnsRowId, completed.declaredColumns);
}

// Each catalog query is prepared once per session and kept in its slot. reset drops any rows left
// from the previous use.
BackendStatement& PostgresBackend::catalogStatement(std::unique_ptr<BackendStatement>& slot, const QString& sql)
{
    if (!slot)
        slot = std::make_unique<PostgresStatement>(m_session, sql, false);
    slot->reset();
    return *slot;
}

std::optional<PostgresTable> PostgresBackend::describe(const QString& storedName, bool withIndexes)
{
    if (!m_session->open)
        throw EngineError(u"A base de dados não está aberta."_s);
    // The name becomes a stored table name and then the server's spelling of it, and the catalog
    // is matched on the result.
    const QString stored = postgresStoredName(storedTableName(storedName));
    const QString inSchema = u"c.relname = ? AND c.relkind IN ('r', 'p') AND c.relnamespace = "
                             u"(SELECT oid FROM pg_namespace WHERE nspname = current_schema())"_s;
    BackendStatement& columns = catalogStatement(
        m_columnsOf,
        u"SELECT a.attname, coalesce(col_description(c.oid, a.attnum), a.attname::text), t.typname, a.atttypmod, "
        u"a.attnotnull, a.attidentity <> '', coalesce(obj_description(c.oid, 'pg_class'), c.relname::text) "
        u"FROM pg_class c JOIN pg_attribute a ON a.attrelid = c.oid JOIN pg_type t ON t.oid = a.atttypid WHERE "_s
            + inSchema + u" AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum"_s);
    columns.bind(0, stored);
    PostgresTable described;
    QHash<QString, QString> declared; // stored column name -> declared spelling
    bool found = false;
    // Each row is one column, in attribute order. The table's declared name comes from its
    // comment, else from its stored name, and is the same on every row.
    while (columns.next()) {
        found = true;
        described.info.name = columns.value(6).toString();
        const QString storedColumn = columns.value(0).toString();
        // The hidden row column is recorded but not listed among the table's columns.
        if (storedColumn == QLatin1StringView(postgresRowColumn)) {
            described.hasRowId = true;
            continue;
        }
        ColumnInfo column;
        column.name = columns.value(1).toString();
        column.type = typeFromCatalog(columns.value(2).toString(), columns.value(5).toBool());
        const int modifier = columns.value(3).toInt();
        // For a string column the catalog modifier is 4 more than the declared length: a modifier
        // of 34 gives size 30. A modifier of -1, meaning no length, gives 0.
        column.size = column.type == FieldType::String && modifier > 4 ? modifier - 4 : 0;
        // An identity column is never reported as not-null, since the server numbers it when no
        // value is given.
        column.notNull = columns.value(4).toBool() && column.type != FieldType::AutoInc;
        described.info.columns.append(column);
        described.storedColumns.append(storedColumn);
        declared.insert(storedColumn, column.name);
    }
    // No rows means the current schema has no such table.
    if (!found)
        return std::nullopt;
    if (!withIndexes)
        return described;

    BackendStatement& indexes = catalogStatement(
        m_indexesOf,
        u"SELECT i.relname, coalesce(obj_description(i.oid, 'pg_class'), i.relname::text), x.indisunique, "
        u"x.indisprimary, x.indexprs IS NOT NULL, array_to_string(ARRAY(SELECT a.attname FROM unnest(x.indkey::int2[]) "
        u"WITH ORDINALITY AS k(attnum, position) JOIN pg_attribute a ON a.attrelid = x.indrelid AND a.attnum = k.attnum "
        u"ORDER BY k.position), ',') FROM pg_class c JOIN pg_index x ON x.indrelid = c.oid "
        u"JOIN pg_class i ON i.oid = x.indexrelid WHERE "_s
            + inSchema + u" ORDER BY i.relname"_s);
    indexes.bind(0, stored);
    const QString keyIndex = stored + u"$key"_s;
    while (indexes.next()) {
        if (indexes.value(3).toBool() || indexes.value(4).toBool())
            continue; // the row identity's own index; an index over expressions gives no order
        QStringList fields;
        // Stored column names are turned back into declared spellings. A name not among the
        // columns, such as the hidden row column, stays as it is.
        for (const QString& part : indexes.value(5).toString().split(u',', Qt::SkipEmptyParts))
            fields.append(declared.value(part, part));
        // A trailing hidden row column is dropped, so an index over NOME plus the row column lists
        // only NOME.
        if (!fields.isEmpty() && fields.last() == QLatin1StringView(postgresRowColumn))
            fields.removeLast();
        // The index named after the stored table with "$key" added is the primary key; it is kept
        // out of the index list.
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

std::optional<TableInfo> PostgresBackend::describeTable(const QString& storedName)
{
    const std::optional<PostgresTable> described = describe(storedName, true);
    if (!described)
        return std::nullopt;
    return described->info;
}

QStringList PostgresBackend::tableNames()
{
    // Declared names from the table comments, ordered by stored name; that order can differ from
    // the alphabetical order of the names returned.
    BackendStatement& tables = catalogStatement(
        m_tables, u"SELECT coalesce(obj_description(c.oid, 'pg_class'), c.relname::text) FROM pg_class c "
                  u"WHERE c.relkind IN ('r', 'p') AND c.relnamespace = (SELECT oid FROM pg_namespace WHERE nspname = "
                  u"current_schema()) ORDER BY c.relname"_s);
    QStringList names;
    while (tables.next())
        names.append(tables.value(0).toString());
    return names;
}

QString PostgresBackend::rowIdColumn() const
{
    return QString::fromLatin1(postgresRowColumn);
}

qint64 PostgresBackend::lastInsertId()
{
    return m_session->lastInsertId;
}

QString PostgresBackend::quoteIdentifier(const QString& identifier) const
{
    return postgresIdentifier(identifier);
}

QString PostgresBackend::textCollation() const
{
    return u" COLLATE "_s + QLatin1StringView(postgresTextCollation);
}

QString PostgresBackend::limitClause(int rows) const
{
    return u" LIMIT "_s + QString::number(rows);
}

// The column's own index gives the range (everything from the text up to the text followed by the
// highest character the collation knows); the first characters, compared under the same collation,
// decide.
QList<SqlCondition> PostgresBackend::startsWithIgnoringCase(const QString& column, const QString& text, bool whole) const
{
    const QString collated = column + textCollation();
    // Empty text matches every value that is not null.
    if (text.isEmpty())
        return {{column + u" IS NOT NULL"_s, {}}};
    // whole compares the entire value under the case-ignoring collation.
    if (whole)
        return {{collated + u" = ?"_s, {text}}};
    // Counted in code points, as substr counts characters: a character outside the basic plane
    // counts as 1 although it takes two QChars.
    const qsizetype characters = text.toUcs4().size();
    return {{collated + u" >= ? AND "_s + collated + u" < (? || chr(65535)) AND substr("_s + column + u", 1, "_s
                 + QString::number(characters) + u')' + textCollation() + u" = ?"_s,
             {text, text, text}}};
}

SqlCondition PostgresBackend::startsWith(const QString& column, const QString& text) const
{
    // Case-sensitive: the prefix of the same length is compared under the C collation.
    return {u"substr("_s + column + u", 1, "_s + QString::number(text.toUcs4().size()) + u") COLLATE \"C\" = ?"_s, {text}};
}

SqlCondition PostgresBackend::equalsExactly(const QString& column, const QString& text) const
{
    return {column + u" COLLATE \"C\" = ?"_s, {text}};
}

SqlCondition PostgresBackend::contains(const QString& column, const QString& text) const
{
    // strpos finds the text anywhere in the value, exactly as written; 0 means not found.
    return {u"strpos("_s + column + u" COLLATE \"C\", ?) > 0"_s, {text}};
}

// The sequence behind an identity column, as the server names it (quoted where needed).
QString PostgresBackend::sequenceOf(const QString& table, const QString& storedColumn)
{
    auto name = prepare(u"SELECT pg_get_serial_sequence(?, ?)"_s);
    // The table is passed quoted, since the server parses the first argument as a possibly quoted
    // name; the column is passed as stored.
    name->bind(0, postgresIdentifier(table));
    name->bind(1, storedColumn);
    QString sequence;
    while (name->next())
        sequence = name->value(0).toString();
    // An empty answer, including a null one, means the server numbers nothing in this column.
    if (sequence.isEmpty())
        throw EngineError(u"A coluna «%1» de «%2» não é numerada pelo servidor."_s.arg(storedColumn, table));
    return sequence;
}

// Gives the number the first identity column would get next, without drawing it from the sequence:
// the larger of the sequence's next value and one past the highest stored value. With the sequence
// called at 10 and a highest row of 15, the result is 16. A table without an identity column gives
// 0.
qint64 PostgresBackend::nextAutoIncrement(const QString& storedTable)
{
    const std::optional<PostgresTable> table = describe(storedTable, false);
    if (!table)
        throw EngineError(u"A tabela «%1» não existe na base de dados «%2»."_s.arg(storedTable, location()));
    for (int c = 0; c < table->info.columns.size(); ++c) {
        if (table->info.columns[c].type != FieldType::AutoInc)
            continue;
        const QString column = postgresIdentifier(table->storedColumns[c]);
        auto next = prepare(u"SELECT greatest(CASE WHEN is_called THEN last_value + 1 ELSE last_value END, "
                            u"(SELECT coalesce(max(%1), 0) + 1 FROM %2)) FROM %3"_s
                                .arg(column, postgresIdentifier(table->info.name), sequenceOf(table->info.name, table->storedColumns[c])));
        // Stays 1 if the query returns no row.
        qint64 number = 1;
        while (next->next())
            number = next->value(0).toLongLong();
        return number;
    }
    return 0;
}

// Rows copied with their own numbers leave the identity's sequence behind: it goes past the highest
// (the hidden row identity's too).
void PostgresBackend::followAutoIncrement(const QString& storedTable, qint64 atLeast)
{
    const std::optional<PostgresTable> table = describe(storedTable, false);
    if (!table)
        throw EngineError(u"A tabela «%1» não existe na base de dados «%2»."_s.arg(storedTable, location()));
    QList<QPair<QString, qint64>> identities; // stored column, lowest next number
    for (int c = 0; c < table->info.columns.size(); ++c)
        if (table->info.columns[c].type == FieldType::AutoInc)
            identities.append({table->storedColumns[c], atLeast});
    if (table->hasRowId)
        identities.append({QString::fromLatin1(postgresRowColumn), 0});
    // Each sequence is set so that its next number is the largest of atLeast, one past the highest
    // stored value, and 1; the false argument makes the set value the next one handed out. With a
    // maximum of 40 and atLeast 25, the next number is 41. The hidden row column has a floor of 0,
    // so only its stored maximum counts.
    for (const auto& [column, floor] : std::as_const(identities)) {
        auto follow = prepare(u"SELECT setval(?::regclass, greatest((SELECT coalesce(max(%1), 0) + 1 FROM %2), ?, 1), false)"_s
                                  .arg(postgresIdentifier(column), postgresIdentifier(table->info.name)));
        follow->bind(0, sequenceOf(table->info.name, column));
        follow->bind(1, floor);
        // The loop only drains the result of the setval call.
        while (follow->next()) {
        }
    }
}

void PostgresBackend::begin()
{
    // Nesting is refused. BEGIN goes through run with retry, since nothing has been written yet,
    // and the flags are set only once it succeeds.
    if (m_session->inTransaction)
        throw EngineError(u"Já há uma transacção em curso."_s);
    m_session->run(true, [this] {
        m_session->beforeStatement(nullptr);
        m_session->execute(u"BEGIN"_s);
    });
    m_session->inTransaction = true;
    m_session->transactionLost = false;
    m_session->transactionFailed = false;
}

void PostgresBackend::commit()
{
    // Order matters here. A lost transaction is reported without sending anything. Any reader
    // first frees the connection. A failed transaction is rolled back and reported. Only after
    // that is COMMIT sent. The transaction state is cleared on every path, so the next begin is
    // accepted.
    PostgresSession& session = *m_session;
    if (!session.inTransaction)
        return;
    const bool lost = session.transactionLost;
    const bool failed = session.transactionFailed;
    auto finish = [&session] {
        session.inTransaction = false;
        session.transactionLost = false;
        session.transactionFailed = false;
    };
    if (lost) {
        finish();
        throw DatabaseUnavailable(session.lostMessage());
    }
    if (session.reading)
        session.reading->readRest();
    if (failed) {
        if (session.alive())
            session.database().rollback();
        finish();
        throw EngineError(u"Um erro anterior desfez a transacção em curso; nada do que ela gravou ficou guardado."_s);
    }
    QSqlDatabase db = session.database();
    if (db.commit()) {
        finish();
        return;
    }
    const QSqlError error = db.lastError();
    const bool alive = session.alive();
    finish();
    if (!alive) {
        // The session is given up so the next statement connects again.
        session.disconnect();
        throw DatabaseUnavailable(session.lostMessage());
    }
    // The server answered that it undid the transaction (a deferred failure): nothing was stored.
    throw PostgresSession::errorFor(error, u"COMMIT"_s);
}

void PostgresBackend::rollback()
{
    PostgresSession& session = *m_session;
    if (!session.inTransaction)
        return;
    // The flags are cleared before anything is sent, so the transaction counts as ended even if
    // the rollback fails.
    session.inTransaction = false;
    const bool lost = session.transactionLost;
    session.transactionLost = false;
    session.transactionFailed = false;
    // A transaction cut by a lost connection needs nothing sent.
    if (lost || !session.alive())
        return; // the server undid it when the connection went
    if (session.reading)
        session.reading->readRest();
    // A rollback that fails on a dead connection disconnects, so the next statement connects
    // again; on a live connection a failure changes nothing.
    if (!session.database().rollback() && !session.alive())
        session.disconnect();
}

// Turns a typed value into the form stored for a field of the given type. A date given for a
// DateTime field becomes the start of that day, and Date and Time fields take their part from a
// date-time. Text counts as true only for "True" in any case or "1". Null and invalid values give
// an invalid QVariant.
QVariant PostgresBackend::encode(const QVariant& typed, FieldType type) const
{
    if (typed.isNull() || !typed.isValid())
        return QVariant();
    switch (type) {
    case FieldType::DateTime:
        if (typed.metaType().id() == QMetaType::QDate)
            return typed.toDate().startOfDay();
        return normalised(typed.toDateTime());
    case FieldType::Date:
        return typed.metaType().id() == QMetaType::QDateTime ? typed.toDateTime().date() : typed.toDate();
    case FieldType::Time:
        return typed.metaType().id() == QMetaType::QDateTime ? typed.toDateTime().time() : typed.toTime();
    case FieldType::Boolean:
        if (typed.metaType().id() == QMetaType::QString)
            return typed.toString().compare(u"True"_s, Qt::CaseInsensitive) == 0 || typed.toString() == u"1"_s;
        return typed.toBool();
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc:
        return typed.toLongLong();
    case FieldType::Float:
        return typed.toDouble();
    case FieldType::Graphic:
    case FieldType::Blob:
        return typed.toByteArray();
    default:
        return typed.toString();
    }
}

// The reverse of encode. It accepts the forms a value may come in from the driver: a date-time, a
// date, a time or text in several layouts.
QVariant PostgresBackend::decode(const QVariant& stored, FieldType type) const
{
    if (stored.isNull() || !stored.isValid())
        return QVariant();
    switch (type) {
    case FieldType::DateTime:
    case FieldType::Date:
    case FieldType::Time: {
        QDateTime moment;
        switch (stored.metaType().id()) {
        case QMetaType::QDateTime: moment = normalised(stored).toDateTime(); break;
        case QMetaType::QDate: moment = stored.toDate().startOfDay(); break;
        case QMetaType::QTime:
            if (type == FieldType::Time)
                return stored.toTime();
            // A time alone, read for a date-time or date field, is placed on a fixed base date.
            moment = QDateTime(QDate(1899, 12, 30), stored.toTime());
            break;
        default: {
            const QString text = stored.toString();
            // The layouts are tried in order and the first that parses wins; text that fits none
            // leaves the moment invalid.
            for (const QString& format : {u"yyyy-MM-dd HH:mm:ss.zzz"_s, u"yyyy-MM-dd HH:mm:ss"_s, u"yyyy-MM-ddTHH:mm:ss.zzz"_s,
                                          u"yyyy-MM-ddTHH:mm:ss"_s, u"yyyy-MM-dd"_s})
                if (moment = QDateTime::fromString(text, format); moment.isValid())
                    break;
            // A Time field whose text has no date is parsed as a time, with or without
            // milliseconds.
            if (!moment.isValid() && type == FieldType::Time) {
                QTime time = QTime::fromString(text, u"HH:mm:ss.zzz"_s);
                return time.isValid() ? time : QTime::fromString(text, u"HH:mm:ss"_s);
            }
        }
        }
        // Date and Time fields keep only their part of the moment; an invalid moment gives an
        // invalid date or time.
        if (type == FieldType::Date)
            return moment.date();
        if (type == FieldType::Time)
            return moment.time();
        return moment;
    }
    case FieldType::Boolean:
        // Text booleans also accept "t", the server's own text for true.
        if (stored.metaType().id() == QMetaType::QString)
            return stored.toString().compare(u"True"_s, Qt::CaseInsensitive) == 0 || stored.toString() == u"t"_s
                || stored.toString() == u"1"_s;
        return stored.toBool();
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc:
        return stored.toLongLong();
    case FieldType::Float:
        return stored.toDouble();
    case FieldType::String:
    case FieldType::Memo:
        return stored.toString();
    default:
        return stored;
    }
}

} // namespace engine
