// Outlines of molars, premolars, canines and incisors, from above and from the side.
#include "chart/ToothShapes.h"

#include <QtMath>
#include <cmath>

namespace chart::shapes {

Kind kindOf(int tooth)
{
    const int quadrant = tooth / 10;
    const int position = tooth % 10;
    const bool milk = quadrant >= 5;
    if (position <= 2)
        return Kind::Incisor;
    if (position == 3)
        return Kind::Canine;
    if (milk || position >= 6)
        return Kind::Molar;
    return Kind::Premolar;
}

namespace {

double sgnPow(double v, double e)
{
    return (v < 0 ? -1.0 : 1.0) * std::pow(std::abs(v), e);
}

// A superellipse of exponent n, its radius scaled by dent(θ) to carve grooves and lobes.
template <typename Dent>
QPainterPath superellipse(double a, double b, double n, Dent dent)
{
    QPainterPath path;
    const int steps = 96;
    for (int i = 0; i <= steps; ++i) {
        const double t = 2 * M_PI * i / steps;
        const double f = dent(t);
        const QPointF p(a * f * sgnPow(std::cos(t), 2.0 / n), b * f * sgnPow(std::sin(t), 2.0 / n));
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    path.closeSubpath();
    return path;
}

// A narrow dip of the outline around angle `at` (radians).
double notch(double t, double at, double depth, double width)
{
    double d = std::remainder(t - at, 2 * M_PI);
    return depth * std::exp(-(d * d) / (width * width));
}

} // namespace

QPainterPath occlusalOutline(Kind kind, double w, double h)
{
    const double a = w / 2, b = h / 2;
    switch (kind) {
    case Kind::Molar:
        // Rounded square with the buccal and lingual grooves showing as small dips.
        return superellipse(
            a, b, 2.7, [](double t) { return 1.0 - notch(t, M_PI / 2, 0.07, 0.16) - notch(t, -M_PI / 2, 0.06, 0.16); });
    case Kind::Premolar:
        return superellipse(a, b, 2.3,
                            [](double t) { return 1.0 - notch(t, 0, 0.05, 0.3) - notch(t, M_PI, 0.05, 0.3); });
    case Kind::Canine:
        // A rounded diamond, fuller on the lip side.
        return superellipse(a, b, 1.7, [](double t) { return 1.0 + 0.08 * std::sin(t); });
    case Kind::Incisor: {
        QPainterPath path;
        // A shovel: the lip side gently curved, the tongue side narrowing to the cingulum.
        path.moveTo(-0.92 * a, 0.45 * b);
        path.cubicTo(-0.6 * a, 1.0 * b, 0.6 * a, 1.0 * b, 0.92 * a, 0.45 * b);
        path.quadTo(1.02 * a, 0.2 * b, 0.85 * a, 0.0);
        path.cubicTo(0.6 * a, -0.35 * b, 0.3 * a, -1.0 * b, 0, -1.0 * b);
        path.cubicTo(-0.3 * a, -1.0 * b, -0.6 * a, -0.35 * b, -0.85 * a, 0.0);
        path.quadTo(-1.02 * a, 0.2 * b, -0.92 * a, 0.45 * b);
        path.closeSubpath();
        return path;
    }
    }
    return {};
}

QPainterPath occlusalDetails(Kind kind, double w, double h, bool lower)
{
    const double a = w / 2, b = h / 2;
    QPainterPath path;
    switch (kind) {
    case Kind::Molar:
        // Central fissure with its buccal and lingual grooves.
        path.moveTo(-0.55 * a, -0.02 * b);
        path.cubicTo(-0.3 * a, 0.12 * b, -0.1 * a, -0.12 * b, 0.05 * a, 0.02 * b);
        path.cubicTo(0.2 * a, 0.14 * b, 0.35 * a, -0.1 * b, 0.55 * a, 0.02 * b);
        path.moveTo(0.02 * a, 0.02 * b);
        path.quadTo(0.0, 0.45 * b, -0.02 * a, 0.85 * b);
        path.moveTo(lower ? -0.1 * a : 0.3 * a, 0.0);
        path.quadTo(lower ? -0.05 * a : 0.35 * a, -0.45 * b, lower ? 0.0 : 0.45 * a, -0.85 * b);
        if (lower) {
            // The distobuccal groove of a lower molar's third buccal cusp.
            path.moveTo(0.45 * a, 0.02 * b);
            path.quadTo(0.5 * a, 0.4 * b, 0.6 * a, 0.75 * b);
        }
        break;
    case Kind::Premolar:
        path.moveTo(-0.6 * a, -0.05 * b);
        path.quadTo(0.0, -0.2 * b, 0.6 * a, -0.05 * b);
        break;
    case Kind::Canine:
        // Cusp ridges meeting at the tip, and the ridge down to the cingulum.
        path.moveTo(-0.75 * a, 0.05 * b);
        path.quadTo(-0.35 * a, 0.35 * b, 0.0, 0.4 * b);
        path.quadTo(0.35 * a, 0.35 * b, 0.75 * a, 0.05 * b);
        path.moveTo(0.0, 0.4 * b);
        path.lineTo(0.0, -0.55 * b);
        break;
    case Kind::Incisor:
        // The biting edge, just inside the lip side, and the marginal ridges down to the cingulum.
        path.moveTo(-0.8 * a, 0.42 * b);
        path.quadTo(0.0, 0.85 * b, 0.8 * a, 0.42 * b);
        path.moveTo(-0.55 * a, 0.15 * b);
        path.quadTo(-0.25 * a, -0.45 * b, 0.0, -0.65 * b);
        path.quadTo(0.25 * a, -0.45 * b, 0.55 * a, 0.15 * b);
        break;
    }
    return path;
}

QPainterPath occlusalPits(Kind kind, double w, double h)
{
    const double a = w / 2, b = h / 2;
    QPainterPath path;
    const double r = std::max(0.6, std::min(w, h) * 0.045);
    switch (kind) {
    case Kind::Molar:
        path.addEllipse(QPointF(-0.55 * a, -0.02 * b), r, r);
        path.addEllipse(QPointF(0.04 * a, 0.02 * b), r, r);
        path.addEllipse(QPointF(0.55 * a, 0.02 * b), r, r);
        break;
    case Kind::Premolar:
        path.addEllipse(QPointF(-0.6 * a, -0.05 * b), r, r);
        path.addEllipse(QPointF(0.6 * a, -0.05 * b), r, r);
        break;
    default: break;
    }
    return path;
}

namespace {

// One tapering root from the cervix (x from x0 to x1 at y = top) to an apex at (ax, -length).
QPainterPath root(double x0, double x1, double top, double ax, double length, double bend)
{
    QPainterPath path;
    const double span = length - top;
    path.moveTo(x0, -top + 2);
    path.lineTo(x0, -top);
    path.cubicTo(x0 + bend * 0.3, -top - 0.55 * span, ax - 0.25 * (x1 - x0) + bend, -length + 0.12 * span, ax, -length);
    path.cubicTo(ax + 0.25 * (x1 - x0) + bend, -length + 0.12 * span, x1 + bend * 0.3, -top - 0.55 * span, x1, -top);
    path.lineTo(x1, -top + 2);
    path.closeSubpath();
    return path;
}

// Two roots joined in a trunk down to the fork, each tapering to its own apex at x = ±spread.
QPainterPath forkedRoots(double halfNeck, double top, double length, double spread, double fork, double bend)
{
    QPainterPath path;
    const double hn = halfNeck;
    const double span = length - top;
    const double forkY = -top - fork * span;
    const double below = forkY + length; // from the fork down to the apexes
    const double tip = std::max(0.9, 0.14 * hn);
    const double l = -spread + bend, r = spread + bend;
    path.moveTo(-hn, -top + 2);
    path.lineTo(-hn, -top);
    // Outer side of the first root, its rounded apex, its inner side up into the fork.
    path.cubicTo(-hn, -top - 0.45 * span, l - tip, -length + 0.35 * below, l - tip, -length + tip);
    path.quadTo(l, -length - 0.6 * tip, l + tip, -length + tip);
    path.cubicTo(l + tip, -length + 0.45 * below, -0.22 * hn, forkY - 0.12 * below, 0.0, forkY);
    // The second root, mirrored.
    path.cubicTo(0.22 * hn, forkY - 0.12 * below, r - tip, -length + 0.45 * below, r - tip, -length + tip);
    path.quadTo(r, -length - 0.6 * tip, r + tip, -length + tip);
    path.cubicTo(r + tip, -length + 0.35 * below, hn, -top - 0.45 * span, hn, -top);
    path.lineTo(hn, -top + 2);
    path.closeSubpath();
    return path;
}

} // namespace

SideTooth sideTooth(const SideParams& p)
{
    SideTooth t;
    const double W = p.width, hc = p.crown, L = p.length;
    const double a = W / 2;
    // Roots lean a little towards the back of the mouth; the sign does not matter for a drawing.
    switch (p.kind) {
    case Kind::Incisor: {
        const double neck = p.milk ? 0.62 * a : 0.7 * a;
        t.crown.moveTo(-neck, -hc);
        t.crown.cubicTo(-0.92 * a, -0.7 * hc, -1.0 * a, -0.3 * hc, -0.96 * a, -0.12 * hc);
        t.crown.quadTo(-0.94 * a, 0.0, -0.75 * a, 0.0);
        t.crown.lineTo(0.75 * a, 0.0);
        t.crown.quadTo(0.94 * a, 0.0, 0.96 * a, -0.12 * hc);
        t.crown.cubicTo(1.0 * a, -0.3 * hc, 0.92 * a, -0.7 * hc, neck, -hc);
        t.crown.quadTo(0.0, -hc - 0.22 * hc, -neck, -hc);
        t.crown.closeSubpath();
        t.roots = root(-neck, neck, hc - 1, 0.05 * a, L, 0.0);
        // Lobes of the lip face.
        t.details.moveTo(-0.3 * a, -0.2 * hc);
        t.details.quadTo(-0.35 * a, -0.55 * hc, -0.25 * a, -0.8 * hc);
        t.details.moveTo(0.3 * a, -0.2 * hc);
        t.details.quadTo(0.35 * a, -0.55 * hc, 0.25 * a, -0.8 * hc);
        break;
    }
    case Kind::Canine: {
        const double neck = 0.66 * a;
        t.crown.moveTo(-neck, -hc);
        t.crown.cubicTo(-0.95 * a, -0.75 * hc, -1.0 * a, -0.5 * hc, -0.95 * a, -0.38 * hc);
        t.crown.cubicTo(-0.7 * a, -0.2 * hc, -0.25 * a, -0.08 * hc, 0.0, 0.0);
        t.crown.cubicTo(0.25 * a, -0.08 * hc, 0.7 * a, -0.18 * hc, 0.95 * a, -0.35 * hc);
        t.crown.cubicTo(1.0 * a, -0.5 * hc, 0.95 * a, -0.75 * hc, neck, -hc);
        t.crown.quadTo(0.0, -hc - 0.25 * hc, -neck, -hc);
        t.crown.closeSubpath();
        t.roots = root(-neck, neck, hc - 1, 0.1 * a, L, 0.0);
        // The ridge from the cusp tip up the lip face.
        t.details.moveTo(0.0, -0.12 * hc);
        t.details.quadTo(-0.05 * a, -0.5 * hc, 0.0, -0.85 * hc);
        break;
    }
    case Kind::Premolar: {
        const double neck = 0.64 * a;
        t.crown.moveTo(-neck, -hc);
        t.crown.cubicTo(-0.95 * a, -0.8 * hc, -1.0 * a, -0.55 * hc, -0.96 * a, -0.4 * hc);
        t.crown.cubicTo(-0.9 * a, -0.2 * hc, -0.6 * a, -0.15 * hc, -0.45 * a, -0.1 * hc);
        t.crown.quadTo(-0.15 * a, 0.0, 0.0, 0.0);
        t.crown.quadTo(0.15 * a, 0.0, 0.45 * a, -0.1 * hc);
        t.crown.cubicTo(0.6 * a, -0.15 * hc, 0.9 * a, -0.2 * hc, 0.96 * a, -0.4 * hc);
        t.crown.cubicTo(1.0 * a, -0.55 * hc, 0.95 * a, -0.8 * hc, neck, -hc);
        t.crown.quadTo(0.0, -hc - 0.18 * hc, -neck, -hc);
        t.crown.closeSubpath();
        if (p.twoRoots)
            t.roots = forkedRoots(neck, hc - 1, L, 0.32 * a, 0.55, 0.0);
        else
            t.roots = root(-neck, neck, hc - 1, 0.0, L, 0.0);
        t.details.moveTo(0.0, -0.1 * hc);
        t.details.quadTo(0.03 * a, -0.5 * hc, 0.0, -0.8 * hc);
        break;
    }
    case Kind::Molar: {
        const double neck = p.milk ? 0.72 * a : 0.8 * a;
        t.crown.moveTo(-neck, -hc);
        t.crown.cubicTo(-0.98 * a, -0.85 * hc, -1.02 * a, -0.55 * hc, -0.98 * a, -0.35 * hc);
        t.crown.cubicTo(-0.95 * a, -0.12 * hc, -0.7 * a, 0.0, -0.48 * a, 0.0);
        t.crown.cubicTo(-0.3 * a, 0.0, -0.15 * a, -0.08 * hc, 0.0, -0.14 * hc);
        t.crown.cubicTo(0.15 * a, -0.08 * hc, 0.3 * a, 0.0, 0.48 * a, 0.0);
        t.crown.cubicTo(0.7 * a, 0.0, 0.95 * a, -0.12 * hc, 0.98 * a, -0.35 * hc);
        t.crown.cubicTo(1.02 * a, -0.55 * hc, 0.98 * a, -0.85 * hc, neck, -hc);
        t.crown.quadTo(0.0, -hc - 0.12 * hc, -neck, -hc);
        t.crown.closeSubpath();
        const double spread = p.milk ? 0.95 * a : 0.6 * a;
        t.roots = forkedRoots(neck, hc - 1, L, spread, p.milk ? 0.15 : 0.28, 0.0);
        if (p.upper && !p.milk) {
            // The palatal root, seen through the fork.
            t.backRoots = root(-0.3 * a, 0.3 * a, hc - 1, 0.05 * a, L - 0.12 * (L - hc), 0.0);
        }
        // The buccal groove between the two cusps.
        t.details.moveTo(0.0, -0.14 * hc);
        t.details.quadTo(0.02 * a, -0.45 * hc, 0.0, -0.62 * hc);
        break;
    }
    }
    return t;
}

} // namespace chart::shapes
