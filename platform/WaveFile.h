// Wave-audio files: the format and the sound of a RIFF WAVE file, read and written.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace platform {

struct WaveFormat {
    quint16 formatTag = 1; // 1: integer PCM, 3: floating point
    quint16 channels = 1;
    quint32 sampleRate = 22050;
    quint16 bitsPerSample = 16;

    int bytesPerFrame() const { return channels * ((bitsPerSample + 7) / 8); }
    int bytesPerSecond() const { return int(sampleRate) * bytesPerFrame(); }
    friend bool operator==(const WaveFormat&, const WaveFormat&) = default;
};

struct WaveFile {
    WaveFormat format;
    QByteArray sound; // the samples of the data chunk

    // Reads a wave file; nullopt with the reason in error when it cannot be read or is no wave file.
    static std::optional<WaveFile> read(const QString& fileName, QString* error = nullptr);
    static std::optional<WaveFile> parse(const QByteArray& bytes, QString* error = nullptr);

    // A RIFF WAVE file with one format chunk and one data chunk.
    QByteArray toBytes() const;
    // Writes through a temporary file renamed into place, so a failure leaves an existing file whole.
    bool write(const QString& fileName, QString* error = nullptr) const;
};

} // namespace platform
