// The mark of a copy in progress: a table of its own in the target, one row for the copy and one per table done.
#include "data/CopyInProgress.h"

#include "engine/Connection.h"
#include "engine/Location.h"

#include <QDir>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace data {

namespace {

// Every statement in this file names the mark table unquoted through this one string.
const QString Table = QString::fromUtf16(copyMarkTable);

// A location as the shell reads it: between single quotes when it holds anything but plain characters.
QString shellWord(const QString& text)
{
    // Characters the shell takes literally; any other character, such as a space, a quote or '$',
    // forces quoting.
    static const QString plain = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._-:@%+="_s;
    // An empty text falls through to quoting and becomes '', so it still stays one word.
    if (!text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return plain.contains(c); }))
        return text;
    // A quote cannot be escaped inside single quotes, so each ' becomes '\'' (close, escaped
    // quote, reopen); e.g. O'Brien becomes 'O'\''Brien'.
    return u'\'' + QString(text).replace(u"'"_s, u"'\\''"_s) + u'\'';
}

// The statements in a transaction of their own, unless the caller holds one.
void run(engine::Connection& target, const QList<std::pair<QString, QVariantList>>& statements)
{
    // When the caller already holds a transaction, nothing is committed or rolled back here: the
    // caller's own commit or rollback decides.
    const bool own = !target.inTransaction();
    if (own)
        target.startTransaction();
    try {
        for (const auto& [statement, params] : statements)
            target.execute(statement, params);
        if (own)
            target.commit();
    } catch (...) {
        if (own)
            target.rollback();
        throw;
    }
}

} // namespace

bool isCopyMarkTable(const QString& storedName)
{
    return storedName.compare(Table, Qt::CaseInsensitive) == 0;
}

std::optional<CopyMark> copyInProgress(engine::Connection& target)
{
    if (!target.tableExists(Table))
        return std::nullopt;
    CopyMark mark;
    // The row with an empty tabela is the copy's own row; each other row is a table already done,
    // keyed by its name. If several rows share a key, the last one read wins.
    for (const QVariantList& row :
         target.select(u"select tabela, registos, ferramenta, origem, inicio, impressao from "_s + Table)) {
        const QString table = row[0].toString();
        if (table.isEmpty()) {
            mark.tool = row[2].toString();
            mark.source = row[3].toString();
            mark.started = row[4].toDateTime();
        } else {
            mark.tablesDone.insert(table, {row[1].toLongLong(), row[5].toString()});
        }
    }
    return mark;
}

void markCopyStarted(engine::Connection& target, const QString& tool, const QString& source, const QDateTime& started)
{
    // The mark and its first row together, so that no mark is ever without the copy it stands for.
    target.startTransaction();
    try {
        target.execute(u"create table "_s + Table
                       + u" (tabela char(128), registos integer, ferramenta char(40), origem memo, inicio timestamp, "_s
                         u"impressao char(64))"_s);
        // The copy's row is recognised by its empty tabela, which copyInProgress reads back as the
        // copy itself.
        target.execute(u"insert into "_s + Table + u" (tabela, ferramenta, origem, inicio) values ('', :f, :o, :i)"_s,
                       {tool, source, started});
        target.commit();
    } catch (...) {
        target.rollback();
        throw;
    }
}

void markTableCopied(engine::Connection& target, const QString& table, const TableDone& done)
{
    // Deleting before inserting keeps one row per table, so marking a table again replaces its
    // earlier count and fingerprint.
    run(target, {{u"delete from "_s + Table + u" where tabela = :t"_s, {table}},
                 {u"insert into "_s + Table + u" (tabela, registos, impressao) values (:t, :r, :i)"_s,
                  {table, done.rows, done.fingerprint}}});
}

void clearCopyMark(engine::Connection& target)
{
    // Without a mark table nothing runs, so clearing twice is harmless.
    if (target.tableExists(Table))
        run(target, {{u"drop table "_s + Table, {}}});
}

QString TableRows::text() const
{
    // Only exactly 1 takes the singular; tablesWithRows never yields 0, since it keeps only tables
    // with rows.
    return rows == 1 ? u"%1 (1 registo)"_s.arg(table) : u"%1 (%2 registos)"_s.arg(table).arg(rows);
}

QList<TableRows> tablesWithRows(engine::Connection& target)
{
    engine::Backend& backend = target.backend();
    QList<TableRows> full;
    // Counts every table except the mark table, stepping each count statement once and resetting
    // it. A list with no entries means the target holds no rows at all.
    for (const QString& name : backend.tableNames()) {
        if (isCopyMarkTable(name))
            continue;
        auto count = backend.prepare(u"SELECT count(*) FROM "_s + backend.quoteIdentifier(name));
        const qint64 rows = count->next() ? count->integerValue(0) : 0;
        count->reset();
        if (rows > 0)
            full.append({name, rows});
    }
    return full;
}

QString copyInProgressMessage(const CopyMark& mark, const QString& location)
{
    // Server locations are shown as given and file paths with native separators, while the command
    // lines get the location shell-quoted as given.
    const QString shown = engine::isServerLocation(location) ? location : QDir::toNativeSeparators(location);
    const QString tool = mark.tool.isEmpty() ? u"klv-migrate"_s : mark.tool;
    // If the copy's row lacks a tool or a source, the default tool name and the placeholder ORIGEM
    // stand in, and the user has to replace the placeholder.
    const QString from = mark.source.isEmpty() ? u"ORIGEM"_s : shellWord(mark.source);
    return u"A base de dados «%1» é uma cópia que não chegou ao fim (%2 de «%3», começada em %4): faltam-lhe "
           u"registos, por isso o KLV não a abre.\r\r"
           u"Para acabar a cópia:\r    %2 --resume %5 %6\r"
           u"Para a apagar e copiar tudo de novo:\r    %2 --replace %5 %6"_s.arg(
               shown, tool, mark.source, mark.started.toString(u"dd/MM/yyyy HH:mm"_s), from, shellWord(location));
}

} // namespace data
