// SQLite's integrity check: PRAGMA quick_check on a connection of its own, which cancel() interrupts.
#include "engine/sqlite/SqliteIntegrityCheck.h"

#include "engine/sqlite/SqliteSession.h"

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace engine {

// Uses a connection of its own, opened read-only and in serialized mode, because cancel() may
// reach that handle from another thread while the check is running.
QString SqliteIntegrityCheck::run()
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(m_file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX, nullptr)
        != SQLITE_OK) {
        // A null handle after a failed open means SQLite could not even allocate one; closing a
        // null handle does nothing.
        const QString message = db ? sqliteErrorText(db) : u"sem memória"_s;
        sqlite3_close(db);
        return message;
    }
    sqlite3_busy_timeout(db, 5000);
    {
        // Publishing the handle and reading m_cancelled under one lock covers a cancel() that came
        // before the handle existed: the interrupt is then set here, so prepare or step fails.
        std::lock_guard lock(m_mutex);
        m_db = db;
        if (m_cancelled)
            sqlite3_interrupt(db);
    }
    QString verdict;
    sqlite3_stmt* stmt = nullptr;
    // quick_check(1) stops at the first problem, so the first row is either "ok" or one message.
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &stmt, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW)
        verdict = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    else if (rc != SQLITE_DONE)
        verdict = sqliteErrorText(db);
    // An interrupted check returns an empty string, as a passing one does, so a cancel is never
    // shown as damage.
    const bool interrupted = (rc & 0xff) == SQLITE_INTERRUPT;
    sqlite3_finalize(stmt);
    {
        // The handle is withdrawn under the lock before it is closed, so cancel() never interrupts
        // a closed connection.
        std::lock_guard lock(m_mutex);
        m_db = nullptr;
    }
    sqlite3_close(db);
    if (interrupted || verdict.compare(u"ok"_s, Qt::CaseInsensitive) == 0)
        return QString();
    return verdict;
}

void SqliteIntegrityCheck::cancel()
{
    std::lock_guard lock(m_mutex);
    m_cancelled = true;
    if (m_db)
        sqlite3_interrupt(m_db);
}

} // namespace engine
