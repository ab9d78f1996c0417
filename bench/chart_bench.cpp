// klv-chart-bench: processor time from a click on a tooth of the top view to the mark read back from the screen,
// with a patient of many marks, against the same click on an empty chart (the floor, in a process of its own).
#include "chart/ChartPicture.h"
#include "chart/ChartWindow.h"
#include "chart/ChartWindows.h"
#include "chart/HitTables.h"
#include "tests/support/AppFixture.h"

#include <QApplication>
#include <QProcess>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <ctime>

using namespace Qt::StringLiterals;

namespace {

double processMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double percentile(QList<double> values, double fraction)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto at = qsizetype(fraction * double(values.size() - 1) + 0.5);
    return values[std::min(at, values.size() - 1)];
}

// A point inside the hit circle of a tooth of the top view, a little off its centre.
QPoint pointOn(const chart::HitCircle& circle, int step)
{
    static const QPoint offsets[] = {{1, 0}, {0, 2}, {-2, 1}, {2, -2}, {-1, -3}, {3, 1}};
    return QPoint(circle.x, circle.y) + offsets[step % 6];
}

// Marks of the kinds the palette makes, spread over the teeth of the top view (an endodontia every ninth).
void addMarks(TestDatabase& db, int nf, int marks)
{
    const auto circles = chart::topViewCircles();
    static const qint32 colours[] = {0, 65280, 12632256, 8388736};
    for (int i = 0; i < marks; ++i) {
        const chart::HitCircle& circle = circles[size_t(i) % circles.size()];
        const QPoint at = pointOn(circle, i / int(circles.size()));
        const bool canal = i % 9 == 8;
        const qint32 colour = canal ? 16777215 : colours[i % 4];
        db.addTreatment(nf, QString::number(circle.tooth), canal ? u"ENDODONTIA 2 Canais"_s : u"EXODONTIA"_s,
                        QDateTime(QDate(2020, 1, 1), QTime(9, 0)).addSecs(i * 60), colour,
                        {{u"CX"_s, at.x()}, {u"CY"_s, at.y()}, {u"CR"_s, canal ? 2 : 3 + i % 7}, {u"CF"_s, 1}});
    }
}

struct Figures {
    double median = 0, p95 = 0;
};

// One process: the application shown on a patient with `marks` marks on the top view, the top view opened from
// its tool-bar button; then `clicks` clicks on teeth, each followed by the frame the window system paints and a
// grab of the chart window.
Figures measure(int marks, int clicks)
{
    AppFixture app;
    const int nf = app.db.addPatient(u"MARIA JOÃO SILVA"_s);
    addMarks(app.db, nf, marks);
    if (!app.startShown()) {
        std::fprintf(stderr, "the application did not start\n");
        std::exit(1);
    }
    QTest::mouseClick(app.chartButton(chart::TopChart), Qt::LeftButton);
    chart::ChartWindow& top = app.klv->Charts().window(chart::TopChart);
    if (!QTest::qWaitForWindowExposed(&top)) {
        std::fprintf(stderr, "the top view did not open\n");
        std::exit(1);
    }
    auto* picture = top.findChild<chart::ChartPicture*>(u"picture"_s);
    const auto circles = chart::topViewCircles();
    QList<double> times;
    const int warmUp = 5;
    int missing = 0;
    for (int i = 0; i < warmUp + clicks; ++i) {
        const QPoint at = pointOn(circles[size_t(i * 7) % circles.size()], i);
        const double start = processMilliseconds();
        QTest::mouseClick(picture, Qt::LeftButton, {}, at);
        QCoreApplication::processEvents(); // the frame: every window with something new paints
        const QImage screen = top.grab().toImage();
        const double spent = processMilliseconds() - start;
        if (screen.pixel(at) != qRgb(0, 0, 0)) // read back: the black disc of "Classe I" is on screen
            ++missing;
        if (i >= warmUp)
            times << spent;
    }
    if (missing)
        std::fprintf(stderr, "warning: %d marks not seen on the screen\n", missing);
    if (app.dm().treatments.recordCount() != marks + warmUp + clicks)
        std::fprintf(stderr, "warning: %d rows, expected %d\n", app.dm().treatments.recordCount(),
                     marks + warmUp + clicks);
    return {percentile(times, 0.5), percentile(times, 0.95)};
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal));
    const QStringList arguments = application.arguments();
    int marks = 500;
    int clicks = 100;
    bool one = false;
    for (int i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == u"--marks" && i + 1 < arguments.size())
            marks = arguments[++i].toInt();
        else if (arguments[i] == u"--clicks" && i + 1 < arguments.size())
            clicks = std::max(1, arguments[++i].toInt());
        else if (arguments[i] == u"--one")
            one = true;
        else {
            std::fprintf(stderr, "usage: klv-chart-bench [--marks N] [--clicks N]\n");
            return 2;
        }
    }
    if (one) {
        const Figures figures = measure(marks, clicks);
        std::printf("%.3f %.3f\n", figures.median, figures.p95);
        return 0;
    }
    // Each side in a process of its own, so that neither inherits the other's caches.
    auto run = [&](int count) {
        QProcess process;
        process.start(QCoreApplication::applicationFilePath(),
                      {u"--one"_s, u"--marks"_s, QString::number(count), u"--clicks"_s, QString::number(clicks)});
        process.waitForFinished(-1);
        const QStringList figures = QString::fromLatin1(process.readAllStandardOutput()).split(u' ');
        if (process.exitCode() != 0 || figures.size() != 2) {
            std::fprintf(stderr, "%s", process.readAllStandardError().constData());
            std::exit(1);
        }
        return Figures{figures[0].toDouble(), figures[1].trimmed().toDouble()};
    };
    const Figures chart = run(marks);
    const Figures empty = run(0);
    std::printf("Click on a tooth of the top view to the mark grabbed from the screen, processor time, %d clicks\n",
                clicks);
    std::printf("  %-28s median %7.2f ms   p95 %7.2f ms\n", qPrintable(u"%1 marks"_s.arg(marks)), chart.median,
                chart.p95);
    std::printf("  %-28s median %7.2f ms   p95 %7.2f ms   (floor)\n", "empty chart", empty.median, empty.p95);
    std::printf("  ratio to the floor: median %.1fx, p95 %.1fx; goal: under 16 ms\n",
                empty.median > 0 ? chart.median / empty.median : 0.0, empty.p95 > 0 ? chart.p95 / empty.p95 : 0.0);
    return 0;
}
