// The audit log's hash chain: the chained writer, the column it needs and the check of the chain.
#include "data/AuditChain.h"

#include "engine/Connection.h"
#include "engine/EngineError.h"

#include <QCryptographicHash>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;
using engine::EngineError;

namespace data {

namespace {

const QString LogTableName = u"logs.db"_s;
constexpr int ReadChunk = 5000;
constexpr int RecentEntries = 64; // entries before a new one searched first for the last chained entry

// The log table in the backend's own SQL: the columns by role, quoted as stored.
class LogTable {
public:
    explicit LogTable(engine::Connection& connection) : m_connection(connection)
    {
        const std::optional<engine::TableInfo> info = connection.describeTable(LogTableName);
        if (!info)
            throw EngineError(u"A tabela «%1» não existe."_s.arg(LogTableName));
        m_info = *info;
        m_table = quoted(m_info.name);
        const QStringList roles{u"id"_s,    u"data"_s,  u"app"_s,  u"tabela"_s,
                                u"accao"_s, u"descr"_s, u"hash"_s, u"marca"_s};
        for (const QString& role : roles) {
            const int at = m_info.columnIndex(role);
            if (at < 0 && role != u"hash"_s && role != u"marca"_s)
                throw EngineError(u"Falta a coluna «%1» na tabela «%2»."_s.arg(role, LogTableName));
            m_columns.append(at);
        }
    }

    bool has(int role) const { return m_columns[role] >= 0; }
    const QString& table() const { return m_table; }
    QString column(int role) const { return quoted(m_info.columns[m_columns[role]].name); }
    QString selectList() const
    {
        QStringList names;
        for (int role = 0; role < m_columns.size(); ++role)
            names.append(m_columns[role] >= 0 ? column(role) : u"NULL"_s);
        return names.join(u", "_s);
    }

    // The rows a select of the log's columns (selectList) gives, decoded as the columns declare.
    QList<LogRow> rows(const QString& sql, const QVariantList& binds)
    {
        engine::BackendStatement& statement = m_connection.prepared({sql, binds});
        QList<LogRow> rows;
        auto text = [&](int role) {
            const QVariant stored = statement.value(role);
            if (m_columns[role] < 0 || !stored.isValid() || stored.isNull())
                return QVariant();
            const QVariant typed = m_connection.backend().decode(stored, m_info.columns[m_columns[role]].type);
            if (typed.metaType().id() == QMetaType::QDateTime) {
                const QDateTime moment = typed.toDateTime();
                return moment.isValid() ? QVariant(moment.toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s)) : QVariant();
            }
            return QVariant(typed.toString());
        };
        while (statement.next()) {
            LogRow row;
            row.id = statement.integerValue(0);
            row.data = text(1);
            row.app = text(2);
            row.tabela = text(3);
            row.accao = text(4);
            row.descr = text(5);
            row.hash = text(6).toString().trimmed();
            row.marca = text(7);
            rows.append(row);
        }
        return rows;
    }

    // A value in the column's stored form, text cut to the column's size, as a field of the table writes it.
    QVariant stored(int role, const QVariant& value) const
    {
        const engine::ColumnInfo& column = m_info.columns[m_columns[role]];
        QVariant typed = value;
        if (typed.metaType().id() == QMetaType::QString && column.size > 0)
            typed = typed.toString().left(column.size);
        return m_connection.backend().encode(typed, column.type);
    }

private:
    QString quoted(const QString& name) const { return m_connection.backend().quoteIdentifier(name); }

    engine::Connection& m_connection;
    engine::TableInfo m_info;
    QString m_table;
    QList<int> m_columns; // by role: id, data, app, tabela, accao, descr, hash, marca; -1 when missing
};

enum Role { Id, Data, App, Tabela, Accao, Descr, Hash, Marca };

bool isServer(engine::Connection& connection)
{
    return engine::Connection::backendKindFor(connection.location()) == engine::BackendKind::Server;
}

void append(QByteArray& bytes, const QVariant& value)
{
    if (!value.isValid() || value.isNull()) {
        bytes += '-';
        return;
    }
    const QByteArray utf8 = value.toString().toUtf8();
    bytes += QByteArray::number(utf8.size()) + ':' + utf8;
}

QString plural(qint64 n, const QString& one, const QString& many)
{
    return n == 1 ? u"1 "_s + one : QString::number(n) + u' ' + many;
}

// Why a chained entry does not hold, when its hash was made over other entries than those found now.
QString breakReason(qint64 previousId, const QList<LogRow>& covered, qint64 id)
{
    QList<qint64> present;
    for (const LogRow& row : covered)
        present.append(row.id);
    QStringList missing;
    if (previousId > 0)
        for (qint64 n = previousId + 1; n < id && missing.size() < 10; ++n)
            if (!present.contains(n))
                missing.append(QString::number(n));
    if (!missing.isEmpty())
        return (missing.size() == 1 ? u"falta a entrada %1 (apagada)"_s : u"faltam as entradas %1 (apagadas)"_s)
            .arg(missing.join(u", "_s));
    return u"entrada alterada ou inserida"_s;
}

} // namespace

QString entryHash(const QString& previousHash, const QList<LogRow>& covered)
{
    QByteArray bytes = previousHash.toLatin1();
    for (const LogRow& row : covered) {
        for (const QVariant& value : {row.data, row.app, row.tabela, row.accao, row.descr})
            append(bytes, value);
        if (!row.marca.isNull())
            append(bytes, row.marca);
    }
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

void lockLogForChaining(engine::Connection& connection)
{
    // SQLite's transactions begin with the write lock (BEGIN IMMEDIATE): nothing to add there.
    if (!isServer(connection))
        return;
    // Conflicts with itself and with every writer's row lock: one writer of the log at a time, and
    // rows committed in the order of their ids. Nothing is read before it (not even the catalog): a
    // transaction's view of the data is taken at its first read.
    const QString table = connection.backend().quoteIdentifier(engine::storedTableName(LogTableName));
    engine::BackendStatement& lock = connection.cached(u"LOCK TABLE "_s + table + u" IN SHARE ROW EXCLUSIVE MODE"_s);
    while (lock.next()) {
    }
}

void addChainColumn(engine::Connection& connection)
{
    const std::optional<engine::TableInfo> info = connection.describeTable(LogTableName);
    if (!info || info->columnIndex(u"hash"_s) >= 0)
        return;
    connection.execute(u"alter table \"logs.db\" add hash char(64)"_s);
    connection.forgetStatements();
}

qint64 appendLogEntry(engine::Connection& connection, const LogEntry& entry)
{
    LogTable log(connection);
    const bool own = !connection.inTransaction();
    if (own)
        connection.startTransaction();
    qint64 id = 0;
    try {
        lockLogForChaining(connection);
        QStringList columns{log.column(Data), log.column(App), log.column(Tabela), log.column(Accao),
                            log.column(Descr)};
        QVariantList values{log.stored(Data, entry.data), log.stored(App, entry.app), log.stored(Tabela, entry.tabela),
                            log.stored(Accao, entry.accao), log.stored(Descr, entry.descr)};
        if (!entry.marca.isEmpty() && log.has(Marca)) {
            columns.append(log.column(Marca));
            values.append(log.stored(Marca, entry.marca));
        }
        const QString insert = u"INSERT INTO %1 (%2) VALUES (?%3)"_s.arg(log.table(), columns.join(u", "_s),
                                                                         u", ?"_s.repeated(columns.size() - 1));
        engine::BackendStatement& statement = connection.prepared({insert, values});
        while (statement.next()) {
        }
        // The new row by the backend's own row identity, then its id.
        engine::Backend& backend = connection.backend();
        engine::BackendStatement& number = connection.prepared(
            {u"SELECT %1 FROM %2 WHERE %3 = ?"_s.arg(log.column(Id), log.table(), backend.rowIdColumn()),
             {backend.lastInsertId()}});
        while (number.next())
            id = number.integerValue(0);
        if (id == 0)
            throw EngineError(u"A entrada do registo de actividades não foi gravada."_s);
        if (log.has(Hash)) {
            // The last chained entry before this one, and what was written after it by others. It is
            // nearly always among the last few entries, read through the id's index; only a log without
            // chained entries near its end is searched as a whole (a server's planner would scan every
            // entry for a hash it expects to find in none).
            QList<LogRow> previous;
            const QList<LogRow> recent = log.rows(
                u"SELECT %1 FROM %2 WHERE %3 < ? ORDER BY %3 DESC"_s.arg(log.selectList(), log.table(), log.column(Id))
                    + connection.backend().limitClause(RecentEntries),
                {id});
            for (const LogRow& row : recent)
                if (!row.hash.isEmpty()) {
                    previous = {row};
                    break;
                }
            if (previous.isEmpty() && recent.size() == RecentEntries)
                previous =
                    log.rows(u"SELECT %1 FROM %2 WHERE %3 IS NOT NULL AND %3 <> '' AND %4 < ? "
                             u"ORDER BY %4 DESC"_s.arg(log.selectList(), log.table(), log.column(Hash), log.column(Id))
                                 + connection.backend().limitClause(1),
                             {id});
            const qint64 from = previous.isEmpty() ? id - 1 : previous.first().id;
            const QList<LogRow> covered = log.rows(u"SELECT %1 FROM %2 WHERE %3 > ? AND %3 <= ? ORDER BY %3"_s.arg(
                                                       log.selectList(), log.table(), log.column(Id)),
                                                   {from, id});
            const QString hash = entryHash(previous.isEmpty() ? QString() : previous.first().hash, covered);
            engine::BackendStatement& update = connection.prepared(
                {u"UPDATE %1 SET %2 = ? WHERE %3 = ?"_s.arg(log.table(), log.column(Hash), log.column(Id)),
                 {hash, id}});
            while (update.next()) {
            }
        }
        if (own)
            connection.commit();
    } catch (...) {
        if (own) {
            try {
                connection.rollback();
            } catch (const EngineError&) {
            }
        }
        connection.noteWrite(engine::storedTableName(LogTableName));
        throw;
    }
    connection.noteWrite(engine::storedTableName(LogTableName));
    return id;
}

qint64 LogChainCheck::count(LogEntryState state) const
{
    return state == LogEntryState::BeforeChain ? beforeChain : std::count(marks.cbegin(), marks.cend(), state);
}

QString LogChainCheck::summary() const
{
    const qint64 unchained = count(LogEntryState::Unchained) + count(LogEntryState::BeforeChain);
    QString counts = plural(entries, u"entrada"_s, u"entradas"_s) + u", "_s
                     + plural(chained, u"encadeada"_s, u"encadeadas"_s) + u", "_s
                     + plural(unchained, u"escrita sem cadeia"_s, u"escritas sem cadeia"_s);
    if (holds())
        return u"A cadeia do registo está íntegra (%1)."_s.arg(counts);
    return u"A cadeia do registo está quebrada em %1 (%2); a primeira quebra é na entrada %3: %4."_s.arg(
        plural(breaks.size(), u"sítio"_s, u"sítios"_s), counts, QString::number(breaks.first().id),
        breaks.first().reason);
}

LogChainCheck checkLogChain(engine::Connection& connection)
{
    LogTable log(connection);
    LogChainCheck check;
    QString previousHash;
    qint64 previousId = 0; // of the last chained entry; 0 before the chain begins
    QList<LogRow> pending; // entries without a hash since the last chained one
    const QString sql =
        u"SELECT %1 FROM %2 WHERE %3 > ? ORDER BY %3"_s.arg(log.selectList(), log.table(), log.column(Id))
        + connection.backend().limitClause(ReadChunk);
    qint64 after = std::numeric_limits<qint32>::min(); // the ids are 32-bit
    for (;;) {
        const QList<LogRow> rows = log.rows(sql, {after});
        for (const LogRow& row : rows) {
            ++check.entries;
            if (row.hash.isEmpty()) {
                if (previousId == 0) {
                    ++check.beforeChain; // an older practice may have many: counted, not kept
                } else {
                    check.marks.insert(row.id, LogEntryState::Unchained);
                    pending.append(row);
                }
                continue;
            }
            ++check.chained;
            QList<LogRow> covered = pending;
            covered.append(row);
            if (entryHash(previousHash, covered) != row.hash) {
                // An entry without a hash put in among the chained ones is found by leaving it out.
                qint64 inserted = 0;
                for (qsizetype i = 0; i < pending.size() && !inserted; ++i) {
                    QList<LogRow> without = covered;
                    without.removeAt(i);
                    if (entryHash(previousHash, without) == row.hash)
                        inserted = pending[i].id;
                }
                // A chained entry whose hash was wiped looks unchained, and the next one covered it as such.
                qint64 wiped = 0;
                for (qsizetype i = 0; i < pending.size() && !inserted && !wiped; ++i) {
                    const QString itsHash = entryHash(previousHash, pending.mid(0, i + 1));
                    if (entryHash(itsHash, covered.mid(i + 1)) == row.hash)
                        wiped = pending[i].id;
                }
                if (inserted || wiped) {
                    const qint64 at = inserted ? inserted : wiped;
                    check.marks.insert(at, LogEntryState::Broken);
                    check.breaks.append({at, inserted ? u"entrada inserida"_s : u"resumo da entrada apagado"_s});
                } else {
                    check.marks.insert(row.id, LogEntryState::Broken);
                    check.breaks.append({row.id, previousId == 0 ? u"entrada alterada, ou apagadas as entradas "
                                                                   u"encadeadas antes dela"_s
                                                                 : breakReason(previousId, pending, row.id)});
                }
            }
            // The entries after it are checked against its hash as stored: a changed entry breaks there alone.
            previousHash = row.hash;
            previousId = row.id;
            pending.clear();
        }
        if (rows.size() < ReadChunk)
            break;
        after = rows.last().id;
    }
    check.lastHash = previousHash;
    return check;
}

} // namespace data
