// PostgreSQL backend: one QPSQL connection per workstation (see PostgresSession); statements
// prepared once on the server with values bound by position (PostgresStatement), completed with what
// the catalogs know (PostgresCompletion, PostgresCatalog).
#include "engine/postgres/PostgresBackend.h"

#include "engine/EngineError.h"
#include "engine/postgres/PostgresCatalog.h"
#include "engine/postgres/PostgresDialect.h"
#include "engine/postgres/PostgresIntegrityCheck.h"
#include "engine/postgres/PostgresSession.h"
#include "engine/postgres/PostgresStatement.h"
#include "engine/postgres/PostgresValues.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <atomic>

using namespace Qt::StringLiterals;

namespace engine {

PostgresBackend::PostgresBackend() : m_session(std::make_shared<PostgresSession>())
{
}

PostgresBackend::~PostgresBackend()
{
    close();
}

QString PostgresBackend::name() const
{
    return u"PostgreSQL"_s;
}

void PostgresBackend::open(const QString& location, const QString& connectionName)
{
    close();
    const PostgresLocation where = PostgresLocation::parse(location);
    checkPostgresPasswordFile();
    static std::atomic<int> counter = 0;
    m_session->where = where;
    m_session->qtName = connectionName + u"#pg"_s + QString::number(++counter);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QPSQL"_s, m_session->qtName);
        db.setHostName(where.host);
        db.setPort(where.port);
        db.setDatabaseName(where.database);
        db.setUserName(where.user);
        db.setConnectOptions(u"connect_timeout=%1;application_name=klv"_s.arg(postgresConnectTimeoutSeconds));
    }
    m_session->open = true;
    m_catalog = std::make_unique<PostgresCatalog>(m_session);
    try {
        m_session->connect();
        // What the dialect's tables need: the collation that ignores case, the types of their own.
        QSqlQuery present(m_session->database());
        if (!present.exec(
                u"SELECT (SELECT count(*) FROM pg_collation WHERE collname = '%1'), "
                u"(SELECT count(*) FROM pg_type WHERE typname = '%2'), (SELECT count(*) FROM pg_type WHERE typname = '%3')"_s
                    .arg(QLatin1StringView(postgresTextCollation), QLatin1StringView(postgresGraphicType),
                         QLatin1StringView(postgresSmallIntType)))
            || !present.next())
            throw EngineError(u"O servidor «%1» não respondeu: %2"_s.arg(
                where.server(), postgresFirstLine(present.lastError().databaseText())));
        const QStringList missing = {
            present.value(0).toInt()
                ? QString()
                : u"CREATE COLLATION IF NOT EXISTS %1 (provider = icu, locale = 'und-u-ks-level2', "
                  u"deterministic = false)"_s.arg(QLatin1StringView(postgresTextCollation)),
            present.value(1).toInt() ? QString()
                                     : u"CREATE DOMAIN %1 AS bytea"_s.arg(QLatin1StringView(postgresGraphicType)),
            present.value(2).toInt() ? QString()
                                     : u"CREATE DOMAIN %1 AS integer"_s.arg(QLatin1StringView(postgresSmallIntType))};
        present.finish();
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
        throw DatabaseUnavailable(message);
    } catch (...) {
        close();
        throw;
    }
}

void PostgresBackend::close()
{
    if (!m_session->open)
        return;
    m_catalog.reset();
    m_snapshot.reset();
    m_changeCounters.forget();
    m_session->inTransaction = false;
    m_session->disconnect();
    m_session->transactionLost = false;
    m_session->transactionFailed = false;
    m_session->open = false;
    QSqlDatabase::removeDatabase(m_session->qtName);
    // Statements still held elsewhere belong to the old connection; a new session serves the next open.
    auto busyMs = m_session->busyMs;
    auto whileWaiting = m_session->whileWaiting;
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

bool PostgresBackend::databaseExists(const QString& location) const
{
    const PostgresLocation where = PostgresLocation::parse(location);
    checkPostgresPasswordFile();
    PostgresOwnConnection connection(where);
    if (!connection.isOpen()) {
        if (connection.error().contains(u"does not exist"_s) && connection.error().contains(u"database"_s))
            return false;
        throw DatabaseUnavailable(postgresUnreachableMessage(where, connection.error()));
    }
    QSqlQuery tables(connection.database());
    if (!tables.exec(u"SELECT count(*) FROM pg_class WHERE relkind IN ('r', 'p') AND relnamespace = "
                     u"(SELECT oid FROM pg_namespace WHERE nspname = current_schema())"_s)
        || !tables.next())
        throw DatabaseUnavailable(
            postgresUnreachableMessage(where, postgresFirstLine(tables.lastError().databaseText())));
    return tables.value(0).toLongLong() > 0;
}

std::unique_ptr<IntegrityCheck> PostgresBackend::integrityCheck() const
{
    if (!m_session->open)
        throw EngineError(u"A base de dados não está aberta."_s);
    return std::make_unique<PostgresIntegrityCheck>(m_session->where);
}

void PostgresBackend::setBusyWait(int totalMs, std::function<void()> whileWaiting)
{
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
    static const QStringList prepared{u"select"_s, u"with"_s, u"values"_s, u"insert"_s, u"update"_s, u"delete"_s};
    if (!prepared.contains(postgresFirstWord(nativeSql)))
        return std::make_unique<PostgresScript>(m_session, nativeSql);
    const CompletedSql completed =
        completeWithCatalog(nativeSql, [this](const QString& table) { return describe(table, false); });
    return std::make_unique<PostgresStatement>(m_session, completed.sql, completed.returnsRowId,
                                               completed.declaredColumns);
}

std::optional<PostgresTable> PostgresBackend::describe(const QString& storedName, bool withIndexes)
{
    if (!m_catalog)
        throw EngineError(u"A base de dados não está aberta."_s);
    return m_catalog->describe(storedName, withIndexes);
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
    if (!m_catalog)
        throw EngineError(u"A base de dados não está aberta."_s);
    return m_catalog->tableNames();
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

QString PostgresBackend::holdsSameValue(const QString& column, FieldType type) const
{
    // Text compares byte for byte, whatever collation the column has.
    if (type == FieldType::String || type == FieldType::Memo)
        return column + u" COLLATE \"C\" IS NOT DISTINCT FROM ?"_s;
    return column + u" IS NOT DISTINCT FROM ?"_s;
}

QString PostgresBackend::textCollation() const
{
    return u" COLLATE "_s + QLatin1StringView(postgresTextCollation);
}

QString PostgresBackend::limitClause(int rows) const
{
    return u" LIMIT "_s + QString::number(rows);
}

// A round trip to the server costs as much as reading a few hundred rows: each page of a walk reads as
// many rows as the walk has read so far (the pages double), up to a size whose rows cost far more than
// the trip.
int PostgresBackend::walkPageRows(int walked) const
{
    return std::clamp(walked, 256, 8192);
}

// The column's own index gives the range (everything from the text up to the text followed by the
// highest character the collation knows); the first characters, compared under the same collation,
// decide.
QList<BoundSql> PostgresBackend::startsWithIgnoringCase(const QString& column, const QString& text, bool whole) const
{
    const QString collated = column + textCollation();
    if (text.isEmpty())
        return {{column + u" IS NOT NULL"_s, {}}};
    if (whole)
        return {{collated + u" = ?"_s, {text}}};
    const qsizetype characters = text.toUcs4().size();
    return {{collated + u" >= ? AND "_s + collated + u" < (? || chr(65535)) AND substr("_s + column + u", 1, "_s
                 + QString::number(characters) + u')' + textCollation() + u" = ?"_s,
             {text, text, text}}};
}

BoundSql PostgresBackend::startsWith(const QString& column, const QString& text) const
{
    return {u"substr("_s + column + u", 1, "_s + QString::number(text.toUcs4().size()) + u") COLLATE \"C\" = ?"_s,
            {text}};
}

BoundSql PostgresBackend::equalsExactly(const QString& column, const QString& text) const
{
    return {column + u" COLLATE \"C\" = ?"_s, {text}};
}

BoundSql PostgresBackend::contains(const QString& column, const QString& text) const
{
    return {u"strpos("_s + column + u" COLLATE \"C\", ?) > 0"_s, {text}};
}

// The sequence behind an identity column, as the server names it (quoted where needed).
QString PostgresBackend::sequenceOf(const QString& table, const QString& storedColumn)
{
    auto name = prepare(u"SELECT pg_get_serial_sequence(?, ?)"_s);
    name->bind(0, postgresIdentifier(table));
    name->bind(1, storedColumn);
    QString sequence;
    while (name->next())
        sequence = name->value(0).toString();
    if (sequence.isEmpty())
        throw EngineError(u"A coluna «%1» de «%2» não é numerada pelo servidor."_s.arg(storedColumn, table));
    return sequence;
}

qint64 PostgresBackend::nextAutoIncrement(const QString& storedTable)
{
    const std::optional<PostgresTable> table = describe(storedTable, false);
    if (!table)
        throw EngineError(u"A tabela «%1» não existe na base de dados «%2»."_s.arg(storedTable, location()));
    for (int c = 0; c < table->info.columns.size(); ++c) {
        if (table->info.columns[c].type != FieldType::AutoInc)
            continue;
        const QString column = postgresIdentifier(table->storedColumns[c]);
        auto next = prepare(
            u"SELECT greatest(CASE WHEN is_called THEN last_value + 1 ELSE last_value END, "
            u"(SELECT coalesce(max(%1), 0) + 1 FROM %2)) FROM %3"_s.arg(
                column, postgresIdentifier(table->info.name), sequenceOf(table->info.name, table->storedColumns[c])));
        qint64 number = 1;
        while (next->next())
            number = next->value(0).toLongLong();
        return number;
    }
    return 0;
}

// Rows copied with their own numbers leave the identity's sequence behind: it goes past the highest
// (the hidden row identity's too). The copy's rows are counted for the server's planner at once:
// until then it reads pages of a large table without its indexes.
void PostgresBackend::followAutoIncrement(const QString& storedTable, qint64 atLeast)
{
    const std::optional<PostgresTable> table = describe(storedTable, false);
    if (!table)
        throw EngineError(u"A tabela «%1» não existe na base de dados «%2»."_s.arg(storedTable, location()));
    prepare(u"ANALYZE "_s + postgresIdentifier(table->info.name))->next();
    QList<QPair<QString, qint64>> identities; // stored column, lowest next number
    for (int c = 0; c < table->info.columns.size(); ++c)
        if (table->info.columns[c].type == FieldType::AutoInc)
            identities.append({table->storedColumns[c], atLeast});
    if (table->hasRowId)
        identities.append({QString::fromLatin1(postgresRowColumn), 0});
    for (const auto& [column, floor] : std::as_const(identities)) {
        auto follow = prepare(
            u"SELECT setval(?::regclass, greatest((SELECT coalesce(max(%1), 0) + 1 FROM %2), ?, 1), false)"_s.arg(
                postgresIdentifier(column), postgresIdentifier(table->info.name)));
        follow->bind(0, sequenceOf(table->info.name, column));
        follow->bind(1, floor);
        while (follow->next()) {
        }
    }
}

// The server's snapshot (the transactions under way and the next to be numbered) changes whenever
// a transaction that writes begins or ends, ours included: unchanged, nobody has committed anything.
qint64 PostgresBackend::othersChangeCount()
{
    if (!m_session->open)
        return -1;
    if (!m_snapshot)
        m_snapshot = prepare(u"SELECT pg_current_snapshot()::text"_s);
    QString snapshot;
    while (m_snapshot->next())
        snapshot = m_snapshot->value(0).toString();
    return qint64(qHash(snapshot));
}

void PostgresBackend::trackChanges(const QStringList& storedTables)
{
    m_changeCounters.track(storedTables);
}

// One round trip: the snapshot and the table's counter together.
ChangeCounts PostgresBackend::changeCounts(const QString& storedTable)
{
    if (!m_session->open)
        return {-1, std::nullopt};
    if (const std::optional<PostgresChangeCounters::Counts> counts = m_changeCounters.counts(storedTable))
        return {qint64(qHash(counts->snapshot)), counts->table};
    return {othersChangeCount(), std::nullopt};
}

void PostgresBackend::begin()
{
    if (m_session->inTransaction)
        throw EngineError(u"Já há uma transacção em curso."_s);
    m_session->run(true, [this] {
        m_session->beforeStatement(nullptr);
        // One snapshot for the whole transaction, as SQLite gives: rows read after a write (the new
        // row's place, the page around it) hold no other workstation's commit made in between.
        m_session->execute(u"BEGIN ISOLATION LEVEL REPEATABLE READ"_s);
    });
    m_session->inTransaction = true;
    m_session->transactionLost = false;
    m_session->transactionFailed = false;
}

void PostgresBackend::commit()
{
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
        throw EngineError(PostgresSession::undoneMessage());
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
    session.inTransaction = false;
    ++session.schemaGeneration; // tables made or changed inside it are gone again
    const bool lost = session.transactionLost;
    session.transactionLost = false;
    session.transactionFailed = false;
    if (lost || !session.alive())
        return; // the server undid it when the connection went
    if (session.reading)
        session.reading->readRest();
    if (!session.database().rollback() && !session.alive())
        session.disconnect();
}

QVariant PostgresBackend::encode(const QVariant& typed, FieldType type) const
{
    return postgresEncode(typed, type);
}

QVariant PostgresBackend::decode(const QVariant& stored, FieldType type) const
{
    return postgresDecode(stored, type);
}

} // namespace engine
