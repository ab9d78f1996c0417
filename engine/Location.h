// Where a practice's database lives: a directory on this computer (the embedded SQLite file) or a
// database on a PostgreSQL server, written "postgresql://user@host:port/database".
#pragma once

#include <QString>

namespace engine {

inline bool isServerLocation(const QString& location)
{
    return location.startsWith(QStringLiteral("postgresql://"), Qt::CaseInsensitive)
           || location.startsWith(QStringLiteral("postgres://"), Qt::CaseInsensitive);
}

} // namespace engine
