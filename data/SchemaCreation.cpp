// Creates the system tables a database lacks.
#include "data/SchemaCreation.h"

#include "data/TableDefinitions.h"
#include "engine/Backend.h"
#include "engine/Connection.h"

#include <utility>

namespace data {

namespace {

// wanted decides which definitions count, and tables the database already has are skipped. When
// nothing is missing, the function returns before opening any transaction.
template <typename Wanted>
void createMissing(engine::Connection& connection, Wanted wanted)
{
    QList<const TableDefinition*> missing;
    for (const TableDefinition& table : systemTables())
        if (wanted(table) && !connection.tableExists(table.name))
            missing.append(&table);
    if (missing.isEmpty())
        return;

    // A table without its indexes would be left behind by a failure halfway; one transaction avoids it.
    const bool ownTransaction = !connection.inTransaction();
    // Inside a caller's transaction, the commit or rollback belongs to the caller, and the
    // caller's failure handling covers these tables too.
    if (ownTransaction)
        connection.startTransaction();
    try {
        for (const TableDefinition* table : std::as_const(missing)) {
            // Each table is created before its index statements run, since those statements name
            // the table.
            connection.execute(table->createStatement());
            for (const QString& statement : table->indexStatements())
                connection.execute(statement);
        }
        if (ownTransaction)
            connection.commit();
    } catch (...) {
        if (ownTransaction)
            connection.rollback();
        // Rethrows after the rollback, so the caller still sees the engine's error.
        throw;
    }
}

} // namespace

void createMissingTables(engine::Connection& connection)
{
    createMissing(connection, [](const TableDefinition& table) { return !table.reference; });
}

void createReferenceTables(engine::Connection& connection)
{
    createMissing(connection, [](const TableDefinition& table) { return table.reference; });
}

bool createNewPractice(engine::Connection& connection)
{
    // Any table at all counts, including ones no definition declares.
    if (!connection.backend().tableNames().isEmpty())
        return false;
    // The filter accepts every definition, reference tables included, so all of them go in one
    // transaction.
    createMissing(connection, [](const TableDefinition&) { return true; });
    return true;
}

} // namespace data
