// Values between the engine and the SQLite file: the stored form of each field type.
#pragma once

#include "engine/FieldType.h"

#include <QDateTime>
#include <QVariant>

namespace engine {

// The stored forms of dates and times: one canonical text that sorts as it compares.
QString sqliteCanonicalDateTime(const QDateTime& value);
QString sqliteCanonicalTime(const QTime& value);

// Typed values to the stored form (dates and times as canonical text, booleans and integers as
// 64-bit integers, bytes) and back; dates stored in shorter forms, or with a "T", are read too.
QVariant sqliteEncode(const QVariant& typed, FieldType type);
QVariant sqliteDecode(const QVariant& stored, FieldType type);

} // namespace engine
