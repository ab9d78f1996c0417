// The dentition picture: both permanent arches drawn from above, teeth placed on the marks table, and the dots.
#include "app/pages/DentitionPicture.h"

#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>
#include <array>

using namespace Qt::StringLiterals;

namespace app::pages {

namespace {

// One row of the marks table: a tooth number whose tens digit is read as the quadrant and whose
// units digit is read as the place from the midline, plus a top-left (x, y). Both the dot and the
// drawn tooth centre are offset from that point.
struct MarkEntry {
    int tooth;
    int x;
    int y;
};

// The marks table, searched in this order.
constexpr std::array<MarkEntry, 32> MarkTable{{
    {18, 14, 85},  {17, 16, 67},  {16, 23, 53},   {15, 27, 39},   {14, 36, 26},   {13, 42, 17},   {12, 53, 11},
    {11, 65, 7},   {21, 76, 7},   {22, 88, 10},   {23, 99, 16},   {24, 105, 26},  {25, 113, 39},  {26, 119, 54},
    {27, 124, 68}, {28, 126, 84}, {38, 126, 110}, {37, 121, 127}, {36, 117, 142}, {35, 110, 155}, {34, 104, 166},
    {33, 97, 173}, {32, 86, 178}, {31, 74, 181},  {41, 64, 181},  {42, 53, 178},  {43, 42, 174},  {44, 35, 166},
    {45, 30, 155}, {46, 22, 144}, {47, 17, 128},  {48, 13, 110},
}};

// Offsets from a table position to its dot: a tooth at (x, y) has its dot start at (x + 48, y +
// 33), 10 pixels across. centreOf and dotCentre add half of that to reach the middle.
constexpr int DotLeft = 48;
constexpr int DotTop = 33;
constexpr int DotSize = 10;

enum class Kind { CentralIncisor, LateralIncisor, Canine, Premolar, Molar };

// Chosen by the units digit alone: 1 and 2 are incisors, 3 is a canine, 4 and 5 are premolars, and
// every other digit (6 to 8, but also 0 or 9) is a molar.
Kind kindOf(int tooth)
{
    switch (tooth % 10) {
    case 1: return Kind::CentralIncisor;
    case 2: return Kind::LateralIncisor;
    case 3: return Kind::Canine;
    case 4:
    case 5: return Kind::Premolar;
    default: return Kind::Molar;
    }
}

// Mesiodistal length (along the arch) and buccolingual width of a tooth, in pixels.
QSizeF sizeOf(int tooth)
{
    // A tens digit of 1 or 2 is taken as upper; anything higher is taken as lower.
    const bool upper = tooth / 10 <= 2;
    switch (kindOf(tooth)) {
    case Kind::CentralIncisor: return upper ? QSizeF(10.5, 8.5) : QSizeF(8.5, 7);
    case Kind::LateralIncisor: return upper ? QSizeF(9.5, 8) : QSizeF(9, 7);
    case Kind::Canine: return QSizeF(10, 10.5);
    case Kind::Premolar: return upper ? QSizeF(10.5, 12) : QSizeF(10, 11.5);
    // Units digit 8 gives a smaller molar (13 by 13) than 6 or 7 (15 by 14). Canines have the same
    // size in both arches.
    case Kind::Molar: return tooth % 10 == 8 ? QSizeF(13, 13) : QSizeF(15, 14);
    }
    return {};
}

QPointF centreOf(const MarkEntry& entry)
{
    // Table position plus the dot offset and half the dot size, in floating point. Tooth 11 at
    // (65, 7) gives (65 + 48 + 5, 7 + 33 + 5) = (118, 45), the same point that dotCentre returns.
    return QPointF(entry.x + DotLeft + DotSize / 2.0, entry.y + DotTop + DotSize / 2.0);
}

// The teeth of one arch from the patient's right to the left, as they stand around the arch.
QList<MarkEntry> arch(bool upper)
{
    // Each number is looked up in MarkTable, giving 16 entries per arch when every number is
    // found. drawArchGum takes teeth.first() and so needs the list not to be empty.
    const QList<int> order = upper ? QList<int>{18, 17, 16, 15, 14, 13, 12, 11, 21, 22, 23, 24, 25, 26, 27, 28}
                                   : QList<int>{48, 47, 46, 45, 44, 43, 42, 41, 31, 32, 33, 34, 35, 36, 37, 38};
    QList<MarkEntry> teeth;
    for (int tooth : order)
        for (const MarkEntry& entry : MarkTable)
            if (entry.tooth == tooth)
                teeth.append(entry);
    return teeth;
}

QPointF unit(const QPointF& v)
{
    const qreal length = std::hypot(v.x(), v.y());
    // A zero vector would divide by zero, so it falls back to the x axis.
    return length > 0 ? v / length : QPointF(1, 0);
}

// Outline of a tooth's crown seen from above, in its own frame: x along the arch, y towards the
// tongue or palate (negative y is the cheek or lip side).
QPainterPath crown(Kind kind, const QSizeF& size)
{
    // Half the length along the arch and half the width across it. A 15 by 14 molar gives l = 7.5
    // and w = 7, and rounded corners of 4.125 by 3.85.
    const qreal l = size.width() / 2;
    const qreal w = size.height() / 2;
    QPainterPath path;
    switch (kind) {
    case Kind::Molar: path.addRoundedRect(QRectF(-l, -w, 2 * l, 2 * w), l * 0.55, w * 0.55); break;
    // Two cubic curves meet at the ends of the x axis: the cheek side bulges slightly past w
    // (factor 1.05) and the tongue side a little less (0.95).
    case Kind::Premolar:
        path.moveTo(-l, 0);
        path.cubicTo(-l, -w * 1.05, l, -w * 1.05, l, 0);
        path.cubicTo(l, w * 0.95, -l, w * 0.95, -l, 0);
        break;
    case Kind::Canine:
        path.moveTo(-l, -w * 0.1);
        path.quadTo(-l * 0.7, -w * 0.9, 0, -w);
        path.quadTo(l * 0.7, -w * 0.9, l, -w * 0.1);
        path.quadTo(l * 0.8, w * 0.8, 0, w);
        path.quadTo(-l * 0.8, w * 0.8, -l, -w * 0.1);
        break;
    // A wide curved edge on the lip side (control point at −1.3 w) that narrows to a point at (0,
    // w) towards the tongue.
    case Kind::CentralIncisor:
    case Kind::LateralIncisor:
        path.moveTo(-l, -w * 0.35);
        path.quadTo(0, -w * 1.3, l, -w * 0.35);
        path.quadTo(l * 0.75, w * 0.9, 0, w);
        path.quadTo(-l * 0.75, w * 0.9, -l, -w * 0.35);
        break;
    }
    // Closing the subpath makes the outline a fillable shape, both for the enamel gradient and for
    // toothOutline.
    path.closeSubpath();
    return path;
}

// Fissures and edges on the crown, in the same frame.
QPainterPath grooves(Kind kind, const QSizeF& size, bool upper)
{
    const qreal l = size.width() / 2;
    const qreal w = size.height() / 2;
    QPainterPath path;
    switch (kind) {
    case Kind::Molar:
        // Central fissure with the buccal and lingual grooves: the cusps stand between them.
        path.moveTo(-l * 0.6, w * 0.05);
        path.lineTo(-l * 0.15, -w * 0.05);
        path.lineTo(l * 0.2, w * 0.08);
        path.lineTo(l * 0.6, -w * 0.02);
        path.moveTo(-l * 0.15, -w * 0.05);
        path.lineTo(-l * 0.05, -w * 0.8);
        // Upper molars get one groove from the central fissure towards positive y. Lower molars
        // start it at −0.1 l instead and add a second groove towards negative y, so the two arches
        // show different cusp patterns.
        path.moveTo(upper ? l * 0.2 : -l * 0.1, w * 0.08);
        path.lineTo(upper ? l * 0.3 : -l * 0.05, w * 0.8);
        if (!upper) {
            path.moveTo(l * 0.2, w * 0.08);
            path.lineTo(l * 0.35, -w * 0.75);
        }
        break;
    case Kind::Premolar:
        path.moveTo(-l * 0.6, w * 0.1);
        path.quadTo(0, -w * 0.05, l * 0.6, w * 0.1);
        break;
    case Kind::Canine:
        path.moveTo(-l * 0.75, -w * 0.15);
        path.lineTo(0, -w * 0.45);
        path.lineTo(l * 0.75, -w * 0.15);
        break;
    case Kind::CentralIncisor:
    case Kind::LateralIncisor:
        path.moveTo(-l * 0.8, -w * 0.45);
        path.quadTo(0, -w * 0.95, l * 0.8, -w * 0.45);
        break;
    }
    return path;
}

void drawArchGum(QPainter& painter, const QList<MarkEntry>& teeth)
{
    // A polyline through the tooth centres in arch order; the thick round-capped pens turn it into
    // a band of gum under the teeth.
    QPainterPath path;
    path.moveTo(centreOf(teeth.first()));
    for (int i = 1; i < teeth.size(); ++i)
        path.lineTo(centreOf(teeth[i]));
    painter.setBrush(Qt::NoBrush);
    // The path is stroked twice, 24 then 22 pixels wide, so the darker first stroke shows as a
    // 1-pixel rim on each side of the lighter one.
    painter.setPen(QPen(QColor(0xD9, 0x8C, 0x94), 24, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);
    painter.setPen(QPen(QColor(0xF6, 0xC9, 0xCC), 22, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);
}

// Where a tooth stands: its centre, the direction along the arch and the direction out of the arch.
struct Placement {
    QPointF centre;
    QPointF along;
    QPointF outward;
    // QTransform(m11, m12, m21, m22, dx, dy) maps a local (x, y) to centre + x·along − y·outward.
    // This is why positive y in crown and grooves points into the arch.
    QTransform frame() const
    {
        // x along the arch, y inwards (towards the tongue or palate).
        return QTransform(along.x(), along.y(), -outward.x(), -outward.y(), centre.x(), centre.y());
    }
};

// The direction along the arch is the chord between the tooth's two neighbours. At either end of
// the arch, the tooth itself stands in for the missing neighbour.
Placement placementIn(const QList<MarkEntry>& teeth, int i, bool upper)
{
    // The middle of the arch, to tell the outer (cheek) side of each tooth from the inner one.
    const QPointF inside(123, upper ? 118 : 152);
    const QPointF centre = centreOf(teeth[i]);
    const QPointF before = centreOf(teeth[std::max(i - 1, 0)]);
    const QPointF after = centreOf(teeth[std::min(i + 1, int(teeth.size()) - 1)]);
    const QPointF along = unit(after - before);
    QPointF outward(-along.y(), along.x());
    // Outward is flipped when it points towards the inside point. For tooth 11, neighbours 12 and
    // 21 are at (106, 49) and (129, 45), so along ≈ (0.985, −0.171) and outward is first ≈ (0.171,
    // 0.985). Centre (118, 45) minus inside (123, 118) is (−5, −73), the dot product ≈ −73, and
    // outward becomes (−0.171, −0.985), pointing up and out of the arch.
    if (QPointF::dotProduct(outward, centre - inside) < 0)
        outward = -outward;
    return {centre, along, outward};
}

void drawArchTeeth(QPainter& painter, const QList<MarkEntry>& teeth, bool upper)
{
    QFont font(u"DejaVu Sans"_s);
    font.setPixelSize(7);
    painter.setFont(font);
    for (int i = 0; i < teeth.size(); ++i) {
        const MarkEntry& entry = teeth[i];
        const Placement place = placementIn(teeth, i, upper);
        const Kind kind = kindOf(entry.tooth);
        const QSizeF size = sizeOf(entry.tooth);

        // setTransform replaces the painter's whole transform, so save and restore are needed to
        // draw the number afterwards in picture coordinates.
        painter.save();
        painter.setTransform(place.frame());
        // The highlight sits a tenth of the width towards the cheek side (negative y), with a
        // radius of 0.6 times the larger side of the tooth.
        QRadialGradient enamel(QPointF(0, -size.height() * 0.1), std::max(size.width(), size.height()) * 0.6);
        enamel.setColorAt(0, QColor(0xFF, 0xFC, 0xF0));
        enamel.setColorAt(0.7, QColor(0xF5, 0xEE, 0xD9));
        enamel.setColorAt(1, QColor(0xE4, 0xD9, 0xBD));
        painter.setBrush(enamel);
        painter.setPen(QPen(QColor(0x6E, 0x64, 0x55), 0.9));
        painter.drawPath(crown(kind, size));
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(0xA8, 0x9A, 0x7E), 0.7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(grooves(kind, size, upper));
        painter.restore();

        // The tooth number outside the arch.
        const qreal distance = size.height() / 2 + 10.5;
        const QPointF at = place.centre + place.outward * distance;
        painter.setPen(QColor(0x40, 0x40, 0x58));
        painter.drawText(QRectF(at.x() - 7, at.y() - 5, 14, 10), Qt::AlignCenter, QString::number(entry.tooth));
    }
}

QImage drawClean()
{
    // The image has exactly the widget's fixed size, so paintEvent draws it unscaled at (0, 0).
    QImage image(DentitionPicture::PictureWidth, DentitionPicture::PictureHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    // Midline and the plane between the arches, faint, under everything else.
    painter.setPen(QPen(QColor(0xC8, 0xC8, 0xD2), 1, Qt::DashLine));
    // x = 123 is the same midline used as the inside point in placementIn.
    painter.drawLine(QLineF(123, 14, 123, 248));
    painter.drawLine(QLineF(22, 135.5, 224, 135.5));

    const QList<MarkEntry> upper = arch(true);
    const QList<MarkEntry> lower = arch(false);
    // Both gums are drawn before any tooth, so no gum band is painted over a crown of the other
    // arch.
    drawArchGum(painter, upper);
    drawArchGum(painter, lower);
    drawArchTeeth(painter, upper, true);
    drawArchTeeth(painter, lower, false);

    QFont caption(u"DejaVu Sans"_s);
    caption.setPixelSize(9);
    caption.setBold(true);
    painter.setFont(caption);
    painter.setPen(QColor(0x55, 0x55, 0x70));
    painter.drawText(QRectF(0, 1, DentitionPicture::PictureWidth, 12), Qt::AlignCenter, u"SUPERIOR"_s);
    painter.drawText(QRectF(0, DentitionPicture::PictureHeight - 13, DentitionPicture::PictureWidth, 12),
                     Qt::AlignCenter, u"INFERIOR"_s);
    // The patient's right stands on the viewer's left.
    painter.drawText(QRectF(2, 129, 14, 12), Qt::AlignCenter, u"D"_s);
    painter.drawText(QRectF(DentitionPicture::PictureWidth - 16, 129, 14, 12), Qt::AlignCenter, u"E"_s);
    painter.end();
    return image;
}

} // namespace

DentitionPicture::DentitionPicture(QWidget* parent) : QWidget(parent), m_visible(cleanPicture())
{
    setObjectName(u"DentitionPicture"_s);
    setFixedSize(PictureWidth, PictureHeight);
}

const QImage& DentitionPicture::cleanPicture()
{
    // Drawn once, on the first call, and shared by every instance and by restoreClean; C++ runs
    // this static initialisation only once.
    static const QImage clean = drawClean();
    return clean;
}

std::optional<QPoint> DentitionPicture::markPosition(int tooth)
{
    for (const MarkEntry& entry : MarkTable)
        if (entry.tooth == tooth)
            return QPoint(entry.x, entry.y);
    return std::nullopt;
}

QPainterPath DentitionPicture::toothOutline(int tooth)
{
    // The upper arch is searched before the lower. The crown is built in the tooth's own frame and
    // mapped to picture pixels exactly as drawArchTeeth draws it.
    for (bool upper : {true, false}) {
        const QList<MarkEntry> teeth = arch(upper);
        for (int i = 0; i < teeth.size(); ++i)
            if (teeth[i].tooth == tooth)
                return placementIn(teeth, i, upper).frame().map(crown(kindOf(tooth), sizeOf(tooth)));
    }
    return {};
}

std::optional<QPoint> DentitionPicture::dotCentre(int tooth)
{
    const std::optional<QPoint> position = markPosition(tooth);
    if (!position)
        return std::nullopt;
    // Integer arithmetic with DotSize / 2 = 5: tooth 18 at (14, 85) gives (67, 123).
    return *position + QPoint(DotLeft + DotSize / 2, DotTop + DotSize / 2);
}

void DentitionPicture::restoreClean()
{
    // Assigning the shared clean image drops every dot drawn so far; update asks for a repaint.
    m_visible = cleanPicture();
    update();
}

bool DentitionPicture::markTooth(int tooth)
{
    const std::optional<QPoint> position = markPosition(tooth);
    if (!position)
        return false;
    // QImage is implicitly shared, so painting on m_visible detaches it from the clean image, and
    // the clean picture never gets the dots.
    QPainter painter(&m_visible);
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(QColor(255, 0, 0));
    // The square from (x + 48, y + 33) to (x + 58, y + 43), its right and bottom edges excluded.
    painter.drawEllipse(QRect(position->x() + DotLeft, position->y() + DotTop, DotSize - 1, DotSize - 1));
    painter.end();
    update();
    return true;
}

void DentitionPicture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Only the stored image is drawn, so dots persist across repaints because they live in
    // m_visible.
    painter.drawImage(0, 0, m_visible);
}

} // namespace app::pages
