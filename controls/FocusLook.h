// Colours a box shows at rest and while it has the keyboard focus, switched as the focus moves.
#pragma once

#include <QColor>
#include <QObject>

class QWidget;

namespace controls {

struct LookColors {
    QColor background;
    QColor text;
    bool bold = false;
};

struct Look {
    LookColors rest;
    LookColors focused;

    // The looks of the record pages' boxes.
    static Look name();         // the patient's name: light blue, bold dark text, unchanged on focus
    static Look patientField(); // pale cyan at rest, yellow with dark blue text while focused
    static Look whiteField();   // white at rest, yellow while focused, dark blue text
};

// Gives widget the look; the rest colours now, the focused ones while it holds the focus.
// Setting another look replaces the first.
void setFocusLook(QWidget* widget, const Look& look);

} // namespace controls
