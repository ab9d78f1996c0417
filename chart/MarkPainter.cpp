// Paints discs and canal pictures for the treatment rows of a chart.
#include "chart/MarkPainter.h"

#include "chart/ChartArtwork.h"
#include "chart/ChartTypes.h"
#include "engine/Dataset.h"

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

Mark markAt(engine::Dataset& treatments, int row)
{
    auto value = [&](const char* name) {
        return int(treatments.valueAt(row, treatments.fieldByName(QString::fromLatin1(name))).toLongLong());
    };
    Mark mark;
    mark.x = value("CX");
    mark.y = value("CY");
    mark.colour = qint32(value("CC"));
    mark.radius = value("CR");
    return mark;
}

QString chartFilter(int view, bool restrictionOfData)
{
    return restrictionOfData ? u"CF = %1"_s.arg(view) : u"CF = %1 or CF = 0"_s.arg(view);
}

void drawMarks(QPainter& painter, engine::Dataset& treatments, const ChartArtwork& artwork, MarkStyle style)
{
    const int rows = treatments.recordCount();
    for (int row = 0; row < rows; ++row)
        drawMark(painter, markAt(treatments, row), artwork, style);
}

} // namespace chart
