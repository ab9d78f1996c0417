// TForm2 "Vista Lateral": the window; pointer copied from the top view, presses and redraws through ChartWindows.
#include "chart/Klvpas1.h"

#include "chart/ChartTypes.h"

using namespace Qt::StringLiterals;

namespace chart {

TForm2::TForm2(ChartWindows& charts)
    : ChartWindow(charts, {LateralView, u"Vista Lateral"_s, colour::TreatmentWindow, {398, 199}, {395, 0}, 2})
{
}

} // namespace chart
