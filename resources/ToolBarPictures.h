// The pictures of the main window's tool-bar buttons, drawn: each shows what its button opens.
#pragma once

#include <QImage>
#include <QString>

namespace resources {

enum class ToolPicture {
    Panoramic,       // every chart side by side
    Radiograph,      // the radiography software
    FirstVisit,      // first-consultation chart of the permanent teeth
    FirstMilkVisit,  // first-consultation chart of the milk teeth
    View3D,          // the arches in perspective
    MilkTeeth,       // the milk teeth
    Tasks,           // the task manager
    LateralView,     // the teeth seen from the side
    TopView,         // the arches seen from above
    Print,           // the patient printout
    GridRestriction, // the treatments grid limited to the chart in use
    Agenda,          // the doctor's agenda
    AppointmentBook, // the appointment book
};

// The picture on a transparent square of 26 × 26 pixels, with the button's short label small beneath it.
QImage toolBarPicture(ToolPicture picture, const QString& label);

} // namespace resources
