// The shared connection: opening through an alias, running local statements, transactions.
#include "engine/Connection.h"

#include "engine/Dataset.h"
#include "engine/EngineError.h"
#include "engine/Location.h"

#include <QDir>
#include <QHash>
#include <QStandardPaths>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace engine {

// The first backend is made for m_kind, which the header declares before m_backend, so it already
// holds Embedded when the maker runs.
Connection::Connection(QString connectionName, BackendMaker makeBackend)
    : m_name(std::move(connectionName)), m_makeBackend(makeBackend), m_backend(makeBackend(m_kind))
{
}

// Datasets are told first, so they drop their pointer and never detach from a connection that is
// gone; the cached statements are freed before the backend closes.
Connection::~Connection()
{
    for (Dataset* dataset : std::as_const(m_datasets))
        dataset->connectionGone();
    m_statements.clear();
    m_backend->close();
}

BackendKind Connection::backendKindFor(const QString& location)
{
    return isServerLocation(location) ? BackendKind::Server : BackendKind::Embedded;
}

void Connection::openAlias(const QString& alias)
{
    open(Aliases::directory(alias));
    m_alias = alias;
}

void Connection::open(const QString& location)
{
    // Closing first also closes every attached dataset and empties the statement cache, so nothing
    // prepared for the old database survives the switch.
    close();
    const BackendKind wanted = backendKindFor(location);
    // A new backend is made only when the location needs the other kind; the busy-wait settings
    // are kept on the connection so the replacement gets them too.
    if (wanted != m_kind) {
        m_backend = m_makeBackend(wanted);
        m_kind = wanted;
        m_backend->setBusyWait(m_busyMs, m_whileWaiting);
    }
    m_backend->open(location, m_name);
}

void Connection::setBusyWait(int totalMs, std::function<void()> whileWaiting)
{
    m_busyMs = totalMs;
    m_whileWaiting = whileWaiting;
    m_backend->setBusyWait(totalMs, std::move(whileWaiting));
}

void Connection::close()
{
    if (!m_backend->isOpen())
        return;
    for (Dataset* dataset : std::as_const(m_datasets))
        dataset->close();
    m_statements.clear();
    m_backend->close();
    m_inTransaction = false;
}

bool Connection::isOpen() const
{
    return m_backend->isOpen();
}

// Statements are keyed by their exact native text; the reference stays valid until the cache is
// emptied by close, forgetStatements or a schema statement in execute.
BackendStatement& Connection::cached(const QString& nativeSql)
{
    auto it = m_statements.find(nativeSql);
    if (it == m_statements.end())
        it = m_statements.insert(nativeSql, std::shared_ptr<BackendStatement>(m_backend->prepare(nativeSql)));
    return **it;
}

BackendStatement& Connection::prepared(const BoundSql& nativeSql)
{
    BackendStatement& statement = cached(nativeSql.sql);
    // The markers come from the prepared statement and the values from the BoundSql; a mismatch
    // throws before anything is bound, with the statement text in the message.
    if (statement.parameterCount() != nativeSql.binds.size())
        throw EngineError(u"A instrução tem %1 parâmetros e %2 valores: %3"_s.arg(statement.parameterCount())
                              .arg(nativeSql.binds.size())
                              .arg(nativeSql.sql));
    for (int i = 0; i < nativeSql.binds.size(); ++i)
        statement.bind(i, nativeSql.binds[i]);
    return statement;
}

void Connection::forgetStatements()
{
    m_statements.clear();
}

// Unlike prepared, extra values are allowed: with 2 markers and 3 values the third is never bound;
// with 3 markers and 2 values it throws.
static void bindAll(BackendStatement& statement, const QVariantList& params, const QString& localSql)
{
    if (params.size() < statement.parameterCount())
        throw EngineError(u"Faltam valores para os parâmetros da instrução: %1"_s.arg(localSql));
    for (int i = 0; i < statement.parameterCount(); ++i)
        statement.bind(i, params[i]);
}

const TranslatedSql& Connection::translate(const QString& localSql)
{
    auto it = m_translations.constFind(localSql);
    if (it == m_translations.cend()) {
        // The cache is emptied whole once it holds more than 1000 entries, so it never grows past
        // 1001; a returned reference may not survive the next call that inserts.
        if (m_translations.size() > 1000)
            m_translations.clear();
        it = m_translations.insert(localSql, m_backend->translate(localSql));
    }
    return *it;
}

const TranslatedSql& Connection::translate(const QString& localSql, const QList<MomentMarker>& momentMarkers)
{
    if (std::all_of(momentMarkers.cbegin(), momentMarkers.cend(),
                    [](MomentMarker marker) { return marker == MomentMarker::None; }))
        return translate(localSql);
    // The key adds a null character and one character per marker, '0' plus its value, so the same
    // text with other markers is a separate entry.
    QString key = localSql + u'\0';
    for (const MomentMarker marker : momentMarkers)
        key += QChar(u'0' + int(marker));
    auto it = m_translations.constFind(key);
    if (it == m_translations.cend()) {
        if (m_translations.size() > 1000)
            m_translations.clear();
        it = m_translations.insert(key, m_backend->translateComparingMoments(localSql, momentMarkers));
    }
    return *it;
}

bool Connection::isSchemaStatement(const QString& nativeSql)
{
    QStringView text(nativeSql);
    // Leading white space is skipped; a word counts only when nothing or a non-alphanumeric
    // character follows it: "  ALTER TABLE t" is a schema statement, "dropped" is not.
    while (!text.isEmpty() && text.front().isSpace())
        text = text.mid(1);
    for (const char* word : {"create", "alter", "drop"}) {
        const QLatin1StringView head(word);
        if (text.startsWith(head, Qt::CaseInsensitive)
            && (text.size() == head.size() || !text[head.size()].isLetterOrNumber()))
            return true;
    }
    return false;
}

// The local dialect's statement for it; each backend's translator makes it its own.
void Connection::refuseWrites()
{
    execute(u"PRAGMA query_only = ON"_s);
}

int Connection::execute(const QString& localSql, const QVariantList& params)
{
    // A copy: a later translate may clear the cache a reference would point into.
    const TranslatedSql translated = translate(localSql);
    // Schema statements change what prepared statements refer to: run them uncached.
    const bool schema = isSchemaStatement(translated.sql);
    std::unique_ptr<BackendStatement> own;
    BackendStatement* statement = nullptr;
    if (schema) {
        // Every cached statement is dropped before the schema statement is prepared; its own
        // statement is freed when execute returns.
        m_statements.clear();
        own = m_backend->prepare(translated.sql);
        statement = own.get();
    } else {
        statement = &cached(translated.sql);
    }
    bindAll(*statement, params, localSql);
    // Every executed statement counts as a write to a table we cannot tell, which moves
    // ChangeMark::ours for every table.
    noteWrite();
    if (schema)
        ++m_schemaOrRollbacks;
    // Stepped to its end so the statement completes; any rows it yields are ignored.
    while (statement->next()) {
    }
    return statement->changes();
}

QList<QVariantList> Connection::select(const QString& localSql, const QVariantList& params)
{
    const TranslatedSql translated = translate(localSql);
    BackendStatement& statement = cached(translated.sql);
    bindAll(statement, params, localSql);
    QList<QVariantList> rows;
    QList<FieldType> types;
    for (int c = 0; c < statement.columnCount(); ++c)
        types.append(statement.columnType(c, nullptr));
    try {
        while (statement.next()) {
            QVariantList row;
            row.reserve(types.size());
            for (int c = 0; c < types.size(); ++c)
                row.append(types[c] == FieldType::Unknown ? statement.value(c)
                                                          : m_backend->decode(statement.value(c), types[c]));
            rows.append(row);
        }
    } catch (...) {
        // A cached statement left part-way would be reused by the next caller, so it is reset
        // before the error goes on; on success it has already run to its end.
        statement.reset();
        throw;
    }
    return rows;
}

bool Connection::tableExists(const QString& tableName)
{
    return describeTable(tableName).has_value();
}

std::optional<TableInfo> Connection::describeTable(const QString& tableName)
{
    if (!isOpen())
        throw EngineError(u"A base de dados não está aberta."_s);
    // The name is passed through storedTableName before the backend is asked.
    return m_backend->describeTable(storedTableName(tableName));
}

void Connection::startTransaction()
{
    if (m_inTransaction)
        throw EngineError(u"Já há uma transacção em curso."_s);
    m_backend->begin();
    m_inTransaction = true;
}

void Connection::commit()
{
    // If the backend's commit throws, the connection still counts itself in the transaction.
    m_backend->commit();
    m_inTransaction = false;
}

void Connection::rollback()
{
    // A rollback counts as an unknown write and as something a change counter may miss; the flag
    // is cleared before the backend's rollback, so it stays cleared even if that throws.
    noteWrite();
    ++m_schemaOrRollbacks;
    m_inTransaction = false;
    m_backend->rollback();
}

void Connection::noteWrite(const QString& storedTable)
{
    // Table names are lower-cased so writes under any spelling add to one count.
    if (storedTable.isEmpty())
        ++m_otherWrites;
    else
        ++m_tableWrites[storedTable.toLower()];
}

ChangeMark Connection::changeMark(const QString& storedTable)
{
    const ChangeCounts counts = m_backend->changeCounts(storedTable);
    ChangeMark mark;
    mark.others = counts.others;
    // Example: 3 writes to unknown tables and 2 to this table give ours 5; writes to another named
    // table leave it unchanged.
    mark.ours = m_otherWrites + m_tableWrites.value(storedTable.toLower());
    mark.counter = counts.table;
    // The counter shows every write to the table, ours through any statement included; inside a
    // transaction a backend may count only the first, so our statements count there too.
    mark.uncounted = m_schemaOrRollbacks + (m_inTransaction ? m_otherWrites : 0);
    return mark;
}

void Connection::trackChanges(const QStringList& tableNames)
{
    QStringList stored;
    // Only tables the backend can describe are tracked, each under its stored name.
    for (const QString& name : tableNames)
        if (m_backend->describeTable(storedTableName(name)))
            stored.append(storedTableName(name));
    try {
        // Any EngineError not rethrown below is swallowed and start-up goes on.
        m_backend->trackChanges(stored);
    } catch (const EngineError& error) {
        // A lost database ends the start-up; a read-only one or refused writes leave every table
        // checked as a whole, as before.
        if (error.kind() == ErrorKind::ConnectionLost
            || (dynamic_cast<const DatabaseUnavailable*>(&error) && error.kind() != ErrorKind::ReadOnly))
            throw;
    }
}

void Connection::attach(Dataset* dataset)
{
    // Attaching twice keeps one entry, so a single detach removes it.
    if (!m_datasets.contains(dataset))
        m_datasets.append(dataset);
}

void Connection::detach(Dataset* dataset)
{
    m_datasets.removeAll(dataset);
}

// ---------------------------------------------------------------------------------------------

static QHash<QString, QString>& aliasTable()
{
    static QHash<QString, QString> table;
    return table;
}

void Aliases::define(const QString& alias, const QString& location)
{
    // A directory is stored as an absolute path resolved against the current directory at
    // definition time; a server location is stored as given.
    aliasTable().insert(alias.toLower(), isServerLocation(location) ? location : QDir(location).absolutePath());
}

void Aliases::forget(const QString& alias)
{
    aliasTable().remove(alias.toLower());
}

QString Aliases::directory(const QString& alias)
{
    return aliasTable().value(alias.toLower(), defaultDirectory(alias));
}

bool Aliases::isDefined(const QString& alias)
{
    return aliasTable().contains(alias.toLower());
}

QString Aliases::defaultDirectory(const QString& alias)
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // With no writable data location the home directory is the base; alias "main" then names
    // "<home>/klv/main".
    if (base.isEmpty())
        base = QDir::homePath();
    return QDir(base).absoluteFilePath(u"klv/"_s + alias);
}

} // namespace engine
