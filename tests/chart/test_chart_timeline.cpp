// Tests of the chart through time: the marks as they stood on a past day (recorded by then, deleted
// since), the date slider driven by keys and mouse, and clicks on a past day that write nothing.
#include "ChartFixture.h"

#include "chart/ArchPoints.h"
#include "chart/ChartTimeline.h"
#include "chart/ChartTypes.h"
#include "chart/PanoramicView.h"
#include "data/AuditChain.h"
#include "data/DeletedMarks.h"
#include "tools/DemoDatabase.h"

#include <QLabel>
#include <QSlider>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

constexpr int Views[] = {1, 2, 3, 4, 5, 6};

// Every chart's surface, redrawn for the day the charts show.
QList<QImage> drawAll(ChartFixture& f)
{
    QList<QImage> pictures;
    for (int view : Views) {
        f.charts->redraw(view);
        pictures.append(f.charts->surface(view).copy());
    }
    return pictures;
}

int logEntries(ChartFixture& f)
{
    return f.db.count(u"logs.db"_s);
}

QSlider* slider(QWidget* window)
{
    return widget<QSlider>(window, u"dayBar"_s);
}

QString dayCaption(QWidget* window)
{
    return widget<QLabel>(window, u"dayLabel"_s)->text();
}

} // namespace

class ChartTimelineTest : public QObject {
    Q_OBJECT

    // Marks one tooth on the top view, each on its own day: the points of the upper arch.
    struct Visits {
        QList<QDate> days;
        QList<QPoint> points;
        QList<QImage> topViewOnEachDay; // the top view as drawn on each day, right after its mark
    };

    static Visits markOnThreeDays(ChartFixture& f)
    {
        Visits v;
        const QList<QPoint> arch = chart::archPoints(1, chart::Arch::Upper);
        v.points = {arch[1], arch[6], arch[11]};
        v.days = {QDate(2026, 1, 5), QDate(2026, 2, 9), QDate(2026, 2, 20)};
        for (int i = 0; i < 3; ++i) {
            f.clock.setNow(QDateTime(v.days[i], QTime(10, 30)));
            f.click(1, v.points[i].x(), v.points[i].y());
            v.topViewOnEachDay.append(f.charts->surface(1).copy());
        }
        f.clock.setNow(QDateTime(QDate(2026, 3, 4), QTime(9, 0)));
        return v;
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal)); }

    // A demo patient drawn as of three days shows what a chart of only the rows recorded by then shows.
    void demoPatientAsOfThreeDays()
    {
        ChartFixture f(false);
        tools::fillDemoPractice(f.db.connection(), f.clock.today());
        // The patient whose marks were recorded on the most days.
        QMap<int, QSet<QDate>> markDays;
        for (const auto& row : f.db.connection().select(u"select NFTR, DATAI from BDTR where CF > 0"_s))
            markDays[row.value(0).toInt()].insert(row.value(1).toDateTime().date());
        QVERIFY(!markDays.isEmpty());
        int nf = markDays.firstKey();
        for (auto it = markDays.cbegin(); it != markDays.cend(); ++it)
            if (it.value().size() > markDays.value(nf).size())
                nf = it.key();
        f.start();
        QVERIFY(f.dm->patients.locate(u"NF"_s, nf));

        // The patient's rows as the chart reads them, in its order.
        engine::Table& treatments = f.dm->treatments;
        const QStringList columns{u"DATA"_s, u"DENTE"_s, u"TRATAMENTO"_s, u"CX"_s,   u"CY"_s,
                                  u"CC"_s,   u"CR"_s,    u"CF"_s,         u"DATAI"_s};
        QList<QVariantMap> patientRows;
        QList<QDate> days;
        for (int row = 0; row < treatments.recordCount(); ++row) {
            QVariantMap values;
            for (const QString& column : columns)
                values.insert(column, treatments.valueAt(row, treatments.fieldByName(column)));
            patientRows.append(values);
            if (values.value(u"CF"_s).toInt() > 0)
                days.append(values.value(u"DATAI"_s).toDateTime().date());
        }
        std::sort(days.begin(), days.end());
        days.erase(std::unique(days.begin(), days.end()), days.end());
        QVERIFY2(days.size() >= 3, "the demo patient has marks of three days");
        const QList<QDate> chosen{days.first(), days[days.size() / 2], days.last().addDays(-1)};

        QList<QImage> first;
        for (const QDate& day : chosen) {
            f.charts->timeline().setDay(day);
            const QList<QImage> asOf = drawAll(f);

            ChartFixture only(false);
            const int copy = only.db.addPatient(u"CÓPIA"_s);
            for (QVariantMap values : patientRows) {
                if (values.value(u"DATAI"_s).toDateTime().date() > day)
                    continue;
                values.insert(u"NFTR"_s, copy);
                only.db.insert(u"BDTR"_s, values);
            }
            only.start();
            QCOMPARE(asOf, drawAll(only));
            if (first.isEmpty())
                first = asOf;
        }
        QVERIFY(first != drawAll(f)); // the first day is not today: the days make a difference
        f.charts->timeline().showToday();
        QVERIFY(drawAll(f) != first);
    }

    // A mark deleted later is on the chart of the days before its deletion, as it was drawn then; the
    // log's entry keeps its description and chains what it adds.
    void deletedMarkComesBackOnEarlierDays()
    {
        ChartFixture f;
        f.start();
        const Visits v = markOnThreeDays(f);
        engine::Table& treatments = f.dm->treatments;
        treatments.first();
        QVERIFY(treatments.locate(u"CX"_s, v.points[1].x()));
        treatments.remove();
        const QImage today = drawAll(f).first();
        QVERIFY(today != v.topViewOnEachDay[2]);

        chart::ChartTimeline& timeline = f.charts->timeline();
        for (int i = 0; i < 3; ++i) {
            timeline.setDay(v.days[i]);
            QCOMPARE(drawAll(f).first(), v.topViewOnEachDay[i]);
        }
        // The day after each visit until the next shows the same.
        timeline.setDay(v.days[1].addDays(3));
        QCOMPARE(drawAll(f).first(), v.topViewOnEachDay[1]);
        QCOMPARE(timeline.days(), v.days + QList<QDate>{}); // the deletion was today
        timeline.showToday();
        QCOMPARE(drawAll(f).first(), today);

        const auto entry = f.db.connection().select(
            u"select descr, marca from \"logs.db\" where accao = 'apagar' and tabela = 'Tratamentos'"_s);
        QCOMPARE(entry.size(), 1);
        QCOMPARE(entry[0][0].toString().trimmed(), u"registo: %1  Tratamento: RESTAURAÇÃO - CLASSE I"_s.arg(f.nf));
        const auto mark = data::parseDeletedMarkLine(entry[0][1].toString().trimmed());
        QVERIFY(mark);
        QCOMPARE(QPoint(mark->x, mark->y), v.points[1]);
        QCOMPARE(mark->view, 1);
        QCOMPARE(mark->recorded, QDateTime(v.days[1], QTime(10, 30)));
        QVERIFY(data::checkLogChain(f.db.connection()).holds());
        f.db.connection().execute(u"update \"logs.db\" set marca = 'NFTR=1;CF=1;CX=1;CY=1;CC=0;CR=5;DENTE=11;DATAI=' "
                                  u"where accao = 'apagar'"_s);
        QVERIFY(!data::checkLogChain(f.db.connection()).holds()); // the mark is covered by the chain
    }

    void deletedMarkLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QDateTime>("recorded");
        QTest::newRow("full") << u"NFTR=3;CF=6;CX=72;CY=150;CC=255;CR=5;DENTE=46;DATAI=2026-01-02T08:09:10.000"_s
                              << true << QDateTime(QDate(2026, 1, 2), QTime(8, 9, 10));
        QTest::newRow("older row without DATAI")
            << u"NFTR=3;CF=1;CX=1;CY=2;CC=0;CR=5;DENTE=;DATAI="_s << true << QDateTime();
        QTest::newRow("a field missing") << u"NFTR=3;CF=1;CX=1;CY=2;CC=0;DENTE=11;DATAI="_s << false << QDateTime();
        QTest::newRow("not a number") << u"NFTR=3;CF=x;CX=1;CY=2;CC=0;CR=5;DENTE=11;DATAI="_s << false << QDateTime();
        QTest::newRow("bad moment") << u"NFTR=3;CF=1;CX=1;CY=2;CC=0;CR=5;DENTE=11;DATAI=ontem"_s << false
                                    << QDateTime();
        QTest::newRow("someone else's text") << u"apagado"_s << false << QDateTime();
    }
    void deletedMarkLines()
    {
        QFETCH(QString, line);
        QFETCH(bool, read);
        QFETCH(QDateTime, recorded);
        const auto mark = data::parseDeletedMarkLine(line);
        QCOMPARE(bool(mark), read);
        if (mark)
            QCOMPARE(mark->recorded, recorded);
    }

    // Rows without DATAI count from the beginning; a deleted mark goes back among the rows by its moment;
    // a mark recorded and deleted on the same day is not on it.
    void asOfRules()
    {
        auto entry = [](int x, const QDateTime& recorded) {
            chart::MarkEntry e;
            e.mark = {x, 0, 0, 5};
            e.view = 1;
            e.recorded = recorded;
            return e;
        };
        auto at = [](int day, int hour = 12) { return QDateTime(QDate(2026, 1, day), QTime(hour, 0)); };
        const QList<chart::MarkEntry> present{entry(1, {}), entry(2, at(2)), entry(3, at(5)), entry(4, at(9))};
        data::DeletedMark early;
        early.x = 10;
        early.recorded = at(3);
        early.deleted = at(7);
        data::DeletedMark sameDay;
        sameDay.x = 11;
        sameDay.recorded = at(5, 9);
        sameDay.deleted = at(5, 18);
        data::DeletedMark undated;
        undated.x = 12;
        undated.deleted = at(8);
        const QList<data::DeletedMark> deleted{early, sameDay, undated};
        auto xs = [&](int day) {
            QList<int> result;
            for (const chart::MarkEntry& e : chart::marksAsOf(present, deleted, QDate(2026, 1, day)))
                result.append(e.mark.x);
            return result;
        };
        QCOMPARE(xs(1), (QList<int>{1, 12}));
        QCOMPARE(xs(2), (QList<int>{1, 12, 2}));
        QCOMPARE(xs(3), (QList<int>{1, 12, 2, 10}));
        QCOMPARE(xs(5), (QList<int>{1, 12, 2, 10, 3}));
        QCOMPARE(xs(7), (QList<int>{1, 12, 2, 3}));
        QCOMPARE(xs(8), (QList<int>{1, 2, 3}));
        QCOMPARE(xs(9), (QList<int>{1, 2, 3, 4}));
        QCOMPARE(chart::changeDays(present, deleted, QDate(2026, 1, 9)),
                 (QList<QDate>{{2026, 1, 2}, {2026, 1, 3}, {2026, 1, 5}, {2026, 1, 7}, {2026, 1, 8}}));
    }

    // Home, the arrows and End step through the days of the chart; a click on the bar moves it; "Hoje"
    // comes back to today; every open chart and the panoramic view follow.
    void sliderByKeysAndMouse()
    {
        ChartFixture f;
        f.start();
        const Visits v = markOnThreeDays(f);
        f.charts->showChart(1);
        f.charts->showChart(2);
        chart::ChartWindow& top = f.window(1);
        QVERIFY(QTest::qWaitForWindowExposed(&top));
        QSlider* bar = slider(&top);
        QCOMPARE(bar->maximum(), 3);
        QCOMPARE(bar->value(), 3);
        QCOMPARE(dayCaption(&top), u"Hoje"_s); // the chart windows show the day alone
        QVERIFY(!widget<QToolButton>(&top, u"todayButton"_s)->isEnabled());
        QVERIFY(bar->toolTip().contains(u"sem data de registo"_s));

        chart::PanoramicView* panoramic = chart::PanoramicView::open(*f.charts, false);
        bar->setFocus();
        QTest::keyClick(bar, Qt::Key_Home);
        QCOMPARE(f.charts->timeline().day(), v.days[0]);
        QCOMPARE(dayCaption(&top), u"05-01-2026"_s);
        QCOMPARE(dayCaption(&f.window(2)), u"05-01-2026"_s);
        QCOMPARE(slider(&f.window(2))->value(), 0);
        QCOMPARE(f.charts->surface(1), v.topViewOnEachDay[0]);
        const QColor black(Qt::black);
        QCOMPARE(panoramic->picture(1).pixelColor(v.points[0]), black);
        QVERIFY(panoramic->picture(1).pixelColor(v.points[1]) != black);
        QCOMPARE(dayCaption(panoramic), u"Ver a boca em: 05-01-2026"_s);

        QTest::keyClick(bar, Qt::Key_Right);
        QCOMPARE(f.charts->timeline().day(), v.days[1]);
        QCOMPARE(f.charts->surface(1), v.topViewOnEachDay[1]);
        QCOMPARE(panoramic->picture(1).pixelColor(v.points[1]), black);
        QTest::keyClick(bar, Qt::Key_End);
        QVERIFY(!f.charts->timeline().isPast());
        QCOMPARE(dayCaption(&top), u"Hoje"_s); // the chart windows show the day alone

        // The panoramic view's own slider drives the charts too.
        QSlider* panoramicBar = slider(panoramic);
        panoramicBar->setFocus();
        QTest::keyClick(panoramicBar, Qt::Key_Left);
        QCOMPARE(f.charts->timeline().day(), v.days[2]);
        QCOMPARE(bar->value(), 2);
        QTest::mouseClick(widget<QToolButton>(panoramic, u"todayButton"_s), Qt::LeftButton);
        QVERIFY(!f.charts->timeline().isPast());
        panoramic->close();

        // The handle dragged to the left end: the first day.
        const int middle = bar->height() / 2;
        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(bar->width() - 4, middle));
        QTest::mouseMove(bar, QPoint(bar->width() / 2, middle));
        QTest::mouseMove(bar, QPoint(1, middle));
        QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(1, middle));
        QCOMPARE(bar->value(), 0);
        QCOMPARE(f.charts->timeline().day(), v.days[0]);
        QVERIFY(widget<QToolButton>(&top, u"todayButton"_s)->isEnabled());
        QTest::mouseClick(widget<QToolButton>(&top, u"todayButton"_s), Qt::LeftButton);
        QVERIFY(!f.charts->timeline().isPast());
        QCOMPARE(bar->value(), 3);
        QCOMPARE(f.charts->surface(1), v.topViewOnEachDay[2]);
    }

    // On a past day a click on a tooth, or a whole arch, records nothing and says so; "Hoje" records
    // again. Another patient opens at today.
    void clicksOnAPastDayWriteNothing()
    {
        ChartFixture f;
        const int other = f.db.addPatient(u"RUI"_s);
        f.start();
        const Visits v = markOnThreeDays(f);
        f.charts->showChart(1);
        chart::ChartWindow& top = f.window(1);
        QVERIFY(QTest::qWaitForWindowExposed(&top));
        QSlider* bar = slider(&top);
        bar->setFocus();
        QTest::keyClick(bar, Qt::Key_Home);
        auto* status = widget<QLabel>(&top, u"statusLine"_s);
        QVERIFY(status->text().contains(u"Dia passado"_s));

        const int rows = f.db.count(u"BDTR"_s);
        const int entries = logEntries(f);
        const int beeps = f.sound.beeps;
        f.click(1, 152, 229);
        QVERIFY(status->text().contains(u"Não gravado"_s));
        QVERIFY(f.choose(f.charts->treatmentMenu(), u"Superior"_s));
        QCOMPARE(f.db.count(u"BDTR"_s), rows);
        QCOMPARE(logEntries(f), entries);
        QCOMPARE(f.sound.beeps, beeps);
        QCOMPARE(f.charts->surface(1), v.topViewOnEachDay[0]);

        QTest::mouseClick(widget<QToolButton>(&top, u"todayButton"_s), Qt::LeftButton);
        QVERIFY(!status->text().contains(u"Dia passado"_s));
        f.click(1, 152, 229);
        QCOMPARE(f.db.count(u"BDTR"_s), rows + 1);

        QTest::keyClick(bar, Qt::Key_Home);
        QVERIFY(f.charts->timeline().isPast());
        QVERIFY(f.dm->patients.locate(u"NF"_s, other));
        f.charts->redraw(1);
        QVERIFY(!f.charts->timeline().isPast());
        QCOMPARE(dayCaption(&top), u"Hoje"_s); // the chart windows show the day alone
        QVERIFY(!bar->isEnabled());            // nothing recorded for this patient
    }
};

QTEST_MAIN(ChartTimelineTest)
#include "test_chart_timeline.moc"
