// Display attributes a data module gives a field: label, formats, mask, alignment, width.
#pragma once

#include <QString>
#include <Qt>

namespace engine {

struct FieldAttributes {
    QString displayLabel;  // empty: the field name
    QString displayFormat; // e.g. "dd-mm-yyyy", "€ ###,###,##0.00"
    QString editMask;      // e.g. "####-###;0;_"
    Qt::Alignment alignment = Qt::AlignLeft;
    int displayWidth = 0; // in characters; 0: from the field size
    bool visible = true;
    bool readOnly = false;
    bool required = false; // besides a NOT NULL column, a field may be declared required
};

} // namespace engine
