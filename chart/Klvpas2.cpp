// TForm3 "Vista a 3D": the window; pointer copied from the top view, presses and redraws through ChartWindows.
#include "chart/Klvpas2.h"

#include "chart/ChartTypes.h"

using namespace Qt::StringLiterals;

namespace chart {

TForm3::TForm3(ChartWindows& charts)
    : ChartWindow(charts, {View3D, u"Vista a 3D"_s, colour::TreatmentWindow, {200, 382}, {592, 0}, 3})
{
}

} // namespace chart
