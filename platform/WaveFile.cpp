// Wave-audio files: RIFF chunks parsed and written little-endian.
#include "platform/WaveFile.h"

#include <QFile>
#include <QSaveFile>
#include <QtEndian>

using namespace Qt::StringLiterals;

namespace platform {

namespace {

// These read through a raw pointer with no bounds check. parse calls them only where the bytes are
// known to exist: the chunk header needs 8 bytes, and the fields need a format chunk of at least
// 16 or 26 bytes.
quint16 word(const char* at)
{
    return qFromLittleEndian<quint16>(at);
}

quint32 dword(const char* at)
{
    return qFromLittleEndian<quint32>(at);
}

void putWord(QByteArray& out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void putDword(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

// Every parse or read error returns through this, so the reason is written only when the caller
// gave somewhere to put it.
std::optional<WaveFile> failed(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return std::nullopt;
}

// Tag of an extensible format chunk, whose real tag sits in its sub-format; toBytes writes 1 in
// its place because it emits only the 16-byte form.
constexpr quint16 extensibleTag = 0xFFFE;

} // namespace

std::optional<WaveFile> WaveFile::read(const QString& fileName, QString* error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return failed(error, file.exists() ? file.errorString() : u"o ficheiro não existe"_s);
    return parse(file.readAll(), error);
}

std::optional<WaveFile> WaveFile::parse(const QByteArray& bytes, QString* error)
{
    // The RIFF size field is never checked, so the chunk walk runs to the real end of the bytes,
    // not to the declared one.
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return failed(error, u"não é um ficheiro de som wave"_s);
    WaveFile wave;
    bool haveFormat = false;
    bool haveSound = false;
    qsizetype at = 12;
    // Each chunk has an 8-byte header: a four-character id, then a little-endian size. The walk
    // stops when fewer than 8 bytes remain.
    while (at + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(at, 4);
        const qsizetype declared = dword(bytes.constData() + at + 4);
        const qsizetype start = at + 8;
        // A data chunk cut short (a recording that was never finished) keeps what is there.
        const qsizetype size = std::min(declared, bytes.size() - start);
        if (id == "fmt ") {
            if (size < 16)
                return failed(error, u"o formato do som está incompleto"_s);
            const char* f = bytes.constData() + start;
            wave.format.formatTag = word(f);
            wave.format.channels = word(f + 2);
            wave.format.sampleRate = dword(f + 4);
            wave.format.bitsPerSample = word(f + 14);
            if (wave.format.formatTag == extensibleTag && size >= 26)
                wave.format.formatTag = word(f + 24); // the sub-format's first two bytes
            haveFormat = true;
        } else if (id == "data" && !haveSound) {
            wave.sound = bytes.mid(start, size);
            haveSound = true;
        }
        // Advancing uses the declared size plus the pad byte of an odd chunk. For example, a chunk
        // declared 5 bytes starting at 20 moves the walk to 26. A size running past the end lets
        // the loop end.
        at = start + declared + (declared & 1);
    }
    // A zero channel count, rate or sample size counts as no format, because frame and byte-rate
    // sizes derived from it would be zero.
    if (!haveFormat || wave.format.channels == 0 || wave.format.sampleRate == 0 || wave.format.bitsPerSample == 0)
        return failed(error, u"falta o formato do som"_s);
    if (!haveSound)
        return failed(error, u"faltam os dados do som"_s);
    return wave;
}

QByteArray WaveFile::toBytes() const
{
    // The header is 44 bytes, and the RIFF size is the whole file minus its first 8. For example,
    // 5 sound bytes get 1 pad byte, a RIFF size of 42 and a 50-byte file.
    const quint32 size = quint32(sound.size());
    const quint32 padding = size & 1;
    QByteArray out;
    out.reserve(44 + sound.size() + padding);
    out.append("RIFF");
    putDword(out, 36 + size + padding);
    out.append("WAVE");
    out.append("fmt ");
    putDword(out, 16);
    putWord(out, format.formatTag == extensibleTag ? 1 : format.formatTag);
    putWord(out, format.channels);
    putDword(out, format.sampleRate);
    // Derived fields: 16-bit mono at 22050 Hz gives 2 bytes per frame and 44100 bytes per second.
    putDword(out, quint32(format.bytesPerSecond()));
    putWord(out, quint16(format.bytesPerFrame()));
    putWord(out, format.bitsPerSample);
    out.append("data");
    putDword(out, size);
    out.append(sound);
    if (padding)
        out.append('\0');
    return out;
}

bool WaveFile::write(const QString& fileName, QString* error) const
{
    QSaveFile file(fileName);
    // Write is not tried when open fails, and commit is not tried when write fails. Without a
    // commit, QSaveFile discards its temporary file.
    if (file.open(QIODevice::WriteOnly) && file.write(toBytes()) >= 0 && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

} // namespace platform
