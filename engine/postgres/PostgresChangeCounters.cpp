// Per-table change counters kept by statement triggers on the server.
#include "engine/postgres/PostgresChangeCounters.h"

#include "engine/Backend.h"
#include "engine/postgres/PostgresDialect.h"

using namespace Qt::StringLiterals;

namespace engine {

namespace {

const QString triggerName = u"klv_changes"_s;

QString literal(const QString& text)
{
    return u'\'' + QString(text).replace(u"'"_s, u"''"_s) + u'\'';
}

void run(BackendStatement& statement)
{
    while (statement.next()) {
    }
}

} // namespace

PostgresChangeCounters::PostgresChangeCounters(Prepare prepare) : m_prepare(std::move(prepare))
{
}

PostgresChangeCounters::~PostgresChangeCounters() = default;

void PostgresChangeCounters::forget()
{
    m_count.reset();
    m_hasTable.reset();
}

void PostgresChangeCounters::track(const QStringList& storedTables)
{
    QStringList missing;
    for (const QString& table : storedTables) {
        const std::optional<Counts> found = counts(table);
        if (!found || !found->table)
            missing.append(table);
    }
    if (missing.isEmpty())
        return;
    m_hasTable.reset();
    // One row per table and server process: two writers never update the same row, so neither waits for
    // the other nor fails a repeatable-read transaction on it; a table's count is the sum of its rows,
    // which moves when a writer's transaction commits.
    run(*m_prepare(u"CREATE TABLE IF NOT EXISTS %1 (table_name text NOT NULL, writer integer NOT NULL, "
                   u"changes bigint NOT NULL DEFAULT 0, PRIMARY KEY (table_name, writer))"_s.arg(changeCounterTable)));
    // Counted once per transaction that writes the table (a setting local to the transaction remembers
    // it was done: updating the same row again and again in one transaction costs more each time).
    run(*m_prepare(
        u"CREATE OR REPLACE FUNCTION klv_count_change() RETURNS trigger LANGUAGE plpgsql AS "
        u"'BEGIN IF current_setting(''klv.changes_'' || TG_ARGV[0], true) IS DISTINCT FROM txid_current()::text "
        u"THEN INSERT INTO %1 (table_name, writer, changes) VALUES (TG_ARGV[0], pg_backend_pid(), 1) "
        u"ON CONFLICT (table_name, writer) DO UPDATE SET changes = %1.changes + 1; "
        u"PERFORM set_config(''klv.changes_'' || TG_ARGV[0], txid_current()::text, true); END IF; "
        u"RETURN NULL; END'"_s.arg(changeCounterTable)));
    for (const QString& table : std::as_const(missing)) {
        const QString key = postgresStoredName(table);
        run(*m_prepare(u"CREATE OR REPLACE TRIGGER %1 AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON %2 "
                       u"FOR EACH STATEMENT EXECUTE FUNCTION klv_count_change(%3)"_s.arg(
                           triggerName, postgresIdentifier(table), literal(key))));
    }
}

// Whether the counter table is there, asked once: reading a table that is not there would end the
// transaction under way.
bool PostgresChangeCounters::hasCounterTable()
{
    if (!m_hasTable) {
        auto exists = m_prepare(u"SELECT to_regclass(%1) IS NOT NULL"_s.arg(literal(changeCounterTable)));
        m_hasTable = exists->next() && exists->value(0).toBool();
        while (exists->next()) {
        }
    }
    return *m_hasTable;
}

std::optional<PostgresChangeCounters::Counts> PostgresChangeCounters::counts(const QString& storedTable)
{
    if (!hasCounterTable())
        return std::nullopt;
    if (!m_count)
        m_count =
            m_prepare(u"SELECT pg_current_snapshot()::text, CASE WHEN EXISTS (SELECT 1 FROM pg_catalog.pg_trigger t "
                      u"WHERE t.tgname = '%2' AND t.tgrelid = to_regclass(?)) THEN (SELECT coalesce(sum(c.changes), 0) "
                      u"FROM %1 c WHERE c.table_name = ?) END"_s.arg(changeCounterTable, triggerName));
    m_count->bind(0, postgresIdentifier(storedTable));
    m_count->bind(1, postgresStoredName(storedTable));
    Counts counts;
    while (m_count->next()) {
        counts.snapshot = m_count->value(0).toString();
        if (const QVariant changes = m_count->value(1); !changes.isNull())
            counts.table = changes.toLongLong();
    }
    return counts;
}

} // namespace engine
