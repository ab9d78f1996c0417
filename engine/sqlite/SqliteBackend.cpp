// SQLite backend: the connection is made by Qt SQL's driver; statements run on its handle.
#include "engine/sqlite/SqliteBackend.h"

#include "engine/EngineError.h"
#include "engine/sqlite/SqliteDialect.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <algorithm>
#include <atomic>
#include <sqlite3.h>
#include <mutex>
#include <thread>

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

// Each try waits this long inside SQLite for another writer; between tries the interface is kept alive.
constexpr int busyStepMs = 100;

QString errorText(sqlite3* db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

bool isBusy(int rc)
{
    return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
}

// The failure of a step as the user reads it: a lock, a key violation, a file that cannot be written
// or reached (the database as a whole, not the row), in words; anything else (a fault in a statement)
// with the statement it came from.
[[noreturn]] void throwStepError(sqlite3* db, int extended, const QString& message, const QString& sql)
{
    const QString file = QDir::toNativeSeparators(QString::fromUtf8(sqlite3_db_filename(db, "main")));
    switch (extended & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        throw EngineError(u"O ficheiro da base de dados «%1» está danificado (%2).\n"
                          u"Reponha a última cópia de segurança desta pasta antes de continuar a trabalhar."_s
                              .arg(file, message));
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        throw EngineError(u"Outro posto de trabalho está a ocupar a base de dados; nada foi gravado.\n"
                          u"Tente de novo dentro de momentos."_s);
    case SQLITE_READONLY:
        // Opened while the file could not be written: the connection stays read-only until reopened.
        if (sqlite3_db_readonly(db, "main") == 1)
            throw DatabaseUnavailable(u"A base de dados «%1» foi aberta só para leitura neste posto de trabalho, porque não "
                              u"podia ser escrita quando o programa começou; nada foi gravado.\n"
                              u"Quando a pasta partilhada puder ser escrita, feche o programa e abra-o de novo."_s.arg(file));
        throw DatabaseUnavailable(u"A base de dados «%1» só pode ser lida neste posto de trabalho; nada foi gravado.\n"
                          u"Verifique se a pasta partilhada está ligada e se este utilizador pode escrever nela; "
                          u"depois grave de novo."_s.arg(file));
    case SQLITE_FULL:
        throw DatabaseUnavailable(u"O disco onde está a base de dados «%1» está cheio; nada foi gravado.\n"
                          u"Liberte espaço nesse disco e grave de novo."_s.arg(file));
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
        throw DatabaseUnavailable(u"A base de dados «%1» deixou de estar acessível; a operação não foi concluída.\n"
                          u"Verifique se a pasta partilhada está ligada e tente de novo."_s.arg(file));
    default:
        break;
    }
    if (extended == SQLITE_CONSTRAINT_PRIMARYKEY || extended == SQLITE_CONSTRAINT_UNIQUE)
        throw EngineError(u"Violação de chave: já existe um registo com a mesma chave."_s);
    throw EngineError(u"%1\nInstrução: %2"_s.arg(message, sql));
}

class SqliteStatement : public BackendStatement {
public:
    SqliteStatement(sqlite3* db, sqlite3_stmt* stmt, QString sql, std::shared_ptr<BusyWait> busy)
        : m_db(db), m_stmt(stmt), m_sql(std::move(sql)), m_busy(std::move(busy)), m_bound(parameterCount())
    {
    }
    ~SqliteStatement() override { sqlite3_finalize(m_stmt); }

    void bind(int index, const QVariant& value) override
    {
        if (index >= 0 && index < m_bound.size())
            m_bound[index] = value;
        bindOne(index, value);
    }

    void bindOne(int index, const QVariant& value)
    {
        const int i = index + 1;
        int rc = SQLITE_OK;
        if (value.isNull() || !value.isValid()) {
            rc = sqlite3_bind_null(m_stmt, i);
        } else {
            switch (value.metaType().id()) {
            case QMetaType::Bool:
                rc = sqlite3_bind_int(m_stmt, i, value.toBool() ? 1 : 0);
                break;
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::Long:
            case QMetaType::ULong:
                rc = sqlite3_bind_int64(m_stmt, i, value.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(m_stmt, i, value.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray bytes = value.toByteArray();
                rc = sqlite3_bind_blob(m_stmt, i, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
                break;
            }
            case QMetaType::QDate:
                rc = bindText(i, SqliteBackend::canonicalDateTime(value.toDate().startOfDay()));
                break;
            case QMetaType::QDateTime:
                rc = bindText(i, SqliteBackend::canonicalDateTime(value.toDateTime()));
                break;
            case QMetaType::QTime:
                rc = bindText(i, SqliteBackend::canonicalTime(value.toTime()));
                break;
            default:
                rc = bindText(i, value.toString());
            }
        }
        if (rc != SQLITE_OK)
            throw EngineError(u"Erro ao ligar o parâmetro %1 da instrução «%2»: %3"_s.arg(i).arg(m_sql, errorText(m_db)));
    }

    int parameterCount() const override { return sqlite3_bind_parameter_count(m_stmt); }

    bool next() override
    {
        const bool firstStep = !m_stepping;
        int rc = sqlite3_step(m_stmt);
        // Another workstation holds the database: until it lets go, or the wait runs out, try again
        // from the start (no row has been read yet), keeping the windows painted in between.
        if (firstStep && isBusy(rc) && m_busy) {
            QElapsedTimer waited;
            waited.start();
            while (isBusy(rc) && waited.elapsed() < m_busy->totalMs) {
                sqlite3_reset(m_stmt);
                m_busy->pause();
                sqlite3_reset(m_stmt);
                for (int i = 0; i < m_bound.size(); ++i)
                    bindOne(i, m_bound[i]); // the pause may have run this statement for someone else
                rc = sqlite3_step(m_stmt);
            }
        }
        if (rc == SQLITE_ROW) {
            m_stepping = true;
            return true;
        }
        m_stepping = false;
        if (rc == SQLITE_DONE) {
            m_changes = sqlite3_changes(m_db);
            sqlite3_reset(m_stmt);
            return false;
        }
        const int extended = sqlite3_extended_errcode(m_db);
        const QString message = errorText(m_db);
        sqlite3_reset(m_stmt);
        throwStepError(m_db, extended, message, m_sql);
    }

    void reset() override
    {
        m_stepping = false;
        sqlite3_reset(m_stmt);
    }
    int columnCount() const override { return sqlite3_column_count(m_stmt); }
    QString columnName(int column) const override { return QString::fromUtf8(sqlite3_column_name(m_stmt, column)); }

    FieldType columnType(int column, int* size) const override
    {
        const char* declared = sqlite3_column_decltype(m_stmt, column);
        return SqliteBackend::typeFromDeclaration(declared ? QString::fromUtf8(declared) : QString(), size);
    }

    QVariant value(int column) const override
    {
        switch (sqlite3_column_type(m_stmt, column)) {
        case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(m_stmt, column)));
        case SQLITE_FLOAT: return QVariant(sqlite3_column_double(m_stmt, column));
        case SQLITE_TEXT: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
            return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, column)));
        }
        case SQLITE_BLOB: {
            const auto* data = static_cast<const char*>(sqlite3_column_blob(m_stmt, column));
            return QVariant(QByteArray(data, sqlite3_column_bytes(m_stmt, column)));
        }
        default: return QVariant();
        }
    }

    qint64 integerValue(int column) const override { return sqlite3_column_int64(m_stmt, column); }

    int changes() const override { return m_changes; }

private:
    int bindText(int i, const QString& text)
    {
        const QByteArray utf8 = text.toUtf8();
        return sqlite3_bind_text(m_stmt, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }

    sqlite3* m_db;
    sqlite3_stmt* m_stmt;
    QString m_sql;
    std::shared_ptr<BusyWait> m_busy;
    QVariantList m_bound;
    bool m_stepping = false;
    int m_changes = 0;
};

// Several statements run in order as one (a table and the index of its key), all or none.
class SqliteScript : public BackendStatement {
public:
    SqliteScript(SqliteBackend& backend, QStringList statements) : m_backend(backend), m_statements(std::move(statements)) {}

    void bind(int, const QVariant&) override { throw EngineError(u"Esta instrução não aceita parâmetros."_s); }
    int parameterCount() const override { return 0; }
    bool next() override
    {
        m_backend.runStatement(u"SAVEPOINT klv_script"_s);
        try {
            for (const QString& statement : std::as_const(m_statements))
                m_backend.runStatement(statement);
        } catch (...) {
            m_backend.runStatement(u"ROLLBACK TO klv_script"_s);
            m_backend.runStatement(u"RELEASE klv_script"_s);
            throw;
        }
        m_backend.runStatement(u"RELEASE klv_script"_s);
        return false;
    }
    void reset() override {}
    int columnCount() const override { return 0; }
    QString columnName(int) const override { return QString(); }
    FieldType columnType(int, int* size) const override
    {
        if (size)
            *size = 0;
        return FieldType::Unknown;
    }
    QVariant value(int) const override { return QVariant(); }
    int changes() const override { return 0; }

private:
    SqliteBackend& m_backend;
    QStringList m_statements;
};

// A quick check of every page through a read-only connection of its own.
class SqliteIntegrityCheck : public IntegrityCheck {
public:
    explicit SqliteIntegrityCheck(QString file) : m_file(std::move(file)) {}

    QString run() override
    {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(m_file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
            const QString message = db ? errorText(db) : u"sem memória"_s;
            sqlite3_close(db);
            return message;
        }
        sqlite3_busy_timeout(db, 5000);
        {
            std::lock_guard lock(m_mutex);
            m_db = db;
            if (m_cancelled)
                sqlite3_interrupt(db);
        }
        QString verdict;
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &stmt, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW)
            verdict = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        else if (rc != SQLITE_DONE)
            verdict = errorText(db);
        const bool interrupted = (rc & 0xff) == SQLITE_INTERRUPT;
        sqlite3_finalize(stmt);
        {
            std::lock_guard lock(m_mutex);
            m_db = nullptr;
        }
        sqlite3_close(db);
        if (interrupted || verdict.compare(u"ok"_s, Qt::CaseInsensitive) == 0)
            return QString();
        return verdict;
    }

    void cancel() override
    {
        std::lock_guard lock(m_mutex);
        m_cancelled = true;
        if (m_db)
            sqlite3_interrupt(m_db);
    }

private:
    QString m_file;
    std::mutex m_mutex;
    sqlite3* m_db = nullptr;
    bool m_cancelled = false;
};

} // namespace

void BusyWait::pause()
{
    // A wait within a wait (the pause ran code that writes) does not pause again: it only sleeps.
    if (whileWaiting && !m_pausing) {
        m_pausing = true;
        try {
            whileWaiting();
        } catch (...) {
        }
        m_pausing = false;
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(busyStepMs / 4));
    }
}

SqliteBackend::SqliteBackend() : m_busy(std::make_shared<BusyWait>())
{
}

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
        throw EngineError(u"A pasta da base de dados «%1» não existe.\nVerifique se a pasta partilhada está ligada ou se o caminho está certo."_s.arg(QDir::toNativeSeparators(directory)));
    m_file = QDir(directory).absoluteFilePath(QString::fromLatin1(fileName));
    const QFileInfo fileInfo(m_file);
    if (fileInfo.exists() && !fileInfo.isFile())
        throw EngineError(u"«%1» não é um ficheiro de base de dados."_s.arg(m_file));

    static std::atomic<int> counter = 0;
    m_qtConnection = connectionName + u'#' + QString::number(++counter);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_qtConnection);
        db.setDatabaseName(m_file);
        db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=%1"_s.arg(busyStepMs));
        if (!db.open()) {
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_qtConnection);
            throw EngineError(u"Não foi possível abrir a base de dados «%1».\n"
                              u"Verifique se a pasta partilhada está ligada e se este utilizador pode escrever nela."_s
                                  .arg(QDir::toNativeSeparators(m_file)));
        }
        m_handle = *static_cast<sqlite3* const*>(db.driver()->handle().constData());
    }
    try {
        sqlite3_busy_timeout(m_handle, busyStepMs);
        runStatement(u"PRAGMA journal_mode=WAL"_s);
        runStatement(u"PRAGMA synchronous=FULL"_s);
        runStatement(u"SELECT count(*) FROM sqlite_master"_s);
    } catch (const EngineError& error) {
        const QString file = m_file;
        close();
        // A file that cannot be written or reached says so in its own words; other faults get context.
        if (!error.message().contains(u"\nInstrução: "_s))
            throw;
        throw EngineError(u"A base de dados «%1» não pode ser usada: %2"_s.arg(file, error.message().section(u'\n', 0, 0)));
    }
}

void SqliteBackend::close()
{
    if (m_qtConnection.isEmpty())
        return;
    m_dataVersion.reset();
    m_handle = nullptr;
    {
        QSqlDatabase db = QSqlDatabase::database(m_qtConnection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_qtConnection);
    m_qtConnection.clear();
}

TranslatedSql SqliteBackend::translate(const QString& localSql) const
{
    return translateToSqlite(localSql);
}

// SQLite counts a whole table through the index it deems narrowest, judging by declared types; a
// timestamp index can be three times the size of a small-integer one. Counting through an index of
// integer columns only reads the fewest pages (a cold start reads them from disk).
QString SqliteBackend::countThroughNarrowIndex(const QString& nativeSql)
{
    static const QRegularExpression wholeCount(
        u"^\\s*SELECT\\s+count\\(\\s*\\*\\s*\\)(\\s+AS\\s+\"[^\"]*\")?\\s+FROM\\s+(\"?)([A-Za-z_][A-Za-z0-9_]*)\\2\\s*;?\\s*$"_s,
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = wholeCount.match(nativeSql);
    if (!match.hasMatch())
        return QString();
    const std::optional<TableInfo> info = describeTable(match.captured(3));
    if (!info)
        return QString();
    const IndexInfo* narrowest = nullptr;
    for (const IndexInfo& index : info->indexes) {
        const bool integers = std::all_of(index.fields.cbegin(), index.fields.cend(), [&](const QString& field) {
            const int column = info->columnIndex(field);
            const FieldType type = column >= 0 ? info->columns[column].type : FieldType::Unknown;
            return type == FieldType::SmallInt || type == FieldType::Integer || type == FieldType::AutoInc;
        });
        if (integers && !index.fields.isEmpty() && (!narrowest || index.fields.size() < narrowest->fields.size()))
            narrowest = &index;
    }
    if (!narrowest)
        return QString();
    // "WHERE 1" keeps SQLite's own whole-table count, which would pick its index again, out of the way.
    return u"SELECT count(*)"_s + match.captured(1) + u" FROM "_s + quoteIdentifier(info->name) + u" INDEXED BY "_s
        + quoteIdentifier(narrowest->name) + u" WHERE 1"_s;
}

std::unique_ptr<BackendStatement> SqliteBackend::prepare(const QString& nativeSql)
{
    if (!m_handle)
        throw EngineError(u"A base de dados não está aberta."_s);
    if (const QString narrow = countThroughNarrowIndex(nativeSql); !narrow.isEmpty()) {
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
    sqlite3_stmt* stmt = nullptr;
    const QByteArray utf8 = nativeSql.toUtf8();
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(m_handle, utf8.constData(), int(utf8.size()), &stmt, &tail);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        // Reading the schema can fail as a step does (a file that cannot be read or written).
        throwStepError(m_handle, sqlite3_extended_errcode(m_handle), errorText(m_handle), nativeSql);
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
    return std::make_unique<SqliteStatement>(m_handle, stmt, nativeSql, m_busy);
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
    m_busy->totalMs = totalMs;
    m_busy->whileWaiting = std::move(whileWaiting);
}

std::unique_ptr<IntegrityCheck> SqliteBackend::integrityCheck() const
{
    if (!m_handle)
        throw EngineError(u"A base de dados não está aberta."_s);
    return std::make_unique<SqliteIntegrityCheck>(m_file);
}
std::optional<TableInfo> SqliteBackend::describeTable(const QString& storedName)
{
    auto master = prepare(u"SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"_s);
    master->bind(0, storedName);
    if (!master->next())
        return std::nullopt;
    TableInfo info;
    info.name = master->value(0).toString();
    const bool autoIncrement = master->value(1).toString().contains(u"AUTOINCREMENT"_s, Qt::CaseInsensitive);
    master->reset();

    auto columns = prepare(u"PRAGMA table_info(%1)"_s.arg(quoteIdentifier(info.name)));
    QList<QPair<int, QString>> key;
    while (columns->next()) {
        ColumnInfo column;
        column.name = columns->value(1).toString();
        column.type = typeFromDeclaration(columns->value(2).toString(), &column.size);
        column.notNull = columns->value(3).toInt() != 0;
        const int keyPosition = columns->value(5).toInt();
        if (keyPosition > 0) {
            key.append({keyPosition, column.name});
            if (autoIncrement && column.type == FieldType::Integer)
                column.type = FieldType::AutoInc;
        }
        info.columns.append(column);
    }
    std::sort(key.begin(), key.end());
    for (const auto& part : key)
        info.primaryKey.append(part.second);

    auto indexes = prepare(u"PRAGMA index_list(%1)"_s.arg(quoteIdentifier(info.name)));
    while (indexes->next()) {
        IndexInfo index;
        index.name = indexes->value(1).toString();
        index.unique = indexes->value(2).toInt() != 0;
        auto parts = prepare(u"PRAGMA index_info(%1)"_s.arg(quoteIdentifier(index.name)));
        bool onExpressions = false;
        while (parts->next()) {
            onExpressions = onExpressions || parts->value(2).isNull();
            index.fields.append(parts->value(2).toString());
        }
        // An index over expressions (the one that keeps empty key parts unique) gives no order.
        if (!onExpressions)
            info.indexes.append(index);
    }
    return info;
}

QStringList SqliteBackend::tableNames()
{
    auto master = prepare(u"SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' ORDER BY name"_s);
    QStringList names;
    while (master->next())
        names.append(master->value(0).toString());
    return names;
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
    if (!info || std::none_of(info->columns.begin(), info->columns.end(),
                              [](const ColumnInfo& c) { return c.type == FieldType::AutoInc; }))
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
    return m_handle ? sqlite3_last_insert_rowid(m_handle) : 0;
}

QString SqliteBackend::quoteIdentifier(const QString& identifier) const
{
    return u'"' + QString(identifier).replace(u"\""_s, u"\"\""_s) + u'"';
}

QString SqliteBackend::textCollation() const
{
    return u" COLLATE NOCASE"_s;
}

qint64 SqliteBackend::othersChangeCount()
{
    if (!m_handle)
        return -1;
    if (!m_dataVersion)
        m_dataVersion = prepare(u"PRAGMA data_version"_s);
    const qint64 version = m_dataVersion->next() ? m_dataVersion->integerValue(0) : -1;
    m_dataVersion->reset();
    return version;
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
    if (m_handle && !sqlite3_get_autocommit(m_handle))
        runStatement(u"ROLLBACK"_s);
}

QString SqliteBackend::canonicalDateTime(const QDateTime& value)
{
    return value.toString(u"yyyy-MM-dd HH:mm:ss.zzz"_s);
}

QString SqliteBackend::canonicalTime(const QTime& value)
{
    return value.toString(u"HH:mm:ss.zzz"_s);
}

FieldType SqliteBackend::typeFromDeclaration(const QString& declaredType, int* size)
{
    static const QRegularExpression pattern(u"^\\s*([A-Za-z ]+?)\\s*(?:\\(\\s*(\\d+)[^)]*\\))?\\s*$"_s);
    const auto match = pattern.match(declaredType);
    const QString base = match.hasMatch() ? match.captured(1).toUpper() : declaredType.toUpper();
    if (size)
        *size = match.hasMatch() ? match.captured(2).toInt() : 0;
    if (base == u"CHAR" || base == u"VARCHAR" || base == u"CHARACTER" || base == u"TEXT" || base == u"ALPHA")
        return FieldType::String;
    if (base == u"SMALLINT" || base == u"SHORT")
        return FieldType::SmallInt;
    if (base == u"INTEGER" || base == u"INT" || base == u"LONG")
        return FieldType::Integer;
    if (base == u"FLOAT" || base == u"REAL" || base == u"DOUBLE" || base == u"NUMERIC" || base == u"MONEY")
        return FieldType::Float;
    if (base == u"TIMESTAMP" || base == u"DATETIME")
        return FieldType::DateTime;
    if (base == u"DATE")
        return FieldType::Date;
    if (base == u"TIME")
        return FieldType::Time;
    if (base == u"BOOLEAN" || base == u"LOGICAL")
        return FieldType::Boolean;
    if (base == u"MEMO")
        return FieldType::Memo;
    if (base == u"GRAPHIC")
        return FieldType::Graphic;
    if (base == u"BLOB")
        return FieldType::Blob;
    return FieldType::Unknown;
}

QVariant SqliteBackend::encode(const QVariant& typed, FieldType type) const
{
    if (typed.isNull() || !typed.isValid())
        return QVariant();
    switch (type) {
    case FieldType::DateTime:
    case FieldType::Date: {
        const QDateTime moment = typed.metaType().id() == QMetaType::QDate ? typed.toDate().startOfDay() : typed.toDateTime();
        return canonicalDateTime(type == FieldType::Date ? moment.date().startOfDay() : moment);
    }
    case FieldType::Time:
        return canonicalTime(typed.metaType().id() == QMetaType::QDateTime ? typed.toDateTime().time() : typed.toTime());
    case FieldType::Boolean:
        return qlonglong(typed.toBool() ? 1 : 0);
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc:
        return typed.toLongLong();
    case FieldType::Float:
        return typed.toDouble();
    case FieldType::Graphic:
    case FieldType::Blob:
        return typed.toByteArray();
    default:
        return typed.toString();
    }
}

static QDateTime parseStoredDateTime(const QString& text)
{
    static const QString formats[] = {u"yyyy-MM-dd HH:mm:ss.zzz"_s, u"yyyy-MM-dd HH:mm:ss"_s, u"yyyy-MM-ddTHH:mm:ss.zzz"_s,
                                      u"yyyy-MM-ddTHH:mm:ss"_s, u"yyyy-MM-dd HH:mm"_s, u"yyyy-MM-dd"_s};
    for (const QString& format : formats) {
        const QDateTime value = QDateTime::fromString(text, format);
        if (value.isValid())
            return value;
    }
    return QDateTime();
}

QVariant SqliteBackend::decode(const QVariant& stored, FieldType type) const
{
    if (stored.isNull() || !stored.isValid())
        return QVariant();
    switch (type) {
    case FieldType::DateTime:
        return parseStoredDateTime(stored.toString());
    case FieldType::Date:
        return parseStoredDateTime(stored.toString()).date();
    case FieldType::Time: {
        const QString text = stored.toString();
        QTime time = QTime::fromString(text, u"HH:mm:ss.zzz"_s);
        if (!time.isValid())
            time = QTime::fromString(text, u"HH:mm:ss"_s);
        if (!time.isValid())
            time = parseStoredDateTime(text).time();
        return time;
    }
    case FieldType::Boolean:
        if (stored.metaType().id() == QMetaType::QString)
            return stored.toString().compare(u"True"_s, Qt::CaseInsensitive) == 0 || stored.toString() == u"1"_s;
        return stored.toLongLong() != 0;
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc:
        return stored.toLongLong();
    case FieldType::Float:
        return stored.toDouble();
    case FieldType::String:
    case FieldType::Memo:
        return stored.toString();
    default:
        return stored;
    }
}

} // namespace engine
