// Reading memo, graphic and blob values from a Paradox .MB file.
#include "paradox/MemoFile.h"

#include <QtEndian>

using namespace Qt::StringLiterals;

namespace paradox {

namespace {

constexpr qint64 BlockSize = 4096;
constexpr int PointerBytes = 10;
constexpr int OwnBlockHeader = 9;
constexpr int SharedBlockHeader = 12;
constexpr int SharedEntries = 64;
constexpr int SharedEntryBytes = 5;

quint32 le32(const char* p)
{
    return qFromLittleEndian<quint32>(p);
}

} // namespace

MemoFile::MemoFile(const QString& path, bool encrypted) : m_file(path), m_encrypted(encrypted)
{
    // An empty path never opens a file. m_size then stays 0, and every value kept outside the
    // record reports the missing file.
    m_exists = !path.isEmpty() && m_file.open(QIODevice::ReadOnly);
    m_size = m_exists ? m_file.size() : 0;
}

BlobRead MemoFile::read(const char* field, int length)
{
    BlobRead result;
    if (length < PointerBytes) {
        result.problem = u"campo com %1 bytes, menos do que o ponteiro de um memo"_s.arg(length);
        return result;
    }
    // leader is the number of bytes before the 10-byte pointer, the room the record keeps for the
    // start of a value.
    const int leader = length - PointerBytes;
    const char* pointer = field + leader;
    const quint32 place = le32(pointer);
    const qint64 size = le32(pointer + 4);
    // A size of 0 is an empty value, answered before the file is touched.
    if (size == 0) {
        result.null = true;
        return result;
    }
    // Short values live in the record alone.
    if (size <= leader) {
        // A value no longer than leader is returned from the record alone, so short values need no
        // .MB file, whether the table is encrypted or not.
        result.bytes = QByteArray(field, int(size));
        return result;
    }
    // Example: place 0x00003005 gives offset 0x3000, which is block 3, and entry 5 of a shared
    // block. Place 0x000020FF gives block 2, a block of its own.
    const qint64 offset = place & 0xFFFFFF00u;
    const int index = int(place & 0xFFu);
    if (!m_exists) {
        result.problem = u"o ficheiro de memos (.MB) não existe"_s;
        return result;
    }
    if (m_encrypted) {
        result.problem = u"o valor está no ficheiro .MB de uma tabela cifrada, que a importação não decifra"_s;
        return result;
    }
    // An offset of 0 is rejected, as is any offset off a block boundary and any block that does
    // not lie whole inside the file.
    if (offset == 0 || offset % BlockSize != 0 || offset + BlockSize > m_size) {
        result.problem =
            u"o ponteiro do memo (posição %1) aponta para além do fim do ficheiro .MB (%2 bytes)"_s.arg(offset).arg(
                m_size);
        return result;
    }
    char header[SharedBlockHeader];
    // Twelve bytes are read, enough for either header; a block of its own uses only the first
    // nine.
    if (!m_file.seek(offset) || m_file.read(header, SharedBlockHeader) != SharedBlockHeader) {
        result.problem = u"não foi possível ler o bloco %1 do ficheiro .MB"_s.arg(offset / BlockSize);
        return result;
    }
    const int blockType = static_cast<unsigned char>(header[0]);
    qint64 start = 0;
    if (index == 0xFF) {
        if (blockType != 2) {
            result.problem = u"bloco danificado no ficheiro .MB: o bloco %1 é do tipo %2, não de um só memo"_s
                                 .arg(offset / BlockSize)
                                 .arg(blockType);
            return result;
        }
        // Bytes 3 to 6 of a block of its own hold the value's size, which must match the record's.
        if (le32(header + 3) != size) {
            result.problem = u"bloco danificado no ficheiro .MB: o bloco %1 guarda %2 bytes, o registo diz %3"_s
                                 .arg(offset / BlockSize)
                                 .arg(le32(header + 3))
                                 .arg(size);
            return result;
        }
        start = offset + OwnBlockHeader;
    } else {
        if (blockType != 3 || index >= SharedEntries) {
            result.problem = u"bloco danificado no ficheiro .MB: o bloco %1 (tipo %2) não tem o memo n.º %3"_s
                                 .arg(offset / BlockSize)
                                 .arg(blockType)
                                 .arg(index);
            return result;
        }
        unsigned char entry[SharedEntryBytes];
        if (!m_file.seek(offset + SharedBlockHeader + index * SharedEntryBytes)
            || m_file.read(reinterpret_cast<char*>(entry), SharedEntryBytes) != SharedEntryBytes) {
            result.problem = u"não foi possível ler o bloco %1 do ficheiro .MB"_s.arg(offset / BlockSize);
            return result;
        }
        // The length in 16-byte units, less one, times 16, plus the remainder: entry[1] = 3 and
        // entry[4] = 5 give 2 × 16 + 5 = 37 bytes.
        const qint64 stored = (qint64(entry[1]) - 1) * 16 + entry[4];
        // A start unit of 0 is taken as an entry that holds no value.
        if (entry[0] == 0 || stored != size) {
            result.problem =
                u"bloco danificado no ficheiro .MB: o memo n.º %1 do bloco %2 guarda %3 bytes, o registo diz %4"_s
                    .arg(index)
                    .arg(offset / BlockSize)
                    .arg(stored)
                    .arg(size);
            return result;
        }
        // entry[0] is the value's start, in 16-byte units from the block's offset.
        start = offset + qint64(entry[0]) * 16;
    }
    // A last bound check, so a size taken from a damaged record never reads past the end of the
    // file.
    if (start + size > m_size) {
        result.problem = u"o memo de %1 bytes passa do fim do ficheiro .MB"_s.arg(size);
        return result;
    }
    if (!m_file.seek(start)) {
        result.problem = u"não foi possível ler o ficheiro .MB"_s;
        return result;
    }
    result.bytes = m_file.read(size);
    // A short read after a good seek is reported, with the partial bytes left in result.
    if (result.bytes.size() != size)
        result.problem = u"o ficheiro .MB acabou a meio de um memo"_s;
    return result;
}

} // namespace paradox
