// The sound device seam: its messages and the recording double.
#include "platform/Sound.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace platform {

// Each factory builds the exact sentence the user sees, so a test that catches a SoundError from
// the double can compare its message with one of these.
SoundError SoundError::notOpen()
{
    return SoundError(u"Não há nenhum dispositivo de som aberto."_s);
}

SoundError SoundError::cannotOpen(const QString& fileName, const QString& reason)
{
    // Both arguments go through a single arg call, so a percent sequence in the file name is not
    // replaced again by the reason.
    return SoundError(u"Não foi possível abrir o dispositivo de som com o ficheiro «%1»: %2."_s.arg(fileName, reason));
}

SoundError SoundError::cannotSave(const QString& fileName, const QString& reason)
{
    return SoundError(u"Não foi possível gravar o som no ficheiro «%1»: %2."_s.arg(fileName, reason));
}

SoundError SoundError::noOutput()
{
    return SoundError(u"Não foi encontrado nenhum dispositivo de som para reproduzir."_s);
}

SoundError SoundError::noInput()
{
    return SoundError(u"Não foi encontrado nenhum dispositivo de som para gravar."_s);
}

Sound::~Sound() = default;

// ---- the recording double ----------------------------------------------------------------

void RecordingSound::called(const QString& call)
{
    // The call is recorded before any failure, so a failed operation still shows in calls.
    // std::exchange clears failNext, so only one operation fails. Because every operation calls
    // this before requireOpen, a scripted failure wins over the not-open error.
    calls.append(call);
    if (!failNext.isEmpty()) {
        const QString message = std::exchange(failNext, QString());
        throw SoundError(message);
    }
}

void RecordingSound::requireOpen() const
{
    if (m_mode == Mode::NotOpen)
        throw SoundError::notOpen();
}

void RecordingSound::open(const QString& fileName)
{
    // Only the file name goes into calls, so expectations do not depend on the folder a test uses.
    // Any failure to open is reported as a missing file; the previous content and mode are kept.
    called(u"open "_s + QFileInfo(fileName).fileName());
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw SoundError::cannotOpen(fileName, u"o ficheiro não existe"_s);
    m_content = file.readAll();
    m_mode = Mode::Stopped;
}

void RecordingSound::play()
{
    called(u"play"_s);
    requireOpen();
    // The double keeps no position, so play only changes the mode, from any open mode.
    m_mode = Mode::Playing;
}

void RecordingSound::pause()
{
    called(u"pause"_s);
    requireOpen();
    if (m_mode == Mode::Playing)
        m_mode = Mode::Paused;
}

void RecordingSound::resume()
{
    called(u"resume"_s);
    requireOpen();
    if (m_mode == Mode::Paused)
        m_mode = Mode::Playing;
}

void RecordingSound::stop()
{
    called(u"stop"_s);
    requireOpen();
    m_mode = Mode::Stopped;
}

void RecordingSound::next()
{
    called(u"next"_s);
    requireOpen();
    m_mode = Mode::Stopped;
}

void RecordingSound::record()
{
    called(u"record"_s);
    requireOpen();
    // Recording adds nothing to m_content, so a later save writes exactly the bytes that open
    // read.
    m_mode = Mode::Recording;
}

void RecordingSound::save(const QString& fileName)
{
    called(u"save "_s + QFileInfo(fileName).fileName());
    requireOpen();
    QSaveFile file(fileName);
    // The || chain stops at the first failing step, and errorString reports that step. The mode is
    // left unchanged either way.
    if (!file.open(QIODevice::WriteOnly) || file.write(m_content) < 0 || !file.commit())
        throw SoundError::cannotSave(fileName, file.errorString());
}

void RecordingSound::close()
{
    // Close appends directly instead of going through called, so it never consumes failNext and
    // never throws, even when nothing is open.
    calls.append(u"close"_s);
    m_mode = Mode::NotOpen;
}

} // namespace platform
