// The whole-arch prosthesis commands: sixteen complete presses of a chart picture at fixed points.
#pragma once

#include "chart/TreatmentPalette.h"

#include <QList>
#include <QPoint>

namespace chart {

class ChartWindows;

// The points pressed for an arch on a view, in pressing order: for views 1 and 3 one pixel below the
// listed point (a hit circle does not accept its own centre), for views 2 and 6 the lateral layout at
// y = 63 (upper) or y = 136 (lower). Empty for the milk-teeth views and any other value.
QList<QPoint> archPoints(int view, Arch arch);

// Presses every point of the arch on the view, each a complete press (hit test, record, redraw, beep).
// A point that hits no tooth records nothing and the next one follows. Returns the rows recorded.
// Engine errors end the command and go on to the caller; rows already posted stay.
int pressArch(ChartWindows& charts, int view, Arch arch);

// Runs pressArch whenever a palette asks for an arch (ChartWindows::archRequested), errors shown
// through the charts' guard.
void installArchCommands(ChartWindows& charts);

} // namespace chart
