// Creation of the system's tables missing from a database.
#pragma once

namespace engine {
class Connection;
}

namespace data {

// Creates, with their indexes, the system tables the database lacks. Tables that exist are left as
// they are (older schemas are brought up to date by the data module); the reference tables (doctors,
// procedures, health systems), kept by the sibling product where it is installed, and the sibling
// product's own tables are not created here. Either every missing table is created or, on an error, none is.
void createMissingTables(engine::Connection& connection);

// Creates the reference tables the database lacks, empty, in the shape the sibling product gives them, so
// that the sibling product finds them as it expects if it is installed later. The application makes them
// in a new practice and when the user asks for them in a reference-table editor; never by itself in a
// practice that has data.
void createReferenceTables(engine::Connection& connection);

// A database without any table becomes a new practice: every system table and the reference tables,
// empty, in one transaction. False, and nothing made, for a database that has any table at all.
bool createNewPractice(engine::Connection& connection);

} // namespace data
