// The field types a table may declare, and how they are named in the local SQL dialect.
#pragma once

#include <QString>

namespace engine {

enum class FieldType {
    Unknown,
    String,   // text(n)
    SmallInt, // signed 16-bit
    Integer,  // signed 32-bit
    AutoInc,  // 32-bit, numbered by the engine on insertion
    Float,    // 8-byte floating point
    DateTime,
    Date,
    Time,
    Boolean,
    Memo,    // text of any length
    Graphic, // picture in a blob
    Blob     // other binary data
};

bool isIntegerType(FieldType type);
bool isNumericType(FieldType type);
bool isTemporalType(FieldType type);
bool isBlobType(FieldType type); // memo, graphic, blob
QString fieldTypeName(FieldType type);

// Smallest and largest value an integer field of this type can hold.
qint64 integerMinimum(FieldType type);
qint64 integerMaximum(FieldType type);

} // namespace engine
