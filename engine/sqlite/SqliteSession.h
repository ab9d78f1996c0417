// The connection to a practice's SQLite file, on SQLite's C API alone, and what every statement on it
// shares: the busy wait, and failures told in words.
#pragma once

#include <QString>
#include <functional>
#include <memory>

struct sqlite3;

namespace engine {

// Each try waits this long inside SQLite for another writer; between tries the interface is kept alive.
inline constexpr int sqliteBusyStepMs = 100;

// How long a statement waits for another writer, and what runs between its tries.
class BusyWait {
public:
    int totalMs = 5000;
    std::function<void()> whileWaiting;
    void pause();

private:
    bool m_pausing = false;
};

class SqliteSession {
public:
    SqliteSession() = default;
    ~SqliteSession();
    SqliteSession(const SqliteSession&) = delete;
    SqliteSession& operator=(const SqliteSession&) = delete;

    // Opens file for reading and writing, creating it when missing; a wait for another writer inside
    // SQLite lasts one busy step. Throws EngineError when the file cannot be opened.
    void open(const QString& file);
    // Statements still held finish the close when they go.
    void close();
    bool isOpen() const { return m_handle != nullptr; }
    sqlite3* handle() const { return m_handle; }
    const std::shared_ptr<BusyWait>& busy() const { return m_busy; }

private:
    sqlite3* m_handle = nullptr;
    std::shared_ptr<BusyWait> m_busy = std::make_shared<BusyWait>();
};

QString sqliteErrorText(sqlite3* db);
// A result code that means another connection holds the database.
bool sqliteIsBusy(int rc);
// The failure of a step as the user reads it: a lock, a key violation, a file that cannot be written
// or reached (the database as a whole, not the row), in words; anything else (a fault in a statement)
// with the statement it came from.
[[noreturn]] void throwSqliteError(sqlite3* db, int extended, const QString& message, const QString& sql);

} // namespace engine
