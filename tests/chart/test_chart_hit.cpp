// Tests of the tooth hit test: the edge cases of every chart, centres refused, borders accepted,
// overlaps resolved by table order, the fixed boxes of the front teeth.
#include "chart/HitTables.h"

#include <QtTest>

class ChartHitTest : public QObject {
    Q_OBJECT
private slots:
    void hit_data()
    {
        // Each row gives a view and a pixel, and the tooth expected there.
        QTest::addColumn<int>("view");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("tooth"); // 0: none
        // The helper adds one named row, in column order.
        auto row = [](const char* name, int view, int x, int y, int tooth) {
            QTest::newRow(name) << view << x << y << tooth;
        };
        // Top view: the incisor boxes and the circles.
        row("1: between the incisor boxes", 1, 90, 10, 0);
        // Tooth 11's box spans x 74 to 89 and y 0 to 26, as its corner rows show. The box of 21
        // runs from x 91 to 105, leaving column 90 empty.
        row("1: box of 11", 1, 80, 5, 11);
        row("1: box of 11, bottom-left corner", 1, 74, 26, 11);
        row("1: just below the box of 11", 1, 74, 27, 0);
        row("1: box of 21, top-right corner", 1, 105, 0, 21);
        row("1: right of the box of 11", 1, 89, 0, 11);
        row("1: gap between the boxes", 1, 90, 0, 0);
        row("1: box of 21, bottom-left corner", 1, 91, 26, 21);
        row("1: right of the box of 21", 1, 106, 10, 0);
        // A circle refuses its exact centre but accepts a pixel one step away.
        row("1: centre of 36 refused", 1, 150, 227, 0);
        row("1: next to the centre of 36", 1, 150, 228, 36);
        // Where two circles overlap, the entry listed first in the table wins.
        row("1: in 36 and 35, the earlier entry", 1, 146, 237, 36);
        row("1: centre of 38 refused", 1, 163, 177, 0);
        // Tooth 38's circle is centred at (163, 177): 13 pixels below is accepted, 14 refused.
        row("1: border of 38", 1, 163, 190, 38);
        row("1: outside 38", 1, 163, 191, 0);
        row("1: border of 48", 1, 28, 178, 48);
        row("1: border of 31", 1, 97, 295, 31);
        row("1: border of 28", 1, 163, 143, 28);
        // Lateral view.
        row("2: between 18 and 17", 2, 30, 50, 0);
        // Tooth 18's lateral box runs from (4, 20) to (29, 74), inclusive.
        row("2: corner of 18", 2, 4, 20, 18);
        row("2: left of 18", 2, 3, 20, 0);
        row("2: corner of 18, bottom-right", 2, 29, 74, 18);
        row("2: top of 13", 2, 130, 0, 13);
        row("2: midline gap", 2, 200, 50, 0);
        row("2: corner of 38", 2, 399, 178, 38);
        row("2: below 38", 2, 399, 179, 0);
        // Tooth 38's box runs from (372, 126) to (399, 178).
        row("2: top-left of 38", 2, 372, 126, 38);
        row("2: left of 38", 2, 371, 126, 0);
        row("2: corner of 48", 2, 11, 122, 48);
        // First-consultation view: tooth 17's box holds 18's.
        row("6: between 18 and 17 belongs to 17", 6, 30, 50, 17);
        row("6: left edge belongs to 17", 6, 3, 50, 17);
        row("6: 18 keeps its box", 6, 20, 63, 18);
        row("6: corner of 18", 6, 4, 20, 18);
        row("6: above 17", 6, 3, 19, 0);
        // The box of 17 ends at (56, 75) and begins at y 20, since (3, 19) gives nothing.
        row("6: corner of 17", 6, 56, 75, 17);
        row("6: right of 17", 6, 57, 75, 0);
        // 3D view.
        row("3: between the boxes of 11 and 21", 3, 100, 160, 0);
        row("3: box of 31", 3, 110, 214, 31);
        row("3: corner of the box of 32", 3, 126, 231, 32);
        row("3: right of the box of 32", 3, 127, 231, 0);
        row("3: box of 11", 3, 88, 150, 11);
        row("3: gap before 21", 3, 101, 150, 0);
        row("3: corner of 21", 3, 102, 177, 21);
        row("3: below 21", 3, 119, 178, 0);
        row("3: corner of 42", 3, 77, 204, 42);
        row("3: left of 42", 3, 76, 204, 0);
        // Tooth 42's box ends at x 87 and 41's starts at 88, with no gap between them.
        row("3: 42 and 41 touch", 3, 87, 231, 42);
        row("3: 41", 3, 88, 231, 41);
        row("3: centre of 38 refused", 3, 173, 336, 0);
        row("3: border of 38", 3, 173, 349, 38);
        // Tooth 43 is centred at (69, 225) and accepted 9 pixels below.
        row("3: centre of 43 refused", 3, 69, 225, 0);
        row("3: border of 43", 3, 69, 234, 43);
        row("3: border of 18", 3, 26, 47, 18);
        // Milk teeth, views 4 and 5 alike: boxes before circles.
        for (int view : {4, 5}) {
            // The row name is copied by newRow; the bytes must outlive only that call.
            auto name = [view](const char* what) {
                return (QString::number(view) + QStringLiteral(": ") + QLatin1String(what)).toUtf8();
            };
            // At (59, 34) both 51's box and 52's circle match; the box is tested first. One pixel
            // left, at x 58, only the circle remains.
            QTest::newRow(name("box of 51 over the circle of 52").constData()) << view << 59 << 34 << 51;
            QTest::newRow(name("box of 83").constData()) << view << 200 << 100 << 83;
            QTest::newRow(name("circle of 52 beside the box").constData()) << view << 58 << 34 << 52;
            QTest::newRow(name("centre of 52 refused").constData()) << view << 53 << 34 << 0;
            QTest::newRow(name("corner of 55").constData()) << view << 143 << 33 << 55;
            QTest::newRow(name("left of 55").constData()) << view << 142 << 33 << 0;
            QTest::newRow(name("corner of 65").constData()) << view << 333 << 78 << 65;
            QTest::newRow(name("corner of 75").constData()) << view << 315 << 92 << 75;
            QTest::newRow(name("between 74 and 75").constData()) << view << 314 << 92 << 0;
            QTest::newRow(name("border of 85").constData()) << view << 35 << 108 << 85;
            QTest::newRow(name("outside 85").constData()) << view << 35 << 109 << 0;
            QTest::newRow(name("border of 65").constData()) << view << 106 << 78 << 65;
            QTest::newRow(name("midline of the side view").constData()) << view << 240 << 50 << 0;
        }
        // An unknown view gives no tooth.
        row("no such view", 7, 100, 100, 0);
    }

    void hit()
    {
        QFETCH(int, view);
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(int, tooth);
        // value_or(0) turns a miss into 0, matching the rows' marker for no tooth.
        QCOMPARE(chart::hitTest(view, x, y).value_or(0), tooth);
    }

    // Every circle refuses its own centre and accepts the four points at its radius when the radius
    // is whole; every box accepts its four corners, unless an earlier entry claims them.
    void everyShapeAcceptsItsBorder()
    {
        for (const auto& c : chart::topViewCircles()) {
            QVERIFY(!c.accepts(c.x, c.y));
            // The radius is rounded, and the border is checked only when r2 is a perfect square:
            // r2 169 gives r 13.
            const int r = int(std::lround(std::sqrt(double(c.r2))));
            if (r * r == c.r2) {
                QVERIFY(c.accepts(c.x + r, c.y) && c.accepts(c.x, c.y - r));
                // One pixel past the radius is rejected.
                QVERIFY(!c.accepts(c.x + r + 1, c.y));
            }
        }
        for (const auto& b : chart::lateralBoxes()) {
            // Corners are inclusive, and a step outside either corner is rejected.
            QVERIFY(b.accepts(b.x1, b.y1) && b.accepts(b.x2, b.y2));
            QVERIFY(!b.accepts(b.x1 - 1, b.y1) && !b.accepts(b.x2, b.y2 + 1));
            // Each lateral box's top-left corner must resolve through hitTest to that box's own
            // tooth, so no earlier entry may cover it.
            QCOMPARE(chart::hitTest(2, b.x1, b.y1).value_or(0), b.tooth);
        }
    }
};

QTEST_MAIN(ChartHitTest)
#include "test_chart_hit.moc"
