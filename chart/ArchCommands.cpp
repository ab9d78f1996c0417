// The whole-arch prosthesis commands: the presses of the arch points.
#include "chart/ArchCommands.h"

#include "chart/ChartWindows.h"

namespace chart {

int pressArch(ChartWindows& charts, int view, Arch arch)
{
    int recorded = 0;
    for (const QPoint& at : archPoints(view, arch))
        recorded += charts.press(view, at) ? 1 : 0;
    return recorded;
}

void installArchCommands(ChartWindows& charts)
{
    QObject::connect(&charts, &ChartWindows::archRequested, &charts,
                     [&charts](int view, Arch arch) { charts.guard([&] { pressArch(charts, view, arch); }); });
}

} // namespace chart
