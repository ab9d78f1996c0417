// Per-table change counters kept by triggers in the SQLite file, read again only when something was written.
#include "engine/sqlite/SqliteChangeCounters.h"

#include "engine/Backend.h"
#include "engine/EngineError.h"
#include "engine/sqlite/SqliteBackend.h"
#include "engine/sqlite/SqliteSession.h"

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace engine {

namespace {

// Each trigger is named this prefix, the lower-cased table name, "_", and the lower-cased event.
const QString triggerPrefix = u"klv_changes_"_s;

QString literal(const QString& text)
{
    // Doubles single quotes for a SQL string literal, e.g. it's becomes 'it''s'.
    return u'\'' + QString(text).replace(u"'"_s, u"''"_s) + u'\'';
}

QString identifier(const QString& text)
{
    return u'"' + QString(text).replace(u"\""_s, u"\"\""_s) + u'"';
}

qint64 pragmaValue(BackendStatement& statement)
{
    const qint64 value = statement.next() ? statement.integerValue(0) : -1;
    statement.reset();
    return value;
}

} // namespace

SqliteChangeCounters::SqliteChangeCounters(SqliteBackend& backend, SqliteSession& session)
    : m_backend(backend), m_session(session)
{
}

SqliteChangeCounters::~SqliteChangeCounters() = default;

void SqliteChangeCounters::forget()
{
    m_dataVersion.reset();
    m_schemaVersion.reset();
    m_counterRows.reset();
    // -1 marks "never read", so the next check cannot take the unchanged path and reads everything
    // again.
    m_readDataVersion = m_readTotalChanges = m_readSchemaVersion = m_trackedSchemaVersion = -1;
    m_tracked.clear();
    m_counters.clear();
}

void SqliteChangeCounters::track(const QStringList& storedTables)
{
    // Brings m_tracked up to date from the schema first, so only tables lacking their three
    // triggers or counter row are set up.
    unchangedSinceRead();
    QStringList missing;
    for (const QString& table : storedTables)
        if (!m_tracked.contains(table.toLower()))
            missing.append(table);
    if (missing.isEmpty())
        return;
    // Inside a caller's transaction, the counter table and triggers become part of that
    // transaction and commit or roll back with it.
    const bool ownTransaction = sqlite3_get_autocommit(m_session.handle());
    if (ownTransaction)
        m_backend.runStatement(u"BEGIN IMMEDIATE"_s);
    try {
        m_backend.runStatement(u"CREATE TABLE IF NOT EXISTS %1 (table_name TEXT PRIMARY KEY NOT NULL, "
                               u"changes INTEGER NOT NULL DEFAULT 0) WITHOUT ROWID"_s.arg(changeCounterTable));
        // Per table, a counter row keyed by the lower-cased name and one trigger each for INSERT,
        // UPDATE and DELETE; IF NOT EXISTS and OR IGNORE leave parts that are already there
        // untouched.
        for (const QString& table : std::as_const(missing)) {
            const QString key = table.toLower();
            m_backend.runStatement(u"INSERT OR IGNORE INTO %1 (table_name, changes) VALUES (%2, 0)"_s.arg(
                changeCounterTable, literal(key)));
            for (const QString& event : {u"INSERT"_s, u"UPDATE"_s, u"DELETE"_s})
                m_backend.runStatement(
                    u"CREATE TRIGGER IF NOT EXISTS %1 AFTER %2 ON %3 BEGIN UPDATE %4 SET changes = changes + 1 "
                    u"WHERE table_name = %5; END"_s.arg(identifier(triggerPrefix + key + u'_' + event.toLower()), event,
                                                        identifier(table), changeCounterTable, literal(key)));
        }
        if (ownTransaction)
            m_backend.runStatement(u"COMMIT"_s);
    } catch (...) {
        if (ownTransaction && !sqlite3_get_autocommit(m_session.handle()))
            m_backend.runStatement(u"ROLLBACK"_s);
        throw;
    }
    // Forces the next check past its unchanged test, so the new triggers are counted and the
    // counters are read again.
    m_readSchemaVersion = -1;
}

// Nothing was committed by others (data_version), written by us (total changes, triggers' rows
// included) or changed in the schema (a table dropped takes its triggers) since the counters were read.
bool SqliteChangeCounters::unchangedSinceRead()
{
    if (!m_dataVersion) {
        m_dataVersion = m_backend.prepare(u"PRAGMA data_version"_s);
        m_schemaVersion = m_backend.prepare(u"PRAGMA schema_version"_s);
    }
    const qint64 dataVersion = pragmaValue(*m_dataVersion);
    const qint64 schemaVersion = pragmaValue(*m_schemaVersion);
    const qint64 totalChanges = sqlite3_total_changes64(m_session.handle());
    // When none of the three values has moved, the counters and tracked set read last time still
    // hold.
    if (dataVersion == m_readDataVersion && schemaVersion == m_readSchemaVersion && totalChanges == m_readTotalChanges)
        return true;
    if (schemaVersion != m_trackedSchemaVersion) {
        m_tracked.clear();
        auto triggers = m_backend.prepare(
            u"SELECT lower(tbl_name), count(*) FROM sqlite_master WHERE type = 'trigger' AND name LIKE '%1%' "
            u"GROUP BY lower(tbl_name)"_s.arg(triggerPrefix));
        while (triggers->next())
            if (triggers->integerValue(1) == 3)
                m_tracked.insert(triggers->value(0).toString());
        // Triggers without their table of counters (dropped by someone) are made whole by track().
        auto counterTable = m_backend.prepare(
            u"SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = '%1'"_s.arg(changeCounterTable));
        if (!counterTable->next() || counterTable->integerValue(0) == 0)
            m_tracked.clear();
        m_trackedSchemaVersion = schemaVersion;
    }
    m_readDataVersion = dataVersion;
    m_readSchemaVersion = schemaVersion;
    m_readTotalChanges = totalChanges;
    // The counters are read again after any change, including a change to the schema alone.
    readCounters();
    return false;
}

void SqliteChangeCounters::readCounters()
{
    m_counters.clear();
    // With no table tracked, nothing is queried, and the counter table may not exist yet.
    if (m_tracked.isEmpty())
        return;
    // Prepared once: others commit all day, and each commit has the counters read again.
    if (!m_counterRows)
        m_counterRows = m_backend.prepare(u"SELECT table_name, changes FROM %1"_s.arg(changeCounterTable));
    // Reset first so a statement left mid-read still starts from the first row.
    m_counterRows->reset();
    while (m_counterRows->next())
        m_counters.insert(m_counterRows->value(0).toString(), m_counterRows->integerValue(1));
    // Reset again so the statement is not left mid-read between calls.
    m_counterRows->reset();
}

std::optional<qint64> SqliteChangeCounters::count(const QString& storedTable)
{
    // No count when the session is closed, when the table is not tracked, or when it has no
    // counter row; the counter row and the triggers are checked separately.
    if (!m_session.isOpen())
        return std::nullopt;
    unchangedSinceRead();
    const QString key = storedTable.toLower();
    if (!m_tracked.contains(key))
        return std::nullopt;
    const auto found = m_counters.constFind(key);
    if (found == m_counters.constEnd())
        return std::nullopt;
    return *found;
}

} // namespace engine
