// The arch point lists of the top, 3D and lateral layouts.
#include "chart/ArchPoints.h"

#include <array>

namespace chart {

namespace {

// Top view (1): centres of the hit circles, or points inside the fixed boxes of the front teeth.
constexpr std::array<QPoint, 16> TopLower{{{163, 177},
                                           {155, 203},
                                           {150, 227},
                                           {142, 246},
                                           {134, 262},
                                           {125, 275},
                                           {111, 282},
                                           {97, 286},
                                           {80, 286},
                                           {66, 282},
                                           {52, 275},
                                           {44, 262},
                                           {36, 246},
                                           {27, 228},
                                           {22, 204},
                                           {15, 178}}};
// Pressing order runs from the picture's left end round to its right end, e.g. (17, 130) first and
// (163, 130) last, while TopLower above runs the other way, from right to left.
constexpr std::array<QPoint, 16> TopUpper{{{17, 130},
                                           {20, 104},
                                           {28, 81},
                                           {33, 61},
                                           {45, 41},
                                           {52, 26},
                                           {65, 17},
                                           {81, 9},
                                           {100, 9},
                                           {114, 16},
                                           {128, 26},
                                           {135, 42},
                                           {147, 60},
                                           {153, 82},
                                           {160, 105},
                                           {163, 130}}};
// 3D view (3).
constexpr std::array<QPoint, 16> Lower3D{{{173, 336},
                                          {164, 304},
                                          {157, 285},
                                          {150, 262},
                                          {143, 241},
                                          {134, 224},
                                          {123, 216},
                                          {110, 213},
                                          {93, 213},
                                          {80, 215},
                                          {69, 225},
                                          {59, 241},
                                          {52, 261},
                                          {44, 283},
                                          {37, 308},
                                          {28, 334}}};
// Same pattern as the top view: the upper list goes left to right, from (26, 35) to (174, 36), and
// Lower3D goes right to left, from (173, 336) to (28, 334).
constexpr std::array<QPoint, 16> Upper3D{{{26, 35},
                                          {28, 60},
                                          {30, 86},
                                          {37, 110},
                                          {45, 129},
                                          {57, 146},
                                          {71, 159},
                                          {89, 165},
                                          {111, 165},
                                          {128, 158},
                                          {143, 146},
                                          {154, 131},
                                          {163, 111},
                                          {169, 87},
                                          {171, 61},
                                          {174, 36}}};
// The lateral layout (views 2 and 6): x alone, pressed at a fixed height.
constexpr std::array<int, 16> LateralUpper{20, 45, 71, 95, 117, 140, 161, 183, 221, 242, 263, 286, 308, 332, 358, 383};
// Both lateral lists rise strictly from left to right and keep their pressing order. Each entry
// gives only x; the row's y comes from the matching constant below.
constexpr std::array<int, 16> LateralLower{15, 43, 72, 99, 120, 140, 162, 181, 221, 239, 261, 282, 303, 328, 358, 388};
// One height per row, so every upper point lies on the same line, e.g. the first is (20, 63).
constexpr int LateralUpperY = 63;
constexpr int LateralLowerY = 136;

// Copies the fixed list in order and moves each point down by one pixel, leaving x unchanged. For
// example, (163, 177) becomes (163, 178).
QList<QPoint> below(const std::array<QPoint, 16>& points)
{
    QList<QPoint> result;
    for (const QPoint& p : points)
        result.append(QPoint(p.x(), p.y() + 1));
    return result;
}

} // namespace

// Builds a fresh list on each call from the constant tables, so callers may change the result
// freely.
QList<QPoint> archPoints(int view, Arch arch)
{
    // Any Arch value other than Upper takes the lower tables.
    const bool upper = arch == Arch::Upper;
    switch (view) {
    case TopChart: return below(upper ? TopUpper : TopLower);
    case Chart3D: return below(upper ? Upper3D : Lower3D);
    // The lateral points get no one-pixel shift; they are pressed exactly at the listed x and the
    // fixed row height.
    case LateralChart:
    case FirstChart: {
        QList<QPoint> result;
        // Sixteen x values give sixteen points, e.g. the lower row starts (15, 136), (43, 136).
        for (int x : upper ? LateralUpper : LateralLower)
            result.append(QPoint(x, upper ? LateralUpperY : LateralLowerY));
        return result;
    }
    // With an empty list, pressArch's loop presses nothing and it returns 0 recorded rows.
    default: return {};
    }
}

} // namespace chart
