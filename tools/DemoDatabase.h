// Fills a database with a small demonstration dental practice (clinic, doctors, patients, treatments, agenda).
#pragma once

#include "engine/EngineError.h"

#include <QDate>
#include <QList>
#include <QString>

namespace engine {
class Connection;
}

namespace tools {

// Raised by fillDemoPractice when the database already holds data, before anything is written.
class DemoRefused : public engine::EngineError {
public:
    using engine::EngineError::EngineError;
};

// Rows written to one table.
struct DemoTableCount {
    QString table;
    QString description; // in Portuguese, for the tool's report
    int rows = 0;
};

// Creates the system's missing tables and the sibling product's tables, then fills them with a
// demonstration practice: the clinic row, four doctors (the fourth inactive), procedure codes, health
// systems, materials, about fifty patients with treatments, plans and prosthesis notes, today's
// appointments of the active doctors and a few invoices.
// The rows come from a fixed seed: two fills with the same `today` write the same rows; every date is
// relative to `today`.
// Refuses with DemoRefused when any table it fills already holds rows (a real database is never
// touched). Runs in one transaction: on any error nothing is left written.
// Returns the rows written per table, in the order they were filled.
QList<DemoTableCount> fillDemoPractice(engine::Connection& connection, QDate today);

} // namespace tools
