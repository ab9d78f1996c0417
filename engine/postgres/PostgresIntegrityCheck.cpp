// The server's integrity check: every table read through on a connection of its own.
#include "engine/postgres/PostgresIntegrityCheck.h"

#include "engine/postgres/PostgresDialect.h"
#include "engine/postgres/PostgresSession.h"

#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace engine {

QString PostgresIntegrityCheck::run()
{
    PostgresOwnConnection connection(m_where);
    if (!connection.isOpen())
        return QString(); // out of reach is not damage; the work itself will say so
    QSqlQuery tables(connection.database());
    if (!tables.exec(u"SELECT c.relname FROM pg_class c WHERE c.relkind = 'r' AND c.relnamespace = "
                     u"(SELECT oid FROM pg_namespace WHERE nspname = current_schema()) ORDER BY 1"_s))
        return QString();
    QStringList names;
    while (tables.next())
        names.append(tables.value(0).toString());
    for (const QString& table : std::as_const(names)) {
        if (m_cancelled)
            return QString();
        QSqlQuery read(connection.database());
        read.setForwardOnly(true);
        if (!read.exec(u"SELECT count(*) FROM "_s + postgresIdentifier(table))) {
            // Only the server's own kind of failure (XX: data it cannot read) is damage.
            if (read.lastError().nativeErrorCode().startsWith(u"XX"_s))
                return u"tabela «%1»: %2"_s.arg(table, postgresFirstLine(read.lastError().databaseText()));
        }
    }
    return QString();
}

} // namespace engine
