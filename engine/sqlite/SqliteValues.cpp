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

static QDateTime parseStoredDateTime(const QString& text)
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

QVariant sqliteDecode(const QVariant& stored, FieldType type)
{
    if (stored.isNull() || !stored.isValid())
        return QVariant();
    switch (type) {
    case FieldType::DateTime: return parseStoredDateTime(stored.toString());
    case FieldType::Date: return parseStoredDateTime(stored.toString()).date();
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
