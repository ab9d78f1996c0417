// A program run by a benchmark in a process of its own, timed from start to exit.
#pragma once

#include <QString>
#include <QStringList>

namespace bench {

struct ChildRun {
    double wallMs = -1; // -1: it did not start or did not exit with 0
    double cpuMs = 0;   // user and system time
    double peakMiB = 0; // its peak resident memory
};

// Runs program with arguments, input empty and output discarded, and waits for it.
ChildRun runChild(const QString& program, const QStringList& arguments);

} // namespace bench
