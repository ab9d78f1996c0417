// Times the application's start-up: from process start to the main window shown and the start-up
// counts written, on an empty database and on a large one; and the check of the whole file that
// runs in the background once the main window is up.
#include "data/SchemaCreation.h"
#include "engine/Connection.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Median wall time of `runs` starts of klv on the directory, in milliseconds; -1 when a start failed.
double medianStartup(const QString& klv, const QString& directory, int runs)
{
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        process.setProcessEnvironment(environment);
        process.setStandardErrorFile(QProcess::nullDevice());
        process.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer timer;
        timer.start();
        process.start(klv, {u"--database"_s, directory, u"--exit-after-startup"_s});
        if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            return -1;
        times.append(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    const QStringList args = application.arguments();
    if (args.size() < 2) {
        out << "uso: klv-startup-bench LARGE_DATABASE_DIR [RUNS]\n"
               "  LARGE_DATABASE_DIR: e.g. made by klv-bench-generate DIR 100000 1000000\n";
        return 2;
    }
    const QString klv = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(u"../app/klv"_s);
    const int runs = args.size() > 2 ? args.at(2).toInt() : 9;
    QTemporaryDir empty;
    {
        // An empty practice, as the demo tool makes one: the application asks before making it itself.
        auto connection = engine::Connection::createDefault(u"Zuvazezo"_s);
        connection->open(empty.path());
        data::createMissingTables(*connection);
        data::createReferenceTables(*connection);
    }
    medianStartup(klv, empty.path(), 1);
    const double emptyTime = medianStartup(klv, empty.path(), runs);
    const double largeTime = medianStartup(klv, args.at(1), runs);
    if (emptyTime < 0 || largeTime < 0) {
        out << "a aplicação não arrancou\n";
        return 1;
    }
    out << u"Start-up to main window and start-up counts written (median of %1 runs)\n"_s.arg(runs);
    out << u"  empty database:  %1 ms\n"_s.arg(emptyTime, 0, 'f', 1);
    out << u"  large database:  %1 ms  (%2)\n"_s.arg(largeTime, 0, 'f', 1).arg(args.at(1));
    out << u"  difference:      %1 ms  (goal: at most 300 ms)\n"_s.arg(largeTime - emptyTime, 0, 'f', 1);

    auto connection = engine::Connection::createDefault(u"Zuvazezo"_s);
    connection->open(args.at(1));
    QElapsedTimer timer;
    timer.start();
    const QString damage = connection->checkIntegrity();
    out << u"Check of every page of the large database (runs on its own thread after the main window is shown)\n"_s;
    out << u"  %1 ms, %2\n"_s.arg(double(timer.nsecsElapsed()) / 1e6, 0, 'f', 1).arg(damage.isEmpty() ? u"sound"_s : damage);
    return 0;
}
