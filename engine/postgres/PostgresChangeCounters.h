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
    // The counter of a stored table, or nothing when the table has no trigger: one round trip.
    std::optional<qint64> count(const QString& storedTable);
    void forget(); // the connection closed

private:
    bool hasCounterTable();

    Prepare m_prepare;
    std::unique_ptr<BackendStatement> m_count;
    std::optional<bool> m_hasTable;
};

} // namespace engine
