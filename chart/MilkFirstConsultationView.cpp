// MilkFirstConsultationView "Primeira Consulta (Dentição de Leite)": the window, with the findings palette over its
// picture.
#include "chart/MilkFirstConsultationView.h"

#include "chart/ChartPicture.h"
#include "chart/ChartTypes.h"
#include "chart/ChartWindows.h"
#include "chart/FindingsPalette.h"
#include "chart/PaletteMenus.h"

using namespace Qt::StringLiterals;

namespace chart {

MilkFirstConsultationView::MilkFirstConsultationView(ChartWindows& charts)
    : ChartWindow(
        charts,
        {MilkFirstChart, u"Primeira Consulta (Dentição de Leite)"_s, colour::FindingsWindow, {360, 168}, {431, 0}, 11})
{
    setObjectName(u"MilkFirstConsultationView"_s);
    picture().setPopupMenu(&charts.findingsMenu());
}

void MilkFirstConsultationView::hideEvent(QHideEvent* event)
{
    ChartWindow::hideEvent(event);
    m_charts.findingsPalette().setArchItemsEnabled(true);
}

} // namespace chart
