// Sample people, places and trades read from the resource sample-data.json: one source for the demo
// practice and the benchmark generator.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tools {

struct SampleSurname {
    QString name;
    QString particle; // "DA", "DOS", "DE"... or empty
};

struct SampleTown {
    QString name;
    int postalLow = 0; // first four digits of its postal codes
    int postalHigh = 0;
    bool nearLisbon = false;
};

struct SampleProfession {
    QString male;
    QString female;
};

struct SampleData {
    QStringList femaleNames; // ranked, most common first
    QStringList maleNames;   // ranked
    QStringList olderNames;  // first names mostly of people over 45
    QStringList youngerNames;
    QStringList namesAfterMaria;
    QList<SampleSurname> surnames; // ranked
    QList<SampleTown> towns;
    QStringList streets; // in mixed case, as written on a letter
    QStringList floors;
    QStringList birthplaces;
    QList<SampleProfession> professions;

    // The data compiled into the tools; a damaged resource is a build fault and aborts.
    static const SampleData& instance();
};

} // namespace tools
