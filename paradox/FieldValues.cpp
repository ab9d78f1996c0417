// Decoding of Paradox field bytes: big-endian numbers with the sign bit turned over, days and
// milliseconds counted from the first of January of the year 1.
#include "paradox/FieldValues.h"

#include "paradox/MemoFile.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QtEndian>
#include <cmath>
#include <cstring>

extern "C" {
#include <paradox.h>
}

using namespace Qt::StringLiterals;

namespace paradox {

namespace {

// Day 1 of Paradox is 0001-01-01, Julian day 1721426.
constexpr qint64 JulianDayOfDayZero = 1721425;
// 24 × 60 × 60 × 1000.
constexpr qint64 MillisecondsPerDay = 86400000;

// read treats an all-zero field as null for most types.
bool allZero(const char* p, int length)
{
    for (int i = 0; i < length; ++i)
        if (p[i] != 0)
            return false;
    return true;
}

// An integer of 1, 2 or 4 bytes: big-endian, stored with its sign bit turned over so that the bytes sort.
qint64 storedInteger(const char* p, int length)
{
    quint64 bits = 0;
    for (int i = 0; i < length; ++i)
        bits = (bits << 8) | static_cast<unsigned char>(p[i]);
    // Example with 2 bytes: 0x80 0x05 gives bits 0x8005, which the flip turns into 0x0005, or 5.
    // The bytes 0x7F 0xFB give 0x7FFB, flipped to 0xFFFB, which sign-extends to -5.
    const quint64 sign = quint64(1) << (length * 8 - 1);
    bits ^= sign;
    // Sign-extend from length bytes.
    const qint64 value = qint64(bits << (64 - length * 8)) >> (64 - length * 8);
    return value;
}

// An 8-byte double: positive values have the sign bit set, negative ones every bit inverted.
double storedDouble(const char* p)
{
    // Clearing the set top bit restores a positive value's IEEE bits. When the top bit is clear,
    // inverting every bit restores a negative value. Example: 1.0 (0x3FF0000000000000) is stored
    // as 0xBFF0000000000000. -1.0 (0xBFF0000000000000) is stored as 0x400FFFFFFFFFFFFF.
    quint64 bits = qFromBigEndian<quint64>(p);
    if (bits & (quint64(1) << 63))
        bits ^= quint64(1) << 63;
    else
        bits = ~bits;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Any code page without a case here, 1252 among them, falls to windows-1252.
QString codecName(int codePage)
{
    switch (codePage) {
    case 437: return u"IBM437"_s;
    case 850: return u"IBM850"_s;
    case 852: return u"IBM852"_s;
    case 860: return u"IBM860"_s;
    default: return u"windows-1252"_s; // the tables of the system, and what a missing code page means
    }
}

} // namespace

FieldValues::FieldValues(int codePage, MemoFile* memos)
    : m_decoder(codecName(codePage).toLatin1().constData()), m_memos(memos)
{
    // When the Qt build lacks the codec it was given, decoding falls back to windows-1252 instead
    // of keeping an invalid decoder.
    if (!m_decoder.isValid())
        m_decoder = QStringDecoder("windows-1252");
}

QString FieldValues::text(const QByteArray& bytes)
{
    return m_decoder.decode(bytes);
}

SourceValue FieldValues::read(const ParadoxField& field, const QByteArray& record)
{
    // Checked before any pointer into the record is formed: a field reaching past the end of a
    // short record gives a problem, and nothing is read.
    if (field.offset + field.length > record.size())
        return {{}, u"o campo passa do fim do registo"_s};
    const char* p = record.constData() + field.offset;
    const int n = field.length;
    switch (field.type) {
    case ParadoxType::Alpha: {
        // Alpha text ends at the first zero byte or at the field's length. A field whose first
        // byte is zero is null, not empty text.
        const qsizetype end = qstrnlen(p, n);
        if (end == 0)
            return {};
        return {text(QByteArray(p, end)), {}};
    }
    case ParadoxType::Bytes:
        if (allZero(p, n))
            return {};
        return {QByteArray(p, n), {}};
    case ParadoxType::Short:
    case ParadoxType::Long:
    case ParadoxType::AutoInc:
        if (allZero(p, n))
            return {};
        return {storedInteger(p, n), {}};
    case ParadoxType::Logical:
        // A zero first byte is null. Otherwise the sign flip in storedInteger makes 0x80 false and
        // 0x81 true.
        if (p[0] == 0)
            return {};
        return {bool(storedInteger(p, 1) != 0), {}};
    case ParadoxType::Number:
    case ParadoxType::Currency: {
        if (allZero(p, n))
            return {};
        const double value = storedDouble(p);
        // NaN and infinities are reported as problems instead of being passed on.
        if (!std::isfinite(value))
            return {{}, u"número inválido"_s};
        return {value, {}};
    }
    case ParadoxType::Bcd: {
        if (allZero(p, n))
            return {};
        char* digits = nullptr;
        // pxlib reads the packed decimal; its own allocator is malloc when none is given.
        pxdoc_t* doc = PX_new();
        // A pxlib document is created for each BCD value and deleted before returning. Its free
        // releases the digit string that pxlib allocated.
        const int read =
            PX_get_data_bcd(doc, reinterpret_cast<unsigned char*>(const_cast<char*>(p)), field.decimals, &digits);
        SourceValue result;
        // Digits that do not parse as a number become a problem. A read of 0 leaves result empty,
        // which is a null value with no problem.
        if (read > 0 && digits) {
            bool ok = false;
            const double value = QString::fromLatin1(digits).toDouble(&ok);
            result = ok ? SourceValue{value, {}} : SourceValue{{}, u"número BCD inválido"_s};
        } else if (read < 0) {
            result = {{}, u"número BCD inválido"_s};
        }
        if (digits)
            doc->free(doc, digits);
        PX_delete(doc);
        return result;
    }
    case ParadoxType::Date: {
        if (allZero(p, n))
            return {};
        const qint64 days = storedInteger(p, 4);
        const QDate date = QDate::fromJulianDay(days + JulianDayOfDayZero);
        // A stored day 1 gives Julian day 1721426, the first day. Days of 0 or below, and dates
        // after year 9999, are refused.
        if (days <= 0 || !date.isValid() || date.year() > 9999)
            return {{}, u"data fora do calendário (dia %1)"_s.arg(days)};
        return {date, {}};
    }
    case ParadoxType::Time: {
        if (allZero(p, n))
            return {};
        const qint64 ms = storedInteger(p, 4);
        // The stored count is milliseconds since midnight, so 3,600,000 gives 01:00:00. A count of
        // a whole day or more is refused.
        if (ms < 0 || ms >= MillisecondsPerDay)
            return {{}, u"hora fora do dia (%1 ms)"_s.arg(ms)};
        return {QTime::fromMSecsSinceStartOfDay(int(ms)), {}};
    }
    case ParadoxType::Timestamp: {
        if (allZero(p, n))
            return {};
        const double value = storedDouble(p);
        // The double counts milliseconds from the same day zero as dates. Values below one day are
        // refused, as are values above 3.2e17.
        if (!std::isfinite(value) || value < MillisecondsPerDay || value > 3.2e17)
            return {{}, u"data e hora fora do calendário"_s};
        const qint64 ms = qint64(std::llround(value));
        // The day number is the quotient and the time of day is the remainder: 129,600,000 ms is
        // day 1 at 12:00:00.
        const QDate date = QDate::fromJulianDay(ms / MillisecondsPerDay + JulianDayOfDayZero);
        const QTime time = QTime::fromMSecsSinceStartOfDay(int(ms % MillisecondsPerDay));
        return {QDateTime(date, time), {}};
    }
    case ParadoxType::Memo:
    case ParadoxType::FormattedMemo:
    case ParadoxType::Blob:
    case ParadoxType::Ole:
    case ParadoxType::Graphic: {
        if (allZero(p, n))
            return {};
        BlobRead blob;
        // Without a MemoFile, one with no path is used instead. Values held whole in the record
        // still read, and longer ones report the missing .MB file.
        if (m_memos) {
            blob = m_memos->read(p, n);
        } else {
            MemoFile none{QString()};
            blob = none.read(p, n);
        }
        if (!blob.problem.isEmpty())
            return {{}, blob.problem};
        if (blob.null)
            return {};
        // Memo text is decoded with the table's code page; graphics, blobs and OLE values stay as
        // bytes.
        if (field.type == ParadoxType::Memo || field.type == ParadoxType::FormattedMemo)
            return {text(blob.bytes), {}};
        return {blob.bytes, {}};
    }
    }
    // Reached only for a type value that none of the cases above names.
    return {{}, u"tipo de campo Paradox desconhecido (%1)"_s.arg(int(field.type))};
}

} // namespace paradox
