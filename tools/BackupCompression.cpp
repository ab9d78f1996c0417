// Backups compressed with zstd (libzstd), older ones read with zlib; CRC-32 from zlib.
#include "tools/BackupCompression.h"

#include "tools/BackupFailed.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <memory>
#include <thread>
#include <zlib.h>
#include <zstd.h>

using namespace Qt::StringLiterals;

namespace tools {

namespace {

// Every loop in this file reads 4 << 20 = 4,194,304 bytes per step, and the gzip path uses a
// buffer of the same size.
constexpr qint64 ChunkBytes = 4 << 20;
// A level that keeps up with copying the file (about a quarter of its size for a practice's file).
constexpr int Level = 1;

// Messages show paths with the platform's own separators, so a path built with forward slashes
// appears with backslashes on Windows.
QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

[[noreturn]] void cannotRead(const QFile& file)
{
    throw BackupFailed(u"Não foi possível ler «%1»: %2"_s.arg(shown(file.fileName()), file.errorString()));
}

[[noreturn]] void cannotWrite(const QString& path)
{
    throw BackupFailed(u"Não foi possível escrever «%1» (disco cheio?)."_s.arg(shown(path)));
}

[[noreturn]] void damaged(const QString& path, const QString& why)
{
    throw BackupFailed(u"O ficheiro «%1» está danificado ou incompleto (%2)."_s.arg(shown(path), why));
}

void openForReading(QFile& file)
{
    if (!file.open(QIODevice::ReadOnly))
        cannotRead(file);
}

void openForWriting(QFile& file)
{
    // Truncate makes a leftover file of the same name start again from byte zero, so none of its
    // old bytes can remain past the new end.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw BackupFailed(u"Não foi possível criar «%1»: %2"_s.arg(shown(file.fileName()), file.errorString()));
}

// Continues a running CRC-32 from crc. Starting at 0, as WrittenFile does, and feeding the chunks
// in order gives the same value as one call over all the bytes.
quint32 crcOf(quint32 crc, const char* data, qint64 size)
{
    return quint32(crc32_z(crc, reinterpret_cast<const Bytef*>(data), size_t(size)));
}

bool isZstd(QFile& file)
{
    // peek leaves the read position where it was, so the decoder chosen afterwards still reads the
    // file from its first byte.
    const QByteArray magic = file.peek(4);
    return magic == QByteArray::fromHex("28b52ffd");
}

void decompressZstd(QFile& in, QFile& out)
{
    const std::unique_ptr<ZSTD_DCtx, decltype(&ZSTD_freeDCtx)> context(ZSTD_createDCtx(), ZSTD_freeDCtx);
    QByteArray input(ChunkBytes, Qt::Uninitialized);
    QByteArray output(qint64(ZSTD_DStreamOutSize()), Qt::Uninitialized);
    // Starting at a non-zero value makes the flush loop below run at least once. A stream that
    // never completes a frame therefore ends in the damaged error.
    size_t left = 1; // what the stream still owes: 0 only at the end of a whole frame
    // Decodes as much of source as one output buffer holds, writes it out and returns the number
    // of bytes written. ZSTD_decompressStream advances source.pos, and that is what ends the inner
    // loop below.
    const auto step = [&](ZSTD_inBuffer& source) {
        ZSTD_outBuffer to{output.data(), size_t(output.size()), 0};
        left = ZSTD_decompressStream(context.get(), &to, &source);
        if (ZSTD_isError(left))
            damaged(in.fileName(), QString::fromLatin1(ZSTD_getErrorName(left)));
        if (out.write(output.constData(), qint64(to.pos)) != qint64(to.pos))
            cannotWrite(out.fileName());
        return to.pos;
    };
    qint64 read = 0;
    while ((read = in.read(input.data(), input.size())) > 0) {
        ZSTD_inBuffer source{input.constData(), size_t(read), 0};
        // One input chunk may expand to several output buffers, so the decoder is called until it
        // has consumed the whole chunk.
        while (source.pos < source.size)
            step(source);
    }
    if (read < 0)
        cannotRead(in);
    // Whatever the decoder still holds, until it has nothing more to give.
    ZSTD_inBuffer none{nullptr, 0, 0};
    // With no input left, calls go on while a frame is still open and output still comes. A call
    // that yields nothing while left is non-zero means the data stopped mid-frame.
    while (left != 0 && step(none) > 0) {
    }
    if (left != 0)
        damaged(in.fileName(), u"a cópia acaba antes do fim"_s);
}

void decompressGzip(const QString& from, QFile& out)
{
    // gzopen reads by path, so the QFile that decompressFile opened is not used on this path.
    // encodeName gives the path in the local 8-bit encoding.
    gzFile in = gzopen(QFile::encodeName(from).constData(), "rb");
    if (!in)
        throw BackupFailed(u"Não foi possível abrir «%1»."_s.arg(shown(from)));
    QByteArray chunk(ChunkBytes, Qt::Uninitialized);
    int read = 0;
    bool written = true;
    // The loop stops at the first short write, so nothing more goes to a full disk. The write
    // failure is reported only after the gzip handle is closed.
    while (written && (read = gzread(in, chunk.data(), unsigned(chunk.size()))) > 0)
        written = out.write(chunk.constData(), read) == read;
    // A stream cut short ends like a whole one, with Z_BUF_ERROR left to tell it.
    int error = Z_OK;
    // gzerror reads state held in the handle, so it is taken before gzclose releases it.
    const QString why = QString::fromLatin1(gzerror(in, &error));
    gzclose(in);
    if (read < 0 || error != Z_OK)
        damaged(from, why);
    if (!written)
        cannotWrite(out.fileName());
}

} // namespace

WrittenFile compressFile(const QString& from, const QString& to)
{
    QFile in(from);
    QFile out(to);
    openForReading(in);
    openForWriting(out);
    const std::unique_ptr<ZSTD_CCtx, decltype(&ZSTD_freeCCtx)> context(ZSTD_createCCtx(), ZSTD_freeCCtx);
    // Level 1 trades size for speed, so compressing keeps pace with reading the file.
    ZSTD_CCtx_setParameter(context.get(), ZSTD_c_compressionLevel, Level);
    // The frame carries a checksum of its content, which the decoder checks, so a damaged backup
    // fails to decompress instead of restoring wrong data.
    ZSTD_CCtx_setParameter(context.get(), ZSTD_c_checksumFlag, 1);
    // Threads of zstd's own compress while this one reads and writes; a library without them ignores it.
    ZSTD_CCtx_setParameter(context.get(), ZSTD_c_nbWorkers,
                           int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u)));
    // The size goes into the frame header. zstd fails the frame if the bytes actually read differ
    // from it, for example when the file changes while being read, and step turns that failure
    // into BackupFailed.
    ZSTD_CCtx_setPledgedSrcSize(context.get(), quint64(in.size()));

    WrittenFile written;
    QByteArray input(ChunkBytes, Qt::Uninitialized);
    QByteArray output(qint64(ZSTD_CStreamOutSize()), Qt::Uninitialized);
    const auto step = [&](ZSTD_inBuffer& source, ZSTD_EndDirective mode) {
        ZSTD_outBuffer to{output.data(), size_t(output.size()), 0};
        const size_t left = ZSTD_compressStream2(context.get(), &to, &source, mode);
        if (ZSTD_isError(left))
            throw BackupFailed(u"Não foi possível comprimir «%1» (%2)."_s.arg(
                shown(in.fileName()), QString::fromLatin1(ZSTD_getErrorName(left))));
        if (out.write(output.constData(), qint64(to.pos)) != qint64(to.pos))
            cannotWrite(out.fileName());
        // The CRC and the byte count cover the compressed bytes as written, so they can be
        // compared with readBack of the output file through WrittenFile's operator==.
        written.crc = crcOf(written.crc, output.constData(), qint64(to.pos));
        written.bytes += qint64(to.pos);
        return left;
    };
    qint64 read = 0;
    while ((read = in.read(input.data(), input.size())) > 0) {
        ZSTD_inBuffer source{input.constData(), size_t(read), 0};
        while (source.pos < source.size)
            step(source, ZSTD_e_continue);
    }
    if (read < 0)
        cannotRead(in);
    ZSTD_inBuffer none{nullptr, 0, 0};
    // With ZSTD_e_end, each non-zero return means output is still pending. Zero comes only once
    // the frame, checksum included, has been fully written.
    while (step(none, ZSTD_e_end) != 0) {
    }
    // Flushing here surfaces write errors held in QFile's buffer while they can still be thrown,
    // instead of losing them when out closes in its destructor.
    if (!out.flush())
        cannotWrite(out.fileName());
    return written;
}

// Reads the file back in the same chunks and with the same running CRC as compressFile, so equal
// results mean the disk holds exactly the bytes that were written.
WrittenFile readBack(const QString& path)
{
    QFile file(path);
    openForReading(file);
    WrittenFile found;
    QByteArray chunk(ChunkBytes, Qt::Uninitialized);
    qint64 read = 0;
    while ((read = file.read(chunk.data(), chunk.size())) > 0) {
        found.crc = crcOf(found.crc, chunk.constData(), read);
        found.bytes += read;
    }
    if (read < 0)
        cannotRead(file);
    return found;
}

void decompressFile(const QString& from, const QString& to)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        throw BackupFailed(u"Não foi possível abrir «%1»."_s.arg(shown(from)));
    QFile out(to);
    openForWriting(out);
    // Anything that does not start with the zstd signature goes to gzread. zlib's gzread passes
    // data that is not gzip through unchanged.
    if (isZstd(in))
        decompressZstd(in, out);
    else
        decompressGzip(from, out);
    if (!out.flush())
        cannotWrite(to);
}

} // namespace tools
