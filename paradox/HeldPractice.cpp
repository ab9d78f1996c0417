// Counting the rows of every table of a database, to tell whether it holds a practice.
#include "paradox/HeldPractice.h"

#include "engine/Connection.h"

using namespace Qt::StringLiterals;

namespace paradox {

QString TableRows::text() const
{
    return rows == 1 ? u"%1 (1 registo)"_s.arg(table) : u"%1 (%2 registos)"_s.arg(table).arg(rows);
}

QList<TableRows> tablesWithRows(engine::Connection& connection)
{
    engine::Backend& backend = connection.backend();
    QList<TableRows> full;
    for (const QString& name : backend.tableNames()) {
        auto statement = backend.prepare(u"SELECT count(*) FROM "_s + backend.quoteIdentifier(name));
        const qint64 rows = statement->next() ? statement->integerValue(0) : 0;
        if (rows > 0)
            full.append({name, rows});
    }
    return full;
}

} // namespace paradox
