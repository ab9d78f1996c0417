// A value read from a Paradox field, made to fit the column of the practice that receives it.
#pragma once

#include "engine/FieldType.h"

#include <QString>
#include <QVariant>

namespace paradox {

struct Fitted {
    QVariant value;  // what is written (null when refused)
    QString problem; // why the value could not go in as it was; empty when it did
};

// Converts value (as FieldValues reads it) to a column of type and size (characters of a text column):
// logical values into text become "True"/"False", as the system stores yes/no answers; integers keep
// their value or are refused when out of the column's range; dates gain midnight in a date-time
// column; a text longer than its column is cut there, and said.
Fitted fitToColumn(const QVariant& value, engine::FieldType type, int size);

} // namespace paradox
