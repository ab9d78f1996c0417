// An iCalendar file (RFC 5545) of appointments, for a phone's calendar.
#pragma once

#include "appointments/Appointment.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>

namespace appointments {

// One VEVENT per appointment, in floating local time (the practice's clock), UTF-8 with CRLF lines
// folded at 75 octets. procedures gives the description of each procedure code; stamp is DTSTAMP.
QByteArray weekCalendar(const QList<Appointment>& appointments, const QString& doctorName,
                        const QHash<QString, QString>& procedures, const QDateTime& stamp);

// A property value with \, ; , and line breaks escaped.
QString escapeCalendarText(const QString& text);
// One content line, folded after at most 75 octets (never inside a UTF-8 character), with its CRLF.
QByteArray foldCalendarLine(const QString& line);

} // namespace appointments
