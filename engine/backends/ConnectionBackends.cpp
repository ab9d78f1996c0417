// The backends a connection may use, made for it: the choice between them stays with Connection.
#include "engine/Connection.h"
#include "engine/postgres/PostgresBackend.h"
#include "engine/sqlite/SqliteBackend.h"

namespace engine {

static std::unique_ptr<Backend> makeBackend(BackendKind kind)
{
    if (kind == BackendKind::Server)
        return std::make_unique<PostgresBackend>();
    return std::make_unique<SqliteBackend>();
}

std::unique_ptr<Connection> Connection::createDefault(const QString& connectionName)
{
    return std::make_unique<Connection>(connectionName, &makeBackend);
}

bool Connection::databaseExists(const QString& location)
{
    return makeBackend(backendKindFor(location))->databaseExists(location);
}

} // namespace engine
