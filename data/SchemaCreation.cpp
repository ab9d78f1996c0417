// Creates the system tables a database lacks.
#include "data/SchemaCreation.h"

#include "data/TableDefinitions.h"
#include "engine/Connection.h"

#include <utility>

namespace data {

namespace {

void createMissing(engine::Connection& connection, bool reference)
{
    QList<const TableDefinition*> missing;
    for (const TableDefinition& table : systemTables())
        if (table.reference == reference && !connection.tableExists(table.name))
            missing.append(&table);
    if (missing.isEmpty())
        return;

    // A table without its indexes would be left behind by a failure halfway; one transaction avoids it.
    const bool ownTransaction = !connection.inTransaction();
    if (ownTransaction)
        connection.startTransaction();
    try {
        for (const TableDefinition* table : std::as_const(missing)) {
            connection.execute(table->createStatement());
            for (const QString& statement : table->indexStatements())
                connection.execute(statement);
        }
        if (ownTransaction)
            connection.commit();
    } catch (...) {
        if (ownTransaction)
            connection.rollback();
        throw;
    }
}

} // namespace

void createMissingTables(engine::Connection& connection)
{
    createMissing(connection, false);
}

void createReferenceTables(engine::Connection& connection)
{
    createMissing(connection, true);
}

} // namespace data
