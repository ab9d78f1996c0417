// Texts of a field's value taken from any row, as the field itself shows its current row.
#pragma once

#include "engine/Field.h"

namespace controls {

// The value as the field's display format and edit mask show it (Field::displayText for a value
// read with Dataset::valueAt). Pictures and other binary values show as "(GRAPHIC)" and "(BLOB)".
QString displayText(const engine::Field& field, const QVariant& value);
// The value as it is typed (Field::asString for a value read with Dataset::valueAt).
QString editText(const engine::Field& field, const QVariant& value);

// The current row's texts, empty instead of an error (a lookup may fail to resolve).
QString currentDisplayText(const engine::Field* field);
QString currentEditText(const engine::Field* field);

// Writes what was typed into a field. A number may be typed in the grouped Portuguese form ("1.250,75",
// also with the euro sign the fees show); engine errors go on to the caller.
void setTypedText(engine::Field& field, const QString& text);

} // namespace controls
