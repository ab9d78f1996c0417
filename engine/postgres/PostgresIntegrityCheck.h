// The check a server can make of a practice's database: every table read through.
#pragma once

#include "engine/Backend.h"
#include "engine/postgres/PostgresLocation.h"

#include <atomic>

namespace engine {

// Reads every table through on a connection of its own; the server tells what it cannot read. No
// file to read: a server that does not answer is not damage (the work itself will say so).
class PostgresIntegrityCheck : public IntegrityCheck {
public:
    explicit PostgresIntegrityCheck(PostgresLocation where) : m_where(std::move(where)) {}
    QString run() override;
    void cancel() override { m_cancelled = true; }

private:
    PostgresLocation m_where;
    std::atomic<bool> m_cancelled = false;
};

} // namespace engine
