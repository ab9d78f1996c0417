// Tests of the chart artwork: canal pictures pixel by pixel, pointer shapes and hot spots, the pictures'
// sizes and backgrounds, and every hit shape lying on a drawn tooth.
#include "chart/ChartArtwork.h"
#include "chart/ChartTypes.h"
#include "chart/HitTables.h"

#include <QtTest>

using chart::ChartArtwork;

class ChartArtworkTest : public QObject {
    Q_OBJECT
    std::unique_ptr<ChartArtwork> art;

private slots:
    void initTestCase() { art = std::make_unique<ChartArtwork>(); }

    void canalPictures_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("turned");
        for (int code = 1; code <= 5; ++code)
            for (bool turned : {false, true})
                QTest::addRow("BITMAP_%d%s", code, turned ? "I" : "") << code << turned;
    }

    // Red figures on white: the stroke, 1 to 4 full-width bars or the pulpotomy block.
    void canalPictures()
    {
        QFETCH(int, code);
        QFETCH(bool, turned);
        const QImage& image = art->canalPicture(code, turned);
        QCOMPARE(image.size(), turned ? QSize(25, 10) : QSize(10, 25));
        const QList<int> bars = QList<int>{3, 8, 13, 18}.first(code <= 4 ? code : 0);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                // Along the stroke (a) and across it (b).
                const int a = turned ? x : y, b = turned ? y : x;
                bool red = (b == 4 || b == 5) && a <= 22;
                if (code <= 4)
                    red = red || bars.contains(a);
                else if (!turned)
                    red = red || (b >= 2 && b <= 7 && a >= 6 && a <= 16);
                else
                    red = red || (x >= 6 && x <= 16 && y >= 3 && y <= 6);
                QCOMPARE(image.pixelColor(x, y), red ? QColor(255, 0, 0) : QColor(255, 255, 255));
            }
        QVERIFY(art->canalPicture(0).isNull());
        QVERIFY(art->canalPicture(6, turned).isNull());
    }

    void pointers_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QPoint>("hotSpot");
        const QPoint hot[] = {{5, 6}, {8, 7}, {9, 9}, {9, 9}, {11, 11}, {13, 12}, {14, 13}, {14, 15}, {16, 16}};
        for (int id = 1; id <= 9; ++id)
            QTest::addRow("CURSOR_%d", id) << id << hot[id - 1];
        for (int id = 10; id <= 14; ++id)
            QTest::addRow("CURSOR_%d", id) << id << QPoint(6, 12);
    }

    void pointers()
    {
        QFETCH(int, id);
        QFETCH(QPoint, hotSpot);
        const QCursor cursor = art->cursor(id);
        QCOMPARE(cursor.shape(), Qt::BitmapCursor);
        QCOMPARE(cursor.hotSpot(), hotSpot);
        const QImage look = art->cursorImage(id);
        QCOMPARE(look.size(), QSize(32, 32));
        auto black = [&](int x, int y) { return look.pixelColor(x, y) == QColor(Qt::black); };
        if (id <= 9) {
            // The ring is as big as the disc the size makes, centred on the hot spot, with a dot there.
            const int radius = chart::radiusOfSize(id);
            QVERIFY(black(hotSpot.x(), hotSpot.y()));
            QVERIFY(black(hotSpot.x() + radius, hotSpot.y()) && black(hotSpot.x() - radius, hotSpot.y()));
            QVERIFY(black(hotSpot.x(), hotSpot.y() + radius) && black(hotSpot.x(), hotSpot.y() - radius));
            QVERIFY(!black(hotSpot.x() + 1, hotSpot.y() + 1));
        } else {
            // The stroke, and the bars of its canal count (or the block) as 8-pixel rows.
            int fullRows = 0;
            for (int y = 0; y < 32; ++y) {
                int n = 0;
                for (int x = 0; x < 32; ++x)
                    n += black(x, y);
                fullRows += n == 8;
            }
            QVERIFY(black(4, 0) && black(5, 22) && !black(4, 23));
            QCOMPARE(fullRows, id == 10 ? 11 : 15 - id);
        }
    }

    void pictures_data()
    {
        QTest::addColumn<int>("view");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QColor>("background");
        const QColor silver(192, 192, 192), grey(145, 145, 145), white(255, 255, 255);
        QTest::newRow("top") << 1 << QSize(180, 297) << silver;
        QTest::newRow("lateral") << 2 << QSize(400, 200) << silver;
        QTest::newRow("3D") << 3 << QSize(200, 383) << grey;
        QTest::newRow("milk") << 4 << QSize(360, 168) << silver;
        QTest::newRow("milk first consultation") << 5 << QSize(360, 168) << white;
        QTest::newRow("first consultation") << 6 << QSize(400, 200) << white;
    }

    void pictures()
    {
        QFETCH(int, view);
        QFETCH(QColor, background);
        const QImage& picture = art->picture(view);
        QTEST(picture.size(), "size");
        QCOMPARE(picture.pixelColor(0, picture.height() - 1), background);
        // In the window the background lets the window colour through; the teeth stay white except
        // where the background itself is white.
        const QColor window(206, 239, 255);
        const QImage shown = art->windowPicture(view, window);
        QCOMPARE(shown.size(), picture.size());
        QCOMPARE(shown.pixelColor(0, shown.height() - 1), window);
        const bool whiteBackground = background == QColor(Qt::white);
        int ground = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QColor colour = picture.pixelColor(x, y);
                // A pixel of the background colour is background (no line blends into it exactly), and
                // white teeth on a white ground show the window colour too.
                if (colour == background || (whiteBackground && colour == QColor(Qt::white))) {
                    QCOMPARE(shown.pixelColor(x, y), window);
                    ++ground;
                }
            }
        QVERIFY(ground > picture.width() * picture.height() / 3);
    }

    // The teeth lie where the hit shapes place them: the centre of every circle and box is drawn and
    // teeth cover a good part of every box, in the pictures whose white teeth stand on a coloured ground.
    void teethLieOnTheirHitShapes_data()
    {
        QTest::addColumn<int>("view");
        for (int view : {1, 2, 3, 4})
            QTest::addRow("view %d", view) << view;
    }

    void teethLieOnTheirHitShapes()
    {
        QFETCH(int, view);
        const QImage& picture = art->picture(view);
        const QRgb background = picture.pixel(0, picture.height() - 1);
        auto drawn = [&](int x, int y) { return picture.pixel(x, y) != background; };
        std::span<const chart::HitCircle> circles;
        std::span<const chart::HitBox> boxes;
        switch (view) {
        case 1:
            circles = chart::topViewCircles();
            boxes = chart::topViewFrontBoxes();
            break;
        case 2: boxes = chart::lateralBoxes(); break;
        case 3:
            circles = chart::view3DCircles();
            boxes = chart::view3DFrontBoxes();
            break;
        case 4:
            circles = chart::milkCircles();
            boxes = chart::milkBoxes();
            break;
        }
        for (const auto& c : circles)
            QVERIFY2(drawn(c.x, c.y), qPrintable(QStringLiteral("tooth %1").arg(c.tooth)));
        for (const auto& b : boxes) {
            const QString tooth = QStringLiteral("tooth %1").arg(b.tooth);
            QVERIFY2(drawn((b.x1 + b.x2) / 2, (b.y1 + b.y2) / 2), qPrintable(tooth));
            int inked = 0;
            for (int y = b.y1; y <= b.y2; ++y)
                for (int x = b.x1; x <= b.x2; ++x)
                    inked += drawn(x, y);
            // Incisors seen from above are thin across their tall boxes.
            const bool fromAbove = view == 1 || (view == 4 && b.x1 < 100);
            const double area = (b.x2 - b.x1 + 1) * (b.y2 - b.y1 + 1);
            QVERIFY2(inked >= (fromAbove ? 0.3 : 0.6) * area,
                     qPrintable(tooth + QStringLiteral(": %1").arg(inked / area)));
        }
    }

    // The tooth numbers of the top, lateral, milk-teeth and first-consultation pictures: most teeth get theirs,
    // each inside the picture, drawn, and clear of every hit shape (so of the teeth).
    void toothNumbersBesideTheTeeth_data()
    {
        QTest::addColumn<int>("view");
        QTest::addColumn<int>("numbered"); // at least this many teeth
        for (int view : {1, 2, 6})
            QTest::addRow("view %d", view) << view << 24;
        for (int view : {4, 5})
            QTest::addRow("view %d", view) << view << 20;
    }
    void toothNumbersBesideTheTeeth()
    {
        QFETCH(int, view);
        QFETCH(int, numbered);
        const QImage& picture = art->picture(view);
        const auto places = ChartArtwork::toothNumberPlaces(view);
        QVERIFY2(int(places.size()) >= numbered, qPrintable(QString::number(places.size())));
        QList<QRect> shapes;
        if (view == 1) {
            for (const auto& c : chart::topViewCircles()) {
                const int r = int(std::sqrt(double(c.r2)));
                shapes.append(QRect(c.x - r, c.y - r, 2 * r + 1, 2 * r + 1));
            }
            for (const auto& b : chart::topViewFrontBoxes())
                shapes.append(QRect(QPoint(b.x1, b.y1), QPoint(b.x2, b.y2)));
        } else if (view == 4 || view == 5) {
            for (const auto& b : chart::milkBoxes())
                shapes.append(QRect(QPoint(b.x1, b.y1), QPoint(b.x2, b.y2)));
            for (const auto& c : chart::milkCircles()) {
                const int r = int(std::sqrt(double(c.r2)));
                shapes.append(QRect(c.x - r, c.y - r, 2 * r + 1, 2 * r + 1));
            }
        } else {
            for (const auto& b : chart::lateralBoxes())
                shapes.append(QRect(QPoint(b.x1, b.y1), QPoint(b.x2, b.y2)));
        }
        const QRgb background = picture.pixel(0, picture.height() - 1);
        QSet<int> teeth;
        for (const auto& [tooth, place] : places) {
            teeth.insert(tooth);
            QVERIFY(picture.rect().contains(place));
            for (const QRect& shape : std::as_const(shapes))
                QVERIFY2(!shape.intersects(place), qPrintable(QStringLiteral("number %1").arg(tooth)));
            int inked = 0;
            for (int y = place.top(); y <= place.bottom(); ++y)
                for (int x = place.left(); x <= place.right(); ++x)
                    inked += picture.pixel(x, y) != background;
            QVERIFY2(inked > 3, qPrintable(QStringLiteral("number %1 not drawn").arg(tooth)));
        }
        QCOMPARE(teeth.size(), qsizetype(places.size())); // one number per tooth
        QVERIFY(ChartArtwork::toothNumberPlaces(3).empty());
    }

    void turnedMilkPicture()
    {
        const QImage turned = art->turnedMilkPicture();
        QCOMPARE(turned.size(), QSize(168, 360));
        QCOMPARE(turned.pixel(100, 40), art->picture(4).pixel(40, 100));
        // The numbers of the upright picture are left out: they would read turned.
        for (const auto& [tooth, place] : ChartArtwork::toothNumberPlaces(4))
            QCOMPARE(turned.pixel(place.center().y(), place.center().x()),
                     art->picture(4).pixel(0, art->picture(4).height() - 1));
    }
};

QTEST_MAIN(ChartArtworkTest)
#include "test_chart_artwork.moc"
