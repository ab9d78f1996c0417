// The check SQLite makes of a practice's database file: every page read.
#pragma once

#include "engine/Backend.h"

#include <mutex>

struct sqlite3;

namespace engine {

// A quick check of every page through a read-only connection of its own.
class SqliteIntegrityCheck : public IntegrityCheck {
public:
    explicit SqliteIntegrityCheck(QString file) : m_file(std::move(file)) {}

    QString run() override;
    void cancel() override;

private:
    QString m_file;
    std::mutex m_mutex;
    sqlite3* m_db = nullptr;
    bool m_cancelled = false;
};

} // namespace engine
