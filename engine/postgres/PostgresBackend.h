// The server backend: a database on a PostgreSQL server, reached through Qt SQL's QPSQL driver.
#pragma once

#include "engine/Backend.h"
#include "engine/postgres/PostgresChangeCounters.h"
#include "engine/postgres/PostgresCompletion.h"
#include "engine/postgres/PostgresLocation.h"

#include <memory>

namespace engine {

class PostgresCatalog;
class PostgresSession;

class PostgresBackend : public Backend {
public:
    PostgresBackend();
    ~PostgresBackend() override;

    QString name() const override;
    // Connects to the server the location names; a database missing on the server, a server out of
    // reach or a password file others may read are told in words.
    void open(const QString& location, const QString& connectionName) override;
    void close() override;
    bool isOpen() const override;
    QString location() const override;
    // Whether the database exists on the server and holds tables; throws when the server is out of reach.
    bool databaseExists(const QString& location) const override;
    std::unique_ptr<IntegrityCheck> integrityCheck() const override;
    void setBusyWait(int totalMs, std::function<void()> whileWaiting) override;

    TranslatedSql translate(const QString& localSql) const override;
    std::unique_ptr<BackendStatement> prepare(const QString& nativeSql) override;

    std::optional<TableInfo> describeTable(const QString& storedName) override;
    QStringList tableNames() override;
    QString rowIdColumn() const override;
    qint64 lastInsertId() override;
    QString quoteIdentifier(const QString& identifier) const override;
    QString holdsSameValue(const QString& column, FieldType type) const override;
    QString textCollation() const override;
    QString limitClause(int rows) const override;
    int walkPageRows(int walked) const override;

    QList<BoundSql> startsWithIgnoringCase(const QString& column, const QString& text, bool whole) const override;
    BoundSql startsWith(const QString& column, const QString& text) const override;
    BoundSql equalsExactly(const QString& column, const QString& text) const override;
    BoundSql contains(const QString& column, const QString& text) const override;
    qint64 nextAutoIncrement(const QString& storedTable) override;
    void followAutoIncrement(const QString& storedTable, qint64 atLeast = 0) override;

    qint64 othersChangeCount() override;
    void trackChanges(const QStringList& storedTables) override;
    ChangeCounts changeCounts(const QString& storedTable) override;

    void begin() override;
    void commit() override;
    void rollback() override;

    QVariant encode(const QVariant& typed, FieldType type) const override;
    QVariant decode(const QVariant& stored, FieldType type) const override;

private:
    // The table's columns (and, when asked, its key and indexes) from the server's catalogs.
    std::optional<PostgresTable> describe(const QString& storedName, bool withIndexes);
    QString sequenceOf(const QString& table, const QString& storedColumn);

    std::shared_ptr<PostgresSession> m_session;
    std::unique_ptr<PostgresCatalog> m_catalog;
    std::unique_ptr<BackendStatement> m_snapshot;
    PostgresChangeCounters m_changeCounters{[this](const QString& sql) { return prepare(sql); }};
};

} // namespace engine
