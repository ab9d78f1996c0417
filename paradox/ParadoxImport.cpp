// Import of a folder of Paradox tables into a practice, table by table, in one transaction.
#include "paradox/ParadoxImport.h"

#include "data/CopyInProgress.h"
#include "data/SchemaCreation.h"
#include "data/TableDefinitions.h"
#include "engine/Connection.h"
#include "paradox/ColumnFit.h"
#include "paradox/FieldValues.h"
#include "paradox/MemoFile.h"
#include "paradox/ParadoxTable.h"
#include "paradox/TablePlan.h"

#include <QDir>
#include <QFileInfo>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace paradox {

namespace {

using engine::Backend;
using engine::BackendStatement;
using engine::ColumnInfo;
using engine::Connection;
using engine::EngineError;
using engine::FieldType;

// Progress is reported every 500 records, and once at the start and once at the end of each table.
constexpr int ProgressRows = 500;

// One .DB file of the folder. table is null when the file could not be opened, and openProblem
// then says why.
struct SourceTable {
    QString file;
    QString name;
    std::unique_ptr<ParadoxTable> table;
    QString openProblem;
};

// Reads one table's records and writes them to the target.
class TableCopy {
public:
    TableCopy(SourceTable& source, Connection& target, const ImportSettings& settings, ImportResult& result,
              ImportProgress progress)
        : m_source(source), m_target(target), m_settings(settings), m_result(result), m_progress(std::move(progress))
    {
    }

    // made is the table as the target describes it after creation; its columns, not the source's
    // fields, decide what is inserted.
    TableImport run(const engine::TableInfo& made)
    {
        ParadoxTable& table = *m_source.table;
        TableImport counts{QFileInfo(m_source.file).fileName(), m_source.name, table.recordCount(), 0, 0};
        // Target columns that a source field fills, and the field that fills each.
        struct Column {
            ColumnInfo info;
            int field;
        };
        QList<Column> columns;
        // Columns are matched to fields by name, ignoring case. A target column with no field of
        // that name is left out of the INSERT, and a field with no column is never read.
        for (const ColumnInfo& column : made.columns)
            for (int f = 0; f < table.fields().size(); ++f)
                if (table.fields()[f].name.compare(column.name, Qt::CaseInsensitive) == 0) {
                    columns.append({column, f});
                    break;
                }
        Backend& to = m_target.backend();
        QStringList names;
        QStringList markers;
        for (const Column& column : std::as_const(columns)) {
            names.append(to.quoteIdentifier(column.info.name));
            markers.append(u"?"_s);
        }
        // One prepared INSERT serves every record. Values are bound by position c, in the order of
        // names, then the statement is stepped and reset.
        std::unique_ptr<BackendStatement> insert =
            to.prepare(u"INSERT INTO "_s + to.quoteIdentifier(made.name) + u" ("_s + names.join(u", "_s)
                       + u") VALUES ("_s + markers.join(u", "_s) + u')');

        const QString memoPath = memoFileOf(m_source.file);
        // The MemoFile is opened once per table and lives until run returns; values keeps its
        // address and reads through it.
        MemoFile memos(memoPath, table.isEncrypted());
        FieldValues values(table.codePage(), &memos);
        QByteArray record;
        m_progress.total = counts.sourceRows;
        report(0);
        for (int position = 0; position < table.recordCount(); ++position) {
            if (position % ProgressRows == 0)
                report(position);
            // An unreadable record is reported by its 1-based number and skipped, and the copy
            // goes on with the next record.
            if (!table.readRecord(position, record)) {
                const QString why = table.takeMessages();
                problem(position + 1, QString(),
                        u"registo ilegível (bloco danificado)%1"_s.arg(why.isEmpty() ? QString() : u": "_s + why));
                continue;
            }
            bool writable = true;
            // The loop stops at the first required column that cannot be filled, and that record
            // is then not written.
            for (int c = 0; c < columns.size() && writable; ++c) {
                const ColumnInfo& column = columns[c].info;
                const ParadoxField& field = table.fields()[columns[c].field];
                const SourceValue read = values.read(field, record);
                Fitted fitted;
                // A read problem takes the place of fitting: the value stays null, and the reason
                // goes through the same checks as a fitting problem.
                if (!read.problem.isEmpty())
                    fitted.problem = read.problem;
                else
                    fitted = fitToColumn(read.value, column.type, column.size);
                // Only a null value in a NOT NULL column is handled here; nulls in other columns
                // are bound as null.
                if (fitted.value.isNull() && column.notNull) {
                    // A required text stays empty; a required number or date cannot be made up.
                    if (fitted.problem.isEmpty()
                        && (column.type == FieldType::String || column.type == FieldType::Memo)) {
                        fitted.value = QString(u""_s);
                    } else {
                        problem(position + 1, field.name,
                                u"registo não escrito: o campo é obrigatório e %1"_s.arg(
                                    fitted.problem.isEmpty() ? u"está vazio"_s : fitted.problem));
                        writable = false;
                        continue;
                    }
                }
                // A value that goes in with a problem, such as cut text or a null where null is
                // allowed, counts as a refused field, and the record is still written.
                if (!fitted.problem.isEmpty()) {
                    ++counts.refusedFields;
                    problem(position + 1, field.name, fitted.problem);
                }
                insert->bind(c, to.encode(fitted.value, column.type));
            }
            if (!writable)
                continue;
            // The statement is stepped until next() is false, then reset so that it can take the
            // next record's bindings.
            while (insert->next()) {
            }
            insert->reset();
            // writtenRows counts the records inserted, which can be fewer than sourceRows.
            ++counts.writtenRows;
        }
        // The last report gives the full count, even when some records were skipped.
        report(table.recordCount());
        return counts;
    }

private:
    // Finds the .MB file beside the .DB that has the same base name in any case, so PAC.DB pairs
    // with pac.mb. Empty when there is none; MemoFile then reports long values as missing.
    static QString memoFileOf(const QString& file)
    {
        const QFileInfo info(file);
        const QDir dir = info.dir();
        for (const QString& entry : dir.entryList(QDir::Files))
            if (QFileInfo(entry).completeBaseName().compare(info.completeBaseName(), Qt::CaseInsensitive) == 0
                && QFileInfo(entry).suffix().compare(u"MB"_s, Qt::CaseInsensitive) == 0)
                return dir.filePath(entry);
        return QString();
    }

    // Each problem goes into the result and, when a callback is set, to the caller as it happens.
    void problem(int row, const QString& field, const QString& reason)
    {
        const ImportProblem line{m_source.name, row, field, reason};
        m_result.problems.append(line);
        if (m_settings.problem)
            m_settings.problem(line);
    }

    void report(qint64 read)
    {
        if (!m_settings.progress)
            return;
        m_progress.read = read;
        m_settings.progress(m_progress);
    }

    SourceTable& m_source;
    Connection& m_target;
    const ImportSettings& m_settings;
    ImportResult& m_result;
    ImportProgress m_progress;
};

// The table's position in the system's list; a name the list lacks sorts after every known one.
int systemOrder(const QString& name)
{
    const QList<data::TableDefinition>& tables = data::systemTables();
    for (int i = 0; i < tables.size(); ++i)
        if (tables[i].name == name)
            return i;
    return int(tables.size());
}

// Asks for the password of each encrypted table, trying first the one that opened another.
void unlock(std::vector<SourceTable>& tables, const ImportSettings& settings)
{
    // known holds the last password that opened a table. Later tables try it first, so a password
    // shared by several tables is asked for once.
    QString known;
    for (SourceTable& source : tables) {
        if (!source.table || !source.table->isEncrypted())
            continue;
        if (!known.isEmpty() && source.table->acceptsPassword(known))
            continue;
        bool again = false;
        for (;;) {
            // Without a password callback, given is empty and the import is refused at once. again
            // tells the callback that the previous answer failed.
            const std::optional<QString> given =
                settings.password ? settings.password(source.file, again) : std::optional<QString>();
            // Giving no password ends the whole import before the target is checked or touched.
            if (!given)
                throw ImportRefused(
                    again
                        ? u"A palavra-passe da tabela %1 está errada. Nada foi importado."_s.arg(source.file)
                        : u"A tabela %1 está protegida por palavra-passe e nenhuma foi dada. Nada foi importado."_s.arg(
                            source.file));
            if (source.table->acceptsPassword(*given)) {
                known = *given;
                break;
            }
            again = true;
        }
    }
}

} // namespace

bool ImportResult::complete() const
{
    // True for an empty list.
    for (const TableImport& table : tables)
        if (!table.complete())
            return false;
    return true;
}

QStringList paradoxTables(const QString& folder)
{
    QStringList files;
    for (const QString& entry : QDir(folder).entryList(QDir::Files, QDir::Name))
        if (QFileInfo(entry).suffix().compare(u"DB"_s, Qt::CaseInsensitive) == 0)
            files.append(entry);
    // stable_sort keeps the alphabetical order among tables at the same place, such as all the
    // unknown ones, which come last.
    std::stable_sort(files.begin(), files.end(), [](const QString& a, const QString& b) {
        return systemOrder(tableNameFor(a)) < systemOrder(tableNameFor(b));
    });
    return files;
}

ImportResult importParadox(const QString& folder, Connection& target, const ImportSettings& settings)
{
    if (!QFileInfo(folder).isDir())
        throw ImportRefused(u"A pasta «%1» não existe."_s.arg(QDir::toNativeSeparators(folder)));
    const QStringList files = paradoxTables(folder);
    if (files.isEmpty())
        throw ImportRefused(
            u"A pasta «%1» não tem tabelas Paradox (ficheiros .DB)."_s.arg(QDir::toNativeSeparators(folder)));

    std::vector<SourceTable> tables;
    for (const QString& file : files) {
        SourceTable source{QDir(folder).filePath(file), tableNameFor(file), nullptr, QString()};
        try {
            source.table = std::make_unique<ParadoxTable>(source.file);
        } catch (const ParadoxError& error) {
            source.openProblem = error.message();
        }
        tables.push_back(std::move(source));
    }
    // Passwords are settled before the target is read or changed, so a refused password leaves the
    // target as it was.
    unlock(tables, settings);

    QStringList full;
    // Any table with rows, or a copy left unfinished, counts as a practice already held. Without
    // settings.replace, the import stops here.
    for (const data::TableRows& table : data::tablesWithRows(target))
        full.append(table.text());
    if (data::copyInProgress(target))
        full.append(u"%1 (uma cópia que não chegou ao fim)"_s.arg(QString::fromUtf16(data::copyMarkTable)));
    if (!full.isEmpty() && !settings.replace)
        throw ImportRefused(u"O destino «%1» já tem uma clínica: %2.\nNada foi importado; para a substituir, "
                            u"importe com --replace."_s.arg(target.location(), full.join(u", "_s)));

    ImportResult result;
    QString current;
    // Everything from the drops to the missing tables runs in one transaction; an EngineError
    // rolls all of it back.
    target.startTransaction();
    try {
        // What is there goes: a replaced practice, or the empty tables of a new one, made again here.
        for (const QString& name : target.backend().tableNames())
            target.execute(u"drop table "_s + localName(name));
        for (int t = 0; t < int(tables.size()); ++t) {
            SourceTable& source = tables[t];
            current = source.name;
            // A table that did not open is reported at row 0 with sourceRows -1, and the import
            // goes on without it.
            if (!source.table) {
                const ImportProblem line{source.name, 0, QString(), source.openProblem};
                result.problems.append(line);
                if (settings.problem)
                    settings.problem(line);
                result.tables.append({QFileInfo(source.file).fileName(), source.name, -1, 0, 0});
                continue;
            }
            const TablePlan plan = planTable(source.name, *source.table);
            // Every field that the plan lists as a lookup is reported at row 0 and is not copied.
            for (const QString& field : plan.lookupFields) {
                const ImportProblem line{source.name, 0, field,
                                         u"campo que o KLV calcula a partir de outros: não é guardado"_s};
                result.problems.append(line);
                if (settings.problem)
                    settings.problem(line);
            }
            target.execute(plan.createStatement);
            // The table is read back after creation, so that the copy uses the names and types the
            // target really gave it.
            const std::optional<engine::TableInfo> made = target.describeTable(plan.name);
            if (!made)
                throw EngineError(u"A tabela não ficou no destino."_s);
            TableCopy copy(source, target, settings, result, {source.name, t + 1, int(tables.size()), 0, 0});
            result.tables.append(copy.run(*made));
            // Indexes are created only once the rows are in.
            for (const QString& statement : plan.indexStatements)
                target.execute(statement);
            // The auto-increment resumes one past the source's last number.
            target.backend().followAutoIncrement(made->name, source.table->lastAutoNumber() + 1);
            // The source table is closed as soon as its rows are copied.
            source.table.reset();
        }
        // current is cleared so that a failure in createMissingTables or commit names no table.
        current.clear();
        // Tables the system needs but the folder lacked are created empty, inside the same
        // transaction.
        data::createMissingTables(target);
        target.commit();
    } catch (const EngineError& error) {
        try {
            // A rollback that fails is ignored, so the error reported is still the one that
            // stopped the import.
            target.rollback();
        } catch (const EngineError&) {
        }
        throw ImportFailed(
            current.isEmpty()
                ? u"A importação falhou: %1\nNada ficou no destino; pode importar de novo."_s.arg(error.message())
                : u"A importação falhou na tabela %1: %2\nNada ficou no destino; pode importar de novo."_s.arg(
                    current, error.message()));
    }
    return result;
}

} // namespace paradox
