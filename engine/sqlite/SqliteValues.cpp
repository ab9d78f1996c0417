// The stored forms of the SQLite backend's values.
#include "engine/sqlite/SqliteValues.h"

using namespace Qt::StringLiterals;

namespace engine {

QString sqliteCanonicalDateTime(const QDateTime& value)
{
    return value.toString(u"yyyy-MM-dd HH:mm:ss.zzz"_s);
}

QString sqliteCanonicalTime(const QTime& value)
{
    return value.toString(u"HH:mm:ss.zzz"_s);
}

QVariant sqliteEncode(const QVariant& typed, FieldType type)
{
    if (typed.isNull() || !typed.isValid())
        return QVariant();
    switch (type) {
    case FieldType::DateTime:
    case FieldType::Date: {
        const QDateTime moment =
            typed.metaType().id() == QMetaType::QDate ? typed.toDate().startOfDay() : typed.toDateTime();
        return sqliteCanonicalDateTime(type == FieldType::Date ? moment.date().startOfDay() : moment);
    }
    case FieldType::Time:
        return sqliteCanonicalTime(typed.metaType().id() == QMetaType::QDateTime ? typed.toDateTime().time()
                                                                                 : typed.toTime());
    case FieldType::Boolean: return qlonglong(typed.toBool() ? 1 : 0);
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc: return typed.toLongLong();
    case FieldType::Float: return typed.toDouble();
    case FieldType::Graphic:
    case FieldType::Blob: return typed.toByteArray();
    default: return typed.toString();
    }
}

namespace {

// The number written by count decimal digits of text from position from; -1 when one is not a digit.
int number(QStringView text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// The forms written by this engine and by others, read without Qt's general parser: "yyyy-MM-dd",
// then " HH:mm", " HH:mm:ss" or " HH:mm:ss.zzz" (or "T" for the space, with seconds). False for any
// other text, and for digits that make no date or time.
bool readStoredParts(QStringView text, QDate* date, QTime* time)
{
    const qsizetype size = text.size();
    if (size != 10 && size != 16 && size != 19 && size != 23)
        return false;
    if (text[4] != u'-' || text[7] != u'-')
        return false;
    *date = QDate(number(text, 0, 4), number(text, 5, 2), number(text, 8, 2));
    if (!date->isValid() || date->year() < 1)
        return false;
    if (size == 10) {
        *time = QTime(0, 0);
        return true;
    }
    const bool withT = text[10] == u'T';
    if ((text[10] != u' ' && !withT) || (withT && size == 16) || text[13] != u':')
        return false;
    const int hour = number(text, 11, 2);
    const int minute = number(text, 14, 2);
    int second = 0;
    int millisecond = 0;
    if (size >= 19) {
        if (text[16] != u':')
            return false;
        second = number(text, 17, 2);
    }
    if (size == 23) {
        if (text[19] != u'.')
            return false;
        millisecond = number(text, 20, 3);
    }
    if (hour < 0 || minute < 0 || second < 0 || millisecond < 0)
        return false;
    *time = QTime(hour, minute, second, millisecond);
    return time->isValid();
}

// Any other text goes through the forms one by one, as Qt's parser reads them.
QDateTime parseOtherDateTime(const QString& text)
{
    static const QString formats[] = {u"yyyy-MM-dd HH:mm:ss.zzz"_s, u"yyyy-MM-dd HH:mm:ss"_s,
                                      u"yyyy-MM-ddTHH:mm:ss.zzz"_s, u"yyyy-MM-ddTHH:mm:ss"_s,
                                      u"yyyy-MM-dd HH:mm"_s,        u"yyyy-MM-dd"_s};
    for (const QString& format : formats) {
        const QDateTime value = QDateTime::fromString(text, format);
        if (value.isValid())
            return value;
    }
    return QDateTime();
}

// A local moment from its stored text: one conversion to the local zone, none for the parsing. A
// reading the zone skips is left to Qt's parser, which knows where such a day starts.
QDateTime parseStoredDateTime(const QString& text)
{
    QDate date;
    QTime time;
    if (readStoredParts(text, &date, &time)) {
        const QDateTime moment(date, time);
        if (moment.isValid())
            return moment;
    }
    return parseOtherDateTime(text);
}

// A date from its stored text: the date written, whatever the local zone makes of its time.
QDate parseStoredDate(const QString& text)
{
    QDate date;
    QTime time;
    if (readStoredParts(text, &date, &time))
        return date;
    return parseOtherDateTime(text).date();
}

} // namespace

QVariant sqliteDecode(const QVariant& stored, FieldType type)
{
    if (stored.isNull() || !stored.isValid())
        return QVariant();
    switch (type) {
    case FieldType::DateTime: return parseStoredDateTime(stored.toString());
    case FieldType::Date: return parseStoredDate(stored.toString());
    case FieldType::Time: {
        const QString text = stored.toString();
        QTime time = QTime::fromString(text, u"HH:mm:ss.zzz"_s);
        if (!time.isValid())
            time = QTime::fromString(text, u"HH:mm:ss"_s);
        if (!time.isValid())
            time = parseStoredDateTime(text).time();
        return time;
    }
    case FieldType::Boolean:
        if (stored.metaType().id() == QMetaType::QString)
            return stored.toString().compare(u"True"_s, Qt::CaseInsensitive) == 0 || stored.toString() == u"1"_s;
        return stored.toLongLong() != 0;
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc: return stored.toLongLong();
    case FieldType::Float: return stored.toDouble();
    case FieldType::String:
    case FieldType::Memo: return stored.toString();
    default: return stored;
    }
}

} // namespace engine
