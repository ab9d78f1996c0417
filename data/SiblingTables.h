// Creation of the sibling clinic-management product's tables (agenda, invoices, payments).
#pragma once

namespace engine {
class Connection;
}

namespace data {

// Creates the tables of the sibling product that the system reads: agenda, factura, linhas, LinhasC and
// PagParc, with the columns the system's statements name. Tables that exist are left as they are.
// Used only by the demo database tool and by tests: the application never creates these tables, except
// agenda where the sibling product is absent (see AppointmentSchema.h).
void createSiblingTables(engine::Connection& connection);

} // namespace data
