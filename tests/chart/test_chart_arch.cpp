// Tests of the whole-arch prosthesis commands and of the panoramic window.
#include "ChartFixture.h"

#include "chart/ArchCommands.h"
#include "chart/ChartArtwork.h"
#include "chart/ChartTypes.h"
#include "chart/PanoramicView.h"

#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// These are the tooth numbers in the order the arch commands write their marks: the upper arch
// runs from 18 across to 28.
const QStringList UpperTeeth{u"18"_s, u"17"_s, u"16"_s, u"15"_s, u"14"_s, u"13"_s, u"12"_s, u"11"_s,
                             u"21"_s, u"22"_s, u"23"_s, u"24"_s, u"25"_s, u"26"_s, u"27"_s, u"28"_s};
// The lower arch comes in two orders: views 1 and 3 run from 38 to 48, and views 2 and 6 from 48
// to 38.
const QStringList LowerLeftFirst{u"38"_s, u"37"_s, u"36"_s, u"35"_s, u"34"_s, u"33"_s, u"32"_s, u"31"_s,
                                 u"41"_s, u"42"_s, u"43"_s, u"44"_s, u"45"_s, u"46"_s, u"47"_s, u"48"_s};
const QStringList LowerRightFirst{u"48"_s, u"47"_s, u"46"_s, u"45"_s, u"44"_s, u"43"_s, u"42"_s, u"41"_s,
                                  u"31"_s, u"32"_s, u"33"_s, u"34"_s, u"35"_s, u"36"_s, u"37"_s, u"38"_s};

// One column ("DENTE|TRATAMENTO|CC|CR|CX|CY|CF") of every mark.
QStringList column(const QStringList& marks, int index)
{
    QStringList result;
    for (const QString& mark : marks)
        result.append(mark.section(u'|', index, index));
    return result;
}

} // namespace

class ChartArchTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal)); }

    // The treatment palette's arch items on each treatment view.
    void treatmentArch_data()
    {
        QTest::addColumn<int>("view");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QStringList>("teeth");
        QTest::newRow("top, upper") << 1 << u"Superior"_s << UpperTeeth;
        QTest::newRow("top, lower") << 1 << u"Inferior"_s << LowerLeftFirst;
        QTest::newRow("lateral, upper") << 2 << u"Superior"_s << UpperTeeth;
        QTest::newRow("lateral, lower") << 2 << u"Inferior"_s << LowerRightFirst;
        QTest::newRow("3D, upper") << 3 << u"Superior"_s << UpperTeeth;
        QTest::newRow("3D, lower") << 3 << u"Inferior"_s << LowerLeftFirst;
        // View 4 has no arch points, so pressing the item writes no marks and gives no beeps.
        QTest::newRow("milk teeth: nothing") << 4 << u"Inferior"_s << QStringList();
    }
    void treatmentArch()
    {
        QFETCH(int, view);
        QFETCH(QString, item);
        QFETCH(QStringList, teeth);
        ChartFixture f;
        f.start();
        // The arch commands must be installed on the fixture's charts before any step can press
        // them.
        chart::installArchCommands(*f.charts);
        // Size 6 and lime are chosen first so the checks below show the arch item ignores both:
        // every mark is silver with radius 8.
        QVERIFY(f.run({u"T:Tamanho 6"_s, u"T:Limão      -  Exodontia"_s, u"redraw:%1"_s.arg(view)}));
        QVERIFY(f.run({u"T:"_s + item}));
        const QStringList marks = f.marks();
        QCOMPARE(column(marks, 0), teeth);
        // There is one beep per mark written.
        QCOMPARE(f.sound.beeps, teeth.size());
        // Silver is current whatever happened.
        QCOMPARE(f.charts->treatmentPalette().colour(), chart::colour::Silver);
        // After the command, the palette is left on silver with one tooth checked.
        QVERIFY(f.charts->treatmentPalette().isOneToothChecked());
        const QList<QPoint> points =
            chart::archPoints(view, item == u"Superior"_s ? chart::Arch::Upper : chart::Arch::Lower);
        // Marks come out in archPoints order, so mark i must sit at point i. Cells follow the
        // column header: 1 is the treatment, 2 CC, 3 CR, 4 and 5 the position, 6 the view.
        for (int i = 0; i < marks.size(); ++i) {
            const QStringList cells = marks[i].split(u'|');
            QCOMPARE(cells[1], u"PRÓTESE"_s);
            QCOMPARE(cells[2].toInt(), chart::colour::Silver);
            QCOMPARE(cells[3].toInt(), 8);
            QCOMPARE(QPoint(cells[4].toInt(), cells[5].toInt()), points[i]);
            QCOMPARE(cells[6].toInt(), view);
        }
        // The arch command writes its marks without opening any dialog.
        QVERIFY(f.dialogs.calls.isEmpty());
    }

    void pressedPoints()
    {
        // Views 1 and 3: one pixel below the listed centre; the lateral layout at fixed heights.
        const QList<QPoint> top = chart::archPoints(1, chart::Arch::Upper);
        // There is one point per tooth. top[7] is the eighth entry of UpperTeeth, tooth 11.
        QCOMPARE(top.size(), 16);
        QCOMPARE(top[7], QPoint(81, 10)); // tooth 11
        QCOMPARE(chart::archPoints(3, chart::Arch::Lower).first(), QPoint(173, 337));
        // Every lower lateral point lies at y 136, the same height the lower findings rows expect.
        for (const QPoint& p : chart::archPoints(2, chart::Arch::Lower))
            QCOMPARE(p.y(), 136);
        // View 6 takes the lateral view's points.
        QCOMPARE(chart::archPoints(6, chart::Arch::Upper), chart::archPoints(2, chart::Arch::Upper));
        // Views outside 1 to 3 and 6, including the milk views, have no arch points.
        for (int view : {0, 4, 5, 7})
            QVERIFY(chart::archPoints(view, chart::Arch::Upper).isEmpty());
    }

    // Each press of view 6 redraws it, which sets the normal size: only the first row has the chosen size.
    void findingsArch_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QStringList>("teeth");
        QTest::addColumn<int>("y");
        QTest::newRow("upper") << u"Superior"_s << UpperTeeth << 63;
        QTest::newRow("lower") << u"Inferior"_s << LowerRightFirst << 136;
    }
    void findingsArch()
    {
        QFETCH(QString, item);
        QFETCH(QStringList, teeth);
        QFETCH(int, y);
        ChartFixture f;
        f.start();
        chart::installArchCommands(*f.charts);
        // View 6 is redrawn first, then size 8 is chosen, then the arch item is pressed. The first
        // mark gets size 8's radius of 10, and the fifteen after it get radius 5.
        QVERIFY(f.run({u"redraw:6"_s, u"F:Tamanho 8"_s, u"F:"_s + item}));
        const QStringList marks = f.marks();
        QCOMPARE(column(marks, 0), teeth);
        QStringList radii(16, u"5"_s);
        radii[0] = u"10"_s;
        QCOMPARE(column(marks, 3), radii);
        QCOMPARE(column(marks, 1), QStringList(16, u"PRÓTESE (1ªCons.)"_s));
        // All sixteen marks share the data row's height and are stored against view 6.
        QCOMPARE(column(marks, 5), QStringList(16, QString::number(y)));
        QCOMPARE(column(marks, 6), QStringList(16, u"6"_s));
        QCOMPARE(f.sound.beeps, 16);
    }

    // ---- the panoramic window ----------------------------------------------------------

    void panoramicBoxes_data()
    {
        QTest::addColumn<bool>("milkTeeth");
        QTest::newRow("permanent teeth") << false;
        QTest::newRow("milk teeth") << true;
    }
    void panoramicBoxes()
    {
        QFETCH(bool, milkTeeth);
        ChartFixture f;
        f.start();
        // The form is created and deleted by the test itself.
        auto* form = new chart::PanoramicView(*f.charts, milkTeeth);
        form->show();
        // Boxes 1 and 2 show for both dentitions. Boxes 3 and 6 show only for permanent teeth, and
        // 4 and 5 only for milk teeth.
        QVERIFY(form->box(2)->isVisible());
        QVERIFY(form->box(1)->isVisible());
        QCOMPARE(form->box(3)->isVisible(), !milkTeeth);
        QCOMPARE(form->box(6)->isVisible(), !milkTeeth);
        QCOMPARE(form->box(4)->isVisible(), milkTeeth);
        QCOMPARE(form->box(5)->isVisible(), milkTeeth);
        QCOMPARE(form->box(5)->title(), u"1ª. Consulta da Dentição de Leite"_s);
        QCOMPARE(form->windowTitle(), u" "_s);
        // Picture 4 is 168x360, the upright milk picture's 360x168 turned on its side.
        QCOMPARE(form->picture(4).size(), QSize(168, 360));
        QCOMPARE(form->picture(3).size(), QSize(201, 385));
        QCOMPARE(widget<QToolButton>(form, u"leaveButton"_s)->toolTip(), u"saír..."_s);
        delete form;
    }

    void panoramicMarks()
    {
        ChartFixture f;
        const int endo = chart::colour::White;
        // The rows are added before start so they exist when the charts open. Each carries its
        // view in CF, its place in CX and CY, and its radius in CR.
        f.db.addTreatment(f.nf, u"54"_s, u"ENDODONTIA 2 Canais"_s, {}, endo,
                          {{u"CF"_s, 4}, {u"CX"_s, 100}, {u"CY"_s, 40}, {u"CR"_s, 2}});
        f.db.addTreatment(f.nf, u"16"_s, u"EXODONTIA"_s, {}, chart::colour::Lime,
                          {{u"CF"_s, 1}, {u"CX"_s, 40}, {u"CY"_s, 50}, {u"CR"_s, 5}});
        f.db.addTreatment(f.nf, u"11"_s, u"CÁRIE"_s, {}, chart::colour::Red,
                          {{u"CF"_s, 6}, {u"CX"_s, 150}, {u"CY"_s, 60}, {u"CR"_s, 5}});
        // A row made outside the charts with a position (never drawn by the panoramic view).
        f.db.addTreatment(f.nf, u"16"_s, u"X"_s, {}, chart::colour::Red,
                          {{u"CF"_s, 0}, {u"CX"_s, 60}, {u"CY"_s, 60}, {u"CR"_s, 5}});
        f.start();
        // The grid restriction holds a chart's filter; the panoramic view leaves the table unfiltered.
        f.gridRestriction = true;
        f.charts->redraw(1);
        QVERIFY(f.dm->treatments.isFiltered());
        // QPointer becomes null once the form is destroyed, which the Esc check at the end relies
        // on.
        QPointer<chart::PanoramicView> form = chart::PanoramicView::open(*f.charts, false);
        QVERIFY(widget<QLabel>(form.data(), u"statusLabel"_s)->text() == u":: ANA"_s);
        QVERIFY(!f.dm->treatments.isFiltered());
        // All four rows are present, the CF 0 row included.
        QCOMPARE(f.dm->treatments.recordCount(), 4);
        // The turned endodontia mark of view 4: BITMAP_2I with its top-left corner at (28, 94).
        const QImage canal = f.charts->artwork().canalPicture(2, true);
        QVERIFY(!canal.isNull());
        // Each pixel of the turned canal picture must appear unchanged at its offset in the milk
        // picture.
        const QImage milk = form->picture(4);
        for (int y = 0; y < canal.height(); ++y)
            for (int x = 0; x < canal.width(); ++x)
                QCOMPARE(milk.pixel(28 + x, 94 + y), canal.pixel(x, y));
        // A lime disc on the top view at its place; the first-consultation red disc on view 6.
        QCOMPARE(form->picture(1).pixelColor(40, 50), chart::toQColor(chart::colour::Lime));
        QCOMPARE(form->picture(6).pixelColor(150, 60), chart::toQColor(chart::colour::Red));
        // The CF 0 row's place, (60, 60), is not painted red on picture 1.
        QVERIFY(form->picture(1).pixelColor(60, 60) != chart::toQColor(chart::colour::Red));
        // Every opening starts again: Esc destroys the window.
        QTest::keyClick(form.data(), Qt::Key_Escape);
        // QTRY_VERIFY keeps the event loop running, so the deferred deletion after Esc can happen
        // before the pointer is checked.
        QTRY_VERIFY(form.isNull());
    }

    void panoramicTakesStoredPosition()
    {
        ChartFixture f;
        f.start();
        f.dm->saveWindowPosition(chart::PanoramicView::WindowId, 30, 40, 500, 600);
        chart::PanoramicView form(*f.charts, false);
        // The stored 30, 40 come back as pos (40, 30): the first stored number is the top and the
        // second the left.
        QCOMPARE(form.pos(), QPoint(40, 30));
    }
};

QTEST_MAIN(ChartArchTest)
#include "test_chart_arch.moc"
