// Tests of the chart windows driven as the user drives them: creation, clicks that record exact rows,
// the size and pointer rules across windows, redraw filters, deletion, errors, activation, menus.
#include "ChartFixture.h"

#include "chart/ChartArtwork.h"
#include "chart/ChartPicture.h"
#include "chart/ChartTypes.h"
#include "chart/ChartWindow.h"
#include "chart/HitTables.h"
#include "chart/TopView.h"
#include "engine/EngineError.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QtTest>
#include <tuple>

using namespace Qt::StringLiterals;

class ChartWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal)); }

    // Resting the pointer on a tooth names it in the status line, found as a click finds it.
    void statusLineNamesTheToothUnderThePointer_data()
    {
        QTest::addColumn<int>("view");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QString>("shown");
        QTest::newRow("top view, 36") << 1 << QPoint(152, 229) << u"Dente 36"_s;
        QTest::newRow("top view, no tooth") << 1 << QPoint(2, 2) << QString();
        QTest::newRow("first consultation, its fourth box") << 6 << QPoint() << QString(); // from the hit table
    }
    void statusLineNamesTheToothUnderThePointer()
    {
        QFETCH(int, view);
        QFETCH(QPoint, at);
        QFETCH(QString, shown);
        if (view == 6) {
            const chart::HitBox& box = chart::firstConsultationBoxes()[3];
            at = QPoint((box.x1 + box.x2) / 2, (box.y1 + box.y2) / 2);
            shown = u"Dente %1"_s.arg(box.tooth);
        }
        ChartFixture f;
        f.db.addPatient(u"ANA"_s);
        f.start();
        chart::ChartWindow& w = f.window(view);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::mouseMove(widget<chart::ChartPicture>(&w, u"picture"_s), at);
        QTRY_COMPARE(widget<QLabel>(&w, u"statusLine"_s)->text(), shown);
    }

    void createdHiddenInOrderAtTheirPlaces()
    {
        ChartFixture f;
        f.db.insert(u"posicao"_s, {{u"form"_s, 11}, {u"t"_s, 40}, {u"l"_s, -25}, {u"h"_s, 500}, {u"w"_s, 600}});
        f.start();
        QCOMPARE(f.created, (QList<int>{1, 2, 3, 4, 5, 6}));
        struct Expected {
            int view;
            QString caption;
            QSize client;
            QPoint place;
            QColor colour;
        };
        const QColor blue(206, 239, 255), cream(249, 255, 206);
        const QList<Expected> expected{{1, u"Vista de Topo"_s, {179, 296}, {613, 0}, blue},
                                       {2, u"Vista Lateral"_s, {398, 199}, {395, 0}, blue},
                                       {3, u"Vista a 3D"_s, {200, 382}, {592, 0}, blue},
                                       {4, u"Dentição de Leite"_s, {360, 168}, {431, 0}, blue},
                                       {5, u"Primeira Consulta (Dentição de Leite)"_s, {360, 168}, {-25, 40}, cream},
                                       {6, u"Informação 1º Consulta"_s, {400, 200}, {392, 0}, cream}};
        for (const Expected& e : expected) {
            chart::ChartWindow& w = f.window(e.view);
            QVERIFY(!w.isVisible());
            QCOMPARE(w.windowTitle(), e.caption);
            // Under the picture the day slider and the status line (side by side where the window is wide).
            const QRect status = widget<QLabel>(&w, u"statusLine"_s)->geometry();
            QCOMPARE(status.height(), chart::ChartWindow::StatusLineHeight);
            QCOMPARE(w.height(), status.bottom() + 1);
            QVERIFY(widget<QWidget>(&w, u"daySlider"_s)->geometry().top() >= e.client.height());
            // At least the picture's width, and room for the whole caption in the title bar.
            QFont title = w.font();
            title.setBold(true);
            QVERIFY(w.width() >= std::max(e.client.width(), QFontMetrics(title).horizontalAdvance(e.caption) + 100));
            QCOMPARE(w.pos(), e.place); // the stored size of a fixed window is not applied
            QCOMPARE(w.palette().color(QPalette::Window), e.colour);
            QVERIFY(!(w.windowFlags() & Qt::WindowStaysOnTopHint)); // the main window can come over it
            QVERIFY(!(w.windowFlags() & Qt::WindowCloseButtonHint));
        }
        QList<int> ids;
        for (const auto& [id, w] : f.charts->positionedWindows())
            ids.append(id);
        QCOMPARE(ids, (QList<int>{1, 2, 3, 4, 6, 11}));
        // The palettes start at "Classe I" and "Vermelho - Cariado", the normal size, the normal pointer.
        QCOMPARE(f.charts->treatmentPalette().colour(), 0);
        QCOMPARE(f.charts->treatmentPalette().radius(), 5);
        QCOMPARE(f.charts->findingsPalette().colour(), 255);
        QCOMPARE(f.charts->currentView(), 0);
        QCOMPARE(f.picture(1)->cursor().hotSpot(), QPoint(9, 9));
        QCOMPARE(f.picture(6)->cursor().hotSpot(), QPoint(9, 9));
    }

    void clickRecordsOneRow_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("mark");
        QTest::newRow("Classe IV on 36, top view")
            << QStringList{u"T:Classe IV"_s, u"click:1:152:229"_s} << u"36|RESTAURAÇÃO - CLASSE IV|0|5|152|229|1"_s;
        QTest::newRow("3 Canais at size 8, lateral")
            << QStringList{u"T:Tamanho 8"_s, u"T:3 Canais"_s, u"click:2:100:60"_s}
            << u"15|ENDODONTIA 3 Canais|16777215|3|100|60|2"_s;
        QTest::newRow("Pulpotomia, 3D") << QStringList{u"T:Pulpotomia"_s, u"click:3:157:290"_s}
                                        << u"36|ENDODONTIA Pulpotomia|16777215|5|157|290|3"_s;
        QTest::newRow("Tamanho 9, Exodontia, milk teeth")
            << QStringList{u"T:Tamanho 9"_s, u"T:Limão      -  Exodontia"_s, u"click:4:200:100"_s}
            << u"83|EXODONTIA|65280|11|200|100|4"_s;
        QTest::newRow("Tamanho 7, 2 Canais, Rôxo")
            << QStringList{u"T:Tamanho 7"_s, u"T:2 Canais"_s, u"T:.......         -  Rôxo"_s, u"click:1:30:200"_s}
            << u"47|...|8388736|9|30|200|1"_s;
        QTest::newRow("Prótese, 1 Dente")
            << QStringList{u"T:1 Dente"_s, u"click:2:40:50"_s} << u"17|PRÓTESE|12632256|5|40|50|2"_s;
        QTest::newRow("Cariado on 46, first consultation")
            << QStringList{u"click:6:72:150"_s} << u"46|CÁRIE|255|5|72|150|6"_s;
        QTest::newRow("Extraído, milk first consultation")
            << QStringList{u"F:Verde       - Extraído"_s, u"click:5:59:34"_s}
            << u"51|EXTRAÍDO (1ªCons.)|32768|5|59|34|5"_s;
        QTest::newRow("prosthesis finding")
            << QStringList{u"F:1 Dente"_s, u"click:6:300:150"_s} << u"35|PRÓTESE (1ªCons.)|12632256|5|300|150|6"_s;
        // A canal choice does not reach the findings: they stay discs of the shared size.
        QTest::newRow("finding while a canal is current")
            << QStringList{u"T:Tamanho 6"_s, u"T:4 Canais"_s, u"F:Amarelo   - Desvitalizado"_s, u"click:5:200:100"_s}
            << u"83|DESVITALIZADO|65535|8|200|100|5"_s;
        QTest::newRow("Obturado, Incluso") << QStringList{u"F:Azul         - Obturado"_s, u"click:6:60:140"_s,
                                                          u"F:Cyan        - Incluso"_s, u"click:6:60:140"_s}
                                           << u"46|OBTURADO|16711680|5|60|140|6\n46|INCLUSO|16776960|5|60|140|6"_s;
    }

    void clickRecordsOneRow()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, mark);
        ChartFixture f;
        f.start();
        QSignalSpy redrawn(f.charts.get(), &chart::ChartWindows::redrawn);
        QVERIFY(f.run(steps));
        const QStringList expected = mark.split(u'\n');
        QCOMPARE(f.marks(), expected);
        QCOMPARE(f.sound.beeps, expected.size());
        QCOMPARE(redrawn.size(), expected.size());
        const int view = expected.last().section(u'|', 6).toInt();
        QCOMPARE(redrawn.last().at(0).toInt(), view);
        QCOMPARE(f.charts->currentView(), view);
        const auto rows = f.db.connection().select(u"select NFTR, DATA, honor, DATAI from BDTR"_s);
        for (const auto& row : rows) {
            QCOMPARE(row[0].toInt(), f.nf);
            QCOMPARE(row[1].toDateTime(), f.clock.now());
            QCOMPARE(row[2].toDouble(), 0.0);
            QCOMPARE(row[3].toDateTime(), f.clock.now());
        }
        QVERIFY(f.dialogs.calls.isEmpty());
    }

    // A press that hits no tooth, a press with another button, or a press with no patient records
    // nothing, redraws nothing and is silent.
    void pressesThatRecordNothing_data()
    {
        QTest::addColumn<bool>("withPatient");
        QTest::addColumn<int>("view");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<int>("button");
        QTest::newRow("between the incisors") << true << 1 << QPoint(90, 10) << int(Qt::LeftButton);
        QTest::newRow("centre of 36") << true << 1 << QPoint(150, 227) << int(Qt::LeftButton);
        QTest::newRow("between 18 and 17, lateral") << true << 2 << QPoint(30, 50) << int(Qt::LeftButton);
        QTest::newRow("right button on 36") << true << 1 << QPoint(152, 229) << int(Qt::RightButton);
        QTest::newRow("middle button on 46, view 6") << true << 6 << QPoint(72, 150) << int(Qt::MiddleButton);
        QTest::newRow("no patient") << false << 1 << QPoint(152, 229) << int(Qt::LeftButton);
        QTest::newRow("no patient, view 6") << false << 6 << QPoint(72, 150) << int(Qt::LeftButton);
    }

    void pressesThatRecordNothing()
    {
        QFETCH(bool, withPatient);
        QFETCH(int, view);
        QFETCH(QPoint, at);
        QFETCH(int, button);
        ChartFixture f(withPatient);
        f.start();
        QSignalSpy redrawn(f.charts.get(), &chart::ChartWindows::redrawn);
        f.click(view, at.x(), at.y(), Qt::MouseButton(button));
        QCOMPARE(f.db.count(u"BDTR"_s), 0);
        QCOMPARE(f.sound.beeps, 0);
        QCOMPARE(redrawn.size(), 0);
        QVERIFY(f.dialogs.calls.isEmpty());
        QVERIFY(!f.dm->treatments.isEditing());
    }

    // The pointer size across the charts: view 6's redraw resets it, view 5's does not.
    void sizesAcrossCharts_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QList<int>>("radii");
        QTest::newRow("Tamanho 8 over view 6: one finding only")
            << QStringList{u"redraw:6"_s, u"F:Tamanho 8"_s, u"click:6:72:150"_s, u"click:6:72:150"_s}
            << QList<int>{10, 5};
        QTest::newRow("Tamanho 8 over view 5: both findings")
            << QStringList{u"redraw:5"_s, u"F:Tamanho 8"_s, u"click:5:200:100"_s, u"click:5:200:100"_s}
            << QList<int>{10, 10};
        QTest::newRow("a size from another chart does not reach view 6")
            << QStringList{u"T:Tamanho 8"_s, u"redraw:6"_s, u"click:6:72:150"_s} << QList<int>{5};
        QTest::newRow("view 6 resets the size for the top view too")
            << QStringList{u"T:Tamanho 8"_s, u"redraw:6"_s, u"redraw:1"_s, u"click:1:152:229"_s} << QList<int>{5};
        QTest::newRow("the size survives the other charts")
            << QStringList{u"T:Tamanho 2"_s, u"redraw:2"_s, u"redraw:5"_s, u"click:2:100:60"_s, u"click:5:59:34"_s}
            << QList<int>{4, 4};
        QTest::newRow("two clicks on one tooth, two rows")
            << QStringList{u"click:1:152:229"_s, u"click:1:152:229"_s} << QList<int>{5, 5};
    }

    void sizesAcrossCharts()
    {
        QFETCH(QStringList, steps);
        ChartFixture f;
        f.start();
        QVERIFY(f.run(steps));
        QList<int> radii;
        for (const QString& mark : f.marks())
            radii.append(mark.section(u'|', 3, 3).toInt());
        QTEST(radii, "radii");
    }

    // Leaving the first-consultation chart for a treatment chart shows the canal pointer again.
    void canalPointerComesBack()
    {
        ChartFixture f;
        f.start();
        const chart::ChartArtwork& art = f.charts->artwork();
        auto pointerImage = [](const QCursor& c) { return c.bitmap().toImage(); };
        QVERIFY(f.run({u"T:2 Canais"_s}));
        QCOMPARE(pointerImage(f.picture(1)->cursor()), pointerImage(art.cursor(13)));
        QVERIFY(f.run({u"redraw:6"_s}));
        QCOMPARE(pointerImage(f.picture(1)->cursor()), pointerImage(art.cursor(3)));
        QVERIFY(f.run({u"redraw:1"_s}));
        QCOMPARE(pointerImage(f.picture(1)->cursor()), pointerImage(art.cursor(13)));
        // Only after view 6: another chart in between leaves the pointer alone.
        QVERIFY(f.run({u"redraw:6"_s, u"redraw:5"_s, u"redraw:2"_s}));
        QCOMPARE(f.charts->treatmentPalette().pointer(), 3);
    }

    // Moving over a picture copies the pointer shown over the top view.
    void pointerIsCopiedOnMove()
    {
        ChartFixture f;
        f.start();
        QVERIFY(f.run({u"T:Tamanho 6"_s}));
        for (int view : {2, 3, 4, 5, 6}) {
            chart::ChartWindow& w = f.window(view);
            w.show();
            QCOMPARE(widget<chart::ChartPicture>(&w, u"picture"_s)->cursor().hotSpot(), QPoint(9, 9));
            QMouseEvent move(QEvent::MouseMove, QPointF(50, 50),
                             widget<chart::ChartPicture>(&w, u"picture"_s)->mapToGlobal(QPointF(50, 50)), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(widget<chart::ChartPicture>(&w, u"picture"_s), &move);
            QCOMPARE(widget<chart::ChartPicture>(&w, u"picture"_s)->cursor().hotSpot(), QPoint(13, 12));
            w.hide();
        }
    }

    void firstConsultationOfMilkTeethDisablesArchItems()
    {
        ChartFixture f;
        f.start();
        QAction* superior = ChartFixture::find(f.charts->findingsMenu(), u"Superior"_s);
        QAction* inferior = ChartFixture::find(f.charts->findingsMenu(), u"Inferior"_s);
        QVERIFY(superior->isEnabled());
        f.charts->showChart(5);
        QVERIFY(!superior->isEnabled() && !inferior->isEnabled());
        f.charts->redraw(6); // the same menu over view 6
        QVERIFY(!superior->isEnabled());
        f.window(5).hide();
        QVERIFY(superior->isEnabled() && inferior->isEnabled());
    }

    // The filter each redraw sets on the treatments and whether it stays for the grid.
    void redrawFilters_data()
    {
        QTest::addColumn<bool>("restrictionOfData");
        QTest::addColumn<bool>("gridRestriction");
        QTest::addColumn<int>("rowsLeft");
        QTest::addColumn<bool>("filtered");
        QTest::newRow("no restriction: all rows again") << false << false << 5 << false;
        QTest::newRow("grid restriction: top view and grid rows") << false << true << 3 << true;
        QTest::newRow("grid restriction and Restrição de Dados: top view only") << true << true << 2 << true;
        QTest::newRow("Restrição de Dados alone: all rows again") << true << false << 5 << false;
    }

    void redrawFilters()
    {
        QFETCH(bool, restrictionOfData);
        QFETCH(bool, gridRestriction);
        ChartFixture f;
        const QVariantMap at{{u"CX"_s, 152}, {u"CY"_s, 229}, {u"CR"_s, 5}};
        QVariantMap top = at;
        top.insert(u"CF"_s, 1);
        f.db.addTreatment(f.nf, u"36"_s, u"EXODONTIA"_s, {}, 65280, top);
        f.db.addTreatment(f.nf, u"36"_s, u"PRÓTESE"_s, {}, 12632256, top);
        QVariantMap lateral = at;
        lateral.insert(u"CF"_s, 2);
        f.db.addTreatment(f.nf, u"15"_s, u"EXODONTIA"_s, {}, 65280, lateral);
        f.db.addTreatment(f.nf, {}, u"DESTARTARIZAÇÃO COMPLETA"_s, {}, 2); // CF 0, no position
        QVariantMap other{{u"CX"_s, 60}, {u"CY"_s, 60}, {u"CR"_s, 5}, {u"CF"_s, 6}};
        f.db.addTreatment(f.nf, u"16"_s, u"CÁRIE"_s, {}, 255, other);
        const int other_patient = f.db.addPatient(u"RUI"_s);
        f.db.addTreatment(other_patient, u"36"_s, u"EXODONTIA"_s, {}, 65280, top);
        f.restrictionOfData = restrictionOfData;
        f.gridRestriction = gridRestriction;
        f.start();
        f.charts->redraw(1);
        QTEST(f.dm->treatments.recordCount(), "rowsLeft");
        QTEST(f.dm->treatments.isFiltered(), "filtered");
        // The later of the two marks on 36 is the one seen; the descaling row paints nothing.
        const QImage surface = f.charts->surface(1);
        QCOMPARE(surface.pixelColor(152, 229), QColor(192, 192, 192));
        QCOMPARE(surface.pixelColor(0, 0), f.picture(1)->bare().pixelColor(0, 0));
    }

    // A stored radius beyond what the palettes make (a row written elsewhere) is drawn at the largest
    // size, 11, instead of covering the picture.
    void radiusOutOfRangeDrawnAtTheLargestSize()
    {
        ChartFixture f;
        f.db.addTreatment(f.nf, u"36"_s, u"EXODONTIA"_s, {}, 65280,
                          {{u"CX"_s, 152}, {u"CY"_s, 229}, {u"CR"_s, 32767}, {u"CF"_s, 1}});
        f.start();
        f.charts->redraw(1);
        const QImage surface = f.charts->surface(1);
        const QImage& bare = f.picture(1)->bare();
        const QColor lime(0, 255, 0);
        QCOMPARE(surface.pixelColor(152, 229), lime);
        QCOMPARE(surface.pixelColor(152 + 10, 229), lime);
        QCOMPARE(surface.pixelColor(152 + 13, 229), bare.pixelColor(152 + 13, 229));
        QCOMPARE(surface.pixelColor(90, 60), bare.pixelColor(90, 60));
    }

    // A canal mark and a disc read back from the window's pixels.
    void marksOnTheSurface()
    {
        ChartFixture f;
        f.start();
        QVERIFY(f.run({u"T:2 Canais"_s, u"click:2:100:60"_s, u"T:Tamanho 1"_s, u"T:Limão      -  Exodontia"_s,
                       u"click:2:40:50"_s}));
        QCOMPARE(f.marks(),
                 (QStringList{u"15|ENDODONTIA 2 Canais|16777215|2|100|60|2"_s, u"17|EXODONTIA|65280|3|40|50|2"_s}));
        chart::ChartWindow& w = f.window(2);
        w.show();
        widget<chart::ChartPicture>(&w, u"picture"_s)
            ->repaint(); // a repaint of the window system's own keeps the marks
        const QImage seen = widget<chart::ChartPicture>(&w, u"picture"_s)->grab().toImage();
        const QColor red(255, 0, 0), white(255, 255, 255), lime(0, 255, 0), black(0, 0, 0);
        // BITMAP_2 copied with its top-left corner at (94, 48): the stroke, two bars, white elsewhere.
        for (int row = 0; row < 25; ++row)
            for (int col = 0; col < 10; ++col) {
                const bool stroke = (col == 4 || col == 5) && row <= 22;
                const bool bar = row == 3 || row == 8;
                QCOMPARE(seen.pixelColor(94 + col, 48 + row), (stroke || bar) ? red : white);
            }
        // The size-1 disc at (40, 50): radius 3, lime inside, a black rim on its bounds.
        QCOMPARE(seen.pixelColor(40, 50), lime);
        QCOMPARE(seen.pixelColor(39, 51), lime);
        QCOMPARE(seen.pixelColor(38, 52), black);
        QCOMPARE(seen.pixelColor(37, 50), black);
        QCOMPARE(seen.pixelColor(43, 50), black);
        QCOMPARE(seen.pixelColor(40, 47), black);
        QCOMPARE(seen.pixelColor(40, 53), black);
        QCOMPARE(seen.pixelColor(36, 50), widget<chart::ChartPicture>(&w, u"picture"_s)->bare().pixelColor(36, 50));
        QCOMPARE(seen.pixelColor(44, 50), widget<chart::ChartPicture>(&w, u"picture"_s)->bare().pixelColor(44, 50));
        QCOMPARE(seen, f.charts->surface(2));
        // On the first-consultation chart every mark is a disc, also a white one made elsewhere.
        f.db.addTreatment(f.nf, u"46"_s, u"ENDODONTIA 1 Canal"_s, {}, 16777215,
                          {{u"CX"_s, 72}, {u"CY"_s, 150}, {u"CR"_s, 1}, {u"CF"_s, 6}});
        f.dm->treatments.refresh();
        f.charts->redraw(6);
        QCOMPARE(f.charts->surface(6).pixelColor(72, 150), white);
        QCOMPARE(f.charts->surface(6).pixelColor(71, 150), black);
        w.hide();
    }

    // Deleting a treatment row redraws the visible charts in order, then the current view again.
    void deletionRedraws_data()
    {
        QTest::addColumn<bool>("gridRestriction");
        QTest::addColumn<QList<int>>("order");
        QTest::newRow("grid restriction off") << false << QList<int>{1, 3, 3};
        QTest::newRow("grid restriction on") << true << QList<int>{3};
    }

    void deletionRedraws()
    {
        QFETCH(bool, gridRestriction);
        ChartFixture f;
        f.gridRestriction = gridRestriction;
        f.start();
        f.charts->showChart(1);
        f.charts->showChart(3);
        QVERIFY(f.run({u"click:3:157:290"_s}));
        QCOMPARE(f.charts->surface(3).pixelColor(157, 290), QColor(0, 0, 0));
        QSignalSpy redrawn(f.charts.get(), &chart::ChartWindows::redrawn);
        f.dm->treatments.setFiltered(false);
        f.dm->treatments.first();
        f.dm->treatments.remove();
        QList<int> order;
        for (const auto& call : redrawn)
            order.append(call.at(0).toInt());
        QTEST(order, "order");
        QCOMPARE(f.charts->surface(3), f.picture(3)->bare());
        f.window(1).hide();
        f.window(3).hide();
    }

    // A click paints its mark over the picture of the others; the picture is the one a redraw from
    // nothing paints, also where the new mark lies under a mark later in the treatments' order.
    void clickPaintsWhatARedrawPaints_data()
    {
        QTest::addColumn<int>("view");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QPoint>("at");
        QTest::newRow("top view, date order") << 1 << u"NFTR"_s << QPoint(152, 229);
        QTest::newRow("top view, tooth order, under the mark of 37") << 1 << u"NFTR;DENTE;DATA"_s << QPoint(152, 222);
        QTest::newRow("first consultation, inserted at the current row") << 6 << u"NFTR"_s << QPoint(72, 150);
        QTest::newRow("milk teeth, tooth order") << 4 << u"NFTR;DENTE;DATA"_s << QPoint(200, 100);
    }

    void clickPaintsWhatARedrawPaints()
    {
        QFETCH(int, view);
        QFETCH(QString, order);
        QFETCH(QPoint, at);
        ChartFixture f;
        // Large discs on neighbouring teeth, one of a tooth after 36 covering part of 36.
        for (int v : {1, 4, 6})
            for (const auto& [tooth, x, y] : {std::tuple{u"37"_s, 150, 214}, std::tuple{u"35"_s, 145, 240},
                                              std::tuple{u"84"_s, 200, 95}, std::tuple{u"11"_s, 80, 10}})
                f.db.addTreatment(f.nf, tooth, u"EXODONTIA"_s, QDateTime(QDate(2025, 1, 2), QTime(10, v)), 65280,
                                  {{u"CX"_s, x}, {u"CY"_s, y}, {u"CR"_s, 11}, {u"CF"_s, v}});
        f.start();
        f.dm->treatments.setIndexFieldNames(order);
        f.charts->showChart(view);
        const QImage before = f.charts->surface(view);
        QVERIFY(f.run({u"T:Tamanho 9"_s, u"click:%1:%2:%3"_s.arg(view).arg(at.x()).arg(at.y())}));
        QCOMPARE(f.db.count(u"BDTR"_s), 13);
        const QImage clicked = f.charts->surface(view);
        QVERIFY(clicked != before);
        f.dm->treatments.refresh(); // the rows read again: the next redraw paints from nothing
        f.charts->redraw(view);
        QCOMPARE(clicked, f.charts->surface(view));
        f.window(view).hide();
    }

    // The pictures follow rows changed elsewhere: another workstation (seen at the refresh), an edit of a
    // row's place, a deletion, another patient.
    void picturesFollowRowsChangedElsewhere_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<bool>("marked");
        QTest::newRow("a row added by another workstation") << u"add"_s << QPoint(40, 130) << true;
        QTest::newRow("a mark moved in the grid") << u"move"_s << QPoint(60, 230) << true;
        QTest::newRow("the mark's old place after the move") << u"move"_s << QPoint(152, 229) << false;
        QTest::newRow("a row deleted by another workstation") << u"delete"_s << QPoint(152, 229) << false;
        QTest::newRow("another patient") << u"patient"_s << QPoint(152, 229) << false;
    }

    void picturesFollowRowsChangedElsewhere()
    {
        QFETCH(QString, change);
        QFETCH(QPoint, at);
        ChartFixture f;
        f.db.addPatient(u"RUI"_s);
        f.start();
        f.charts->showChart(1);
        f.charts->showChart(2);
        QVERIFY(f.run({u"click:1:152:229"_s}));
        f.charts->showChart(2); // the top view's picture is kept while another chart is current
        engine::Table& treatments = f.dm->treatments;
        if (change == u"add") {
            f.db.addTreatment(f.nf, u"18"_s, u"EXODONTIA"_s, {}, 0,
                              {{u"CX"_s, 40}, {u"CY"_s, 130}, {u"CR"_s, 5}, {u"CF"_s, 1}});
            treatments.refresh();
        } else if (change == u"move") {
            treatments.first();
            treatments.edit();
            treatments.fieldByName(u"CX"_s).setAsInteger(60);
            treatments.fieldByName(u"CY"_s).setAsInteger(230);
            treatments.post();
        } else if (change == u"delete") {
            f.db.connection().execute(u"delete from BDTR"_s);
            treatments.refresh();
        } else if (change == u"patient") {
            f.dm->patients.next();
        }
        f.charts->showChart(1);
        const QImage& bare = f.picture(1)->bare();
        QTEST(f.charts->surface(1).pixelColor(at) != bare.pixelColor(at), "marked");
        QCOMPARE(widget<chart::ChartPicture>(&f.window(1), u"picture"_s)->grab().toImage(), f.charts->surface(1));
        f.window(1).hide();
        f.window(2).hide();
    }

    // A click writes its row and leaves the treatments alone: never filtered on the way, the new row current.
    void clickLeavesTheTreatmentsUnfiltered()
    {
        ChartFixture f;
        f.db.addTreatment(f.nf, u"18"_s, u"EXODONTIA"_s, {}, 0, {{u"CX"_s, 40}, {u"CY"_s, 130}, {u"CF"_s, 2}});
        f.start();
        f.charts->showChart(1);
        engine::Table& treatments = f.dm->treatments;
        QList<bool> filtered;
        connect(&treatments, &engine::Dataset::rowsChanged, this, [&] { filtered.append(treatments.isFiltered()); });
        QVERIFY(f.run({u"click:1:152:229"_s, u"click:1:27:229"_s}));
        QVERIFY(!filtered.contains(true));
        QCOMPARE(treatments.recordCount(), 3);
        QCOMPARE(treatments.fieldByName(u"DENTE"_s).asString(), u"46"_s);
        f.window(1).hide();
    }

    // An engine error while recording shows the engine's message and leaves no half-made row.
    void engineErrorLeavesNoHalfRow()
    {
        ChartFixture f(false);
        f.db.insert(u"Klvid"_s, {{u"NF"_s, 40000}, {u"NOME"_s, u"ZE"_s}}); // too large for BDTR.NFTR
        f.start();
        f.click(1, 152, 229);
        QCOMPARE(f.dialogs.texts(platform::DialogCall::Kind::Message).size(), 1);
        QVERIFY(!f.dm->treatments.isEditing());
        QCOMPARE(f.db.count(u"BDTR"_s), 0);
        QCOMPARE(f.sound.beeps, 0);
        // A later click still works for a patient who can own rows.
        f.dm->treatments.refresh();
        QCOMPARE(f.dm->treatments.recordCount(), 0);
    }

    // Activation by the window system redraws, once per change of window; getting the focus back
    // without another window in between (from another application) does not.
    void activationRedraws()
    {
        ChartFixture f;
        f.start();
        QSignalSpy redrawn(f.charts.get(), &chart::ChartWindows::redrawn);
        chart::ChartWindow& top = f.window(1);
        chart::ChartWindow& lateral = f.window(2);
        top.show();
        top.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&top));
        QCOMPARE(redrawn.size(), 1);
        QCOMPARE(f.charts->currentView(), 1);
        lateral.show();
        lateral.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&lateral));
        QCOMPARE(f.charts->currentView(), 2);
        QCOMPARE(redrawn.size(), 2);
        QEvent again(QEvent::WindowActivate);
        QApplication::sendEvent(&lateral, &again);
        QCOMPARE(redrawn.size(), 2);
        top.hide();
        lateral.hide();
    }

    void popupMenus()
    {
        ChartFixture f;
        f.start();
        for (int view : {1, 2, 3, 4, 5, 6}) {
            chart::ChartWindow& w = f.window(view);
            w.show();
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20),
                                    widget<chart::ChartPicture>(&w, u"picture"_s)->mapToGlobal(QPoint(20, 20)));
            QApplication::sendEvent(widget<chart::ChartPicture>(&w, u"picture"_s), &event);
            const bool treatment = view <= 4;
            QCOMPARE(f.charts->treatmentMenu().isVisible(), treatment);
            QCOMPARE(f.charts->findingsMenu().isVisible(), !treatment);
            f.charts->treatmentMenu().hide();
            f.charts->findingsMenu().hide();
            w.hide();
        }
    }
};

QTEST_MAIN(ChartWindowsTest)
#include "test_chart_windows.moc"
