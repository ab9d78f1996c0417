// Writing Paradox tables for tests: pxlib for the records, a small writer for the .MB file.
#include "tests/support/ParadoxWriter.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTime>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <stdexcept>

extern "C" {
#include <paradox.h>
}

using namespace Qt::StringLiterals;
using paradox::ParadoxType;

namespace {

// The .MB file is written in whole blocks of this size. Because of this, every offset that
// blobPointer records is a multiple of 4096.
constexpr qint64 BlockSize = 4096;
// Dates are stored as days counted from this Julian day. For example, a date whose Julian day is
// 1721426 is stored as 1.
constexpr qint64 JulianDayOfDayZero = 1721425;

QByteArray windows1252(const QString& text)
{
    QStringEncoder encoder("windows-1252");
    return encoder.encode(text);
}

void putLe32(char* p, quint32 value)
{
    qToLittleEndian<quint32>(value, p);
}

QByteArray padded(QByteArray bytes)
{
    // The outer modulo keeps a full block as it is. Padding 5009 bytes adds 3183 to reach 8192,
    // and 4096 bytes gain nothing.
    bytes.append(QByteArray((BlockSize - bytes.size() % BlockSize) % BlockSize, '\0'));
    return bytes;
}

void patchHeader(const QString& path, qint64 offset, const QByteArray& bytes)
{
    QFile file(path);
    // Opening for ReadWrite keeps the rest of the file. Any failure to open, seek or write the
    // whole array throws.
    if (!file.open(QIODevice::ReadWrite) || !file.seek(offset) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot patch the Paradox header");
}

} // namespace

ParadoxWriter::ParadoxWriter(const QString& path, const QList<Field>& fields, int keyFields, const QString& password)
    : m_path(path), m_fields(fields), m_keyFields(keyFields)
{
    m_doc = PX_new();
    // The field descriptions are allocated with pxlib's own allocator, through the document.
    auto* described = static_cast<pxfield_t*>(m_doc->malloc(m_doc, sizeof(pxfield_t) * fields.size(), "fields"));
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const Field& field = fields[i];
        described[i].px_fname = PX_strdup(m_doc, windows1252(field.name).constData());
        described[i].px_ftype = char(field.type);
        // A BCD field always takes 17 bytes; its given length becomes the count of decimals
        // instead.
        described[i].px_flen = field.type == ParadoxType::Bcd ? 17 : field.length;
        described[i].px_fdc = field.type == ParadoxType::Bcd ? field.length : 0;
        m_recordSize += described[i].px_flen;
    }
    // A positive key-field count makes pxlib create an indexed table; otherwise the table is
    // non-indexed.
    if (PX_create_file(m_doc, described, int(fields.size()), QFile::encodeName(path).constData(),
                       keyFields > 0 ? pxfFileTypIndexDB : pxfFileTypNonIndexDB)
        < 0)
        throw std::runtime_error("pxlib cannot create the table");
    PX_set_parameter(m_doc, "tablename", QFileInfo(path).completeBaseName().toLatin1().constData());
    if (!password.isEmpty())
        PX_set_parameter(m_doc, "password", windows1252(password).constData());
    // The memo file sits beside the table with the same base name. For example, dir/T.DB gets
    // dir/T.MB.
    m_memo.setFileName(QFileInfo(path).path() + u'/' + QFileInfo(path).completeBaseName() + u".MB"_s);
    if (!m_memo.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write the .MB file");
    // Block 0: the header block (type 0).
    QByteArray header(BlockSize, '\0');
    header[1] = 1;
    m_memo.write(header);
}

ParadoxWriter::~ParadoxWriter()
{
    close();
}

// The field's last 10 bytes hold the memo offset at byte 0, the full size at byte 4 and the
// modification number at byte 8. The first length − 10 bytes hold the value's start. A value that
// fits there writes nothing to the .MB file.
QByteArray ParadoxWriter::blobPointer(const QByteArray& value, int length)
{
    const int leader = length - 10;
    QByteArray field(length, '\0');
    std::memcpy(field.data(), value.constData(), size_t(std::min<qsizetype>(leader, value.size())));
    char* pointer = field.data() + leader;
    putLe32(pointer + 4, quint32(value.size()));
    pointer[8] = 1; // modification number
    if (value.size() <= leader)
        return field;
    // The .MB file only grows by appending, so its current size is where the new block will start.
    const qint64 offset = m_memo.size();
    if (value.size() < 2048) {
        // A shared block holding this value alone, at entry 0, after the 12-byte header and 64 entries.
        QByteArray block(BlockSize, '\0');
        block[0] = 3;
        block[1] = 1;
        // Data begins in 16-byte units after the header and entries: (12 + 320 + 15) / 16 = 21,
        // which is byte 336.
        const int start = (12 + 64 * 5 + 15) / 16;
        block[12] = char(start);
        // For a 100-byte value, this stores 100 / 16 + 1 = 7 units, and byte 16 holds 100 % 16 =
        // 4.
        block[13] = char(value.size() / 16 + 1);
        block[14] = 1;
        block[16] = char(value.size() % 16);
        std::memcpy(block.data() + start * 16, value.constData(), size_t(value.size()));
        m_memo.write(block);
        putLe32(pointer, quint32(offset));
    } else {
        QByteArray block(9, '\0');
        block[0] = 2;
        // This is the number of blocks needed for the 9-byte header plus the value. For example,
        // 5000 bytes gives (9 + 5000 + 4095) / 4096 = 2.
        const qint64 blocks = (9 + value.size() + BlockSize - 1) / BlockSize;
        qToLittleEndian<quint16>(quint16(blocks), block.data() + 1);
        putLe32(block.data() + 3, quint32(value.size()));
        block[7] = 1;
        block.append(value);
        m_memo.write(padded(block));
        // Block offsets are multiples of 4096, so setting the low byte to 0xFF leaves the offset's
        // other bytes intact.
        putLe32(pointer, quint32(offset) | 0xFFu);
    }
    return field;
}

// A missing or null value leaves its field as zeros, because values.value(i) returns a null
// QVariant past the list's end.
void ParadoxWriter::append(const QVariantList& values)
{
    QByteArray record(m_recordSize, '\0');
    int offset = 0;
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        const Field& field = m_fields[i];
        const int length = field.type == ParadoxType::Bcd ? 17 : field.length;
        char* at = record.data() + offset;
        offset += length;
        const QVariant& value = values.value(i);
        if (value.isNull())
            continue;
        switch (field.type) {
        case ParadoxType::Alpha: {
            // Text is cut to the field's length. Shorter text keeps the zero bytes after it.
            const QByteArray bytes = windows1252(value.toString()).left(length);
            std::memcpy(at, bytes.constData(), size_t(bytes.size()));
            break;
        }
        case ParadoxType::Short: PX_put_data_short(m_doc, at, length, short(value.toInt())); break;
        case ParadoxType::Long:
        case ParadoxType::AutoInc: PX_put_data_long(m_doc, at, length, value.toInt()); break;
        case ParadoxType::Number:
        case ParadoxType::Currency: PX_put_data_double(m_doc, at, length, value.toDouble()); break;
        case ParadoxType::Logical: PX_put_data_byte(m_doc, at, length, char(value.toBool() ? 1 : 0)); break;
        case ParadoxType::Date:
            PX_put_data_long(m_doc, at, length, int(value.toDate().toJulianDay() - JulianDayOfDayZero));
            break;
        case ParadoxType::Time: PX_put_data_long(m_doc, at, length, value.toTime().msecsSinceStartOfDay()); break;
        case ParadoxType::Timestamp: {
            const QDateTime moment = value.toDateTime();
            // The value is milliseconds since day zero. For example, one day after it at 00:00:01
            // gives 86400000 + 1000.
            const double ms = double(moment.date().toJulianDay() - JulianDayOfDayZero) * 86400000.0
                              + moment.time().msecsSinceStartOfDay();
            PX_put_data_double(m_doc, at, length, ms);
            break;
        }
        case ParadoxType::Bcd: {
            // The digits carry the field's number of decimals. For example, 12.5 in a 2-decimal
            // field is written as "12.50".
            QByteArray digits = QByteArray::number(value.toDouble(), 'f', field.length);
            PX_put_data_bcd(m_doc, at, field.length, digits.data());
            break;
        }
        case ParadoxType::Bytes: {
            const QByteArray bytes = value.toByteArray().left(length);
            std::memcpy(at, bytes.constData(), size_t(bytes.size()));
            break;
        }
        case ParadoxType::Memo:
        case ParadoxType::FormattedMemo:
        case ParadoxType::Blob:
        case ParadoxType::Ole:
        case ParadoxType::Graphic: {
            const QByteArray bytes =
                value.metaType().id() == QMetaType::QByteArray ? value.toByteArray() : windows1252(value.toString());
            QByteArray stored = blobPointer(bytes, length);
            // When this field index is marked, its offset is set 64 blocks past the .MB file's
            // current end, and the mark is cleared. Only one record is affected this way.
            if (m_danglingField == i) {
                putLe32(stored.data() + length - 10, quint32(m_memo.size() + 64 * BlockSize) | 0xFFu);
                m_danglingField = -1;
            }
            std::memcpy(at, stored.constData(), size_t(length));
            break;
        }
        }
    }
    if (PX_put_record(m_doc, record.data()) < 0)
        throw std::runtime_error("pxlib cannot write the record");
}

void ParadoxWriter::close()
{
    // A null document means the table is already closed. Calling close again, including from the
    // destructor, therefore does nothing.
    if (!m_doc)
        return;
    // pxlib is closed before the header is patched, so the bytes written below are the last ones
    // written to those places.
    PX_close(m_doc);
    PX_delete(m_doc);
    m_doc = nullptr;
    m_memo.close();
    // Header fields pxlib does not write: the key's field count (0x23) and the last autoinc number (0x49).
    QByteArray key(2, '\0');
    qToLittleEndian<quint16>(quint16(m_keyFields), key.data());
    patchHeader(m_path, 0x23, key);
    QByteArray autoNumber(4, '\0');
    qToLittleEndian<quint32>(quint32(m_lastAutoNumber), autoNumber.data());
    patchHeader(m_path, 0x49, autoNumber);
}

// The header size is read from bytes 2–3 and the block size in KiB from byte 5. Blocks are
// numbered from 1 after the header. For example, a 2048-byte header, 2 KiB blocks, block 3 and
// offset 10 give 2048 + 2·2048 + 10 = 6154.
void ParadoxWriter::damageBlock(const QString& path, int block, int offset, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the table");
    const QByteArray head = file.read(6);
    file.close();
    const int headerSize = qFromLittleEndian<quint16>(head.constData() + 2);
    const int blockKiB = static_cast<unsigned char>(head[5]);
    patchHeader(path, headerSize + qint64(block - 1) * blockKiB * 1024 + offset, bytes);
}
