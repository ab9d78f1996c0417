// The mailing export's selection: the range conditions of the chosen fields as one filter text.
#pragma once

#include <QList>
#include <QString>

namespace engine {
struct TableInfo;
}

namespace mailing {

struct MailingCondition {
    QString label;
    QString field;
    QString from; // "entre...": the field >= this text
    QString to;   // "e...": the field <= this text
};

// "NOME>='A' AND NOME<='D' AND SEXO>='F' AND SEXO<='F'": each typed cell between single quotes, as typed.
QString mailingFilterText(const QList<MailingCondition>& conditions);

// Refuses, with an engine::EngineError naming the field's label, a condition the engine cannot take as
// one comparison of that field with that text: a quote in the cell, a value that does not fit the
// field, a field that cannot be compared (the notes).
void checkMailingConditions(const QList<MailingCondition>& conditions, const engine::TableInfo& table);

} // namespace mailing
