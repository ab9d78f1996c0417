// The compressed file of a backup: written as zstd with its content's checksum, several threads at a fast
// level; read back from zstd, from the gzip of older backups, or as it is when not compressed.
#pragma once

#include <QString>

namespace tools {

// What was written: its size and the CRC-32 of its bytes, to check the file on disk against.
struct WrittenFile {
    qint64 bytes = 0;
    quint32 crc = 0;
    bool operator==(const WrittenFile&) const = default;
};

// Compresses the file from into to. Throws BackupFailed when either cannot be read or written.
WrittenFile compressFile(const QString& from, const QString& to);

// The size and CRC-32 of a file as it reads back. Throws BackupFailed when it cannot be read.
WrittenFile readBack(const QString& path);

// Decompresses from (zstd or gzip; a file that is not compressed is copied as it is) into to, checking the
// stream's own checksum and length. Throws BackupFailed for a stream damaged or cut short.
void decompressFile(const QString& from, const QString& to);

} // namespace tools
