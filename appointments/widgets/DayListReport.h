// The day's list of appointments, one report per doctor, for the report engine.
#pragma once

#include "printing/Document.h"

#include <QDate>

namespace appointments {

class AppointmentBook;

// One report per active doctor with appointments on the day, as one print job; empty when the day has none.
printing::Document dayListDocument(AppointmentBook& book, const QDate& day);

} // namespace appointments
