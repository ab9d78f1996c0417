// LateralView "Vista Lateral": the window; pointer copied from the top view, presses and redraws through ChartWindows.
#include "chart/LateralView.h"

#include "chart/ChartTypes.h"

using namespace Qt::StringLiterals;

namespace chart {

LateralView::LateralView(ChartWindows& charts)
    : ChartWindow(charts, {LateralChart, u"Vista Lateral"_s, colour::TreatmentWindow, {398, 199}, {395, 0}, 2})
{
    setObjectName(u"LateralView"_s);
}

} // namespace chart
