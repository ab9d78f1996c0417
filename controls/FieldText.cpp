// Formatting of field values of any row, following the field's own rules for its current row.
#include "controls/FieldText.h"

#include "controls/EditMask.h"
#include "engine/EngineError.h"

#include <QLocale>
#include <QRegularExpression>

using namespace Qt::StringLiterals;
using engine::FieldType;

namespace controls {

namespace {

// Turns field values read from any row into the texts the field would show or take. asDateTime
// brings dates, times, date-times and regional strings to one QDateTime, putting a time alone on a
// fixed base date. editText gives the typed form, and displayText first tries the display format,
// the binary placeholders or the string's edit mask before falling back to editText. setTypedText
// writes input, removing a euro sign and dotted thousand groups from numbers. currentDisplayText
// and currentEditText read the current row and turn engine errors into empty text.
QDateTime asDateTime(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::QDateTime: return value.toDateTime();
    case QMetaType::QDate: return value.toDate().startOfDay();
    case QMetaType::QTime: return QDateTime(QDate(1899, 12, 30), value.toTime());
    case QMetaType::QString: return engine::parseRegionalDateTime(value.toString());
    default: return QDateTime();
    }
}

// The date as the field shows it (its display format when that holds only a date, "dd-mm-yyyy"), so that
// the grid and the editors write dates alike; the regional short date otherwise.
QString dateText(const engine::Field& field, const QDate& date)
{
    const QString& format = field.attributes().displayFormat;
    // Only d, m, y and the separators / . - and space may appear: "dd/mm/yyyy" matches, while
    // "dd/mm/yyyy hh:nn" does not, because of h, n and the colon.
    static const QRegularExpression dateOnly(u"^[dmy/.\\- ]+$"_s, QRegularExpression::CaseInsensitiveOption);
    // An empty display format also falls through to the regional short date.
    if (!format.isEmpty() && dateOnly.match(format).hasMatch())
        return engine::formatDateTime(date.startOfDay(), format);
    return engine::regionalDateText(date);
}

} // namespace

QString editText(const engine::Field& field, const QVariant& value)
{
    // A null or invalid value gives empty text for every field type.
    if (value.isNull() || !value.isValid())
        return QString();
    switch (field.type()) {
    case FieldType::Float: {
        // Up to 15 significant digits and no group separator, so the text can be typed back: in a
        // locale with a decimal comma, 1250.5 gives "1250,5".
        QLocale locale;
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        return locale.toString(value.toDouble(), 'g', 15);
    }
    case FieldType::DateTime: {
        const QDateTime moment = asDateTime(value);
        const QString date = dateText(field, moment.date());
        // A time of exactly midnight is left out, so a date-only value stored in a date-time field
        // shows just the date.
        return moment.time() == QTime(0, 0) ? date : date + u' ' + moment.time().toString(u"HH:mm:ss"_s);
    }
    case FieldType::Date: return dateText(field, asDateTime(value).date());
    case FieldType::Time: return asDateTime(value).time().toString(u"HH:mm:ss"_s);
    case FieldType::Boolean: return value.toBool() ? u"True"_s : u"False"_s;
    case FieldType::Graphic:
    // The raw bytes are read as Latin-1, one character per byte.
    case FieldType::Blob: return QString::fromLatin1(value.toByteArray());
    default: return value.toString();
    }
}

QString displayText(const engine::Field& field, const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return QString();
    const engine::FieldAttributes& attributes = field.attributes();
    switch (field.type()) {
    case FieldType::Graphic: return u"(GRAPHIC)"_s;
    case FieldType::Blob: return u"(BLOB)"_s;
    case FieldType::Float:
        if (!attributes.displayFormat.isEmpty())
            return engine::formatNumber(value.toDouble(), attributes.displayFormat);
        break;
    case FieldType::DateTime:
    case FieldType::Date:
    case FieldType::Time:
        if (!attributes.displayFormat.isEmpty())
            return engine::formatDateTime(asDateTime(value), attributes.displayFormat);
        break;
    case FieldType::String:
        if (!attributes.editMask.isEmpty())
            return EditMask(attributes.editMask).shown(value.toString());
        break;
    default: break;
    }
    // Types without a format rule, or formats left empty, end up in the typed form.
    return editText(field, value);
}

void setTypedText(engine::Field& field, const QString& text)
{
    // Only Float, SmallInt and Integer take the number clean-up; every other type gets the text
    // unchanged.
    const bool number =
        field.type() == FieldType::Float || field.type() == FieldType::SmallInt || field.type() == FieldType::Integer;
    if (!number) {
        field.setAsString(text);
        return;
    }
    QString typed = text.trimmed();
    // A euro sign is removed only from a Float, and only at the start or end of the text.
    if (field.type() == FieldType::Float && (typed.startsWith(u'€') || typed.endsWith(u'€')))
        typed = typed.remove(u'€').trimmed();
    // Thousands in groups of three after full stops; a decimal comma may follow.
    static const QRegularExpression grouped(u"^[+-]?\\d{1,3}(\\.\\d{3})+(,\\d*)?$"_s);
    // "-1.250,75" matches, so the dots go and "-1250,75" is written; "1.25" does not match,
    // because its group is not three digits, and is written as typed.
    if (grouped.match(typed).hasMatch())
        typed.remove(u'.');
    field.setAsString(typed);
}

QString currentDisplayText(const engine::Field* field)
{
    if (!field)
        return QString();
    try {
        // Binary types other than Memo go through displayText to get the placeholder, while Memo
        // uses the field's own text.
        if (engine::isBlobType(field->type()) && field->type() != FieldType::Memo)
            return displayText(*field, field->value());
        return field->displayText();
    } catch (const engine::EngineError&) {
        return QString();
    }
}

QString currentEditText(const engine::Field* field)
{
    if (!field)
        return QString();
    try {
        // Dates are written as editText forms them, so this box and the grid give the same text.
        if (field->type() == FieldType::DateTime || field->type() == FieldType::Date)
            return editText(*field, field->value()); // as the grid writes it
        return field->asString();
    } catch (const engine::EngineError&) {
        return QString();
    }
}

} // namespace controls
