// Paints discs and canal pictures for the treatment rows of a chart.
#include "chart/MarkPainter.h"

#include "chart/ChartArtwork.h"
#include "chart/ChartTypes.h"

#include <QPainter>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace chart {

void drawMark(QPainter& painter, const Mark& mark, const ChartArtwork& artwork, MarkStyle style)
{
    const bool turned = style == MarkStyle::Turned;
    const int x = turned ? mark.y : mark.x;
    const int y = turned ? mark.x : mark.y;
    if (mark.colour == colour::White && style != MarkStyle::Discs) {
        const QImage& canal = artwork.canalPicture(mark.radius, turned);
        if (canal.isNull())
            return;
        // The clicked point falls on column 6, row 12 of the upright picture, where the canal pointer
        // has its hot spot.
        painter.drawImage(turned ? QPoint(x - 12, y - 6) : QPoint(x - 6, y - 12), canal);
        return;
    }
    if (mark.radius <= 0)
        return; // a row without a size (descaling, a grid row) paints nothing visible
    // A stored radius beyond what the palettes make (a row written elsewhere) would cover the
    // picture: it is drawn at the largest size instead.
    const int radius = std::min(mark.radius, radiusOfSize(PointerSizes));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(toQColor(mark.colour));
    painter.drawEllipse(QRect(x - radius, y - radius, 2 * radius, 2 * radius));
    painter.restore();
}

QRect markBounds(const Mark& mark, MarkStyle style)
{
    const bool turned = style == MarkStyle::Turned;
    const int x = turned ? mark.y : mark.x;
    const int y = turned ? mark.x : mark.y;
    // A canal picture is 10 × 25 (25 × 10 turned) from (x − 6, y − 12); a disc at most the largest size.
    const int reach = std::max(25, 2 * radiusOfSize(PointerSizes) + 1);
    return QRect(x - reach, y - reach, 2 * reach + 1, 2 * reach + 1);
}

QString chartFilter(int view, bool restrictionOfData)
{
    return restrictionOfData ? u"CF = %1"_s.arg(view) : u"CF = %1 or CF = 0"_s.arg(view);
}

} // namespace chart
