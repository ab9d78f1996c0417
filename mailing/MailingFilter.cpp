// Building and checking the filter text of the mailing export.
#include "mailing/MailingFilter.h"

#include "engine/EngineError.h"
#include "engine/Filter.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace mailing {

namespace {

// Column, operator and text are joined with no spaces, the text between single quotes: NOME, >=
// and A give NOME>='A'.
QString comparison(const QString& field, const QString& op, const QString& text)
{
    return field + op + u'\'' + text + u'\'';
}

void checkOne(const MailingCondition& condition, const QString& column, const QString& op, const QString& text,
              const engine::TableInfo& table)
{
    // Every refusal names the condition's label, the name the user sees, rather than the column.
    auto refuse = [&condition](const QString& reason) {
        return engine::EngineError(
            u"A condição de selecção de «%1» não pode ser usada:\n%2"_s.arg(condition.label, reason));
    };
    // A quote would end the value early and let the rest of the cell read as more conditions.
    if (text.contains(u'\''))
        throw refuse(u"o valor «%1» contém uma plica (')."_s.arg(text));
    std::unique_ptr<engine::FilterNode> node;
    try {
        // Parses the very text that mailingFilterText builds for this cell, so a cell that passes
        // here reads the same way in the export. A parse error's message becomes the reason.
        node = engine::parseFilter(comparison(column, op, text), table);
    } catch (const engine::EngineError& error) {
        throw refuse(error.message());
    }
    // A cell that parses into anything other than one comparison of this same column is refused.
    if (node->kind != engine::FilterNode::Comparison || node->column.compare(column, Qt::CaseInsensitive) != 0)
        throw refuse(u"o valor «%1» não é um valor do campo."_s.arg(text));
}

} // namespace

// Each condition gives up to two comparisons, and none when both cells are empty. With no cell
// filled, the result is an empty text.
QString mailingFilterText(const QList<MailingCondition>& conditions)
{
    QStringList parts;
    for (const MailingCondition& condition : conditions) {
        if (!condition.from.isEmpty())
            parts.append(comparison(condition.field, u">="_s, condition.from));
        if (!condition.to.isEmpty())
            parts.append(comparison(condition.field, u"<="_s, condition.to));
    }
    return parts.join(u" AND "_s);
}

void checkMailingConditions(const QList<MailingCondition>& conditions, const engine::TableInfo& table)
{
    for (const MailingCondition& condition : conditions) {
        if (!condition.from.isEmpty())
            checkOne(condition, condition.field, u">="_s, condition.from, table);
        if (!condition.to.isEmpty())
            checkOne(condition, condition.field, u"<="_s, condition.to, table);
    }
}

} // namespace mailing
