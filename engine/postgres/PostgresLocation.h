// A database on a PostgreSQL server as a location names it: postgresql://user@host:port/database.
#pragma once

#include <QString>

namespace engine {

struct PostgresLocation {
    QString user; // empty: the server's default for this account
    QString host;
    int port = 5432;
    QString database;

    // Reads a location; throws EngineError on a malformed one or one that carries a password.
    static PostgresLocation parse(const QString& location);
    // "host:port", as messages name the server.
    QString server() const;
    // "postgresql://user@host:port/database", without anything secret.
    QString text() const;
};

// The password file the client library reads when PGPASSWORD is not set: PGPASSFILE or ~/.pgpass.
QString postgresPasswordFile();
// Throws EngineError when the password file may be read by others than its owner (the client
// library would skip it silently and the server would refuse the connection without saying why).
void checkPostgresPasswordFile();

} // namespace engine
