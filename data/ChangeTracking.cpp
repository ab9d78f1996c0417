// Change counters for the system tables.
#include "data/ChangeTracking.h"

#include "data/TableDefinitions.h"
#include "engine/Connection.h"

namespace data {

void trackTableChanges(engine::Connection& connection)
{
    QStringList tables;
    for (const TableDefinition& table : systemTables())
        tables.append(table.name);
    connection.trackChanges(tables);
}

} // namespace data
