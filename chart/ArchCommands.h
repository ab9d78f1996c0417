// The whole-arch prosthesis commands: sixteen complete presses of a chart picture at fixed points.
#pragma once

#include "chart/ArchPoints.h"

namespace chart {

class ChartWindows;

// Presses every point of the arch on the view, each a complete press (hit test, record, redraw, beep).
// A point that hits no tooth records nothing and the next one follows. Returns the rows recorded.
// Engine errors end the command and go on to the caller; rows already posted stay.
int pressArch(ChartWindows& charts, int view, Arch arch);

// Runs pressArch whenever a palette asks for an arch (ChartWindows::archRequested), errors shown
// through the charts' guard.
void installArchCommands(ChartWindows& charts);

} // namespace chart
