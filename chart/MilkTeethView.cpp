// MilkTeethView "Dentição de Leite": the window; pointer copied from the top view, presses and redraws through
// ChartWindows.
#include "chart/MilkTeethView.h"

#include "chart/ChartTypes.h"

using namespace Qt::StringLiterals;

namespace chart {

MilkTeethView::MilkTeethView(ChartWindows& charts)
    : ChartWindow(charts, {MilkChart, u"Dentição de Leite"_s, colour::TreatmentWindow, {360, 168}, {431, 0}, 4})
{
    setObjectName(u"MilkTeethView"_s);
}

} // namespace chart
