// The tables and columns the appointment book needs: the sibling product's agenda and the book's own columns.
#pragma once

namespace engine {
class Connection;
}

namespace data {

// Columns the book adds to agenda (ignored by the sibling product) and to EMPRESA.
inline constexpr const char* appointmentLengthColumn = "klvduracao"; // minutes, agenda
inline constexpr const char* appointmentPatientColumn = "klvnf";     // patient number, agenda
inline constexpr const char* openingHourColumn = "HORAABERTURA";     // "HH:mm", EMPRESA
inline constexpr const char* closingHourColumn = "HORAFECHO";        // "HH:mm", EMPRESA

// Makes agenda in the sibling product's shape when the practice has none, then adds the book's
// columns to agenda and EMPRESA where they are missing. Nothing is dropped or renamed; running it
// again changes nothing.
void prepareAppointmentTables(engine::Connection& connection);

} // namespace data
