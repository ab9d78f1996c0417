// Per-table change counters in the SQLite file: a small table of counters and triggers that add one to a
// table's counter on every insert, update and delete, whoever writes (this program, the sibling product).
#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace engine {

class BackendStatement;
class SqliteBackend;
class SqliteSession;

class SqliteChangeCounters {
public:
    SqliteChangeCounters(SqliteBackend& backend, SqliteSession& session);
    ~SqliteChangeCounters();

    // Makes the counter table, a counter and the three triggers for each stored table that lacks them;
    // nothing is dropped or renamed.
    void track(const QStringList& storedTables);
    // The counter of a stored table, or nothing when the table has no triggers.
    std::optional<qint64> count(const QString& storedTable);
    void forget(); // the connection closed

private:
    bool unchangedSinceRead();
    void readCounters();

    SqliteBackend& m_backend;
    SqliteSession& m_session;
    std::unique_ptr<BackendStatement> m_dataVersion;
    std::unique_ptr<BackendStatement> m_schemaVersion;
    std::unique_ptr<BackendStatement> m_counterRows;
    // What the counters were read at: others' commits, our own rows written, the schema.
    qint64 m_readDataVersion = -1;
    qint64 m_readTotalChanges = -1;
    qint64 m_readSchemaVersion = -1;
    qint64 m_trackedSchemaVersion = -1;
    QSet<QString> m_tracked; // lower-case stored names with all three triggers
    QHash<QString, qint64> m_counters;
};

} // namespace engine
