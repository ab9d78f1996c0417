// Times the application's start-up (process start to the main window shown and the start-up counts
// written) and its peak memory: empty against large databases in alternating pairs, a cold start,
// and a bare Qt main window built by this program as the floor; and the check of the whole file that
// runs in the background once the main window is up.
#include "bench/ChildRun.h"
#include "data/SchemaCreation.h"
#include "engine/Connection.h"
#include "engine/Location.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

using Run = bench::ChildRun;

// Starts program with arguments offscreen and waits for it; -1 ms when it failed.
Run runProcess(const QString& program, const QStringList& arguments)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return bench::runChild(program, arguments);
}

// Drops the database files from the operating system's cache, so that the next start reads them from disk.
void dropFromCache(const QString& directory)
{
    for (const QString& name : {u"klv.sqlite"_s, u"klv.sqlite-wal"_s, u"klv.sqlite-shm"_s}) {
        const QByteArray path = QFile::encodeName(QDir(directory).absoluteFilePath(name));
        const int fd = ::open(path.constData(), O_RDONLY);
        if (fd < 0)
            continue;
        fdatasync(fd);
        posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

double median(QList<double> values)
{
    if (values.isEmpty())
        return -1;
    std::sort(values.begin(), values.end());
    const qsizetype middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct Series {
    QList<double> wall, cpu, peak;
    bool failed = false;
    void add(const Run& run)
    {
        failed = failed || run.wallMs < 0;
        wall.append(run.wallMs);
        cpu.append(run.cpuMs);
        peak.append(run.peakMiB);
    }
};

// The floor: a main window with a tool bar of the same number of buttons, a notebook of nine pages
// and a status bar, shown, then the program ends as klv does with --exit-after-startup.
int bareWindow(int argc, char** argv)
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(u"KLV"_s);
    QToolBar* bar = window.addToolBar(u"Ferramentas"_s);
    for (int i = 0; i < 14; ++i) {
        auto* button = new QToolButton(bar);
        button->setIcon(window.style()->standardIcon(QStyle::SP_DialogSaveButton));
        button->setToolTip(u"Botão %1"_s.arg(i));
        bar->addWidget(button);
    }
    auto* tabs = new QTabWidget(&window);
    for (const QString& page : {u"Ficha"_s, u"Hist. Clínica"_s, u"Prótese"_s, u"Adicional"_s, u"Tratamentos"_s,
                                u"Planos"_s, u"Conta"_s, u"Raio X"_s, u"Lista"_s})
        tabs->addTab(new QWidget(tabs), page);
    window.setCentralWidget(tabs);
    window.statusBar()->showMessage(u"Pronto"_s);
    window.resize(800, 600);
    window.show();
    QApplication::processEvents();
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc == 2 && qstrcmp(argv[1], "--bare-window") == 0)
        return bareWindow(argc, argv);

    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    const QStringList args = application.arguments();
    if (args.size() < 2) {
        out << "uso: klv-startup-bench LARGE_DATABASE [SMALL_DATABASE] [RUNS]\n"
               "  LARGE_DATABASE: e.g. made by klv-bench-generate DIR 100000 1000000 (100,000 patients)\n"
               "  SMALL_DATABASE: e.g. made by klv-bench-generate DIR 10000 100000 (10,000 patients)\n"
               "  each a directory, or a database on a server (postgresql://USER@HOST:PORT/DB: no cold starts;\n"
               "  the empty database stays a directory)\n";
        return 2;
    }
    const QString klv = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(u"../app/klv"_s);
    const QString large = args.at(1);
    QString small;
    int runs = 9;
    for (const QString& argument : args.mid(2)) {
        bool number = false;
        const int value = argument.toInt(&number);
        if (number)
            runs = std::max(1, value);
        else
            small = argument;
    }
    QTemporaryDir empty;
    {
        // An empty practice, as the demo tool makes one: the application asks before making it itself.
        auto connection = engine::Connection::createDefault(u"Zuvazezo"_s);
        connection->open(empty.path());
        data::createMissingTables(*connection);
        data::createReferenceTables(*connection);
    }
    auto start = [&](const QString& directory) {
        return runProcess(klv, {u"--database"_s, directory, u"--exit-after-startup"_s});
    };

    // The first start creates the tables; the first start on each large one warms the cache. Neither is measured.
    start(empty.path());
    start(large);
    Series bare, emptyRuns, largeRuns, smallRuns, cold;
    for (int i = 0; i < runs; ++i) {
        bare.add(runProcess(QCoreApplication::applicationFilePath(), {u"--bare-window"_s}));
        emptyRuns.add(start(empty.path()));
        largeRuns.add(start(large));
        if (!small.isEmpty())
            smallRuns.add(start(small));
    }
    // A server's cache is not this computer's to drop: cold starts are for a database file.
    const bool onServer = engine::isServerLocation(large);
    const int coldRuns = onServer ? 0 : std::max(3, runs / 3);
    for (int i = 0; i < coldRuns; ++i) {
        dropFromCache(large);
        cold.add(start(large));
    }
    if (bare.failed || emptyRuns.failed || largeRuns.failed || smallRuns.failed || cold.failed) {
        out << "a aplicação não arrancou\n";
        return 1;
    }

    auto line = [&](const QString& what, const Series& series) {
        out << u"  %1 %2 ms wall, %3 ms CPU, peak %4 MiB\n"_s.arg(what, -26)
                   .arg(median(series.wall), 7, 'f', 1)
                   .arg(median(series.cpu), 7, 'f', 1)
                   .arg(median(series.peak), 6, 'f', 1);
    };
    auto verdict = [](bool met) { return met ? u"ok"_s : u"MISSED"_s; };
    out << u"Start-up to main window and start-up counts written; medians of %1 alternating runs (%2 cold)\n"_s
               .arg(runs)
               .arg(coldRuns);
    line(u"bare Qt main window:"_s, bare);
    line(u"empty database:"_s, emptyRuns);
    if (!small.isEmpty())
        line(u"small database:"_s, smallRuns);
    line(u"large database:"_s, largeRuns);
    if (!onServer)
        line(u"large database, cold:"_s, cold);
    out << u"  (large: %1)\n"_s.arg(large);
    if (!small.isEmpty())
        out << u"  (small: %1)\n"_s.arg(small);

    const double extraTime = median(largeRuns.wall) - median(emptyRuns.wall);
    const double extraMemory = median(largeRuns.peak) - median(emptyRuns.peak);
    const double emptyOverBare = median(emptyRuns.wall) / median(bare.wall);
    const double coldOverWarm = median(cold.wall) / median(largeRuns.wall);
    out << u"Goals\n"_s;
    out << u"  large - empty start-up:  %1 ms     (goal: at most 100 ms)  %2\n"_s.arg(extraTime, 0, 'f', 1)
               .arg(verdict(extraTime <= 100));
    out << u"  large - empty peak:      %1 MiB    (goal: at most 10 MiB)  %2\n"_s.arg(extraMemory, 0, 'f', 1)
               .arg(verdict(extraMemory <= 10));
    if (!small.isEmpty()) {
        const double growth = median(largeRuns.peak) - median(smallRuns.peak);
        out << u"  large - small peak:      %1 MiB    (10,000 against 100,000 patients)\n"_s.arg(growth, 0, 'f', 1);
    }
    out << u"  empty / bare window:     %1×       (goal: at most 3×)  %2\n"_s.arg(emptyOverBare, 0, 'f', 2)
               .arg(verdict(emptyOverBare <= 3));
    if (!onServer)
        out << u"  cold / warm (large):     %1×       (goal: at most 2×)  %2\n"_s.arg(coldOverWarm, 0, 'f', 2)
                   .arg(verdict(coldOverWarm <= 2));

    auto connection = engine::Connection::createDefault(u"Zuvazezo"_s);
    connection->open(large);
    QElapsedTimer timer;
    timer.start();
    const QString damage = connection->checkIntegrity();
    out << u"Check of every page of the large database (runs on its own thread after the main window is shown)\n"_s;
    out << u"  %1 ms, %2\n"_s.arg(double(timer.nsecsElapsed()) / 1e6, 0, 'f', 1)
               .arg(damage.isEmpty() ? u"sound"_s : damage);
    return 0;
}
