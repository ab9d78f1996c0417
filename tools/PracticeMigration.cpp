// Copy of a practice between databases through the engine: schema in the local dialect, rows in pages.
#include "tools/PracticeMigration.h"

#include "data/CopyInProgress.h"
#include "data/SchemaCreation.h"
#include "engine/Connection.h"
#include "engine/Location.h"
#include "platform/PrivateFiles.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace tools {

namespace {

using engine::Backend;
using engine::BackendStatement;
using engine::ColumnInfo;
using engine::Connection;
using engine::EngineError;
using engine::FieldType;
using engine::TableInfo;

// Rows read from the source per page; pictures are read a few at a time to keep memory small.
constexpr int PageRows = 2000;
constexpr int PictureRows = 16;
// Markers per insert statement (SQLite and PostgreSQL both take far more) and rows per statement.
constexpr int MarkersPerInsert = 2000;
constexpr int RowsPerInsert = 100;
// Bytes held before they are written, and written per transaction, whatever the number of rows.
constexpr qint64 PendingBytes = 16 * 1024 * 1024;
constexpr qint64 TransactionBytes = 128 * 1024 * 1024;

// A name as the local dialect reads it: bare when it is a plain name, between double quotes otherwise.
QString localName(const QString& name)
{
    static const QRegularExpression plain(u"^[A-Za-z_][A-Za-z0-9_]*$"_s);
    return plain.match(name).hasMatch() ? name : u'"' + QString(name).replace(u"\""_s, u"\"\""_s) + u'"';
}

// The column's type in the local dialect; empty for a type the engine does not know.
QString localType(const ColumnInfo& column)
{
    switch (column.type) {
    // Text without a declared size keeps all of its characters as a memo.
    case FieldType::String: return column.size > 0 ? u"char(%1)"_s.arg(column.size) : u"memo"_s;
    case FieldType::SmallInt: return u"smallint"_s;
    case FieldType::Integer: return u"integer"_s;
    case FieldType::AutoInc: return u"autoinc"_s;
    case FieldType::Float: return u"float"_s;
    case FieldType::DateTime: return u"timestamp"_s;
    case FieldType::Date: return u"date"_s;
    case FieldType::Time: return u"time"_s;
    case FieldType::Boolean: return u"boolean"_s;
    case FieldType::Memo: return u"memo"_s;
    case FieldType::Graphic: return u"graphic"_s;
    case FieldType::Blob: return u"blob"_s;
    case FieldType::Unknown: break;
    }
    return QString();
}

bool sameFields(const QStringList& a, const QStringList& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].compare(b[i], Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

bool keyIsAutoInc(const TableInfo& info)
{
    if (info.primaryKey.size() != 1)
        return false;
    const int column = info.columnIndex(info.primaryKey.first());
    return column >= 0 && info.columns[column].type == FieldType::AutoInc;
}

QString createTableStatement(const TableInfo& info)
{
    QStringList parts;
    for (const ColumnInfo& column : info.columns)
        parts.append(localName(column.name) + u' ' + localType(column) + (column.notNull ? u" not null"_s : QString()));
    // An autoinc column is the row key by itself.
    if (!info.primaryKey.isEmpty() && !keyIsAutoInc(info)) {
        QStringList key;
        for (const QString& field : info.primaryKey)
            key.append(localName(field));
        parts.append(u"primary key ("_s + key.join(u", "_s) + u')');
    }
    return u"create table "_s + localName(info.name) + u" ("_s + parts.join(u", "_s) + u')';
}

// The indexes of the table other than its key (the key's own index comes with the table).
QStringList createIndexStatements(const TableInfo& info)
{
    QStringList statements;
    for (const engine::IndexInfo& index : info.indexes) {
        if (index.unique && sameFields(index.fields, info.primaryKey))
            continue;
        QStringList fields;
        for (const QString& field : index.fields)
            fields.append(localName(field));
        statements.append((index.unique ? u"create unique index "_s : u"create index "_s) + localName(index.name)
                          + u" on "_s + localName(info.name) + u" ("_s + fields.join(u", "_s) + u')');
    }
    return statements;
}

qint64 countRows(Connection& connection, const QString& storedTable)
{
    Backend& backend = connection.backend();
    auto statement = backend.prepare(u"SELECT count(*) FROM "_s + backend.quoteIdentifier(storedTable));
    const qint64 rows = statement->next() ? statement->integerValue(0) : 0;
    statement->reset();
    return rows;
}

qint64 storedSize(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::QByteArray: return value.toByteArray().size();
    case QMetaType::QString: return value.toString().size() * 2;
    default: return 8;
    }
}

// Why a row's value may not fit the target's column: a text longer than the column, an integer
// out of its range. Empty when every value fits.
QString misfit(const TableInfo& info, const QVariantList& typedRow)
{
    for (int c = 0; c < info.columns.size(); ++c) {
        const ColumnInfo& column = info.columns[c];
        const QVariant& value = typedRow[c];
        if (value.isNull())
            continue;
        // A server keeps no zero character in a text (a file of the sibling product may hold one).
        if ((column.type == FieldType::String || column.type == FieldType::Memo) && value.toString().contains(QChar(0)))
            return u"a coluna %1 tem um carácter nulo (código 0) na posição %2, que o servidor não guarda num texto"_s
                .arg(column.name)
                .arg(value.toString().indexOf(QChar(0)) + 1);
        if (column.type == FieldType::String && column.size > 0 && value.toString().size() > column.size)
            return u"a coluna %1 tem um texto de %2 caracteres, mais do que os %3 da coluna"_s.arg(column.name)
                .arg(value.toString().size())
                .arg(column.size);
        if (engine::isIntegerType(column.type)
            && (value.toLongLong() < engine::integerMinimum(column.type)
                || value.toLongLong() > engine::integerMaximum(column.type)))
            return u"a coluna %1 tem o número %2, fora do que a coluna guarda (%3 a %4)"_s.arg(column.name)
                .arg(value.toLongLong())
                .arg(engine::integerMinimum(column.type))
                .arg(engine::integerMaximum(column.type));
    }
    return QString();
}

struct SourceTable {
    TableInfo info;
    qint64 rows = 0;
    qint64 nextNumber = 0; // the number the source would give the next row (0: no autoinc)
};

// Every row of a source table, read in pages in the order it was stored, each value decoded by its
// column's type.
template <typename Take>
void readRows(Connection& source, const SourceTable& table, int pageRows, Take take)
{
    Backend& from = source.backend();
    QStringList columns;
    for (const ColumnInfo& column : table.info.columns)
        columns.append(from.quoteIdentifier(column.name));
    const QString rowId = from.rowIdColumn();
    auto page = from.prepare(u"SELECT "_s + rowId + u", "_s + columns.join(u", "_s) + u" FROM "_s
                             + from.quoteIdentifier(table.info.name) + u" WHERE "_s + rowId + u" > ? ORDER BY "_s
                             + rowId + from.limitClause(pageRows));
    qint64 lastId = std::numeric_limits<qint64>::min();
    for (;;) {
        page->bind(0, lastId);
        int read = 0;
        while (page->next()) {
            ++read;
            lastId = page->integerValue(0);
            QVariantList row;
            row.reserve(table.info.columns.size());
            for (int c = 0; c < table.info.columns.size(); ++c)
                row.append(from.decode(page->value(c + 1), table.info.columns[c].type));
            take(std::move(row));
        }
        if (read < pageRows)
            break;
    }
}

int pageRowsOf(const QList<ColumnInfo>& columns)
{
    const bool pictures = std::any_of(columns.cbegin(), columns.cend(), [](const ColumnInfo& column) {
        return column.type == FieldType::Graphic || column.type == FieldType::Blob;
    });
    return pictures ? PictureRows : PageRows;
}

// What a table's rows hold, in the order stored: the same only for the same rows with the same values.
// A resumed copy keeps a table only when the source's rows still give the fingerprint they gave.
class RowsFingerprint {
public:
    void add(const QVariantList& row)
    {
        m_bytes.clear();
        QDataStream out(&m_bytes, QIODevice::WriteOnly);
        for (const QVariant& value : row)
            out << value;
        m_hash.addData(m_bytes);
    }
    QString result() const { return QString::fromLatin1(m_hash.result().toHex()); }

private:
    QCryptographicHash m_hash{QCryptographicHash::Blake2b_256};
    QByteArray m_bytes;
};

QString fingerprintOf(Connection& source, const SourceTable& table)
{
    RowsFingerprint fingerprint;
    readRows(source, table, pageRowsOf(table.info.columns), [&](const QVariantList& row) { fingerprint.add(row); });
    return fingerprint.result();
}

// One table's rows, read from the source in pages in the order they were stored, written to the
// target in multi-row inserts, committed every so many rows.
class TableCopy {
public:
    TableCopy(Connection& source, Connection& target, const SourceTable& table, const TableInfo& made,
              const MigrationSettings& settings, MigrationProgress progress)
        : m_source(source), m_target(target), m_table(table), m_made(made), m_settings(settings),
          m_progress(std::move(progress))
    {
        const qsizetype columns = std::max<qsizetype>(1, made.columns.size());
        m_rowsPerInsert = int(std::clamp<qsizetype>(MarkersPerInsert / columns, 1, RowsPerInsert));
    }

    void run()
    {
        report();
        m_target.startTransaction();
        readRows(m_source, m_table, pageRowsOf(m_made.columns), [this](QVariantList&& row) {
            m_fingerprint.add(row);
            for (const QVariant& value : std::as_const(row))
                m_pendingBytes += storedSize(value);
            m_pending.append(std::move(row));
            if (m_pending.size() >= m_rowsPerInsert || m_pendingBytes >= PendingBytes)
                flush();
        });
        flush();
        m_target.commit();
    }

    QString fingerprint() const { return m_fingerprint.result(); }

private:
    void flush()
    {
        if (m_pending.isEmpty())
            return;
        try {
            if (m_pending.size() == m_rowsPerInsert) {
                insert(fullInsert(), m_pending);
            } else {
                for (const QVariantList& row : std::as_const(m_pending))
                    insert(singleInsert(), {row});
            }
        } catch (const EngineError& error) {
            throw EngineError(explain(error.message()));
        }
        m_copied += m_pending.size();
        m_transactionRows += m_pending.size();
        m_transactionBytes += m_pendingBytes;
        m_pending.clear();
        m_pendingBytes = 0;
        if (m_transactionRows >= m_settings.rowsPerTransaction || m_transactionBytes >= TransactionBytes) {
            m_target.commit();
            m_target.startTransaction();
            m_transactionRows = 0;
            m_transactionBytes = 0;
        }
        report();
    }

    void insert(BackendStatement& statement, const QList<QVariantList>& rows)
    {
        const Backend& to = m_target.backend();
        int marker = 0;
        for (const QVariantList& row : rows)
            for (int c = 0; c < row.size(); ++c)
                statement.bind(marker++, to.encode(row[c], m_made.columns[c].type));
        while (statement.next()) {
        }
    }

    // The failure of an insert, with the row that cannot be stored when one of its values does not fit.
    QString explain(const QString& message) const
    {
        for (qsizetype i = 0; i < m_pending.size(); ++i) {
            const QString why = misfit(m_made, m_pending[i]);
            // The row and column say it all; of the server's words, the first line (not the statement).
            if (!why.isEmpty())
                return u"O registo n.º %1 (pela ordem em que foram gravados) não cabe no destino: %2.\n%3"_s
                    .arg(m_copied + i + 1)
                    .arg(why, message.section(u'\n', 0, 0));
        }
        return message;
    }

    QString insertStatement(int rows) const
    {
        const Backend& to = m_target.backend();
        QStringList columns;
        QStringList markers;
        for (const ColumnInfo& column : m_made.columns) {
            columns.append(to.quoteIdentifier(column.name));
            markers.append(u"?"_s);
        }
        const QString tuple = u'(' + markers.join(u", "_s) + u')';
        QStringList tuples;
        for (int i = 0; i < rows; ++i)
            tuples.append(tuple);
        return u"INSERT INTO "_s + to.quoteIdentifier(m_made.name) + u" ("_s + columns.join(u", "_s) + u") VALUES "_s
               + tuples.join(u", "_s);
    }

    BackendStatement& fullInsert()
    {
        if (!m_fullInsert)
            m_fullInsert = m_target.backend().prepare(insertStatement(m_rowsPerInsert));
        return *m_fullInsert;
    }

    BackendStatement& singleInsert()
    {
        if (!m_singleInsert)
            m_singleInsert = m_target.backend().prepare(insertStatement(1));
        return *m_singleInsert;
    }

    void report()
    {
        if (!m_settings.progress)
            return;
        m_progress.copied = m_copied;
        m_settings.progress(m_progress);
    }

    Connection& m_source;
    Connection& m_target;
    const SourceTable& m_table;
    const TableInfo& m_made;
    const MigrationSettings& m_settings;
    MigrationProgress m_progress;
    int m_rowsPerInsert = 1;
    RowsFingerprint m_fingerprint;
    std::unique_ptr<BackendStatement> m_fullInsert;
    std::unique_ptr<BackendStatement> m_singleInsert;
    QList<QVariantList> m_pending;
    qint64 m_pendingBytes = 0;
    qint64 m_copied = 0;
    qint64 m_transactionRows = 0;
    qint64 m_transactionBytes = 0;
};

// Every table of the source with its description and its rows; refuses a source the copy cannot carry.
QList<SourceTable> describeSource(Connection& source)
{
    QList<SourceTable> tables;
    for (const QString& name : source.backend().tableNames()) {
        if (data::isCopyMarkTable(name))
            throw MigrationRefused(u"A origem «%1» é uma cópia que não chegou ao fim: acabe-a (--resume) antes de "
                                   u"a copiar. Nada foi copiado."_s.arg(source.location()));
        const std::optional<TableInfo> info = source.backend().describeTable(name);
        if (!info)
            continue;
        for (const ColumnInfo& column : info->columns)
            if (localType(column).isEmpty())
                throw MigrationRefused(
                    u"A coluna %1 da tabela %2 da origem é de um tipo que o KLV não conhece; "
                    u"a cópia não a saberia guardar. Nada foi copiado."_s.arg(column.name, info->name));
        tables.append({*info, countRows(source, info->name), source.backend().nextAutoIncrement(info->name)});
    }
    if (tables.isEmpty())
        throw MigrationRefused(
            u"A origem «%1» não tem tabelas: não é a base de dados de uma clínica."_s.arg(source.location()));
    return tables;
}

// The table as the target made it must have the source's columns, types and sizes, or values would change.
void checkSameColumns(const TableInfo& wanted, const TableInfo& made)
{
    if (made.columns.size() != wanted.columns.size())
        throw EngineError(u"O destino fez a tabela com %1 colunas em vez de %2."_s.arg(made.columns.size())
                              .arg(wanted.columns.size()));
    for (int c = 0; c < wanted.columns.size(); ++c) {
        const ColumnInfo& a = wanted.columns[c];
        const ColumnInfo& b = made.columns[c];
        if (a.name.compare(b.name, Qt::CaseInsensitive) != 0 || a.type != b.type
            || (a.type == FieldType::String && a.size != b.size))
            throw EngineError(
                u"O destino fez a coluna %1 (%2 %3) como %4 (%5 %6)."_s.arg(a.name, engine::fieldTypeName(a.type))
                    .arg(a.size)
                    .arg(b.name, engine::fieldTypeName(b.type))
                    .arg(b.size));
    }
}

// Runs local statements on the target in one transaction of their own.
void runInTransaction(Connection& target, const QStringList& statements)
{
    target.startTransaction();
    try {
        for (const QString& statement : statements)
            target.execute(statement);
        target.commit();
    } catch (...) {
        target.rollback();
        throw;
    }
}

} // namespace

void openSource(Connection& connection, const QString& location)
{
    if (!engine::isServerLocation(location) && !QFileInfo(location).isDir())
        throw MigrationRefused(u"A pasta de origem «%1» não existe."_s.arg(QDir::toNativeSeparators(location)));
    // Opening a location without a database would make an empty one there.
    if (!Connection::databaseExists(location))
        throw MigrationRefused(engine::isServerLocation(location)
                                   ? u"A base de dados de origem «%1» não existe ou não tem tabelas."_s.arg(location)
                                   : u"A pasta de origem «%1» não tem uma base de dados do KLV."_s.arg(
                                       QDir::toNativeSeparators(location)));
    connection.open(location);
}

void openTarget(Connection& connection, const QString& location)
{
    // A practice's folder is its user's alone, made so when the copy makes it or fills it.
    if (!engine::isServerLocation(location)
        && !(platform::makePrivateFolder(location) && platform::makeFolderPrivate(location)))
        throw EngineError(u"Não foi possível criar a pasta de destino «%1»."_s.arg(QDir::toNativeSeparators(location)));
    connection.open(location);
}

QList<TableCount> copyPractice(Connection& source, Connection& target, const MigrationSettings& settings)
{
    // One read of the source from start to end, with other writers kept out meanwhile.
    source.startTransaction();
    struct SourceRelease {
        Connection& source;
        ~SourceRelease()
        {
            try {
                source.rollback();
            } catch (const EngineError&) {
            }
        }
    } release{source};

    const QList<SourceTable> tables = describeSource(source);
    QMap<QString, data::TableDone> done = prepareTarget(target, settings.target);
    const bool resumed = settings.target.mode == TargetMode::Resume && data::copyInProgress(target).has_value();
    if (resumed) {
        // A table done stands only while the source still holds the rows it copied, value for value (read
        // again, in this same read of the source); one the source changed since is made again.
        QStringList changed;
        for (const SourceTable& table : tables) {
            const auto it = done.constFind(table.info.name);
            if (it != done.cend() && (it->rows != table.rows || it->fingerprint != fingerprintOf(source, table))) {
                changed.append(table.info.name);
                done.remove(table.info.name);
            }
        }
        if (!changed.isEmpty() && settings.notice)
            settings.notice(u"A origem mudou desde a cópia interrompida em: %1. Estas tabelas são copiadas de novo; "
                            u"as outras completas ficam como estão."_s.arg(changed.join(u", "_s)));
        // A server may give back the names in small letters: they are compared as the dialect does.
        QStringList kept;
        for (auto it = done.cbegin(); it != done.cend(); ++it)
            kept.append(it.key().toLower());
        for (const QString& name : target.backend().tableNames())
            if (!data::isCopyMarkTable(name) && !kept.contains(name.toLower()))
                target.execute(u"drop table "_s + localName(name));
    } else {
        data::markCopyStarted(target, u"klv-migrate"_s,
                              settings.sourceShown.isEmpty() ? source.location() : settings.sourceShown,
                              QDateTime::currentDateTime());
    }

    QList<TableCount> counts;
    QStringList existing;
    for (const QString& name : target.backend().tableNames())
        existing.append(name.toLower());
    QStringList made;
    bool allMatch = true;
    for (int t = 0; t < tables.size(); ++t) {
        const SourceTable& table = tables[t];
        const QString& name = table.info.name;
        if (resumed && done.contains(name)) {
            counts.append({name, table.rows, countRows(target, name)});
            allMatch = allMatch && counts.back().matches();
            continue;
        }
        try {
            // A table the target already has is empty (refused otherwise): it is made again as the source has it.
            QStringList create;
            if (existing.contains(name.toLower()))
                create.append(u"drop table "_s + localName(name));
            create.append(createTableStatement(table.info));
            made.append(name);
            runInTransaction(target, create);
            const std::optional<TableInfo> madeInfo = target.backend().describeTable(name);
            if (!madeInfo)
                throw EngineError(u"A tabela não ficou no destino."_s);
            checkSameColumns(table.info, *madeInfo);

            TableCopy copy(source, target, table, *madeInfo, settings,
                           {name, t + 1, int(tables.size()), 0, table.rows});
            copy.run();
            // Indexes are built once the rows are in, which is quicker than keeping them up to date row by row.
            runInTransaction(target, createIndexStatements(table.info));
            target.backend().followAutoIncrement(madeInfo->name, table.nextNumber);
            counts.append({name, table.rows, countRows(target, madeInfo->name)});
            // A table is done once its rows are counted equal; a different count keeps the copy marked.
            if (counts.back().matches())
                data::markTableCopied(target, name, {table.rows, copy.fingerprint()});
            else
                allMatch = false;
        } catch (const EngineError& error) {
            if (target.inTransaction()) {
                try {
                    target.rollback();
                } catch (const EngineError&) {
                }
            }
            bool cleaned = true;
            for (auto it = made.crbegin(); it != made.crend(); ++it) {
                try {
                    if (target.backend().describeTable(*it))
                        target.execute(u"drop table "_s + localName(*it));
                } catch (const EngineError&) {
                    cleaned = false;
                }
            }
            // A resumed copy keeps what it had done, and its mark, for the next resume.
            if (cleaned && !resumed) {
                try {
                    data::clearCopyMark(target);
                } catch (const EngineError&) {
                    cleaned = false;
                }
            }
            const QString outcome =
                !cleaned ? u"Não foi possível apagar do destino o que já tinha sido copiado; o destino fica marcado "
                           u"como cópia por acabar: continue-a com %1, ou apague-a com %2."_s.arg(
                               QString(settings.target.command).replace(u"{mode}"_s, u"--resume"_s),
                               QString(settings.target.command).replace(u"{mode}"_s, u"--replace"_s))
                : resumed ? u"As tabelas completas ficaram no destino; pode continuar a cópia de novo com --resume."_s
                          : u"As tabelas que a cópia criou no destino foram apagadas; pode tentar de novo."_s;
            throw MigrationFailed(name, u"A cópia falhou na tabela %1: %2\n%3"_s.arg(name, error.message(), outcome));
        }
    }
    // A practice kept without the sibling product may lack the reference tables; its copy gets them
    // empty, as a new practice does, so that it runs on its own.
    try {
        if (target.tableExists(u"Klvid"_s))
            data::createReferenceTables(target);
    } catch (const EngineError& error) {
        throw MigrationFailed(u"MEDICO"_s, u"Não foi possível criar no destino as tabelas dos médicos, exames e "
                                           u"convenções: %1"_s.arg(error.message()));
    }
    // Every table checked: the target is a whole practice.
    if (allMatch)
        data::clearCopyMark(target);
    return counts;
}

} // namespace tools
