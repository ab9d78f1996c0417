// The connection to the server: connecting and connecting again, statements run as written, the
// busy wait, and failures in words.
#include "engine/postgres/PostgresSession.h"

#include "engine/DatabaseFailure.h"

#include "engine/postgres/PostgresStatement.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>
#include <thread>

using namespace Qt::StringLiterals;

namespace engine {

namespace {

// Why the client library could not connect, in words (its own text is English).
QString reasonInWords(const QString& reason)
{
    // The first entry whose English text occurs in the reason wins, so order matters; "role \""
    // catches messages such as role "x" does not exist.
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
    // An empty result makes postgresUnreachableMessage leave out the ": words" part and keep only
    // the general sentence.
    return QString();
}

} // namespace

// Example: "ERROR:  duplicate key (23505)\nDETAIL: ..." is trimmed, loses "ERROR:", is cut to
// "duplicate key (23505)", and the five-character code at its end is removed, giving "duplicate
// key".
QString postgresFirstLine(QString text)
{
    text = text.trimmed();
    for (const QString& prefix : {u"ERROR:"_s, u"FATAL:"_s, u"ERRO:"_s})
        if (text.startsWith(prefix))
            text = text.mid(prefix.size()).trimmed();
    text = text.section(u'\n', 0, 0).trimmed();
    static const QRegularExpression code(u"\\s*\\([0-9A-Z]{5}\\)$"_s);
    return text.remove(code);
}

QString postgresUnreachableMessage(const PostgresLocation& where, const QString& reason)
{
    // A missing database is checked before anything else, so that it is not reported as an
    // unreachable server.
    if (reason.contains(u"does not exist"_s) && reason.contains(u"database"_s))
        return u"A base de dados «%1» não existe no servidor «%2».\n"
               u"Criar a base de dados é tarefa do administrador do servidor (veja o README)."_s.arg(where.database,
                                                                                                     where.server());
    const QString words = reasonInWords(reason);
    QString message = u"Não foi possível ligar ao servidor de bases de dados «%1» (base de dados «%2»)%3.\n"_s.arg(
        where.server(), where.database, words.isEmpty() ? QString() : u": "_s + words);
    // Any reason that mentions a password points the user to PGPASSWORD or the password file.
    // Every other reason points to the server and the network.
    if (reason.contains(u"password"_s))
        message += u"Confirme o utilizador e a palavra-passe (variável PGPASSWORD ou o ficheiro «%1»)."_s.arg(
            postgresPasswordFile());
    else
        message +=
            u"Verifique se o servidor está ligado e se este posto chega a ele pela rede; depois tente de novo."_s;
    return message;
}

bool PostgresSession::alive() const
{
    const QSqlDatabase db = database();
    // The flag alone is not enough: the driver can find the connection closed after the session
    // believed it was open.
    return connected && db.isOpen() && db.driver() && db.driver()->isOpen();
}

void PostgresSession::connect()
{
    QSqlDatabase db = database();
    if (!db.open()) {
        const QSqlError error = db.lastError();
        throw DatabaseUnavailable(postgresUnreachableMessage(
            where, postgresFirstLine(error.databaseText().isEmpty() ? error.text() : error.databaseText())));
    }
    connected = true;
    // Raising the generation makes each statement prepare itself again in start(), because its
    // server-side part belonged to the old connection. Table descriptions are read again as well.
    ++generation;
    ++schemaGeneration;
    try {
        // The server waits at most one busy step for a lock, so a lock held by another workstation
        // fails fast and execute() can pause and retry until busyMs runs out. A loss here is
        // reported as DatabaseUnavailable, because run() catches LostConnection only around its
        // work.
        execute(u"SET lock_timeout = %1"_s.arg(postgresBusyStepMs));
    } catch (const LostConnection&) {
        disconnect();
        throw DatabaseUnavailable(lostMessage());
    }
}

void PostgresSession::disconnect()
{
    // Statements drop their server parts before the close. A statement that was reading rows is
    // marked lost, and its next next() reports it.
    for (PostgresStatement* statement : std::as_const(statements))
        statement->dropServerPart();
    reading = nullptr;
    {
        QSqlDatabase db = database();
        db.close();
    }
    connected = false;
    // A transaction cut by a loss stays marked, so ensureConnected refuses to carry on as if
    // nothing had happened.
    if (inTransaction)
        transactionLost = true;
}

void PostgresSession::ensureConnected()
{
    if (!open)
        throw EngineError(u"A base de dados não está aberta."_s);
    // The lost transaction is checked before connecting again, so work never continues silently on
    // a fresh connection without the transaction's writes.
    if (transactionLost)
        throw DatabaseUnavailable(lostMessage());
    if (!connected)
        connect();
}

void PostgresSession::beforeStatement(PostgresStatement* statement)
{
    // The connection carries one result at a time, so the statement still reading buffers its
    // remaining rows first. A script passes nullptr, which makes any reader buffer.
    if (reading && reading != statement)
        reading->readRest();
    if (transactionFailed)
        throw EngineError(undoneMessage());
}

// Failures inside whileWaiting are swallowed, so that the interface callback cannot break the
// retry loop.
void PostgresSession::pause()
{
    // A wait within a wait (the pause ran code that writes) does not pause again: it only sleeps.
    if (whileWaiting && !pausing) {
        pausing = true;
        try {
            whileWaiting();
        } catch (...) {
        }
        pausing = false;
    } else {
        // With no callback, or inside one, the wait is a sleep of a quarter step, 100 / 4 = 25 ms.
        std::this_thread::sleep_for(std::chrono::milliseconds(postgresBusyStepMs / 4));
    }
}

void PostgresSession::execute(const QString& sql)
{
    QSqlQuery query(database());
    query.setForwardOnly(true);
    if (!query.exec(sql)) {
        const QSqlError error = query.lastError();
        throwFailure(error, sql);
    }
}

// Every level uses the same savepoint name; RELEASE removes the most recent one, which keeps the
// nesting balanced.
void PostgresSession::executeAtomically(const QStringList& statements)
{
    const bool nested = inTransaction;
    execute(nested ? u"SAVEPOINT klv_step"_s : u"BEGIN"_s);
    try {
        for (const QString& statement : statements)
            execute(statement);
    } catch (...) {
        // Nothing is rolled back on a dead connection. The original failure is rethrown in every
        // case.
        if (alive())
            execute(nested ? u"ROLLBACK TO SAVEPOINT klv_step"_s : u"ROLLBACK"_s);
        if (nested && alive())
            execute(u"RELEASE SAVEPOINT klv_step"_s);
        throw;
    }
    execute(nested ? u"RELEASE SAVEPOINT klv_step"_s : u"COMMIT"_s);
}

void PostgresSession::throwFailure(const QSqlError& error, const QString& sql)
{
    // Codes in these classes count as a lost connection, just like a dead connection, so that
    // run() can reconnect.
    if (!alive() || error.nativeErrorCode().startsWith(u"08"_s) || error.nativeErrorCode().startsWith(u"57P"_s))
        throw LostConnection{};
    // Busy failures get their own exception type, which lets PostgresScript::next catch them and
    // retry until busyMs is spent.
    if (isBusy(error))
        throw ServerBusy(errorFor(error, sql).message(), ErrorKind::Busy, errorFor(error, sql).details());
    throw errorFor(error, sql);
}

QString PostgresSession::lostMessage() const
{
    return u"O servidor da base de dados «%1/%2» deixou de responder; a operação em curso não foi concluída.\n"
           u"Verifique se o servidor está a funcionar e se este posto chega a ele pela rede; depois tente de novo."_s
               .arg(where.server(), where.database);
}

QString PostgresSession::undoneMessage()
{
    return u"Um erro anterior desfez a transacção em curso; nada do que ela gravou ficou guardado."_s;
}

bool PostgresSession::isBusy(const QSqlError& error)
{
    const QString code = error.nativeErrorCode();
    // These codes are the ones the retry loops treat as temporary and try again.
    return code == u"55P03"_s || code == u"40P01"_s || code == u"40001"_s;
}

namespace {

// A failure the server tells by its code, said in the user's words: which table or field, what to do.
EngineError postgresFailure(const QString& code, const QString& text, const QString& sql)
{
    // An optional schema prefix is dropped: relation "public.items" gives "items". When nothing
    // matches, table and field are empty.
    static const QRegularExpression relation(u"relation \"(?:\\w+\\.)?([^\"]+)\""_s);
    static const QRegularExpression column(u"column \"([^\"]+)\""_s);
    const QString table = relation.match(text).captured(1);
    const QString field = column.match(text).captured(1);
    if (code == u"42P01"_s)
        return databaseFailure(ErrorKind::MissingTable, text, sql, table);
    if (code == u"42703"_s)
        return databaseFailure(ErrorKind::MissingColumn, text, sql, table, field);
    if (code.startsWith(u"23"_s))
        return databaseFailure(ErrorKind::Constraint, text, sql, table, field);
    if (code == u"25006"_s || code == u"42501"_s)
        return databaseFailure(ErrorKind::ReadOnly, text, sql);
    if (code == u"53100"_s)
        return databaseFailure(ErrorKind::DiskFull, text, sql);
    // A zero byte ends the text the driver sends, which leaves a quote open.
    if (code == u"22021"_s || code == u"22P05"_s || text.contains(u"unterminated quoted string"_s))
        return databaseFailure(ErrorKind::TextRefused, text, sql);
    return databaseFailure(ErrorKind::Other, text, sql);
}

} // namespace

// The database's own text is used when there is one, otherwise the driver's. Busy failures and
// duplicate keys are tested before postgresFailure so that they get their own messages.
EngineError PostgresSession::errorFor(const QSqlError& error, const QString& sql)
{
    const QString code = error.nativeErrorCode();
    const QString text = postgresFirstLine(error.databaseText().isEmpty() ? error.text() : error.databaseText());
    if (isBusy(error))
        return EngineError(u"Outro posto de trabalho está a ocupar a base de dados; nada foi gravado.\n"
                           u"Tente de novo dentro de momentos."_s,
                           ErrorKind::Busy, failureDetails(text, sql));
    if (code == u"23505"_s)
        return EngineError(u"Violação de chave: já existe um registo com a mesma chave."_s, ErrorKind::Constraint,
                           failureDetails(text, sql));
    // This error comes with the transaction-undone message only, without failure details.
    if (code == u"25P02"_s)
        return EngineError(undoneMessage());
    return postgresFailure(code, text, sql);
}

// ---- a connection of its own ------------------------------------------------------------------

PostgresOwnConnection::PostgresOwnConnection(const PostgresLocation& where)
{
    // The counter is atomic, so threads building connections at the same moment still get distinct
    // names.
    static std::atomic<int> counter = 0;
    m_name = u"klv-postgres-own#"_s + QString::number(++counter);
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QPSQL"_s, m_name);
    db.setHostName(where.host);
    db.setPort(where.port);
    db.setDatabaseName(where.database);
    db.setUserName(where.user);
    db.setConnectOptions(u"connect_timeout=%1"_s.arg(postgresConnectTimeoutSeconds));
    // A failure to connect is stored rather than thrown; callers read isOpen() and error().
    m_open = db.open();
    if (!m_open)
        m_error = postgresFirstLine(db.lastError().databaseText().isEmpty() ? db.lastError().text()
                                                                            : db.lastError().databaseText());
}

PostgresOwnConnection::~PostgresOwnConnection()
{
    {
        // The inner scope destroys this handle before removeDatabase, which expects no
        // QSqlDatabase object still referring to the name.
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

} // namespace engine
