// The floors of klv-bench on a PostgreSQL server: the same reads as each engine line, done by a plain
// libpq client (statements prepared once, independent statements pipelined into one round trip), in a
// process of its own with no engine connection open.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace bench {

// What the floors read, chosen from the SQLite copy of the practice as the engine's side chooses it.
struct PostgresFloorWork {
    QList<QPair<QString, QStringList>> locates; // per locate line: the order (NF or NOME) and its prefixes
    QList<qint64> patients;                     // the patients the master moves and the steps visit
    int stepsAfterCommits = 0;                  // steps timed after another connection's commit, per run
};

// Runs the floor of mode (walk, locate, master, next) on the database at location and prints its figures
// as "name value..." lines, named as the SQLite floors name theirs. Returns the process's exit code.
int postgresFloor(const QString& mode, const QString& location, int runs, bool cpuTime, const PostgresFloorWork& work);

} // namespace bench
