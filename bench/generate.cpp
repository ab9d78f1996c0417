// klv-bench-generate DIR PATIENTS TREATMENTS [SEED]: builds a synthetic practice database for benchmarks.
#include "bench/Generator.h"

#include "engine/EngineError.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <cstdio>

using namespace Qt::StringLiterals;

// Exits 2 with the usage line for a wrong argument count, a count that is not a number, fewer than
// one patient or a negative treatment count. Exits 1 when generation throws an EngineError.
// Otherwise it prints the counts and the elapsed seconds and exits 0.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The seed flag starts true because SEED is optional. The two count flags start false, so any
    // argument count other than 4 or 5 falls through to the usage line.
    bool okPatients = false, okTreatments = false, okSeed = true;
    bench::GeneratorOptions options;
    if (args.size() == 4 || args.size() == 5) {
        options.patients = args[2].toInt(&okPatients);
        options.treatments = args[3].toInt(&okTreatments);
        if (args.size() == 5)
            options.seed = args[4].toULongLong(&okSeed);
    }
    // Zero treatments is accepted but zero patients is not: "DIR 0 10" exits 2, "DIR 10 0"
    // proceeds.
    if (!okPatients || !okTreatments || !okSeed || options.patients < 1 || options.treatments < 0) {
        std::fprintf(stderr, "usage: klv-bench-generate DIR PATIENTS TREATMENTS [SEED]\n");
        return 2;
    }
    try {
        QElapsedTimer timer;
        timer.start();
        const bench::GeneratedCounts counts = bench::generateDatabase(args[1], options);
        std::printf(
            "%s: %lld patients, %lld treatments, %lld plans, %lld prostheses, %lld radiographs, %lld log rows in %.1f s\n",
            qPrintable(args[1]), counts.patients, counts.treatments, counts.plans, counts.prostheses,
            counts.radiographs, counts.logRows, double(timer.elapsed()) / 1000.0);
    } catch (const engine::EngineError& error) {
        std::fprintf(stderr, "klv-bench-generate: %s\n", error.what());
        return 1;
    }
    return 0;
}
