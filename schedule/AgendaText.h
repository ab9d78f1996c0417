// The texts of the agenda list: an appointment's item, its check state, and the patient name in an item.
#pragma once

#include <QString>
#include <Qt>

namespace schedule {

// "[ hora ] nomeag - descricao", followed by "  [ notes ]" when the appointment has notes.
QString agendaItemText(const QString& hora, const QString& nomeag, const QString& descricao, const QString& notasag);

// "C" ticked, "F" greyed, anything else not ticked.
Qt::CheckState agendaCheckState(const QString& estado);

// The patient's name as written in an item: the text after the first "]" up to the first "-" after
// it, trimmed. A name written with a hyphen is cut there.
QString patientNameOfItem(const QString& itemText);

} // namespace schedule
