// Draws the tool-bar pictures with QPainter: arches, teeth, film, page, printer, calendar.
#include "resources/ToolBarPictures.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace resources {

namespace {

// Ink outlines everything. Enamel and Milk fill the two kinds of teeth, and Decay marks a finding
// or a calendar's top band.
const QColor Ink(0x20, 0x40, 0x80);
const QColor Enamel(Qt::white);
const QColor Milk(0xff, 0xf4, 0xd0);
const QColor Decay(0xd0, 0x20, 0x20);

// A small tooth, crown up, in the rectangle.
void tooth(QPainter& p, const QRectF& r, const QColor& fill)
{
    // Every point is a fraction of r. The crown's two bumps reach 0.05h above r's top, and the two
    // roots end on its bottom edge at 0.3w and 0.7w, with a notch at 0.75h between them.
    const double x = r.x(), y = r.y(), w = r.width(), h = r.height();
    QPainterPath path;
    path.moveTo(x, y + h * 0.3);
    path.cubicTo(x, y - h * 0.05, x + w * 0.45, y - h * 0.05, x + w * 0.5, y + h * 0.1);
    path.cubicTo(x + w * 0.55, y - h * 0.05, x + w, y - h * 0.05, x + w, y + h * 0.3);
    path.cubicTo(x + w, y + h * 0.6, x + w * 0.8, y + h * 0.7, x + w * 0.7, y + h);
    path.lineTo(x + w * 0.55, y + h * 0.75);
    path.lineTo(x + w * 0.45, y + h * 0.75);
    path.lineTo(x + w * 0.3, y + h);
    path.cubicTo(x + w * 0.2, y + h * 0.7, x, y + h * 0.6, x, y + h * 0.3);
    // The pen and brush are set on every call, replacing whatever the caller left.
    p.setPen(QPen(Ink, 1));
    p.setBrush(fill);
    p.drawPath(path);
}

// An arch of small teeth seen from above, open at the bottom; centre is the middle of the opening.
void arch(QPainter& p, const QPointF& centre, double rx, double ry, double radius, int teeth, const QColor& fill)
{
    p.setPen(QPen(Ink, 0.8));
    p.setBrush(fill);
    for (int i = 0; i < teeth; ++i) {
        // Angles run evenly from 1.1π to 1.9π. Because y grows downward, their negative sines
        // place the teeth above the centre, with 1.5π at the top (cx, cy - ry). At 1.1π a tooth
        // sits left of the centre and 0.31·ry above it. At least two teeth are needed for the step
        // to be defined.
        const double angle = M_PI * (1.1 + 0.8 * i / (teeth - 1)); // from lower left over the top to lower right
        const QPointF at(centre.x() + rx * std::cos(angle), centre.y() + ry * std::sin(angle));
        p.drawEllipse(at, radius, radius);
    }
}

void drawPicture(QPainter& p, ToolPicture picture)
{
    // Drawings mostly keep above y 17, where toolBarPicture lays the label band.
    switch (picture) {
    case ToolPicture::TopView: arch(p, {13, 14}, 9, 11, 2.2, 8, Enamel); break;
    case ToolPicture::MilkTeeth: arch(p, {13, 14}, 7, 9, 2.4, 6, Milk); break;
    case ToolPicture::LateralView:
        // Each column gets an upper tooth crown up and a lower one turned by 180°. Translating to
        // (x+5, 17) makes the rotated 5×7 rectangle cover x..x+5 and y 10..17. save and restore
        // undo the transform for each tooth.
        for (int i = 0; i < 4; ++i) {
            tooth(p, QRectF(2 + i * 5.6, 1, 5, 7), Enamel);
            p.save();
            p.translate(2 + i * 5.6 + 5, 17);
            p.rotate(180);
            tooth(p, QRectF(0, 0, 5, 7), Enamel);
            p.restore();
        }
        break;
    case ToolPicture::View3D: {
        // Two arches in perspective: the near teeth larger.
        p.setPen(QPen(Ink, 0.8));
        p.setBrush(Enamel);
        for (int i = 0; i < 7; ++i) {
            // t runs from -1 to 1. The radius is 2.6 at the middle and 1.4 at the ends, and y is 8
            // at the middle and 3 at the ends, so the middle teeth sit lower and larger, as if
            // nearer.
            const double t = (i - 3) / 3.0;
            const double r = 1.4 + 1.2 * (1 - std::abs(t));
            p.drawEllipse(QPointF(13 + 10 * t, 3 + 5 * (1 - t * t)), r, r * 0.8);
        }
        p.setBrush(QColor(0xd8, 0xe0, 0xf0));
        // Drawn last, so this ellipse lies over the lower teeth.
        p.drawEllipse(QPointF(13, 13.5), 9, 3);
        break;
    }
    case ToolPicture::FirstVisit:
    case ToolPicture::FirstMilkVisit: {
        // Both cases share this drawing. Milk picks the smaller tooth, its fill and the position
        // of the decay dot.
        const bool milk = picture == ToolPicture::FirstMilkVisit;
        // A clipboard with a tooth marked by a finding.
        p.setPen(QPen(Ink, 1));
        p.setBrush(QColor(0xe8, 0xd8, 0xb0));
        p.drawRect(QRectF(3.5, 1.5, 19, 15));
        p.setBrush(Ink);
        p.drawRect(QRectF(9.5, 0.5, 7, 2));
        tooth(p, milk ? QRectF(8, 5, 9, 9) : QRectF(6.5, 4, 12, 11), milk ? Milk : Enamel);
        // No pen, so the decay dot has no outline.
        p.setPen(Qt::NoPen);
        p.setBrush(Decay);
        p.drawEllipse(QPointF(milk ? 11 : 10.5, milk ? 7.5 : 7), 1.8, 1.8);
        break;
    }
    case ToolPicture::Panoramic:
        // A wide frame holding three small charts.
        p.setPen(QPen(Ink, 1));
        p.setBrush(QColor(0xff, 0xde, 0xbb));
        p.drawRect(QRectF(0.5, 2.5, 25, 13));
        // From left to right: an arch, two rows of three teeth, and a smaller milk arch.
        arch(p, {6, 13}, 3.5, 7, 1.1, 5, Enamel);
        for (int i = 0; i < 3; ++i)
            tooth(p, QRectF(11 + i * 3, 5, 2.6, 4), Enamel);
        for (int i = 0; i < 3; ++i)
            tooth(p, QRectF(11 + i * 3, 10, 2.6, 4), Enamel);
        arch(p, {22, 13}, 2.5, 6, 1.0, 4, Milk);
        break;
    case ToolPicture::Radiograph:
        // A film: a dark square with a light tooth.
        p.setPen(QPen(Ink, 1));
        p.setBrush(QColor(0x30, 0x34, 0x40));
        p.drawRoundedRect(QRectF(3.5, 0.5, 19, 16), 2, 2);
        tooth(p, QRectF(8, 3, 10, 12), QColor(0xd0, 0xd8, 0xe8));
        break;
    case ToolPicture::Tasks:
        // A list with ticks.
        p.setPen(QPen(Ink, 1));
        p.setBrush(Enamel);
        p.drawRect(QRectF(3.5, 0.5, 19, 16));
        for (int i = 0; i < 3; ++i) {
            const double y = 4.5 + i * 4.5;
            // The pen changes twice in each row: green for the tick, Ink for the line beside it.
            p.setPen(QPen(QColor(0x20, 0x90, 0x30), 1.4));
            p.drawPolyline(QPolygonF({QPointF(5.5, y), QPointF(7, y + 1.5), QPointF(9.5, y - 1.5)}));
            p.setPen(QPen(Ink, 1));
            p.drawLine(QPointF(11, y), QPointF(20, y));
        }
        break;
    case ToolPicture::Print:
        // A printer with a page coming out.
        p.setPen(QPen(Ink, 1));
        p.setBrush(Enamel);
        p.drawRect(QRectF(7.5, 0.5, 11, 7));
        p.setBrush(QColor(0x90, 0xa0, 0xb8));
        p.drawRoundedRect(QRectF(2.5, 6.5, 21, 7), 1.5, 1.5);
        p.setBrush(Enamel);
        p.drawRect(QRectF(7.5, 11.5, 11, 5));
        break;
    case ToolPicture::GridRestriction:
        // A grid whose rows are narrowed by a funnel.
        p.setPen(QPen(Ink, 1));
        p.setBrush(Enamel);
        p.drawRect(QRectF(1.5, 1.5, 14, 14));
        for (int i = 1; i < 4; ++i)
            p.drawLine(QPointF(1.5, 1.5 + i * 3.5), QPointF(15.5, 1.5 + i * 3.5));
        p.drawLine(QPointF(7, 1.5), QPointF(7, 15.5));
        p.setBrush(QColor(0xff, 0x80, 0x40));
        // The funnel overlaps the grid's right edge.
        p.drawPolygon(QPolygonF({QPointF(13, 6), QPointF(25, 6), QPointF(20.5, 11), QPointF(20.5, 16),
                                 QPointF(17.5, 16), QPointF(17.5, 11)}));
        break;
    case ToolPicture::Agenda:
        // A calendar page.
        p.setPen(QPen(Ink, 1));
        p.setBrush(Enamel);
        p.drawRect(QRectF(3.5, 2.5, 19, 14));
        p.setBrush(Decay);
        p.drawRect(QRectF(3.5, 2.5, 19, 4));
        p.setPen(Qt::NoPen);
        p.setBrush(Ink);
        // Two rows of four day squares under the coloured band.
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 4; ++col)
                p.drawRect(QRectF(5.5 + col * 4.2, 8.5 + row * 3.5, 2.2, 2));
        break;
    case ToolPicture::AppointmentBook:
        // A calendar page with booked rows, a clock over its corner.
        p.setPen(QPen(Ink, 1));
        p.setBrush(Enamel);
        p.drawRect(QRectF(2.5, 2.5, 16, 14));
        p.setBrush(Decay);
        p.drawRect(QRectF(2.5, 2.5, 16, 4));
        p.setPen(QPen(Ink, 1.4));
        for (double y : {9.5, 12.5, 15.0})
            p.drawLine(QPointF(5, y), QPointF(11, y));
        p.setPen(QPen(Ink, 1));
        p.setBrush(QColor(0xe8, 0xf0, 0xff));
        // Drawn after the page, so the clock covers its right edge.
        p.drawEllipse(QPointF(18.5, 11.5), 5, 5);
        p.drawLine(QPointF(18.5, 11.5), QPointF(18.5, 8));
        p.drawLine(QPointF(18.5, 11.5), QPointF(21, 12.5));
        break;
    }
}

} // namespace

QImage toolBarPicture(ToolPicture picture, const QString& label)
{
    // Every picture is 26 × 26 on transparency. The label is drawn last, bold at 8 pixels and
    // centred in the band from y 17 to 26, over anything the picture drew there.
    QImage image(26, 26, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    drawPicture(p, picture);
    QFont font = p.font();
    font.setPixelSize(8);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(0x10, 0x30, 0x70));
    p.drawText(QRect(0, 17, 26, 9), Qt::AlignCenter, label);
    return image;
}

} // namespace resources
