// The sound device seam: the system's default beep and a wave-audio device that plays and records.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <exception>

namespace platform {

// A failure of the sound device, with the message the user is shown.
class SoundError : public std::exception {
public:
    explicit SoundError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

    // The device's messages, shared by every implementation.
    static SoundError notOpen();
    static SoundError cannotOpen(const QString& fileName, const QString& reason);
    static SoundError cannotSave(const QString& fileName, const QString& reason);
    static SoundError noOutput();
    static SoundError noInput();

private:
    QString m_message;
    QByteArray m_utf8;
};

// What the application asks of the sound device. The application owns one implementation and
// passes it by reference; tests pass a RecordingSound.
//
// The wave-audio device works on one wave file at a time: open loads it (its format and its sound),
// play and record start from there, save writes what the device holds to a wave file. Every device
// operation but open and close throws SoundError::notOpen() while no file is open.
class Sound {
public:
    enum class Mode { NotOpen, Stopped, Playing, Paused, Recording };

    Sound() = default;
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;
    virtual ~Sound();

    // The system's default beep.
    virtual void beep() = 0;

    // Opens the device on a wave file, closing what was open; the position is the start.
    virtual void open(const QString& fileName) = 0;
    virtual void play() = 0;   // from the position to the end
    virtual void pause() = 0;  // while playing; nothing in any other mode
    virtual void resume() = 0; // while paused; nothing in any other mode
    virtual void stop() = 0;   // ends playing or recording; the position stays
    virtual void next() = 0;   // stops and moves to the end of the sound
    // Records in the open file's format, after what the device holds.
    virtual void record() = 0;
    // Writes what the device holds as a wave file; a recording in progress ends first and is kept.
    virtual void save(const QString& fileName) = 0;
    virtual void close() = 0; // nothing when not open
    virtual Mode mode() const = 0;
    // The system's exclamation sound (a warning).
    virtual void exclamation() = 0;
};

// A double that records what was asked of it and makes no sound. It opens only files that exist,
// and save writes the opened file's bytes, so that files appear and vanish as with the real one.
class RecordingSound final : public Sound {
public:
    void beep() override { ++beeps; }
    void exclamation() override { ++exclamations; }
    void open(const QString& fileName) override;
    void play() override;
    void pause() override;
    void resume() override;
    void stop() override;
    void next() override;
    void record() override;
    void save(const QString& fileName) override;
    void close() override;
    Mode mode() const override { return m_mode; }

    int beeps = 0;
    int exclamations = 0;
    // The device operations in order: "open som1.wav", "play", "record", "save som1.wav"... (file names
    // without their folder).
    QStringList calls;
    // When set, the next device operation other than close fails with this message.
    QString failNext;

private:
    void called(const QString& call);
    void requireOpen() const;

    Mode m_mode = Mode::NotOpen;
    QByteArray m_content;
};

} // namespace platform
