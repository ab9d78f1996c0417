// The embedded default backend: one SQLite file in the database directory, on SQLite's C API (see
// SqliteSession, SqliteStatement, SqliteCatalog, SqliteValues, SqliteIntegrityCheck, SqliteDialect).
#pragma once

#include "engine/Backend.h"
#include "engine/sqlite/SqliteCatalog.h"
#include "engine/sqlite/SqliteChangeCounters.h"
#include "engine/sqlite/SqliteSession.h"

#include <functional>
#include <memory>

namespace engine {

// Members are built in declaration order, so m_session exists before m_changeCounters takes a
// reference to it, and close() resets the cached statements before the session is closed.
class SqliteBackend : public Backend {
public:
    // Joined to the directory by open() and databaseExists(); the directory is never created, only
    // checked.
    static constexpr const char* fileName = "klv.sqlite";

    SqliteBackend();
    ~SqliteBackend() override;

    QString name() const override;
    void open(const QString& directory, const QString& connectionName) override;
    void close() override;
    bool isOpen() const override { return m_session.isOpen(); }
    // The full path set by open(); it is empty before the first open, and close() leaves it in
    // place.
    QString location() const override { return m_file; }
    bool databaseExists(const QString& directory) const override;
    std::unique_ptr<IntegrityCheck> integrityCheck() const override;
    void setBusyWait(int totalMs, std::function<void()> whileWaiting) override;

    TranslatedSql translate(const QString& localSql) const override;
    TranslatedSql translateComparingMoments(const QString& localSql,
                                            const QList<MomentMarker>& momentMarkers) const override;
    // A whole-table count may be rewritten to read through a narrower index, and SQL holding more
    // than one statement comes back as a script run one statement after another.
    std::unique_ptr<BackendStatement> prepare(const QString& nativeSql) override;

    std::optional<TableInfo> describeTable(const QString& storedName) override;
    QStringList tableNames() override;
    QString rowIdColumn() const override;
    qint64 lastInsertId() override;
    QString quoteIdentifier(const QString& identifier) const override;
    QString holdsSameValue(const QString& column, FieldType type) const override;
    QString textCollation() const override;
    QString limitClause(int rows) const override;

    QList<BoundSql> startsWithIgnoringCase(const QString& column, const QString& text, bool whole) const override;
    BoundSql startsWith(const QString& column, const QString& text) const override;
    BoundSql equalsExactly(const QString& column, const QString& text) const override;
    BoundSql contains(const QString& column, const QString& text) const override;
    qint64 nextAutoIncrement(const QString& storedTable) override;
    // With the default of 0 nothing changes, since atLeast is then never above the next number.
    void followAutoIncrement(const QString& storedTable, qint64 atLeast = 0) override;

    qint64 othersChangeCount() override;
    void trackChanges(const QStringList& storedTables) override;
    ChangeCounts changeCounts(const QString& storedTable) override;

    void begin() override;
    void commit() override;
    void rollback() override;

    QVariant encode(const QVariant& typed, FieldType type) const override;
    QVariant decode(const QVariant& stored, FieldType type) const override;

    // Runs one statement of SQLite's SQL to its end.
    void runStatement(const QString& sql);

private:
    // Prepares exactly the SQL given; the count rewrite that prepare() may apply is not tried
    // here.
    std::unique_ptr<BackendStatement> prepareAsIs(const QString& nativeSql);

    QString m_file;
    SqliteSession m_session;
    SqliteCatalog m_catalog{*this};
    std::unique_ptr<BackendStatement> m_dataVersion;
    SqliteChangeCounters m_changeCounters{*this, m_session};
};

} // namespace engine
