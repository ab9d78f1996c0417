// The hit shapes of each chart picture and the hit test that finds the tooth under a press.
#pragma once

#include <optional>
#include <span>

namespace chart {

// Accepts a point at squared distance d² with 0 < d² ≤ r2 from the centre (not the centre itself).
struct HitCircle {
    int x, y, r2, tooth;
    bool accepts(int px, int py) const
    {
        const int dx = px - x, dy = py - y;
        const int d2 = dx * dx + dy * dy;
        return d2 > 0 && d2 <= r2;
    }
};

// Accepts a point inside or on any of its four bounds.
struct HitBox {
    int x1, y1, x2, y2, tooth;
    bool accepts(int px, int py) const { return x1 <= px && px <= x2 && y1 <= py && py <= y2; }
};

std::span<const HitCircle> topViewCircles();      // view 1, 30 entries
std::span<const HitBox> lateralBoxes();           // view 2, 32 entries
std::span<const HitCircle> view3DCircles();       // view 3, 26 entries
std::span<const HitBox> milkBoxes();              // views 4 and 5, 24 entries
std::span<const HitCircle> milkCircles();         // views 4 and 5, 16 entries
std::span<const HitBox> firstConsultationBoxes(); // view 6, 32 entries

// The fixed boxes of the front teeth that the circle tables of views 1 and 3 leave out,
// tried after the circles.
std::span<const HitBox> topViewFrontBoxes(); // 11, 21
std::span<const HitBox> view3DFrontBoxes();  // 11, 21, then 32, 31, 41, 42

// The tooth under (x, y) of the picture of a view; none when no shape accepts the point.
// Shapes are tried in table order and the first that accepts gives the tooth.
std::optional<int> hitTest(int view, int x, int y);

} // namespace chart
