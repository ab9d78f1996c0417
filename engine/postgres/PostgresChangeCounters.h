// Per-table change counters on the server: a small table of counters and a statement trigger on each
// tracked table that adds one to its counter on every insert, update, delete or truncate, whoever writes.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace engine {

class BackendStatement;

class PostgresChangeCounters {
public:
    using Prepare = std::function<std::unique_ptr<BackendStatement>(const QString&)>;
    explicit PostgresChangeCounters(Prepare prepare);
    ~PostgresChangeCounters();

    // Makes the counter table, the trigger function, and a counter and a trigger for each stored table
    // that lacks them; nothing is dropped or renamed.
    void track(const QStringList& storedTables);
    // The server's snapshot (see PostgresBackend::othersChangeCount) and the counter of a stored table
    // (none when the table has no trigger), in one round trip; nothing when there is no counter table.
    struct Counts {
        QString snapshot;
        std::optional<qint64> table;
    };
    std::optional<Counts> counts(const QString& storedTable);
    void forget(); // the connection closed

private:
    bool hasCounterTable();

    Prepare m_prepare;
    std::unique_ptr<BackendStatement> m_count;
    std::optional<bool> m_hasTable;
};

} // namespace engine
