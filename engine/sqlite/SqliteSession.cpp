// The SQLite connection: opened with sqlite3_open_v2 on the practice's file, closed with it.
#include "engine/sqlite/SqliteSession.h"

#include "engine/DatabaseFailure.h"

#include "engine/EngineError.h"

#include <QDir>
#include <QRegularExpression>
#include <chrono>
#include <sqlite3.h>
#include <thread>

using namespace Qt::StringLiterals;

namespace engine {

// Runs whileWaiting only when it is set and not already running; otherwise it sleeps a quarter of
// the busy step, 100 / 4 = 25 ms.
void BusyWait::pause()
{
    // A wait within a wait (the pause ran code that writes) does not pause again: it only sleeps.
    if (whileWaiting && !m_pausing) {
        m_pausing = true;
        // Any exception from whileWaiting is swallowed so it cannot end the wait, and m_pausing is
        // always reset afterwards.
        try {
            whileWaiting();
        } catch (...) {
        }
        m_pausing = false;
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(sqliteBusyStepMs / 4));
    }
}

SqliteSession::~SqliteSession()
{
    close();
}

void SqliteSession::open(const QString& file)
{
    // Any handle already open is closed first, so calling open again moves the session to the new
    // file.
    close();
    // The handle is used on one thread only: SQLite keeps no mutex around it.
    constexpr int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_PRIVATECACHE | SQLITE_OPEN_NOMUTEX;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, flags, nullptr) != SQLITE_OK) {
        // SQLite may hand back a handle even when the open fails; it is released here before
        // throwing.
        sqlite3_close(db);
        throw EngineError(u"Não foi possível abrir a base de dados «%1».\n"
                          u"Verifique se a pasta partilhada está ligada e se este utilizador pode escrever nela."_s.arg(
                              QDir::toNativeSeparators(file)));
    }
    // Extended codes let throwSqliteError tell a primary-key or unique violation from other
    // constraint failures; elsewhere the primary code is taken with the 0xff mask.
    sqlite3_extended_result_codes(db, 1);
    // SQLite waits only one step, 100 ms, on another writer, so reaching BusyWait::totalMs (5000
    // ms by default) takes several tries.
    sqlite3_busy_timeout(db, sqliteBusyStepMs);
    m_handle = db;
}

void SqliteSession::close()
{
    if (!m_handle)
        return;
    sqlite3_close_v2(m_handle);
    // Clearing the handle makes a second close, or the destructor after a close, do nothing.
    m_handle = nullptr;
}

QString sqliteErrorText(sqlite3* db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

bool sqliteIsBusy(int rc)
{
    // Masking with 0xff counts every extended variant of BUSY and LOCKED, for example
    // SQLITE_BUSY_SNAPSHOT, as busy.
    return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
}

EngineError sqliteFailure(int extended, const QString& message, const QString& sql);

void throwSqliteError(sqlite3* db, int extended, const QString& message, const QString& sql)
{
    const QString file = QDir::toNativeSeparators(QString::fromUtf8(sqlite3_db_filename(db, "main")));
    // The switch uses the primary code, so for example SQLITE_IOERR_WRITE falls under
    // SQLITE_IOERR.
    switch (extended & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        throw EngineError(
            u"O ficheiro da base de dados «%1» está danificado (%2).\n"
            u"Reponha a última cópia de segurança desta pasta antes de continuar a trabalhar."_s.arg(file, message));
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        throw EngineError(u"Outro posto de trabalho está a ocupar a base de dados; nada foi gravado.\n"
                          u"Tente de novo dentro de momentos."_s,
                          ErrorKind::Busy, failureDetails(message, sql));
    case SQLITE_READONLY:
        // Opened while the file could not be written: the connection stays read-only until reopened.
        if (sqlite3_db_readonly(db, "main") == 1)
            throw DatabaseUnavailable(
                u"A base de dados «%1» foi aberta só para leitura neste posto de trabalho, porque não "
                u"podia ser escrita quando o programa começou; nada foi gravado.\n"
                u"Quando a pasta partilhada puder ser escrita, feche o programa e abra-o de novo."_s.arg(file),
                ErrorKind::ReadOnly, failureDetails(message, sql));
        throw DatabaseUnavailable(
            u"A base de dados «%1» só pode ser lida neste posto de trabalho; nada foi gravado.\n"
            u"Verifique se a pasta partilhada está ligada e se este utilizador pode escrever nela; "
            u"depois grave de novo."_s.arg(file),
            ErrorKind::ReadOnly, failureDetails(message, sql));
    case SQLITE_FULL:
        throw DatabaseUnavailable(u"O disco onde está a base de dados «%1» está cheio; nada foi gravado.\n"
                                  u"Liberte espaço nesse disco e grave de novo."_s.arg(file),
                                  ErrorKind::DiskFull, failureDetails(message, sql));
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
        throw DatabaseUnavailable(u"A base de dados «%1» deixou de estar acessível; a operação não foi concluída.\n"
                                  u"Verifique se a pasta partilhada está ligada e tente de novo."_s.arg(file),
                                  ErrorKind::ConnectionLost, failureDetails(message, sql));
    default: break;
    }
    // This test compares the full extended code; any other constraint failure is passed to
    // sqliteFailure.
    if (extended == SQLITE_CONSTRAINT_PRIMARYKEY || extended == SQLITE_CONSTRAINT_UNIQUE)
        throw EngineError(u"Violação de chave: já existe um registo com a mesma chave."_s, ErrorKind::Constraint,
                          failureDetails(message, sql));
    throw sqliteFailure(extended, message, sql);
}

// A failure not told apart by its code alone (missing table or column, constraint), said in the
// user's words: which table or field, what to do.
EngineError sqliteFailure(int extended, const QString& message, const QString& sql)
{
    // The patterns are static, so they are compiled only once. An optional schema prefix is
    // skipped: "no such table: main.Clients" captures "Clients".
    static const QRegularExpression missingTable(u"^no such table: (?:\\w+\\.)?(\\S+)"_s);
    static const QRegularExpression missingColumn(
        u"^(?:no such column: (?:\\w+\\.)?(\\S+)|table (\\S+) has no column named (\\S+))"_s);
    static const QRegularExpression constrained(u"constraint failed: (\\w+)\\.(\\w+)"_s);
    if (const auto match = missingTable.match(message); match.hasMatch())
        return databaseFailure(ErrorKind::MissingTable, message, sql, match.captured(1));
    // Only the second form, "table T has no column named C", leaves capture 1 empty and fills the
    // table (2) and column (3). The first form yields only the column.
    if (const auto match = missingColumn.match(message); match.hasMatch())
        return match.captured(1).isEmpty()
                   ? databaseFailure(ErrorKind::MissingColumn, message, sql, match.captured(2), match.captured(3))
                   : databaseFailure(ErrorKind::MissingColumn, message, sql, {}, match.captured(1));
    if ((extended & 0xff) == SQLITE_CONSTRAINT) {
        // When the message does not match, both captures are empty strings, so the failure is
        // reported without a table or field name.
        const auto match = constrained.match(message);
        return databaseFailure(ErrorKind::Constraint, message, sql, match.captured(1), match.captured(2));
    }
    return databaseFailure(ErrorKind::Other, message, sql);
}

} // namespace engine
