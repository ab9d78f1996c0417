// Messages for refused typed values: the control's caption and what the field expects.
#include "controls/TypedValueError.h"

#include "engine/Field.h"
#include "engine/FieldType.h"

#include <QLabel>
#include <QLocale>

using namespace Qt::StringLiterals;
using engine::FieldType;

namespace controls {

// Builds one sentence from the trimmed typed text, the caption and a hint chosen by the field's
// type. The hints use the default QLocale, so the sample number and date follow the user's
// regional separators and date order.
QString typedValueError(const engine::Field& field, const QString& typed, const QString& caption)
{
    const QLocale locale;
    QString expected;
    switch (field.type()) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc:
        // The three integer types share one hint whose range comes from engine::integerMinimum and
        // integerMaximum for that exact type, so each type names its own range.
        expected =
            u"escreva um número inteiro entre %1 e %2"_s.arg(QString::number(engine::integerMinimum(field.type())),
                                                             QString::number(engine::integerMaximum(field.type())));
        break;
    case FieldType::Float:
        expected = u"escreva um número, por exemplo %1"_s.arg(locale.toString(1250.5, 'f', 2));
        break;
    case FieldType::Date:
        expected =
            u"escreva uma data, por exemplo %1"_s.arg(locale.toString(QDate(2026, 12, 31), QLocale::ShortFormat));
        break;
    case FieldType::DateTime:
        expected = u"escreva uma data, por exemplo %1, e se quiser a hora"_s.arg(
            locale.toString(QDate(2026, 12, 31), QLocale::ShortFormat));
        break;
    case FieldType::Time: expected = u"escreva uma hora, por exemplo 09:30"_s; break;
    // Every other field type gets a generic request to correct the value.
    default: expected = u"corrija o valor escrito"_s; break;
    }
    return u"«%1» não é válido em «%2»: %3."_s.arg(typed.trimmed(), caption, expected);
}

// Searches the control's whole top-level window for a label whose buddy is this control. The first
// such label whose text is non-empty after cleanup wins.
QString controlCaption(const QWidget& control, const engine::Field* field)
{
    for (const QLabel* label : control.window()->findChildren<QLabel*>()) {
        if (label->buddy() == &control) {
            QString text = label->text().trimmed();
            // Dropping '&' removes mnemonic markers and the trailing colon is chopped, e.g.
            // "&Nome:" becomes "Nome".
            text.remove(u'&');
            if (text.endsWith(u':'))
                text.chop(1);
            if (!text.isEmpty())
                return text;
        }
    }
    if (!control.statusTip().isEmpty())
        return control.statusTip().trimmed();
    // With no label and no status tip, the field's display label is used; with no field either,
    // the caption is empty.
    return field ? field->displayLabel() : QString();
}

} // namespace controls
