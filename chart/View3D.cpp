// View3D "Vista a 3D": the window; pointer copied from the top view, presses and redraws through ChartWindows.
#include "chart/View3D.h"

#include "chart/ChartTypes.h"

using namespace Qt::StringLiterals;

namespace chart {

View3D::View3D(ChartWindows& charts)
    : ChartWindow(charts, {Chart3D, u"Vista a 3D"_s, colour::TreatmentWindow, {200, 382}, {592, 0}, 3})
{
    setObjectName(u"View3D"_s);
}

} // namespace chart
