// Conversion of Paradox values to the practice's column types.
#include "paradox/ColumnFit.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cmath>

using namespace Qt::StringLiterals;

namespace paradox {

namespace {

using engine::FieldType;

// The value is null, so nothing is written; the reason travels in problem.
Fitted refused(const QString& why)
{
    return {QVariant(), why};
}

// Gives the text of a value bound for a text or memo column. Booleans become True/False and dates
// are day first with dashes. Doubles keep up to 15 significant digits, so 0.1 prints as 0.1.
QString asText(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Bool: return value.toBool() ? u"True"_s : u"False"_s;
    case QMetaType::QDate: return value.toDate().toString(u"dd-MM-yyyy"_s);
    case QMetaType::QTime: return value.toTime().toString(u"HH:mm:ss"_s);
    case QMetaType::QDateTime: return value.toDateTime().toString(u"dd-MM-yyyy HH:mm:ss"_s);
    case QMetaType::Double: return QString::number(value.toDouble(), 'g', 15);
    default: return value.toString();
    }
}

// Integer columns accept qint64, and bool as 1 or 0. A double is accepted only when it has no
// fraction and its magnitude is at most 9e15. Text is accepted only when, trimmed, it parses as a
// whole number: " 42 " gives 42, while "4.2" is refused. The number is then checked against the
// range the engine gives for this column type.
Fitted integer(const QVariant& value, FieldType type)
{
    qint64 number = 0;
    switch (value.metaType().id()) {
    case QMetaType::LongLong: number = value.toLongLong(); break;
    case QMetaType::Bool: number = value.toBool() ? 1 : 0; break;
    case QMetaType::Double: {
        const double d = value.toDouble();
        // 3.0 passes as 3; 3.5 fails the trunc test.
        if (d != std::trunc(d) || std::fabs(d) > 9e15)
            return refused(u"o número %1 não é inteiro"_s.arg(d));
        number = qint64(d);
        break;
    }
    case QMetaType::QString: {
        bool ok = false;
        number = value.toString().trimmed().toLongLong(&ok);
        if (!ok)
            return refused(u"o texto «%1» não é um número"_s.arg(value.toString()));
        break;
    }
    // Dates, times, byte arrays and any other type never go into a number column.
    default: return refused(u"um valor de outro tipo não cabe num campo numérico"_s);
    }
    if (number < engine::integerMinimum(type) || number > engine::integerMaximum(type))
        return refused(u"o número %1 está fora do que o campo guarda (%2 a %3)"_s.arg(number)
                           .arg(engine::integerMinimum(type))
                           .arg(engine::integerMaximum(type)));
    return {number, {}};
}

} // namespace

Fitted fitToColumn(const QVariant& value, FieldType type, int size)
{
    // A null or invalid input gives an empty Fitted: a null value with no problem, so an empty
    // source field stays empty and nothing is reported.
    if (value.isNull() || !value.isValid())
        return {};
    const int kind = value.metaType().id();
    switch (type) {
    case FieldType::String: {
        const QString text = asText(value);
        // A size of 0 or less means no limit. A 12-character text for a 10-character column keeps
        // its first 10 characters and reports 12 and 10; the cut value is still written.
        if (size > 0 && text.size() > size)
            return {text.left(size), u"texto de %1 caracteres cortado aos %2 do campo"_s.arg(text.size()).arg(size)};
        return {text, {}};
    }
    case FieldType::Memo:
        // Bytes going into a memo are read as Latin-1, one character per byte.
        if (kind == QMetaType::QByteArray)
            return {QString::fromLatin1(value.toByteArray()), {}};
        return {asText(value), {}};
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc: return integer(value, type);
    case FieldType::Float:
        // A qint64 widens to double. Text may use a decimal comma, so " 3,5 " gives 3.5.
        if (kind == QMetaType::Double || kind == QMetaType::LongLong)
            return {value.toDouble(), {}};
        if (kind == QMetaType::QString) {
            bool ok = false;
            const double d = value.toString().trimmed().replace(u',', u'.').toDouble(&ok);
            return ok ? Fitted{d, {}} : refused(u"o texto «%1» não é um número"_s.arg(value.toString()));
        }
        return refused(u"um valor de outro tipo não cabe num campo numérico"_s);
    case FieldType::DateTime:
        if (kind == QMetaType::QDateTime)
            return {value, {}};
        if (kind == QMetaType::QDate)
            return {QDateTime(value.toDate(), QTime(0, 0)), {}};
        return refused(u"o valor não é uma data"_s);
    case FieldType::Date:
        if (kind == QMetaType::QDate)
            return {value, {}};
        if (kind == QMetaType::QDateTime)
            return {value.toDateTime().date(), {}};
        return refused(u"o valor não é uma data"_s);
    case FieldType::Time:
        if (kind == QMetaType::QTime)
            return {value, {}};
        if (kind == QMetaType::QDateTime)
            return {value.toDateTime().time(), {}};
        return refused(u"o valor não é uma hora"_s);
    case FieldType::Boolean:
        if (kind == QMetaType::Bool)
            return {value, {}};
        // Text counts only when it is True or False in any case, matching what asText writes;
        // other text falls through. An integer counts as true when it is non-zero.
        if (kind == QMetaType::QString) {
            const QString text = value.toString().trimmed();
            if (text.compare(u"True"_s, Qt::CaseInsensitive) == 0)
                return {true, {}};
            if (text.compare(u"False"_s, Qt::CaseInsensitive) == 0)
                return {false, {}};
        }
        if (kind == QMetaType::LongLong)
            return {value.toLongLong() != 0, {}};
        return refused(u"o valor «%1» não é verdadeiro nem falso"_s.arg(asText(value)));
    case FieldType::Graphic:
    case FieldType::Blob:
        if (kind == QMetaType::QByteArray)
            return {value, {}};
        // Anything that is not bytes is stored as the UTF-8 bytes of its text.
        return {asText(value).toUtf8(), {}};
    case FieldType::Unknown: break;
    }
    // Reached only for Unknown, the one case that breaks out of the switch.
    return refused(u"o campo do destino é de um tipo desconhecido"_s);
}

} // namespace paradox
