// Values between the engine and the server: the stored form of each field type, and what the
// driver is given to bind.
#include "engine/postgres/PostgresValues.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace engine {

namespace {

QString canonicalDateTime(const QDateTime& value)
{
    return value.date().toString(u"yyyy-MM-dd"_s) + u' ' + value.time().toString(u"HH:mm:ss.zzz"_s);
}

} // namespace

// The value as the driver writes it into the statement: dates and times as text, so that nothing
// shifts them between time zones.
QVariant postgresBindable(const QVariant& value)
{
    // Null and invalid values both become a null QString-typed variant, so the driver binds NULL
    // with a type rather than an untyped empty QVariant.
    if (!value.isValid() || value.isNull())
        return QVariant(QMetaType::fromType<QString>());
    // Any type not listed here falls through to the default branch and is bound as its text form.
    switch (value.metaType().id()) {
    // The moment is written without any time-zone offset, e.g. a time of 9:05:03 and 7 ms gives
    // the time part "09:05:03.007".
    case QMetaType::QDateTime: return canonicalDateTime(value.toDateTime());
    case QMetaType::QDate: return value.toDate().toString(u"yyyy-MM-dd"_s);
    case QMetaType::QTime: return value.toTime().toString(u"HH:mm:ss.zzz"_s);
    case QMetaType::Bool: return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    // Every integer width is widened to qint64, so the driver sees one integer type whatever size
    // the caller used.
    case QMetaType::ULong: return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float: return value.toDouble();
    case QMetaType::QByteArray: {
        // The driver binds a null byte array as NULL: an empty picture must stay empty.
        const QByteArray bytes = value.toByteArray();
        // QByteArray("", 0) is empty but not null, so a zero-length picture is stored as zero
        // bytes instead of NULL.
        return bytes.isNull() ? QByteArray("", 0) : bytes;
    }
    default: return value.toString();
    }
}

// A value read from the server in the stored form the engine decodes: integers as 64 bits, a
// timestamp with the date and time stored, empty as invalid.
QVariant postgresNormalised(const QVariant& value)
{
    // Unlike postgresBindable, empty becomes an invalid QVariant with no type at all;
    // postgresEncode and postgresDecode test for this first.
    if (!value.isValid() || value.isNull())
        return QVariant();
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    // Only the narrower integer types are widened here; LongLong and the rest pass through the
    // default branch unchanged.
    case QMetaType::UShort: return value.toLongLong();
    case QMetaType::QDateTime: {
        const QDateTime read = value.toDateTime();
        // Rebuilding from date and time keeps the wall-clock fields and drops whatever time spec
        // or offset the driver attached.
        return QDateTime(read.date(), read.time());
    }
    default: return value;
    }
}

QVariant postgresEncode(const QVariant& typed, FieldType type)
{
    // Null or invalid input gives an invalid QVariant whatever the field type, so no branch below
    // sees an empty value.
    if (typed.isNull() || !typed.isValid())
        return QVariant();
    switch (type) {
    case FieldType::DateTime:
        if (typed.metaType().id() == QMetaType::QDate)
            return typed.toDate().startOfDay();
        return postgresNormalised(typed.toDateTime());
    case FieldType::Date:
        return typed.metaType().id() == QMetaType::QDateTime ? typed.toDateTime().date() : typed.toDate();
    case FieldType::Time:
        return typed.metaType().id() == QMetaType::QDateTime ? typed.toDateTime().time() : typed.toTime();
    case FieldType::Boolean:
        if (typed.metaType().id() == QMetaType::QString)
            return typed.toString().compare(u"True"_s, Qt::CaseInsensitive) == 0 || typed.toString() == u"1"_s;
        return typed.toBool();
    case FieldType::SmallInt:
    case FieldType::Integer:
    // QVariant::toLongLong gives 0 for text that is not a number.
    case FieldType::AutoInc: return typed.toLongLong();
    case FieldType::Float: return typed.toDouble();
    case FieldType::Graphic:
    case FieldType::Blob: return typed.toByteArray();
    default: return typed.toString();
    }
}

QVariant postgresDecode(const QVariant& stored, FieldType type)
{
    if (stored.isNull() || !stored.isValid())
        return QVariant();
    switch (type) {
    case FieldType::DateTime:
    case FieldType::Date:
    case FieldType::Time: {
        // Starts invalid; a branch that cannot parse the stored value leaves it so, and an invalid
        // date, time or moment is returned.
        QDateTime moment;
        switch (stored.metaType().id()) {
        case QMetaType::QDateTime: moment = postgresNormalised(stored).toDateTime(); break;
        case QMetaType::QDate: moment = stored.toDate().startOfDay(); break;
        case QMetaType::QTime:
            if (type == FieldType::Time)
                return stored.toTime();
            // A bare time read for a Date or DateTime field gets the date 1899-12-30.
            moment = QDateTime(QDate(1899, 12, 30), stored.toTime());
            break;
        default: {
            const QString text = stored.toString();
            // The formats are tried in order and the first that parses wins; e.g. text with a "T"
            // separator and no milliseconds fails the first three formats and matches the fourth.
            for (const QString& format : {u"yyyy-MM-dd HH:mm:ss.zzz"_s, u"yyyy-MM-dd HH:mm:ss"_s,
                                          u"yyyy-MM-ddTHH:mm:ss.zzz"_s, u"yyyy-MM-ddTHH:mm:ss"_s, u"yyyy-MM-dd"_s})
                if (moment = QDateTime::fromString(text, format); moment.isValid())
                    break;
            // Only Time fields fall back to text holding a time alone; for Date and DateTime such
            // text leaves the moment invalid.
            if (!moment.isValid() && type == FieldType::Time) {
                QTime time = QTime::fromString(text, u"HH:mm:ss.zzz"_s);
                return time.isValid() ? time : QTime::fromString(text, u"HH:mm:ss"_s);
            }
        }
        }
        if (type == FieldType::Date)
            return moment.date();
        if (type == FieldType::Time)
            return moment.time();
        return moment;
    }
    case FieldType::Boolean:
        if (stored.metaType().id() == QMetaType::QString)
            return stored.toString().compare(u"True"_s, Qt::CaseInsensitive) == 0 || stored.toString() == u"t"_s
                   || stored.toString() == u"1"_s;
        return stored.toBool();
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc: return stored.toLongLong();
    case FieldType::Float: return stored.toDouble();
    case FieldType::String:
    case FieldType::Memo: return stored.toString();
    // Other field types, blobs among them, are returned as read.
    default: return stored;
    }
}

} // namespace engine
