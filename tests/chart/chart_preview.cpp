// Writes the chart pictures, pointer shapes and canal pictures to PNG files, enlarged, for looking at.
#include "chart/ChartArtwork.h"
#include "chart/ChartTypes.h"
#include "chart/HitTables.h"

#include <cmath>
#include <cstdio>

#include <QApplication>
#include <QDir>
#include <QPainter>

using namespace Qt::StringLiterals;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The output folder is the first argument, or the current folder if none is given; mkpath
    // creates it and any missing parents.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : u"."_s;
    QDir().mkpath(out);
    chart::ChartArtwork art;
    for (int view = 1; view <= 6; ++view) {
        const QImage& picture = art.picture(view);
        // Each picture is saved three times enlarged and at its own size. Its window version uses
        // the findings colour for views 5 and 6 and the treatment colour for views 1 to 4.
        picture.scaled(picture.size() * 3).save(out + u"/picture%1.png"_s.arg(view));
        picture.save(out + u"/picture%1_1x.png"_s.arg(view));
        const QColor window =
            chart::toQColor(view >= 5 ? chart::colour::FindingsWindow : chart::colour::TreatmentWindow);
        art.windowPicture(view, window).scaled(picture.size() * 3).save(out + u"/window%1.png"_s.arg(view));
    }
    // The hit shapes over the pictures, enlarged: red circles and boxes.
    for (int view : {1, 2, 3, 4}) {
        // The picture is converted to RGB32, a format QPainter can paint on, so the red overlay
        // can be drawn whatever format the stored picture has.
        QImage big = art.picture(view).scaled(art.picture(view).size() * 3).convertToFormat(QImage::Format_RGB32);
        QPainter o(&big);
        o.setPen(QPen(QColor(220, 0, 0, 160), 1));
        // After scaling by 3, shapes are drawn in picture coordinates, so the 0.4 pen set next
        // comes out about 1.2 enlarged pixels wide.
        o.scale(3, 3);
        o.setPen(QPen(QColor(220, 0, 0, 170), 0.4));
        auto circles = [&](std::span<const chart::HitCircle> cs) {
            for (const auto& c : cs) {
                // r2 holds the squared radius, so the drawn radius is its square root. The
                // half-pixel offset centres the ring in the middle of pixel (x, y): a centre of
                // (150, 227) is drawn around (150.5, 227.5).
                const double r = std::sqrt(double(c.r2));
                o.drawEllipse(QPointF(c.x + 0.5, c.y + 0.5), r, r);
            }
        };
        auto boxes = [&](std::span<const chart::HitBox> bs) {
            // Box corners are inclusive, so width and height each add one: a box from x 74 to 89
            // is drawn 16 wide.
            for (const auto& b : bs)
                o.drawRect(QRectF(b.x1, b.y1, b.x2 - b.x1 + 1, b.y2 - b.y1 + 1));
        };
        // Views 1 and 3 have circles and front boxes, view 2 has boxes only, and view 4 uses the
        // milk tables. Views 5 and 6 get no hits image.
        if (view == 1) {
            circles(chart::topViewCircles());
            boxes(chart::topViewFrontBoxes());
        }
        if (view == 2)
            boxes(chart::lateralBoxes());
        if (view == 3) {
            circles(chart::view3DCircles());
            boxes(chart::view3DFrontBoxes());
        }
        if (view == 4) {
            circles(chart::milkCircles());
            boxes(chart::milkBoxes());
        }
        o.end();
        big.save(out + u"/hits%1.png"_s.arg(view));
    }
    // There are fourteen 36-pixel cells for the 32x32 pointers, with a 4-pixel margin, and a strip
    // from y 40 down for the canal pictures.
    QImage sheet(14 * 36 + 4, 40 + 30, QImage::Format_RGB32);
    sheet.fill(QColor(200, 230, 200));
    QPainter p(&sheet);
    for (int id = 1; id <= 14; ++id) {
        p.drawImage(4 + (id - 1) * 36, 4, art.cursorImage(id));
        // The hot spot is marked in red twice: in its column on row 40 below the pointer, and in
        // its row at x 0. This lets it be read off the enlarged sheet.
        const QPoint hot = chart::ChartArtwork::hotSpot(id) + QPoint(4 + (id - 1) * 36, 4);
        p.setPen(Qt::red);
        p.drawPoint(hot.x(), 40);
        p.drawPoint(0, hot.y());
    }
    for (int code = 1; code <= 5; ++code) {
        // Upright canal pictures, 10 wide, are placed every 14 pixels from x 4; turned ones, 25
        // wide, every 28 pixels from x 80.
        p.drawImage(4 + (code - 1) * 14, 40, art.canalPicture(code));
        p.drawImage(80 + (code - 1) * 28, 42, art.canalPicture(code, true));
    }
    p.end();
    // How well the drawing and the hit shapes agree: the share of tooth pixels that hit a tooth,
    // and the share of hitting pixels that are drawn as tooth.
    for (int view = 1; view <= 6; ++view) {
        const QImage& picture = art.picture(view);
        // The bottom-left pixel is taken as the background; any other colour counts as tooth.
        const QRgb bg = picture.pixel(0, picture.height() - 1);
        int drawn = 0, drawnHit = 0, hits = 0, hitsDrawn = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const bool isTooth = picture.pixel(x, y) != bg;
                // hitTest returns an optional tooth, and any value counts as a hit.
                const bool hit = chart::hitTest(view, x, y).has_value();
                drawn += isTooth;
                drawnHit += isTooth && hit;
                hits += hit;
                hitsDrawn += hit && isTooth;
            }
        std::printf("view %d: %.0f%% of tooth pixels hit a tooth, %.0f%% of hitting pixels are drawn\n", view,
                    100.0 * drawnHit / drawn, 100.0 * hitsDrawn / hits);
    }
    sheet.scaled(sheet.size() * 4).save(out + u"/pointers.png"_s);
    return 0;
}
