// The chart pictures, the fourteen pointer shapes and the ten canal pictures, drawn by our own code.
#pragma once

#include <QColor>
#include <QCursor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <array>
#include <utility>
#include <vector>

namespace chart {

// Everything the charts draw with. Built once (at start-up, with the chart windows) and read-only
// after; the chart pictures on their own background are painted when first asked for.
class ChartArtwork {
public:
    ChartArtwork();

    // The picture of a chart view (1..6) on its own background, as a bitmap file would hold it.
    static QSize pictureSize(int view);
    static QColor pictureBackground(int view);
    const QImage& picture(int view) const;
    // The picture as a chart window shows it: drawn transparently, its background colour letting the
    // window colour through (for views 5 and 6 the white teeth too, since their background is white).
    QImage windowPicture(int view, const QColor& windowColour) const;
    // The milk-teeth picture turned on its diagonal (x and y exchanged), 168 × 360.
    // Without the tooth numbers, which would read turned.
    QImage turnedMilkPicture() const;

    // The canal picture "BITMAP_<code>" or, turned, "BITMAP_<code>I"; a null image when none has that code.
    const QImage& canalPicture(int code, bool turned = false) const;

    // Pointer shapes CURSOR_1 to CURSOR_14 (1..9 the sizes, 10..14 the canals); the arrow otherwise.
    QCursor cursor(int id) const;
    static QPoint hotSpot(int id);
    // The figure of a pointer shape (black where drawn, white where the mask alone is, transparent
    // elsewhere), for looking at it.
    QImage cursorImage(int id) const;

    // The small tooth numbers of the top, lateral and first-consultation pictures: each number's
    // place, beside its tooth and clear of every drawn tooth; empty for the other views.
    static std::vector<std::pair<int, QRect>> toothNumberPlaces(int view);

    // x and y exchanged.
    static QImage turned(const QImage& image);

private:
    mutable std::array<QImage, 7> m_pictures; // by view, painted when first asked for; 0 unused
    std::array<QImage, 6> m_canals;           // by code; 0 unused
    std::array<QImage, 6> m_canalsTurned;
    std::array<QImage, 15> m_cursorBits; // by id: ARGB figure
    std::array<QCursor, 15> m_cursors;
    QImage m_none;
};

} // namespace chart
