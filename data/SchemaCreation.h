// Creation of the system's tables missing from a database.
#pragma once

namespace engine {
class Connection;
}

namespace data {

// Creates, with their indexes, the system tables the database lacks. Tables that exist are left as
// they are (older schemas are brought up to date by the data module); the sibling product's tables
// are never created. Either every missing table is created or, on an error, none is.
void createMissingTables(engine::Connection& connection);

} // namespace data
