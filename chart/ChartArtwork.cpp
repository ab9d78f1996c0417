// Draws the chart pictures tooth by tooth where the hit tables place them, and the pointer and canal pictures.
#include "chart/ChartArtwork.h"

#include "chart/ChartTypes.h"
#include "chart/HitTables.h"
#include "chart/ToothShapes.h"

#include <QBitmap>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QtMath>
#include <cmath>
#include <vector>

namespace chart {

using shapes::Kind;

namespace {

// ---- colours and pens -------------------------------------------------------------------------

struct Style {
    QColor background;
    QColor fill; // the teeth: white, or the window colour where white lets it through
    // Lines have a faint blue tint, so that no blend of a line with white or with a grey background
    // ever equals the background exactly: a pixel of the background colour is background.
    QColor outline = QColor(20, 20, 34);
    QColor detail = QColor(100, 100, 118);
    QColor shade = QColor(196, 196, 200); // side walls of the 3D view
    bool gradients = false;               // soft shading of the 3D view
};

QPen outlinePen(const Style& s)
{
    return QPen(s.outline, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}
QPen detailPen(const Style& s)
{
    return QPen(s.detail, 0.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// ---- arches seen from above -------------------------------------------------------------------

struct ArchTooth {
    int tooth;
    QPointF centre;
    double radius; // of its hit circle, or half its hit box
};

double distance(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// Where each tooth of an arch faces: local +x along the arch, local +y outwards (cheek, lip).
struct Placement {
    QPointF centre;
    double angle;   // degrees, for QPainter::rotate
    QPointF normal; // outwards
    double spacing; // to the nearer neighbour
};

std::vector<Placement> place(const std::vector<ArchTooth>& arch, QPointF inside)
{
    std::vector<Placement> result;
    const int n = int(arch.size());
    for (int i = 0; i < n; ++i) {
        const QPointF c = arch[i].centre;
        const QPointF prev = i > 0 ? arch[i - 1].centre : c - (arch[i + 1].centre - c);
        const QPointF next = i + 1 < n ? arch[i + 1].centre : c + (c - arch[i - 1].centre);
        QPointF t = next - prev;
        t /= std::hypot(t.x(), t.y());
        QPointF normal(-t.y(), t.x());
        const QPointF out = c - inside;
        if (normal.x() * out.x() + normal.y() * out.y() < 0)
            normal = -normal;
        double spacing = 1e9;
        if (i > 0)
            spacing = std::min(spacing, distance(c, arch[i - 1].centre));
        if (i + 1 < n)
            spacing = std::min(spacing, distance(c, arch[i + 1].centre));
        result.push_back({c, qRadiansToDegrees(std::atan2(-normal.x(), normal.y())), normal, spacing});
    }
    return result;
}

// Width along the arch and depth across it of a tooth seen from above.
QSizeF occlusalSize(Kind kind, double r, double spacing)
{
    switch (kind) {
    case Kind::Molar: return {std::min(2.1 * r, 1.0 * spacing), 2.05 * r};
    case Kind::Premolar: return {std::min(1.75 * r, 1.0 * spacing), 2.05 * r};
    case Kind::Canine: return {std::min(2.2 * r, 1.0 * spacing), 2.1 * r};
    case Kind::Incisor: return {std::min(2.2 * r, 1.0 * spacing), 1.5 * r};
    }
    return {r, r};
}

void drawOcclusal(QPainter& p, const Style& s, Kind kind, QSizeF size, bool lower, const QBrush& fill)
{
    p.setPen(outlinePen(s));
    p.setBrush(fill);
    p.drawPath(shapes::occlusalOutline(kind, size.width(), size.height()));
    p.setPen(detailPen(s));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shapes::occlusalDetails(kind, size.width(), size.height(), lower));
    p.setPen(Qt::NoPen);
    p.setBrush(s.detail);
    p.drawPath(shapes::occlusalPits(kind, size.width(), size.height()));
}

void paintArchFromAbove(QPainter& p, const Style& s, const std::vector<ArchTooth>& arch, QPointF inside, bool lower)
{
    const auto placements = place(arch, inside);
    for (size_t i = 0; i < arch.size(); ++i) {
        const Kind kind = shapes::kindOf(arch[i].tooth);
        const QSizeF size = occlusalSize(kind, arch[i].radius, placements[i].spacing);
        p.save();
        p.translate(placements[i].centre);
        p.rotate(placements[i].angle);
        drawOcclusal(p, s, kind, size, lower, s.fill);
        p.restore();
    }
}

QPointF circleCentre(std::span<const HitCircle> table, int tooth, double* radius)
{
    for (const HitCircle& c : table)
        if (c.tooth == tooth) {
            *radius = std::sqrt(double(c.r2));
            return QPointF(c.x, c.y);
        }
    return {};
}

QRectF boxOf(std::span<const HitBox> table, int tooth)
{
    for (const HitBox& b : table)
        if (b.tooth == tooth)
            return QRectF(QPointF(b.x1, b.y1), QPointF(b.x2, b.y2));
    return {};
}

// The teeth of an arch in order, from the circle table, with the front teeth from fixed boxes.
std::vector<ArchTooth> archOf(std::initializer_list<int> teeth, std::span<const HitCircle> circles,
                              std::span<const HitBox> boxes, double boxCentreY = -1)
{
    std::vector<ArchTooth> arch;
    for (int tooth : teeth) {
        double r = 0;
        QPointF c = circleCentre(circles, tooth, &r);
        if (r == 0) {
            const QRectF box = boxOf(boxes, tooth);
            c = QPointF(box.center().x(), boxCentreY >= 0 ? boxCentreY : box.center().y());
            r = (box.width() + 1) / 2;
        }
        arch.push_back({tooth, c, r});
    }
    return arch;
}

// ---- teeth seen from the side -----------------------------------------------------------------

double crownShare(Kind kind, bool milk)
{
    switch (kind) {
    case Kind::Incisor: return milk ? 0.46 : 0.42;
    case Kind::Canine: return milk ? 0.42 : 0.36;
    case Kind::Premolar: return 0.4;
    case Kind::Molar: return milk ? 0.5 : 0.44;
    }
    return 0.4;
}

void drawSideTooth(QPainter& p, const Style& s, const shapes::SideTooth& t, const QBrush& fill)
{
    p.setPen(outlinePen(s));
    p.setBrush(fill);
    if (!t.backRoots.isEmpty())
        p.drawPath(t.backRoots);
    p.drawPath(t.roots);
    p.drawPath(t.crown);
    p.setPen(detailPen(s));
    p.setBrush(Qt::NoBrush);
    p.drawPath(t.details);
}

// Each tooth fills its hit box: the biting edge on the side that faces the other arch.
void paintSideRow(QPainter& p, const Style& s, std::span<const HitBox> boxes, bool milk)
{
    for (const HitBox& b : boxes) {
        const int quadrant = b.tooth / 10;
        const bool upper = quadrant == 1 || quadrant == 2 || quadrant == 5 || quadrant == 6;
        shapes::SideParams params;
        params.kind = shapes::kindOf(b.tooth);
        params.width = b.x2 - b.x1 + 0.6;
        params.length = b.y2 - b.y1;
        params.crown = params.length * crownShare(params.kind, milk);
        params.upper = upper;
        params.milk = milk;
        params.twoRoots = b.tooth == 14 || b.tooth == 24;
        p.save();
        p.translate((b.x1 + b.x2) / 2.0, upper ? b.y2 : b.y1);
        if (!upper)
            p.scale(1, -1);
        drawSideTooth(p, s, shapes::sideTooth(params), s.fill);
        p.restore();
    }
}

// ---- the pictures -----------------------------------------------------------------------------

void paintTopView(QPainter& p, const Style& s)
{
    const auto circles = topViewCircles();
    const auto front = topViewFrontBoxes();
    paintArchFromAbove(p, s,
                       archOf({18, 17, 16, 15, 14, 13, 12, 11, 21, 22, 23, 24, 25, 26, 27, 28}, circles, front, 12),
                       QPointF(90, 95), false);
    paintArchFromAbove(p, s, archOf({48, 47, 46, 45, 44, 43, 42, 41, 31, 32, 33, 34, 35, 36, 37, 38}, circles, {}),
                       QPointF(90, 215), true);
}

void paintLateralView(QPainter& p, const Style& s)
{
    paintSideRow(p, s, lateralBoxes(), false);
}

// The milk teeth: from above on the left half, from the side on the right half.
void paintMilkView(QPainter& p, const Style& s)
{
    const auto circles = milkCircles();
    const auto boxes = milkBoxes().first(4);
    paintArchFromAbove(p, s, archOf({55, 54, 53, 52, 51, 61, 62, 63, 64, 65}, circles, boxes, 29), QPointF(70, 62),
                       false);
    paintArchFromAbove(p, s, archOf({85, 84, 83, 82, 81, 71, 72, 73, 74, 75}, circles, boxes, 138), QPointF(70, 106),
                       true);
    paintSideRow(p, s, milkBoxes().subspan(4), true);
}

// The 3D view: both arches in perspective, seen from in front of the open mouth. Back teeth show
// their biting surfaces, front teeth their lip faces; each stands out from the jaw towards the eye.
void paint3DView(QPainter& p, const Style& s)
{
    const QPointF eye(100, 192);
    const auto circles = view3DCircles();
    const auto front = view3DFrontBoxes();

    auto paintArch = [&](const std::vector<ArchTooth>& arch, QPointF inside, bool lower) {
        const auto placements = place(arch, inside);
        for (size_t i = 0; i < arch.size(); ++i) {
            const Kind kind = shapes::kindOf(arch[i].tooth);
            const double r = arch[i].radius;
            const QPointF c = placements[i].centre;
            QPointF away = c - eye;
            away /= std::hypot(away.x(), away.y());
            const bool frontTooth = kind == Kind::Incisor || kind == Kind::Canine;
            const double depth = frontTooth ? 0.3 * r : 0.5 * r;

            QPainterPath face;
            QPainterPath details;
            QTransform local;
            QRectF faceBounds;
            if (frontTooth) {
                // The lip face: crown only, biting edge outwards.
                const QRectF box = boxOf(front, arch[i].tooth);
                shapes::SideParams params;
                params.kind = kind;
                params.width = box.isNull() ? std::min(1.7 * r, 0.95 * placements[i].spacing) : box.width() + 0.6;
                params.crown = box.isNull() ? 2.2 * r : box.height() - 2;
                params.length = params.crown * 1.6;
                params.upper = !lower;
                const shapes::SideTooth tooth = shapes::sideTooth(params);
                // Front teeth point towards the biting plane, between their arch direction and straight.
                QPointF toward = placements[i].normal + QPointF(0, lower ? -1.2 : 1.2);
                toward /= std::hypot(toward.x(), toward.y());
                local.translate(c.x() + toward.x() * params.crown / 2, c.y() + toward.y() * params.crown / 2);
                local.rotate(qRadiansToDegrees(std::atan2(-toward.x(), toward.y())));
                face = local.map(tooth.crown);
                details = local.map(tooth.details);
            } else {
                const QSizeF size = occlusalSize(kind, r, placements[i].spacing);
                local.translate(c.x(), c.y());
                local.rotate(placements[i].angle);
                face = local.map(shapes::occlusalOutline(kind, size.width(), size.height()));
                details = local.map(shapes::occlusalDetails(kind, size.width(), size.height(), lower));
                details.addPath(local.map(shapes::occlusalPits(kind, size.width(), size.height())));
            }
            faceBounds = face.boundingRect();

            // The side wall: the face swept back towards the jaw.
            QPainterPath wall = face;
            for (int k = 1; k <= 8; ++k)
                wall = wall.united(face.translated(away * (depth * k / 8)));
            p.setPen(outlinePen(s));
            p.setBrush(s.shade);
            p.drawPath(wall);

            QBrush fill(s.fill);
            if (s.gradients) {
                QRadialGradient g(faceBounds.center() - away * (0.25 * r), 1.1 * r);
                g.setColorAt(0.0, Qt::white);
                g.setColorAt(0.75, QColor(240, 240, 242));
                g.setColorAt(1.0, QColor(222, 222, 228));
                fill = QBrush(g);
            }
            p.setPen(outlinePen(s));
            p.setBrush(fill);
            p.drawPath(face);
            p.setPen(detailPen(s));
            p.setBrush(Qt::NoBrush);
            p.drawPath(details);
        }
    };
    paintArch(archOf({18, 17, 16, 15, 14, 13, 12, 11, 21, 22, 23, 24, 25, 26, 27, 28}, circles, front),
              QPointF(100, 80), false);
    paintArch(archOf({48, 47, 46, 45, 44, 43, 42, 41, 31, 32, 33, 34, 35, 36, 37, 38}, circles, front),
              QPointF(100, 300), true);
}

void paintTeeth(QPainter& p, int view, const Style& style)
{
    switch (view) {
    case TopChart: paintTopView(p, style); break;
    case LateralChart:
    case FirstChart: paintLateralView(p, style); break;
    case Chart3D: paint3DView(p, style); break;
    case MilkChart:
    case MilkFirstChart: paintMilkView(p, style); break;
    default: break;
    }
}

// ---- tooth numbers ----------------------------------------------------------------------------

QFont numberFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(8);
    return font;
}

} // namespace

// Where each tooth's number goes: beside the tooth (the top view: inside the arch, else outside it;
// the side views: in the gap between the arches, by the biting edge), and only
// where it touches no drawn tooth and stays inside the picture. Found on the picture drawn on its
// coloured ground, where every drawn pixel differs from the ground.
std::vector<std::pair<int, QRect>> ChartArtwork::toothNumberPlaces(int view)
{
    const int layout = view == FirstChart ? LateralChart : view == MilkFirstChart ? MilkChart : view;
    const QColor ground(192, 192, 192);
    QImage drawn(ChartArtwork::pictureSize(layout), QImage::Format_RGB32);
    drawn.fill(ground);
    {
        QPainter p(&drawn);
        p.setRenderHint(QPainter::Antialiasing);
        Style style;
        style.background = ground;
        style.fill = Qt::white;
        paintTeeth(p, layout, style);
    }
    const QFontMetrics metrics(numberFont());
    // The hit shapes count as taken too: a number never stands where a click records a tooth.
    std::vector<QRect> taken;
    if (layout == TopChart) {
        for (const HitCircle& c : topViewCircles()) {
            const int r = int(std::sqrt(double(c.r2)));
            taken.emplace_back(c.x - r, c.y - r, 2 * r + 1, 2 * r + 1);
        }
        for (const HitBox& b : topViewFrontBoxes())
            taken.emplace_back(QPoint(b.x1, b.y1), QPoint(b.x2, b.y2));
    } else if (layout == MilkChart) {
        for (const HitBox& b : milkBoxes())
            taken.emplace_back(QPoint(b.x1, b.y1), QPoint(b.x2, b.y2));
        for (const HitCircle& c : milkCircles()) {
            const int r = int(std::sqrt(double(c.r2)));
            taken.emplace_back(c.x - r, c.y - r, 2 * r + 1, 2 * r + 1);
        }
    } else {
        for (const HitBox& b : lateralBoxes())
            taken.emplace_back(QPoint(b.x1, b.y1), QPoint(b.x2, b.y2));
    }
    auto free = [&](const QRect& r) {
        if (!drawn.rect().contains(r))
            return false;
        for (const QRect& t : taken)
            if (t.intersects(r))
                return false;
        for (int y = r.top() - 1; y <= r.bottom() + 1; ++y)
            for (int x = r.left() - 1; x <= r.right() + 1; ++x)
                if (drawn.rect().contains(x, y) && drawn.pixelColor(x, y) != ground)
                    return false;
        return true;
    };
    std::vector<std::pair<int, QRect>> places;
    // Tries along each direction in turn, from the tooth's edge outwards.
    auto place = [&](int tooth, QPointF centre, std::initializer_list<QPointF> directions, double clearance) {
        const QSize size(metrics.horizontalAdvance(QString::number(tooth)), metrics.ascent());
        for (const QPointF& direction : directions) {
            for (double step = clearance; step < clearance + 14; step += 2) {
                const QPointF at = centre + direction * step;
                const QRect r(QPoint(qRound(at.x() - size.width() / 2.0), qRound(at.y() - size.height() / 2.0)), size);
                if (free(r)) {
                    taken.push_back(r);
                    places.emplace_back(tooth, r);
                    return;
                }
            }
        }
    };
    if (layout == TopChart) {
        auto outwardFrom = [](QPointF from, QPointF to) {
            const QPointF d = to - from;
            const double length = std::hypot(d.x(), d.y());
            return length > 0 ? d / length : QPointF(0, -1);
        };
        // Inside the arch, where the picture has room; outside where the inside is taken.
        for (const HitCircle& c : topViewCircles()) {
            const QPointF inside = c.tooth / 10 <= 2 ? QPointF(90, 95) : QPointF(90, 215);
            const QPointF centre(c.x, c.y);
            const QPointF outward = outwardFrom(inside, centre);
            place(c.tooth, centre, {-outward, outward}, std::sqrt(double(c.r2)));
        }
        for (const HitBox& b : topViewFrontBoxes()) {
            const QPointF centre((b.x1 + b.x2) / 2.0, (b.y1 + b.y2) / 2.0);
            const QPointF outward = outwardFrom(QPointF(90, 95), centre);
            place(b.tooth, centre, {-outward, outward}, (b.y2 - b.y1) / 2.0);
        }
    } else if (layout == LateralChart) {
        // The rows of teeth fill the picture's height but for the gap between the two arches.
        for (const HitBox& b : lateralBoxes()) {
            const bool upper = b.tooth / 10 <= 2;
            const QPointF centre((b.x1 + b.x2) / 2.0, upper ? b.y2 : b.y1);
            place(b.tooth, centre, {QPointF(0, upper ? 1 : -1)}, 6);
        }
    } else if (layout == MilkChart) {
        // Each tooth once, on the side view of the right half: above the upper row, below the lower one
        // (the gap between the rows is too narrow for two lines of numbers).
        for (const HitBox& b : milkBoxes().subspan(4)) {
            const bool upper = b.tooth / 10 == 5 || b.tooth / 10 == 6;
            const QPointF centre((b.x1 + b.x2) / 2.0, upper ? b.y1 : b.y2);
            place(b.tooth, centre, {QPointF(0, upper ? -1 : 1)}, 4);
        }
    }
    return places;
}

namespace {

void paintToothNumbers(QPainter& p, int view, const Style& style)
{
    p.setFont(numberFont());
    p.setPen(style.detail);
    for (const auto& [tooth, r] : ChartArtwork::toothNumberPlaces(view))
        p.drawText(r, Qt::AlignCenter, QString::number(tooth));
}

QImage paintPicture(int view, const Style& style, bool numbers = true)
{
    QImage image(ChartArtwork::pictureSize(view), QImage::Format_RGB32);
    image.fill(style.background);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    paintTeeth(p, view, style);
    // Small numbers beside the teeth, so that each tooth can be told (not on the 3D view's perspective).
    if (numbers && view != Chart3D)
        paintToothNumbers(p, view, style);
    p.end();
    // The lower-left pixel is the background colour the windows make transparent.
    image.setPixelColor(0, image.height() - 1, style.background);
    return image;
}

Style styleFor(int view, const QColor& background, const QColor& fill)
{
    Style s;
    s.background = background;
    s.fill = fill;
    s.gradients = view == Chart3D;
    return s;
}

// ---- canal pictures ---------------------------------------------------------------------------

const QColor kCanalRed(255, 0, 0);

QImage canalImage(int code)
{
    QImage image(10, 25, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y <= 22; ++y) {
        image.setPixelColor(4, y, kCanalRed);
        image.setPixelColor(5, y, kCanalRed);
    }
    if (code <= 4) {
        const int bars[] = {3, 8, 13, 18};
        for (int i = 0; i < code; ++i)
            for (int x = 0; x < 10; ++x)
                image.setPixelColor(x, bars[i], kCanalRed);
    } else {
        for (int y = 6; y <= 16; ++y)
            for (int x = 2; x <= 7; ++x)
                image.setPixelColor(x, y, kCanalRed);
    }
    return image;
}

QImage turnedCanalImage(int code)
{
    if (code <= 4)
        return ChartArtwork::turned(canalImage(code));
    // The pulpotomy block of the turned picture sits in rows 3 to 6.
    QImage image(25, 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int x = 0; x <= 22; ++x) {
        image.setPixelColor(x, 4, kCanalRed);
        image.setPixelColor(x, 5, kCanalRed);
    }
    for (int x = 6; x <= 16; ++x)
        for (int y = 3; y <= 6; ++y)
            image.setPixelColor(x, y, kCanalRed);
    return image;
}

// ---- pointer shapes ---------------------------------------------------------------------------

constexpr QPoint kSizeHotSpots[] = {{5, 6}, {8, 7}, {9, 9}, {9, 9}, {11, 11}, {13, 12}, {14, 13}, {14, 15}, {16, 16}};

// The figure of a pointer as a 32 × 32 grid of set pixels.
using Figure = std::array<std::array<bool, 32>, 32>; // [y][x]

void set(Figure& f, int x, int y)
{
    if (x >= 0 && x < 32 && y >= 0 && y < 32)
        f[y][x] = true;
}

// A ring the size of the disc the pointer makes, ticks pointing out, a dot in the middle.
Figure sizeFigure(int size)
{
    Figure f{};
    const QPoint h = kSizeHotSpots[size - 1];
    const int ring = radiusOfSize(size);
    const int room = std::min({h.x(), h.y(), 31 - h.x(), 31 - h.y()});
    const int reach = std::min(ring + 4, room);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (std::abs(std::hypot(x - h.x(), y - h.y()) - ring) <= 0.5)
                set(f, x, y);
    for (int d = ring + 1; d <= reach; ++d) {
        set(f, h.x(), h.y() - d);
        set(f, h.x(), h.y() + d);
        set(f, h.x() - d, h.y());
        set(f, h.x() + d, h.y());
    }
    set(f, h.x(), h.y());
    return f;
}

// The canal pointers look like the canal picture: a stroke crossed by bars, or with a block.
Figure canalFigure(int code)
{
    Figure f{};
    for (int y = 0; y <= 22; ++y) {
        set(f, 4, y);
        set(f, 5, y);
    }
    if (code <= 4) {
        const int bars[] = {3, 8, 13, 18};
        for (int i = 0; i < code; ++i)
            for (int x = 1; x <= 8; ++x)
                set(f, x, bars[i]);
    } else {
        for (int y = 6; y <= 16; ++y)
            for (int x = 1; x <= 8; ++x)
                set(f, x, y);
    }
    return f;
}

// The mask: the figure and a one-pixel white rim around it, so that it shows on dark marks too.
Figure maskOf(const Figure& figure)
{
    Figure mask{};
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (figure[y][x])
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        set(mask, x + dx, y + dy);
    return mask;
}

QBitmap bitmapOf(const Figure& figure)
{
    QImage image(32, 32, QImage::Format_MonoLSB);
    image.setColorCount(2);
    image.setColor(0, qRgb(255, 255, 255));
    image.setColor(1, qRgb(0, 0, 0));
    image.fill(0);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (figure[y][x])
                image.setPixel(x, y, 1);
    return QBitmap::fromImage(image);
}

} // namespace

// ---- ChartArtwork -------------------------------------------------------------------------------

ChartArtwork::ChartArtwork()
{
    for (int code = 1; code <= 5; ++code) {
        m_canals[code] = canalImage(code);
        m_canalsTurned[code] = turnedCanalImage(code);
    }
    for (int id = 1; id <= 14; ++id) {
        const Figure figure = id <= 9 ? sizeFigure(id) : canalFigure(15 - id);
        const Figure mask = maskOf(figure);
        QImage look(32, 32, QImage::Format_ARGB32);
        look.fill(Qt::transparent);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                if (mask[y][x])
                    look.setPixelColor(x, y, figure[y][x] ? Qt::black : Qt::white);
        m_cursorBits[id] = look;
        const QPoint hot = hotSpot(id);
        m_cursors[id] = QCursor(bitmapOf(figure), bitmapOf(mask), hot.x(), hot.y());
    }
}

QSize ChartArtwork::pictureSize(int view)
{
    switch (view) {
    case TopChart: return {180, 297};
    case LateralChart: return {400, 200};
    case Chart3D: return {200, 383};
    case MilkChart: return {360, 168};
    case MilkFirstChart: return {360, 168};
    case FirstChart: return {400, 200};
    default: return {};
    }
}

QColor ChartArtwork::pictureBackground(int view)
{
    switch (view) {
    case TopChart:
    case LateralChart:
    case MilkChart: return toQColor(colour::Silver);
    case Chart3D: return QColor(145, 145, 145);
    default: return QColor(Qt::white);
    }
}

const QImage& ChartArtwork::picture(int view) const
{
    if (view < 1 || view > 6)
        return m_none;
    if (m_pictures[view].isNull())
        m_pictures[view] = paintPicture(view, styleFor(view, pictureBackground(view), Qt::white));
    return m_pictures[view];
}

QImage ChartArtwork::turnedMilkPicture() const
{
    return turned(paintPicture(MilkChart, styleFor(MilkChart, pictureBackground(MilkChart), Qt::white), false));
}

QImage ChartArtwork::windowPicture(int view, const QColor& windowColour) const
{
    if (view < 1 || view > 6)
        return {};
    const bool whiteBackground = pictureBackground(view) == QColor(Qt::white);
    return paintPicture(view, styleFor(view, windowColour, whiteBackground ? windowColour : QColor(Qt::white)));
}

const QImage& ChartArtwork::canalPicture(int code, bool turned) const
{
    if (code < 1 || code > 5)
        return m_none;
    return turned ? m_canalsTurned[code] : m_canals[code];
}

QCursor ChartArtwork::cursor(int id) const
{
    return id >= 1 && id <= 14 ? m_cursors[id] : QCursor(Qt::ArrowCursor);
}

QPoint ChartArtwork::hotSpot(int id)
{
    if (id >= 1 && id <= 9)
        return kSizeHotSpots[id - 1];
    if (id >= 10 && id <= 14)
        return {6, 12};
    return {};
}

QImage ChartArtwork::cursorImage(int id) const
{
    return id >= 1 && id <= 14 ? m_cursorBits[id] : QImage();
}

QImage ChartArtwork::turned(const QImage& image)
{
    QImage result(image.height(), image.width(), image.format());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            result.setPixel(y, x, image.pixel(x, y));
    return result;
}

} // namespace chart
