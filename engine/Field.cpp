// Typed access to one column of a dataset's current row.
#include "engine/Field.h"

#include "engine/Backend.h"
#include "engine/Connection.h"
#include "engine/Dataset.h"
#include "engine/EngineError.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace engine {

// The constructor stores the owning dataset and the column's slot in that dataset's row buffer. A
// negative slot marks a field with no stored column: lookup fields, and the filter parser's probe,
// which also has no dataset.
Field::Field(Dataset* dataset, int bufferIndex, QString name, FieldType type, int size)
    : m_dataset(dataset), m_bufferIndex(bufferIndex), m_name(std::move(name)), m_type(type), m_size(size)
{
}

QString Field::displayLabel() const
{
    // An empty label falls back to the column name, so every field has a caption.
    return m_attributes.displayLabel.isEmpty() ? m_name : m_attributes.displayLabel;
}

bool Field::isReadOnly() const
{
    // Auto-increment columns are numbered by the engine and lookup values come from another
    // dataset, so both are read-only whatever the readOnly attribute says.
    return m_attributes.readOnly || m_type == FieldType::AutoInc || isLookup();
}

// ---- reading ------------------------------------------------------------------------------

QVariant Field::value() const
{
    // A lookup reads this dataset's key field, then asks the lookup dataset for the result field
    // of its row whose lookup key equals that value. With the header's example, MEDICO = 7 asks
    // the doctors table for NOME where CODIGO = 7. A missing or null key gives null without
    // asking.
    if (isLookup()) {
        Field* key = m_dataset->findField(m_lookup.keyField);
        if (!key || key->isNull())
            return QVariant();
        return m_lookup.dataset->lookupValue(m_lookup.lookupKeyField, key->value(), m_lookup.resultField);
    }
    // A field without a buffer slot, or a closed dataset, reads as null and never touches the
    // buffer.
    if (m_bufferIndex < 0 || !m_dataset->isActive())
        return QVariant();
    // The buffer holds the backend's representation; decode turns it into the QVariant type that
    // matches m_type.
    return m_dataset->connection().backend().decode(m_dataset->storedValue(m_bufferIndex), m_type);
}

bool Field::isNull() const
{
    return value().isNull();
}

static QString dateTimeText(const QDateTime& value)
{
    // Midnight counts as "no time": 00:00:00 prints only the regional date, and 09:05 prints the
    // date followed by " 09:05:00".
    const QString date = regionalDateText(value.date());
    if (value.time() == QTime(0, 0))
        return date;
    return date + u' ' + value.time().toString(u"HH:mm:ss"_s);
}

QString Field::asString() const
{
    // This shares valueText, so code that has only a value and a type writes it exactly as this
    // field would.
    return valueText(value(), m_type);
}

QString valueText(const QVariant& value, FieldType type)
{
    // Null maps to empty text for every type.
    if (value.isNull())
        return QString();
    switch (type) {
    case FieldType::Float: {
        // The default locale's decimal point is used, with no group separators and at most 15
        // significant digits. So 0.1 + 0.2 prints as 0.3, not 0.30000000000000004, and 1234.5
        // never gets a thousands separator.
        QLocale locale;
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        return locale.toString(value.toDouble(), 'g', 15);
    }
    case FieldType::DateTime: return dateTimeText(value.toDateTime());
    case FieldType::Date: return regionalDateText(value.toDate());
    case FieldType::Time: return value.toTime().toString(u"HH:mm:ss"_s);
    // English words are used, which parse and asBoolean read back without regard to case.
    case FieldType::Boolean: return value.toBool() ? u"True"_s : u"False"_s;
    case FieldType::Graphic:
    // Each byte becomes one Latin-1 character, so no byte sequence is rejected as invalid text.
    case FieldType::Blob: return QString::fromLatin1(value.toByteArray());
    default: return value.toString();
    }
}

qint64 Field::asInteger() const
{
    const QVariant v = value();
    if (v.isNull())
        return 0;
    // std::llround rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    if (m_type == FieldType::Float)
        return qint64(std::llround(v.toDouble()));
    // Text must hold a whole number once trimmed: " 42 " gives 42, while "4.2" or "abc" throws
    // instead of reading as 0.
    if (m_type == FieldType::String || m_type == FieldType::Memo || m_type == FieldType::Unknown) {
        bool ok = false;
        const qint64 number = v.toString().trimmed().toLongLong(&ok);
        if (!ok)
            throw EngineError(u"«%1» não é um valor inteiro válido (campo «%2»)."_s.arg(v.toString(), m_name));
        return number;
    }
    return v.toLongLong();
}

double Field::asFloat() const
{
    const QVariant v = value();
    if (v.isNull())
        return 0;
    // Text is tried in the default locale first, then in C format, so "3,5" in a comma-decimal
    // locale and "3.5" both give 3.5. Text that fits neither throws.
    if (m_type == FieldType::String || m_type == FieldType::Memo) {
        bool ok = false;
        double number = QLocale().toDouble(v.toString().trimmed(), &ok);
        if (!ok)
            number = v.toString().trimmed().toDouble(&ok);
        if (!ok)
            throw EngineError(u"«%1» não é um número válido (campo «%2»)."_s.arg(v.toString(), m_name));
        return number;
    }
    return v.toDouble();
}

QDateTime Field::asDateTime() const
{
    const QVariant v = value();
    // The conversion follows the decoded variant's runtime type, not m_type.
    switch (v.metaType().id()) {
    case QMetaType::QDateTime: return v.toDateTime();
    case QMetaType::QDate: return v.toDate().startOfDay();
    // A bare time gets the fixed date 1899-12-30, so the result is a valid QDateTime rather than
    // an invalid one.
    case QMetaType::QTime: return QDateTime(QDate(1899, 12, 30), v.toTime());
    case QMetaType::QString: return parseRegionalDateTime(v.toString());
    // Null, numbers and other types give an invalid QDateTime, which the header lists as the null
    // reading.
    default: return QDateTime();
    }
}

QDate Field::asDate() const
{
    return asDateTime().date();
}

QTime Field::asTime() const
{
    const QVariant v = value();
    // A Time value is returned as it is. Any other type takes the time part of asDateTime, so a
    // Date value reads as 00:00.
    if (v.metaType().id() == QMetaType::QTime)
        return v.toTime();
    return asDateTime().time();
}

bool Field::asBoolean() const
{
    const QVariant v = value();
    // Only "True", in any case, is true for text; "1" or "yes" read as false.
    if (v.metaType().id() == QMetaType::QString)
        return v.toString().compare(u"True"_s, Qt::CaseInsensitive) == 0;
    return v.toBool();
}

QByteArray Field::asBytes() const
{
    const QVariant v = value();
    // Text becomes its UTF-8 bytes; other types give their raw bytes.
    return v.metaType().id() == QMetaType::QString ? v.toString().toUtf8() : v.toByteArray();
}

static QString applyEditMask(const QString& text, const QString& mask)
{
    const QStringList parts = mask.split(u';');
    // The mask is applied only when its second ';' section is "0" and there is text; otherwise the
    // text is returned unchanged.
    if (parts.size() < 2 || parts[1] != u"0"_s || text.isEmpty())
        return text;
    QString out;
    int next = 0;
    const QString pattern = parts[0];
    // Each placeholder (#09LlAaCc) takes the next character of the text, a backslash copies the
    // next pattern character literally, other characters are copied as they are, and the case
    // markers > < ! are dropped. With "####-###;0;_": "1234567" gives "1234-567", "12" stops at
    // the third placeholder and gives "12", and "123456789" appends the extra "89" to give
    // "1234-56789".
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar m = pattern[i];
        if (m == u'\\' && i + 1 < pattern.size()) {
            out += pattern[++i];
        } else if (QStringLiteral("#09LlAaCc").contains(m)) {
            if (next >= text.size())
                break;
            out += text[next++];
        } else if (m != u'>' && m != u'<' && m != u'!') {
            out += m;
        }
    }
    if (next < text.size())
        out += text.mid(next);
    return out;
}

QString Field::displayText() const
{
    const QVariant v = value();
    if (v.isNull())
        return QString();
    const QString& format = m_attributes.displayFormat;
    // The checks run in order. A Float with a display format uses formatNumber, a temporal type
    // with a format uses formatDateTime, a String with an edit mask uses applyEditMask, and
    // everything else uses asString.
    if (m_type == FieldType::Float && !format.isEmpty())
        return formatNumber(v.toDouble(), format);
    // This goes through asDateTime, so a Time field is formatted on its fixed 1899-12-30 date.
    if (isTemporalType(m_type) && !format.isEmpty())
        return formatDateTime(asDateTime(), format);
    if (m_type == FieldType::String && !m_attributes.editMask.isEmpty())
        return applyEditMask(v.toString(), m_attributes.editMask);
    return asString();
}

// ---- writing ------------------------------------------------------------------------------

QString cutToCharacters(const QString& text, int characters)
{
    if (text.size() <= characters)
        return text; // never more characters than code units
    // The first `characters` code points; a cut inside a character made of several (a letter and
    // its accent, a flag) goes back to where that character begins.
    qsizetype end = 0;
    // The loop counts code points: a high surrogate followed by a low one advances two code units.
    // Cutting "a😀b" to 2 gives end = 3 units.
    for (int counted = 0; counted < characters && end < text.size(); ++counted)
        end += text[end].isHighSurrogate() && end + 1 < text.size() && text[end + 1].isLowSurrogate() ? 2 : 1;
    // All code points fit, so the whole text is kept.
    if (end >= text.size())
        return text;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    graphemes.setPosition(end);
    // With "café" written as e plus a combining accent (5 units), a cut to 4 lands between the e
    // and its accent. That is not a grapheme boundary, so end moves back to 3 and the result is
    // "caf".
    if (!graphemes.isAtBoundary())
        end = graphemes.toPreviousBoundary();
    return text.left(end);
}

QVariant Field::fitted(const QVariant& value) const
{
    // Both null and invalid input store null.
    if (value.isNull() || !value.isValid())
        return QVariant();
    const int id = value.metaType().id();
    // Empty text for a typed field becomes null. Other text goes through parse, which for integer
    // types calls back here with a number, so the range checks below still apply.
    if (id == QMetaType::QString && m_type != FieldType::String && m_type != FieldType::Memo)
        return value.toString().isEmpty() ? QVariant() : parse(value.toString());
    // A zero byte ends a text on the server and hides in the box: refused on either backend, by name.
    if ((m_type == FieldType::String || m_type == FieldType::Memo) && value.toString().contains(QChar(0)))
        throw EngineError(u"O texto de «%1» tem um carácter nulo (código 0), que a base de dados não guarda; "
                          u"nada foi gravado.\nApague esse texto (vem, em geral, colado de outro programa) e "
                          u"escreva-o de novo."_s.arg(displayLabel()),
                          ErrorKind::TextRefused);
    switch (m_type) {
    case FieldType::String: {
        // A boolean written into a text column becomes "True" or "False", the same words valueText
        // writes.
        QString text = id == QMetaType::Bool ? (value.toBool() ? u"True"_s : u"False"_s) : value.toString();
        // m_size counts characters; 0 or less means no limit. Empty text becomes null, so an empty
        // string is never stored.
        if (m_size > 0)
            text = cutToCharacters(text, m_size);
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    case FieldType::Memo: {
        const QString text = value.toString();
        // Memo text is never cut.
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc: {
        bool ok = true;
        qint64 number = 0;
        // A floating value is accepted only when it is finite and whole, and its magnitude is
        // below 1e15, which keeps the cast exact and in range. So 3.0 gives 3, while 3.5 and NaN
        // throw.
        if (id == QMetaType::Double || id == QMetaType::Float) {
            const double d = value.toDouble();
            ok = std::isfinite(d) && d == std::floor(d) && std::abs(d) < 1e15;
            number = qint64(d);
        } else {
            number = value.toLongLong(&ok);
        }
        if (!ok)
            throw EngineError(u"«%1» não é um valor inteiro válido para o campo «%2»."_s.arg(value.toString(), m_name));
        // The bounds come from the type. 40000 into a SmallInt throws; into an Integer it passes.
        if (number < integerMinimum(m_type) || number > integerMaximum(m_type))
            throw EngineError(u"O valor %1 está fora dos limites do campo «%2» (%3 a %4)."_s.arg(number)
                                  .arg(m_name)
                                  .arg(integerMinimum(m_type))
                                  .arg(integerMaximum(m_type)));
        return QVariant(qlonglong(number));
    }
    case FieldType::Float: {
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (!ok || !std::isfinite(number))
            throw EngineError(u"«%1» não é um número válido para o campo «%2»."_s.arg(value.toString(), m_name));
        return number;
    }
    case FieldType::DateTime:
    case FieldType::Date:
        // A QDate becomes midnight of that day, and a Date column keeps only the date part. An
        // invalid moment stores null rather than throwing. Other variant types fall through to the
        // error at the end.
        if (id == QMetaType::QDate || id == QMetaType::QDateTime) {
            const QDateTime moment = id == QMetaType::QDate ? value.toDate().startOfDay() : value.toDateTime();
            if (!moment.isValid())
                return QVariant();
            return m_type == FieldType::Date ? QVariant(moment.date()) : QVariant(moment);
        }
        break;
    case FieldType::Time:
        // An invalid QTime stores null; a QDateTime gives its time part.
        if (id == QMetaType::QTime)
            return value.toTime().isValid() ? value : QVariant();
        if (id == QMetaType::QDateTime)
            return value.toDateTime().time();
        break;
    case FieldType::Boolean: return value.toBool();
    case FieldType::Graphic:
    case FieldType::Blob: return value.toByteArray();
    // Unknown columns pass the value through unchanged.
    case FieldType::Unknown: return value;
    }
    // Reached only by temporal columns given a variant of an unsupported type.
    throw EngineError(
        u"O valor «%1» não serve para o campo «%2» (%3)."_s.arg(value.toString(), m_name, fieldTypeName(m_type)));
}

QVariant Field::parse(const QString& text) const
{
    // Parsing works on trimmed text, but errors quote the text as it was given.
    const QString trimmed = text.trimmed();
    auto refuse = [&] {
        return EngineError(
            u"«%1» não é um valor válido para o campo «%2» (%3)."_s.arg(text, m_name, fieldTypeName(m_type)));
    };
    switch (m_type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc: {
        bool ok = false;
        // Integers are read in C format with no separators, then fitted for the range check.
        const qint64 number = trimmed.toLongLong(&ok);
        if (!ok)
            throw refuse();
        return fitted(QVariant(qlonglong(number)));
    }
    case FieldType::Float: {
        bool ok = false;
        double number = QLocale().toDouble(trimmed, &ok);
        if (!ok)
            number = trimmed.toDouble(&ok);
        if (!ok)
            throw refuse();
        return number;
    }
    case FieldType::DateTime:
    case FieldType::Date: {
        // A Date column drops any time part; a DateTime column given only a date gets midnight.
        const QDateTime moment = parseRegionalDateTime(trimmed);
        if (!moment.isValid())
            throw refuse();
        return m_type == FieldType::Date ? QVariant(moment.date()) : QVariant(moment);
    }
    case FieldType::Time: {
        // The formats are tried in order: "9:05" fails H:mm:ss and matches H:mm, while
        // "9:05:30.250" matches only the third.
        for (const QString& format : {u"H:mm:ss"_s, u"H:mm"_s, u"H:mm:ss.zzz"_s}) {
            const QTime time = QTime::fromString(trimmed, format);
            if (time.isValid())
                return time;
        }
        throw refuse();
    }
    case FieldType::Boolean:
        // Besides the words True and False in any case, "1" and "0" are accepted.
        if (trimmed.compare(u"True"_s, Qt::CaseInsensitive) == 0 || trimmed == u"1"_s)
            return true;
        if (trimmed.compare(u"False"_s, Qt::CaseInsensitive) == 0 || trimmed == u"0"_s)
            return false;
        throw refuse();
    // The remaining types hand the untrimmed text to fitted.
    default: return fitted(QVariant(text));
    }
}

void Field::setValue(const QVariant& value)
{
    // Only a field without a buffer slot that is not a lookup is refused here.
    if (m_bufferIndex < 0 && !isLookup())
        throw EngineError(u"O campo «%1» já não existe em «%2»."_s.arg(m_name, m_dataset->name()));
    // The value is validated and converted before anything reaches the dataset; a throw here means
    // setStoredValue is never called.
    const QVariant typed = fitted(value);
    m_dataset->setStoredValue(*this, m_dataset->connection().backend().encode(typed, m_type));
}

void Field::setAsString(const QString& text)
{
    // Text columns take the text untrimmed (fitted cuts it to size). For other types, blank text
    // clears the field and anything else must parse.
    setValue(m_type == FieldType::String || m_type == FieldType::Memo ? QVariant(text)
             : text.trimmed().isEmpty()                               ? QVariant()
                                                                      : parse(text));
}

// ---- regional formats ---------------------------------------------------------------------

QDate parseRegionalDate(const QString& text)
{
    const QString trimmed = text.trimmed();
    // The candidates are the locale's short format with its year widened to four digits (when it
    // had none), then the short format itself, then fixed formats. The first valid parse wins, so
    // the regional order settles ambiguous input such as 03/04/2026.
    QStringList formats;
    const QString shortFormat = QLocale().dateFormat(QLocale::ShortFormat);
    if (!shortFormat.contains(u"yyyy"_s))
        formats << QString(shortFormat).replace(u"yy"_s, u"yyyy"_s);
    formats << shortFormat << u"dd-MM-yyyy"_s << u"dd/MM/yyyy"_s << u"dd.MM.yyyy"_s << u"yyyy-MM-dd"_s << u"d-M-yyyy"_s
            << u"d/M/yyyy"_s << u"dd-MM-yy"_s << u"dd/MM/yy"_s;
    for (const QString& format : std::as_const(formats)) {
        QDate date = QDate::fromString(trimmed, format);
        if (!date.isValid())
            continue;
        // A format without a four-digit year yields a 1900s year, and those before 1930 move
        // forward a century: a parsed 1929 becomes 2029, while 1930 stays.
        if (!format.contains(u"yyyy"_s) && date.year() < 1930)
            date = date.addYears(100);
        return date;
    }
    return QDate();
}

namespace {

// The regional short-date format with a four-digit year, made again only when the default locale
// changes; and whether it writes nothing but day, month and year in ASCII digits between other
// characters, which dateText then writes without Qt's formatter.
struct RegionalDateFormat {
    // The locale is kept so regionalDateText can tell when the default locale has changed.
    QLocale locale;
    QString format;
    bool digitsOnly = false;

    explicit RegionalDateFormat(const QLocale& from) : locale(from), format(from.dateFormat(QLocale::ShortFormat))
    {
        if (!format.contains(u"yyyy"_s))
            format.replace(u"yy"_s, u"yyyy"_s);
        // The fast path needs ASCII digits and only d or dd, M or MM, and yyyy runs. A weekday
        // (ddd), a month name (MMM) or a quote sends every date to Qt's formatter. "dd/MM/yyyy"
        // qualifies; "d MMM yyyy" does not.
        digitsOnly = locale.zeroDigit() == u"0"_s;
        for (qsizetype i = 0; i < format.size() && digitsOnly;) {
            const QChar c = format[i];
            qsizetype run = 1;
            while (i + run < format.size() && format[i + run] == c)
                ++run;
            if (c.isLetter() || c == u'\'')
                digitsOnly = (c == u'd' && run <= 2) || (c == u'M' && run <= 2) || (c == u'y' && run == 4);
            i += run;
        }
    }

    QString dateText(const QDate& date) const
    {
        // Invalid dates and years outside 1..9999 use Qt's formatter. This range is also what lets
        // the four-slot digit buffer below hold every value.
        if (!digitsOnly || !date.isValid() || date.year() < 1 || date.year() > 9999)
            return locale.toString(date, format);
        QString text;
        text.reserve(format.size() + 2);
        // Digits are produced least significant first, padded with zeros to the run's width, then
        // appended in reverse. Day 5 under "d" gives "5", under "dd" gives "05", and year 987
        // gives "0987".
        auto digits = [&text](int value, int width) {
            char16_t out[4];
            int n = 0;
            do {
                out[n++] = char16_t(u'0' + value % 10);
                value /= 10;
            } while (value > 0);
            while (n < width)
                out[n++] = u'0';
            while (n > 0)
                text += QChar(out[--n]);
        };
        for (qsizetype i = 0; i < format.size();) {
            const QChar c = format[i];
            qsizetype run = 1;
            while (i + run < format.size() && format[i + run] == c)
                ++run;
            if (c == u'd')
                digits(date.day(), int(run));
            else if (c == u'M')
                digits(date.month(), int(run));
            else if (c == u'y')
                digits(date.year(), 4);
            else
                text += QStringView(format).mid(i, run);
            i += run;
        }
        return text;
    }
};

} // namespace

QString regionalDateText(const QDate& date)
{
    // The cache is one per thread, so it needs no locking, and it is rebuilt whenever the default
    // locale differs from the cached one.
    thread_local std::optional<RegionalDateFormat> cached;
    const QLocale locale;
    if (!cached || cached->locale != locale)
        cached.emplace(locale);
    return cached->dateText(date);
}

QDateTime parseRegionalDateTime(const QString& text)
{
    const QString trimmed = text.trimmed();
    // The text splits at its first space into a date and an optional time. With no space the
    // result is midnight; "12-12-2026 9:05" gives 09:05:00.
    const qsizetype space = trimmed.indexOf(u' ');
    const QDate date = parseRegionalDate(space < 0 ? trimmed : trimmed.left(space));
    if (!date.isValid())
        return QDateTime();
    if (space < 0)
        return date.startOfDay();
    const QString timeText = trimmed.mid(space + 1).trimmed();
    for (const QString& format : {u"H:mm:ss"_s, u"H:mm"_s, u"H:mm:ss.zzz"_s}) {
        const QTime time = QTime::fromString(timeText, format);
        if (time.isValid())
            return QDateTime(date, time);
    }
    // A time part that fits no format makes the whole result invalid rather than dropping the
    // time.
    return QDateTime();
}

QString formatDateTime(const QDateTime& value, const QString& displayFormat)
{
    if (!value.isValid())
        return QString();
    // The stored formats write months as "mm" and minutes as "nn" or as "mm" after hours.
    QString qtFormat;
    bool afterHours = false;
    // Letter runs are read without regard to case. For example, "dd-mm-yyyy hh:nn" becomes
    // "dd'-'MM'-'yyyy' 'HH':'mm": hours are always 24-hour H, and any other character is quoted as
    // a literal.
    for (int i = 0; i < displayFormat.size();) {
        const QChar c = displayFormat[i].toLower();
        int run = 1;
        while (i + run < displayFormat.size() && displayFormat[i + run].toLower() == c)
            ++run;
        const QString token(run, c);
        if (c == u'm')
            qtFormat += afterHours ? token : QString(run, u'M');
        else if (c == u'n')
            qtFormat += QString(run, u'm');
        else if (c == u'h')
            qtFormat += QString(run, u'H');
        else if (c == u'y' || c == u'd' || c == u's' || c == u'z')
            qtFormat += token;
        else
            qtFormat += u'\'' + displayFormat.mid(i, run) + u'\'';
        // An hour run sets afterHours, and any other letter clears it; punctuation leaves it as it
        // is. So in "hh:mm" the mm means minutes, but in "dd-mm" it means the month.
        if (c == u'h')
            afterHours = true;
        else if (c.isLetter())
            afterHours = false;
        i += run;
    }
    return QLocale().toString(value, qtFormat);
}

QString formatNumber(double value, const QString& displayFormat)
{
    // The first run of # 0 , . is the numeric mask. Text before and after it becomes a prefix and
    // suffix with single quotes removed, and the digits after '.' set the decimals.
    static const QRegularExpression numberPart(u"[#0,.]+"_s);
    const QRegularExpressionMatch match = numberPart.match(displayFormat);
    if (!match.hasMatch())
        return QLocale().toString(value);
    const QString pattern = match.captured(0);
    auto literal = [](QString text) { return text.remove(u'\''); };
    const QString prefix = literal(displayFormat.left(match.capturedStart()));
    const QString suffix = literal(displayFormat.mid(match.capturedEnd()));
    const qsizetype point = pattern.indexOf(u'.');
    const int decimals = point < 0 ? 0 : int(pattern.size() - point - 1);
    const QString integerPart = point < 0 ? pattern : pattern.left(point);
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // The absolute value is formatted and the sign is added at the end.
    QString text = locale.toString(std::abs(value), 'f', decimals);
    // A mask with a comma groups every three digits, whatever the locale's minimum for grouping.
    if (integerPart.contains(u',')) {
        qsizetype end = decimals > 0 ? text.lastIndexOf(locale.decimalPoint()) : text.size();
        // Separators go in every three digits, counted back from the decimal point. "€
        // ###,###,##0.00" with 1234567.891 gives "1234567.89", then "1,234,567.89", then "€
        // 1,234,567.89" where the locale uses ',' for groups and '.' for decimals.
        for (qsizetype at = end - 3; at > 0; at -= 3)
            text.insert(at, locale.groupSeparator());
    }
    // Without a '0' in the integer mask, a value below 1 loses its leading zero: 0.5 under "#.00"
    // gives ".50".
    if (!integerPart.contains(u'0') && std::abs(value) < 1 && text.startsWith(u'0'))
        text.remove(0, 1);
    // The minus sign appears only when the rounded value is not zero, so -0.001 with two decimals
    // prints "0.00". It goes after the prefix: -5 under "€ #" gives "€ -5".
    const bool negative = value < 0 && std::round(std::abs(value) * std::pow(10, decimals)) > 0;
    return prefix + (negative ? u"-"_s : QString()) + text + suffix;
}

} // namespace engine
