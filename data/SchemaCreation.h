// Creation of the system's tables missing from a database.
#pragma once

namespace engine {
class Connection;
}

namespace data {

// Creates, with their indexes, the system tables the database lacks. Tables that exist are left as
// they are (older schemas are brought up to date by the data module); the reference tables (doctors,
// procedures, health systems), kept outside the system, and the sibling product's tables are never
// created. Either every missing table is created or, on an error, none is.
void createMissingTables(engine::Connection& connection);

// Creates the reference tables the database lacks, as the program that keeps them would. Used only by
// the demo database tool and by tests: the application reads these tables and never makes them.
void createReferenceTables(engine::Connection& connection);

} // namespace data
