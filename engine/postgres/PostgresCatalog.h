// What the server's catalogs tell of the stored tables.
#pragma once

#include "engine/Backend.h"
#include "engine/postgres/PostgresCompletion.h"

#include <QHash>
#include <memory>
#include <optional>

namespace engine {

class PostgresSession;

class PostgresCatalog {
public:
    explicit PostgresCatalog(std::shared_ptr<PostgresSession> session);
    ~PostgresCatalog();

    // The table's columns (and, when asked, its key and indexes); nothing when it is not there.
    // A table found is described once until a schema statement, a rollback or a new connection.
    std::optional<PostgresTable> describe(const QString& storedName, bool withIndexes);
    // The stored tables by their declared names.
    QStringList tableNames();

private:
    std::optional<PostgresTable> read(const QString& stored, bool withIndexes);
    BackendStatement& statement(std::unique_ptr<BackendStatement>& slot, const QString& sql);

    std::shared_ptr<PostgresSession> m_session;
    std::unique_ptr<BackendStatement> m_columnsOf;
    std::unique_ptr<BackendStatement> m_indexesOf;
    std::unique_ptr<BackendStatement> m_tables;
    struct Described {
        PostgresTable table;
        bool withIndexes = false;
    };
    QHash<QString, Described> m_described; // by stored name
    quint64 m_schemaGeneration = 0;        // of the session, when m_described was read
};

} // namespace engine
