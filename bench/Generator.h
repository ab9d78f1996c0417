// Builds a synthetic practice database (patients, treatments, plans, prostheses, radiographs) for benchmarks.
#pragma once

#include <QString>
#include <QtGlobal>

namespace bench {

struct GeneratorOptions {
    int patients = 100000;
    int treatments = 1000000;
    quint64 seed = 1;
};

struct GeneratedCounts {
    qint64 patients = 0;
    qint64 treatments = 0;
    qint64 plans = 0;
    qint64 prostheses = 0;
    qint64 radiographs = 0;
    qint64 logRows = 0;
};

// Creates the system's tables at location, a directory (which must not hold a database yet) or a
// database on a server (which must hold no patients yet), and fills them through the engine's
// connection, in one transaction. The same options give the same rows.
// Throws engine::EngineError on failure.
GeneratedCounts generateDatabase(const QString& location, const GeneratorOptions& options);

// The highest patient number a detail row can name: detail link columns are 16-bit.
constexpr int maxLinkedPatient = 32767;

} // namespace bench
