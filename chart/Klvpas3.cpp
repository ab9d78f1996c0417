// TForm4 "Dentição de Leite": the window; pointer copied from the top view, presses and redraws through ChartWindows.
#include "chart/Klvpas3.h"

#include "chart/ChartTypes.h"

using namespace Qt::StringLiterals;

namespace chart {

TForm4::TForm4(ChartWindows& charts)
    : ChartWindow(charts, {MilkView, u"Dentição de Leite"_s, colour::TreatmentWindow, {360, 168}, {431, 0}, 4})
{
}

} // namespace chart
