// The texts of the agenda list.
#include "schedule/AgendaText.h"

using namespace Qt::StringLiterals;

namespace schedule {

QString agendaItemText(const QString& hora, const QString& nomeag, const QString& descricao, const QString& notasag)
{
    // A stored empty text is no note, as a null one.
    const QString notes = notasag.isEmpty() ? QString() : u"  [ "_s + notasag + u" ]"_s;
    return u"[ "_s + hora + u" ] "_s + nomeag + u" - "_s + descricao + notes;
}

Qt::CheckState agendaCheckState(const QString& estado)
{
    if (estado == u"C")
        return Qt::Checked;
    if (estado == u"F")
        return Qt::PartiallyChecked;
    return Qt::Unchecked;
}

QString patientNameOfItem(const QString& itemText)
{
    const qsizetype bracket = itemText.indexOf(u']');
    const qsizetype start = bracket + 1;
    const qsizetype dash = itemText.indexOf(u'-', start);
    return itemText.mid(start, dash < 0 ? -1 : dash - start).trimmed();
}

} // namespace schedule
