// The target's state before a copy: its tables with rows, the mark of a copy left half-way, and the refusals.
#include "tools/CopyTarget.h"

#include "engine/Connection.h"
#include "engine/Location.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace tools {

namespace {

// Joins each table's text with commas for the refusal and confirmation messages.
QString listed(const QList<data::TableRows>& tables)
{
    QStringList parts;
    for (const data::TableRows& table : tables)
        parts.append(table.text());
    return parts.join(u", "_s);
}

// A server location is shown as given; a file path is shown with native separators.
QString shownLocation(const QString& location)
{
    return engine::isServerLocation(location) ? location : QDir::toNativeSeparators(location);
}

// Replaces every {mode} in a copy of command. For example, "klv-migrate {mode} A B" with
// "--resume" gives "klv-migrate --resume A B".
QString withMode(const QString& command, const QString& mode)
{
    return QString(command).replace(u"{mode}"_s, mode);
}

} // namespace

QMap<QString, data::TableDone> prepareTarget(engine::Connection& target, const TargetChoice& choice)
{
    const QString where = shownLocation(target.location());
    const std::optional<data::CopyMark> mark = data::copyInProgress(target);
    const QList<data::TableRows> full = data::tablesWithRows(target);
    // Without a mark, any table with rows refuses the copy whatever the mode. An empty target
    // returns an empty map, so the copy does every table.
    if (!mark) {
        if (!full.isEmpty())
            throw TargetRefused(u"O destino «%1» já tem dados: %2.\n"
                                u"A cópia só se faz para uma base de dados vazia; nada foi escrito no destino."_s.arg(
                                    where, listed(full)));
        return {};
    }
    switch (choice.mode) {
    case TargetMode::Empty:
        throw TargetRefused(
            u"O destino «%1» tem uma cópia que não chegou ao fim (de «%2», começada em %3; %4 tabelas completas).\n"
            u"Para a continuar:  %5\nPara a apagar e copiar tudo de novo:  %6\nNada foi escrito no destino."_s
                .arg(where, mark->source, mark->started.toString(u"dd/MM/yyyy HH:mm"_s))
                .arg(mark->tablesDone.size())
                .arg(withMode(choice.command, u"--resume"_s), withMode(choice.command, u"--replace"_s)));
    // Nothing is dropped on resume: the tables the mark lists as done are handed back for the copy
    // to skip.
    case TargetMode::Resume: return mark->tablesDone;
    case TargetMode::Replace: break;
    }
    const QString question =
        full.isEmpty()
            ? u"O destino «%1» tem uma cópia que não chegou ao fim, ainda sem registos. Apagá-la e copiar tudo de novo?"_s
                  .arg(where)
            : u"O destino «%1» tem uma cópia que não chegou ao fim, com: %2.\n"
              u"Apagar estas tabelas e copiar tudo de novo?"_s.arg(where, listed(full));
    // A missing confirm callback counts as a no, so a replace never happens without an explicit
    // yes.
    if (!choice.confirm || !choice.confirm(question))
        throw TargetRefused(u"Nada foi apagado nem copiado."_s);
    // Dropped one by one, each committed: a replace cut short is replaced again.
    for (const QString& name : target.backend().tableNames())
        if (!data::isCopyMarkTable(name))
            target.execute(u"drop table "_s + target.backend().quoteIdentifier(name));
    // The mark is cleared only after every drop. If the run stops earlier, the mark stays and the
    // next run still sees a copy left half-way.
    data::clearCopyMark(target);
    return {};
}

} // namespace tools
