// Values between the engine and the server: the stored form of each field type, and what the
// driver is given to bind.
#pragma once

#include "engine/FieldType.h"

#include <QVariant>

namespace engine {

// Typed values to the stored form (dates, times and timestamps as Qt's own, booleans, integers as
// 64 bits, bytes) and back.
QVariant postgresEncode(const QVariant& typed, FieldType type);
QVariant postgresDecode(const QVariant& stored, FieldType type);

// The value as the driver writes it into the statement: dates and times as text, so that nothing
// shifts them between time zones.
QVariant postgresBindable(const QVariant& value);
// A value read from the server in the stored form: integers as 64 bits, a timestamp with the date and
// time stored, empty as invalid.
QVariant postgresNormalised(const QVariant& value);

} // namespace engine
