// The wave-audio device on Qt Multimedia: a wave file held in memory, played through the default
// output and recorded from the default input in the file's own format.
#include "platform/widgets/QtSound.h"

#include "platform/WaveFile.h"

#include <QApplication>
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QAudioSource>
#include <QBuffer>
#include <QMediaDevices>

using namespace Qt::StringLiterals;

namespace platform {

namespace {

// The samples of a wave format as Qt Multimedia takes them; nullopt for formats it cannot carry.
std::optional<QAudioFormat> audioFormat(const WaveFormat& wave)
{
    // Only these four sample layouts are accepted. Any other tag or depth, such as 24-bit PCM,
    // gives nullopt, and open then refuses the file.
    QAudioFormat format;
    format.setSampleRate(int(wave.sampleRate));
    format.setChannelCount(wave.channels);
    if (wave.formatTag == 1 && wave.bitsPerSample == 8)
        format.setSampleFormat(QAudioFormat::UInt8);
    else if (wave.formatTag == 1 && wave.bitsPerSample == 16)
        format.setSampleFormat(QAudioFormat::Int16);
    else if (wave.formatTag == 1 && wave.bitsPerSample == 32)
        format.setSampleFormat(QAudioFormat::Int32);
    else if (wave.formatTag == 3 && wave.bitsPerSample == 32)
        format.setSampleFormat(QAudioFormat::Float);
    else
        return std::nullopt;
    return format;
}

QString formatText(const WaveFormat& wave)
{
    // For example, the default format reads "22050 Hz, 16 bits, 1 canal(is)".
    return u"%1 Hz, %2 bits, %3 canal(is)"_s.arg(wave.sampleRate).arg(wave.bitsPerSample).arg(wave.channels);
}

SoundError deviceFailed(QAudio::Error error)
{
    QString reason;
    // Any other value, NoError included, falls to the generic reason.
    switch (error) {
    case QAudio::OpenError: reason = u"o dispositivo não abriu"_s; break;
    case QAudio::IOError: reason = u"erro de leitura ou escrita no dispositivo"_s; break;
    case QAudio::UnderrunError: reason = u"o som não chegou a tempo ao dispositivo"_s; break;
    default: reason = u"erro do sistema de som"_s; break;
    }
    return SoundError(u"O dispositivo de som falhou: %1."_s.arg(reason));
}

} // namespace

// Holds all device state behind QtSound: the whole wave in m_wave, and a byte offset into its
// sound in m_position. Playing reads a copy through m_playing into m_sink. Recording fills
// m_recorded through m_recording from m_source.
class QtSound::Device {
public:
    void open(const QString& fileName)
    {
        // Closing first means a failed open leaves the device NotOpen, not on the old file.
        close();
        QString reason;
        std::optional<WaveFile> file = WaveFile::read(fileName, &reason);
        if (!file)
            throw SoundError::cannotOpen(fileName, reason);
        // Checked here so that play and record can dereference audioFormat unchecked: while open,
        // m_wave.format is always one it accepts.
        if (!audioFormat(file->format))
            throw SoundError::cannotOpen(fileName,
                                         u"formato de som não suportado (%1)"_s.arg(formatText(file->format)));
        m_wave = std::move(*file);
        m_position = 0;
        m_mode = Mode::Stopped;
    }

    void play()
    {
        requireOpen();
        // Playing again does nothing, and a pause is resumed rather than restarted. From Stopped
        // or Recording, halt below first ends any recording and appends it.
        if (m_mode == Mode::Playing)
            return;
        if (m_mode == Mode::Paused) {
            resume();
            return;
        }
        halt();
        const QAudioDevice output = QMediaDevices::defaultAudioOutput();
        if (output.isNull())
            throw SoundError::noOutput();
        const QAudioFormat format = *audioFormat(m_wave.format);
        if (!output.isFormatSupported(format))
            throw unsupported();
        // At or past the end, playing starts over from 0, so play after next or after a finished
        // sound plays it all.
        if (m_position >= m_wave.sound.size())
            m_position = 0;
        m_playing.close();
        // The buffer holds a copy from the position. m_playStart lets halt turn the buffer's read
        // position back into an offset in the whole sound: a start of 1000 plus 400 bytes read
        // gives 1400.
        m_playing.setData(m_wave.sound.mid(m_position));
        m_playing.open(QIODevice::ReadOnly);
        m_playStart = m_position;
        m_sink = std::make_unique<QAudioSink>(output, format);
        // The end of the sound, or a device lost while playing, leaves the device stopped.
        QObject::connect(m_sink.get(), &QAudioSink::stateChanged, m_sink.get(), [this](QAudio::State state) {
            if ((state == QAudio::IdleState && m_playing.atEnd())
                || (state == QAudio::StoppedState && m_sink->error() != QAudio::NoError))
                finishPlaying();
        });
        m_sink->start(&m_playing);
        // A failed start drops the sink and throws; halt has already left the mode Stopped.
        if (m_sink->error() != QAudio::NoError) {
            const QAudio::Error error = m_sink->error();
            m_sink.reset();
            throw deviceFailed(error);
        }
        m_mode = Mode::Playing;
    }

    void pause()
    {
        requireOpen();
        // After finishPlaying or halt the mode is no longer Playing, so a late pause does nothing.
        if (m_mode == Mode::Playing && m_sink) {
            m_sink->suspend();
            m_mode = Mode::Paused;
        }
    }

    void resume()
    {
        requireOpen();
        if (m_mode == Mode::Paused && m_sink) {
            m_sink->resume();
            m_mode = Mode::Playing;
        }
    }

    void stop()
    {
        requireOpen();
        halt();
    }

    void next()
    {
        requireOpen();
        halt();
        // With the position at the end, the next play starts from 0.
        m_position = m_wave.sound.size();
    }

    void record()
    {
        requireOpen();
        halt();
        const QAudioDevice input = QMediaDevices::defaultAudioInput();
        if (input.isNull())
            throw SoundError::noInput();
        const QAudioFormat format = *audioFormat(m_wave.format);
        if (!input.isFormatSupported(format))
            throw unsupported();
        // Recorded bytes go only into m_recorded; halt appends them to the sound.
        m_recorded.clear();
        m_recording.close();
        m_recording.setBuffer(&m_recorded);
        m_recording.open(QIODevice::WriteOnly);
        m_source = std::make_unique<QAudioSource>(input, format);
        m_source->start(&m_recording);
        // A source that stops at once without an error is reported as no input device.
        if (m_source->error() != QAudio::NoError || m_source->state() == QAudio::StoppedState) {
            const QAudio::Error error = m_source->error();
            m_source.reset();
            if (error == QAudio::NoError)
                throw SoundError::noInput();
            throw deviceFailed(error);
        }
        m_mode = Mode::Recording;
    }

    void save(const QString& fileName)
    {
        requireOpen();
        // Only a recording is ended first, so its samples are part of what is written; playback is
        // left running.
        if (m_mode == Mode::Recording)
            halt();
        QString reason;
        if (!m_wave.write(fileName, &reason))
            throw SoundError::cannotSave(fileName, reason);
    }

    void close()
    {
        // Halt only touches a sink or source that exists, so close also works when nothing is
        // open.
        halt();
        m_wave = WaveFile();
        m_position = 0;
        m_mode = Mode::NotOpen;
    }

    Mode mode() const { return m_mode; }

private:
    void requireOpen() const
    {
        if (m_mode == Mode::NotOpen)
            throw SoundError::notOpen();
    }

    SoundError unsupported() const
    {
        return SoundError(
            u"O dispositivo de som não trabalha com o formato deste som (%1)."_s.arg(formatText(m_wave.format)));
    }

    // Ends playing or recording; a recording is kept after what the device held.
    void halt()
    {
        if (m_sink) {
            m_sink->stop();
            // The buffer position counts the bytes the sink has taken, clamped to the sound's
            // length.
            m_position = std::min<qsizetype>(m_playStart + m_playing.pos(), m_wave.sound.size());
            m_sink.reset();
        }
        if (m_source) {
            m_source->stop();
            m_source.reset();
            m_recording.close();
            // Trailing partial frames are dropped so the appended samples stay aligned: with
            // 4-byte stereo 16-bit frames, 1002 recorded bytes keep 1000. The max guards against a
            // zero frame size.
            const int frame = std::max(1, m_wave.format.bytesPerFrame());
            m_recorded.truncate(m_recorded.size() - m_recorded.size() % frame);
            m_wave.sound.append(m_recorded);
            m_recorded.clear();
            m_position = m_wave.sound.size();
        }
        // A halt while not open leaves the mode NotOpen.
        if (m_mode != Mode::NotOpen)
            m_mode = Mode::Stopped;
    }

    void finishPlaying()
    {
        // The sink is stopped but kept until the next halt or play resets it; m_playing is at its
        // end, so halt would clamp to the same position.
        m_position = m_wave.sound.size();
        m_mode = Mode::Stopped;
        if (m_sink)
            m_sink->stop();
    }

    WaveFile m_wave;
    Mode m_mode = Mode::NotOpen;
    qsizetype m_position = 0;
    qsizetype m_playStart = 0;
    QBuffer m_playing;
    std::unique_ptr<QAudioSink> m_sink;
    QByteArray m_recorded;
    QBuffer m_recording;
    std::unique_ptr<QAudioSource> m_source;
};

// Each QtSound owns one Device, and every operation below only forwards to it.
QtSound::QtSound() : m_device(std::make_unique<Device>())
{
}

QtSound::~QtSound() = default;

void QtSound::beep()
{
    QApplication::beep();
}

void QtSound::exclamation()
{
    // The window system offers one warning sound: its beep.
    QApplication::beep();
}

void QtSound::open(const QString& fileName)
{
    m_device->open(fileName);
}

void QtSound::play()
{
    m_device->play();
}

void QtSound::pause()
{
    m_device->pause();
}

void QtSound::resume()
{
    m_device->resume();
}

void QtSound::stop()
{
    m_device->stop();
}

void QtSound::next()
{
    m_device->next();
}

void QtSound::record()
{
    m_device->record();
}

void QtSound::save(const QString& fileName)
{
    m_device->save(fileName);
}

void QtSound::close()
{
    m_device->close();
}

Sound::Mode QtSound::mode() const
{
    return m_device->mode();
}

} // namespace platform
