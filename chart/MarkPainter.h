// Drawing of chart marks (discs and canal pictures) and the treatment filter of each chart.
#pragma once

#include <QRect>
#include <QString>
#include <QtGlobal>

class QPainter;

namespace chart {

class ChartArtwork;

// The drawing fields of a BDTR row; empty values count as 0.
struct Mark {
    int x = 0;         // CX
    int y = 0;         // CY
    qint32 colour = 0; // CC
    int radius = 0;    // CR: radius, or canal code of an endodontia mark
};

// How a mark is drawn.
enum class MarkStyle {
    Chart,  // endodontia marks as canal pictures, others as discs
    Discs,  // every mark a disc (first-consultation charts)
    Turned, // x and y exchanged, turned canal pictures (the panoramic milk-teeth picture)
};

// Paints one mark: a canal picture copied opaquely with its top-left at (x − 6, y − 12), or a disc
// of the mark's colour, radius CR, outlined in black. Rows without a position or radius paint nothing,
// as does an endodontia row whose code names no canal picture.
void drawMark(QPainter& painter, const Mark& mark, const ChartArtwork& artwork, MarkStyle style = MarkStyle::Chart);

// The pixels a mark can paint: a superset of what drawMark touches.
QRect markBounds(const Mark& mark, MarkStyle style = MarkStyle::Chart);

// The filter a chart sets on the treatments: its own rows, and those made outside the charts unless
// "Restrição de Dados" is checked.
QString chartFilter(int view, bool restrictionOfData);

} // namespace chart
