// The memo and picture file (.MB) beside a Paradox table: the values of memo, graphic and blob fields
// longer than the part kept in the record.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace paradox {

// A blob value, or why it could not be read.
struct BlobRead {
    QByteArray bytes;
    bool null = false; // the field is empty
    QString problem;   // empty when bytes hold the whole value
};

// Reads the .MB file in place, one value at a time, so memory stays small whatever its size.
//
// Layout: 4096-byte blocks. The record's field ends with a 10-byte pointer: 4 bytes (little-endian)
// of block offset whose low byte is the value's index in a shared block (0xFF: a block of its own),
// 4 bytes of size, 2 of modification number; the bytes before it hold the value's start. A block of
// its own (type 2) starts with a 9-byte header (type, 4 KiB blocks, size, modification number) and the
// value follows. A shared block (type 3) has a 12-byte header, then 64 five-byte entries (start and
// length in 16-byte units, modification number, length modulo 16); the value lies at the start given.
class MemoFile {
public:
    // path may name no file: every value kept outside the records is then reported missing. The .MB
    // file of an encrypted table is encrypted too, and not read: its values are reported.
    explicit MemoFile(const QString& path, bool encrypted = false);

    bool exists() const { return m_exists; }
    // The value of a field of the record, given the field's bytes.
    BlobRead read(const char* field, int length);

private:
    QFile m_file;
    bool m_exists = false;
    bool m_encrypted = false;
    qint64 m_size = 0;
};

} // namespace paradox
