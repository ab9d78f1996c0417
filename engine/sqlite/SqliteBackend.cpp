// SQLite backend: one connection on the practice's file (SqliteSession), statements prepared on it
// (SqliteStatement), what the schema tells (SqliteCatalog), the stored forms of values (SqliteValues).
#include "engine/sqlite/SqliteBackend.h"

#include "engine/EngineError.h"
#include "engine/sqlite/SqliteDialect.h"
#include "engine/sqlite/SqliteIntegrityCheck.h"
#include "engine/sqlite/SqliteStatement.h"
#include "engine/sqlite/SqliteValues.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace engine {

namespace {

constexpr int maxPrefixRanges = 16;

// A GLOB pattern matching text whatever the case of its letters, accented ones included (LIKE and
// NOCASE fold ASCII letters only): "âb*" becomes "[âÂ][bB][*]". literalOnly keeps the case.
QString caseInsensitiveGlob(const QString& text, bool literalOnly = false)
{
    QString pattern;
    for (const QChar c : text) {
        const QChar lower = c.toLower();
        const QChar upper = c.toUpper();
        if (c == u'*' || c == u'?' || c == u'[')
            pattern += u'[' + QString(c) + u']';
        else if (lower != upper && !literalOnly)
            pattern += u'[' + QString(lower) + QString(upper) + u']';
        else
            pattern += c;
    }
    return pattern;
}

// Ranges of text (low inclusive, high exclusive, compared ignoring the case of ASCII letters as the
// text columns do) that hold every text beginning with prefix whatever its case: one per way of
// writing its accented letters (a few of them; the rest is left to the pattern), in stored order.
// Capitals come first, so a name stored in capitals is found in the first range.
QList<QPair<QString, QString>> prefixRanges(const QString& prefix)
{
    QStringList variants{QString()};
    for (const QChar c : prefix) {
        const QChar lower = c.toLower();
        const QChar upper = c.toUpper();
        if (c.unicode() < 128 || lower == upper) {
            for (QString& variant : variants)
                variant += c.unicode() < 128 ? lower : c;
            continue;
        }
        if (variants.size() * 2 > maxPrefixRanges)
            break;
        QStringList doubled;
        for (const QString& variant : std::as_const(variants))
            doubled << variant + upper << variant + lower;
        variants = doubled;
    }
    std::sort(variants.begin(), variants.end());
    QList<QPair<QString, QString>> ranges;
    for (const QString& low : std::as_const(variants)) {
        QString high = low;
        high.back() = QChar(high.back().unicode() + 1);
        ranges.append({low, high});
    }
    return ranges;
}

} // namespace

SqliteBackend::SqliteBackend() = default;

SqliteBackend::~SqliteBackend()
{
    close();
}

QString SqliteBackend::name() const
{
    return u"SQLite"_s;
}

void SqliteBackend::open(const QString& directory, const QString& connectionName)
{
    close();
    if (directory.isEmpty())
        throw EngineError(u"Não foi indicada a pasta da base de dados."_s);
    // A folder that is not there (a share not mounted, a mistyped path) is an error, never a new database.
    if (!QFileInfo(directory).isDir())
        throw EngineError(
            u"A pasta da base de dados «%1» não existe.\nVerifique se a pasta partilhada está ligada ou se o caminho está certo."_s
                .arg(QDir::toNativeSeparators(directory)));
    m_file = QDir(directory).absoluteFilePath(QString::fromLatin1(fileName));
    const QFileInfo fileInfo(m_file);
    if (fileInfo.exists() && !fileInfo.isFile())
        throw EngineError(u"«%1» não é um ficheiro de base de dados."_s.arg(m_file));

    m_session.open(m_file);
    try {
        runStatement(u"PRAGMA journal_mode=WAL"_s);
        runStatement(u"PRAGMA synchronous=FULL"_s);
        runStatement(u"SELECT count(*) FROM sqlite_master"_s);
    } catch (const EngineError& error) {
        const QString file = m_file;
        close();
        // A file that cannot be written or reached says so in its own words; other faults get context.
        if (error.kind() != ErrorKind::Other || error.details().isEmpty())
            throw;
        throw EngineError(u"A base de dados «%1» não pode ser usada por este programa.\n"
                          u"Chame o suporte técnico com o texto dos Detalhes."_s.arg(file),
                          ErrorKind::Other, error.details());
    }
}

void SqliteBackend::close()
{
    if (!m_session.isOpen())
        return;
    m_dataVersion.reset();
    m_changeCounters.forget();
    m_session.close();
}

TranslatedSql SqliteBackend::translate(const QString& localSql) const
{
    return translateToSqlite(localSql);
}

TranslatedSql SqliteBackend::translateComparingMoments(const QString& localSql,
                                                       const QList<MomentMarker>& momentMarkers) const
{
    return translateToSqlite(localSql, momentMarkers);
}

std::unique_ptr<BackendStatement> SqliteBackend::prepare(const QString& nativeSql)
{
    if (!m_session.isOpen())
        throw EngineError(u"A base de dados não está aberta."_s);
    if (const QString narrow = m_catalog.countThroughNarrowIndex(nativeSql); !narrow.isEmpty()) {
        try {
            return prepareAsIs(narrow);
        } catch (const EngineError&) {
            // An index gone meanwhile: count as written.
        }
    }
    return prepareAsIs(nativeSql);
}

std::unique_ptr<BackendStatement> SqliteBackend::prepareAsIs(const QString& nativeSql)
{
    sqlite3* db = m_session.handle();
    sqlite3_stmt* stmt = nullptr;
    const QByteArray utf8 = nativeSql.toUtf8();
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &stmt, &tail);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        // Reading the schema can fail as a step does (a file that cannot be read or written).
        throwSqliteError(db, sqlite3_extended_errcode(db), sqliteErrorText(db), nativeSql);
    }
    if (!stmt)
        throw EngineError(u"Instrução SQL vazia."_s);
    const QString rest = tail ? QString::fromUtf8(tail).trimmed() : QString();
    if (!rest.isEmpty() && rest != u";"_s) {
        // More than one statement (a translation that needs a second one): run as one script.
        const qsizetype firstLength = tail - utf8.constData();
        sqlite3_finalize(stmt);
        QStringList statements{QString::fromUtf8(utf8.constData(), firstLength)};
        statements += rest.split(u';', Qt::SkipEmptyParts);
        return std::make_unique<SqliteScript>(*this, statements);
    }
    return std::make_unique<SqliteStatement>(db, stmt, nativeSql, m_session.busy());
}

void SqliteBackend::runStatement(const QString& sql)
{
    auto statement = prepare(sql);
    while (statement->next()) {
    }
}

bool SqliteBackend::databaseExists(const QString& directory) const
{
    return QFileInfo(QDir(directory).absoluteFilePath(QString::fromLatin1(fileName))).isFile();
}

void SqliteBackend::setBusyWait(int totalMs, std::function<void()> whileWaiting)
{
    m_session.busy()->totalMs = totalMs;
    m_session.busy()->whileWaiting = std::move(whileWaiting);
}

std::unique_ptr<IntegrityCheck> SqliteBackend::integrityCheck() const
{
    if (!m_session.isOpen())
        throw EngineError(u"A base de dados não está aberta."_s);
    return std::make_unique<SqliteIntegrityCheck>(m_file);
}

std::optional<TableInfo> SqliteBackend::describeTable(const QString& storedName)
{
    return m_catalog.describe(storedName);
}

QStringList SqliteBackend::tableNames()
{
    return m_catalog.tableNames();
}

QString SqliteBackend::limitClause(int rows) const
{
    return u" LIMIT "_s + QString::number(rows);
}

QList<BoundSql> SqliteBackend::startsWithIgnoringCase(const QString& column, const QString& text, bool whole) const
{
    const QString pattern = caseInsensitiveGlob(text) + (whole ? QString() : u"*"_s);
    const QString matches = column + u" GLOB ?"_s;
    if (text.isEmpty())
        return {{matches, {pattern}}};
    // Ranges of the column's index hold the candidates; the pattern decides.
    QList<BoundSql> conditions;
    const QString range = column + u" >= ? COLLATE NOCASE AND "_s + column + u" < ? COLLATE NOCASE AND "_s + matches;
    for (const auto& [low, high] : prefixRanges(text))
        conditions.append({range, {low, high, pattern}});
    return conditions;
}

BoundSql SqliteBackend::startsWith(const QString& column, const QString& text) const
{
    return {u"substr("_s + column + u", 1, "_s + QString::number(text.size()) + u") = ? COLLATE BINARY"_s, {text}};
}

BoundSql SqliteBackend::equalsExactly(const QString& column, const QString& text) const
{
    return {column + u" = ? COLLATE BINARY"_s, {text}};
}

BoundSql SqliteBackend::contains(const QString& column, const QString& text) const
{
    return {column + u" GLOB ?"_s, {u'*' + caseInsensitiveGlob(text, true) + u'*'}};
}

// AUTOINCREMENT keeps the highest number given in sqlite_sequence, which only tables with an autoinc
// column have a row in.
qint64 SqliteBackend::nextAutoIncrement(const QString& storedTable)
{
    const std::optional<TableInfo> info = describeTable(storedTable);
    if (!info || std::none_of(info->columns.begin(), info->columns.end(), [](const ColumnInfo& c) {
            return c.type == FieldType::AutoInc;
        }))
        return 0;
    auto given = prepare(u"SELECT max(coalesce((SELECT seq FROM sqlite_sequence WHERE name = ?1), 0), "
                         u"coalesce((SELECT max(rowid) FROM %1), 0)) + 1"_s.arg(quoteIdentifier(info->name)));
    given->bind(0, info->name);
    return given->next() ? given->integerValue(0) : 1;
}

// Stored numbers already move the sequence on; a number given before (to a row since deleted) is
// kept by raising the sequence to it.
void SqliteBackend::followAutoIncrement(const QString& storedTable, qint64 atLeast)
{
    const qint64 next = nextAutoIncrement(storedTable);
    if (next == 0 || atLeast <= next)
        return;
    const QString name = describeTable(storedTable)->name;
    auto update = prepare(u"UPDATE sqlite_sequence SET seq = ?1 WHERE name = ?2"_s);
    update->bind(0, atLeast - 1);
    update->bind(1, name);
    while (update->next()) {
    }
    if (update->changes() == 0) {
        auto insert = prepare(u"INSERT INTO sqlite_sequence (name, seq) VALUES (?2, ?1)"_s);
        insert->bind(0, atLeast - 1);
        insert->bind(1, name);
        while (insert->next()) {
        }
    }
}

QString SqliteBackend::rowIdColumn() const
{
    return u"rowid"_s;
}

qint64 SqliteBackend::lastInsertId()
{
    return m_session.isOpen() ? sqlite3_last_insert_rowid(m_session.handle()) : 0;
}

QString SqliteBackend::quoteIdentifier(const QString& identifier) const
{
    return u'"' + QString(identifier).replace(u"\""_s, u"\"\""_s) + u'"';
}

QString SqliteBackend::holdsSameValue(const QString& column, FieldType) const
{
    // IS matches null with null; the text columns ignore case unless told otherwise.
    return column + u" IS ? COLLATE BINARY"_s;
}

QString SqliteBackend::textCollation() const
{
    return u" COLLATE NOCASE"_s;
}

qint64 SqliteBackend::othersChangeCount()
{
    if (!m_session.isOpen())
        return -1;
    if (!m_dataVersion)
        m_dataVersion = prepare(u"PRAGMA data_version"_s);
    const qint64 version = m_dataVersion->next() ? m_dataVersion->integerValue(0) : -1;
    m_dataVersion->reset();
    return version;
}

void SqliteBackend::trackChanges(const QStringList& storedTables)
{
    m_changeCounters.track(storedTables);
}

ChangeCounts SqliteBackend::changeCounts(const QString& storedTable)
{
    return {othersChangeCount(), m_changeCounters.count(storedTable)};
}

void SqliteBackend::begin()
{
    runStatement(u"BEGIN IMMEDIATE"_s);
}

void SqliteBackend::commit()
{
    runStatement(u"COMMIT"_s);
}

void SqliteBackend::rollback()
{
    if (m_session.isOpen() && !sqlite3_get_autocommit(m_session.handle()))
        runStatement(u"ROLLBACK"_s);
}

QVariant SqliteBackend::encode(const QVariant& typed, FieldType type) const
{
    return sqliteEncode(typed, type);
}

QVariant SqliteBackend::decode(const QVariant& stored, FieldType type) const
{
    return sqliteDecode(stored, type);
}

} // namespace engine
