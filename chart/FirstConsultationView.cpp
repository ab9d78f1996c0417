// FirstConsultationView "Informação 1º Consulta": the window, with the findings palette over its picture, and its
// start.
#include "chart/FirstConsultationView.h"

#include "chart/ChartPicture.h"
#include "chart/ChartTypes.h"
#include "chart/ChartWindows.h"
#include "chart/FindingsPalette.h"
#include "chart/PaletteMenus.h"

using namespace Qt::StringLiterals;

namespace chart {

FirstConsultationView::FirstConsultationView(ChartWindows& charts)
    : ChartWindow(charts, {FirstChart, u"Informação 1º Consulta"_s, colour::FindingsWindow, {400, 200}, {392, 0}, 6})
{
    setObjectName(u"FirstConsultationView"_s);
    picture().setPopupMenu(&charts.findingsMenu());
}

void FirstConsultationView::prepare()
{
    ChartWindow::prepare();
    m_charts.findingsPalette().chooseFinding(FindingsPalette::Decayed);
}

} // namespace chart
