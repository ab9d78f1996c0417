// TopView "Vista de Topo": window, pointer set by the treatment palette, the palette's start.
#include "chart/TopView.h"

#include "chart/ChartArtwork.h"
#include "chart/ChartPicture.h"
#include "chart/ChartTypes.h"
#include "chart/ChartWindows.h"
#include "chart/TreatmentPalette.h"

using namespace Qt::StringLiterals;

namespace chart {

TopView::TopView(ChartWindows& charts)
    : ChartWindow(charts, {TopChart, u"Vista de Topo"_s, colour::TreatmentWindow, {179, 296}, {613, 0}, 1})
{
    setObjectName(u"TopView"_s);
    TreatmentPalette& palette = charts.treatmentPalette();
    // Every changed() from the palette resets the picture's cursor to the artwork's shape for the
    // palette's current pointer, so each palette command that moves the pointer shows at once over
    // this picture.
    connect(&palette, &TreatmentPalette::changed, this,
            [this, &palette] { picture().setCursor(m_charts.artwork().cursor(palette.pointer())); });
}

void TopView::prepare()
{
    TreatmentPalette& palette = m_charts.treatmentPalette();
    // Each of these three calls emits changed(), so the cursor set above follows every step: first
    // the normal size pointer, then the normal radius, then class 0.
    palette.showPointer(sizePointer(NormalPointerSize));
    palette.setPointerSize(NormalPointerSize);
    palette.chooseClass(0);
    takeStoredPosition();
}

} // namespace chart
