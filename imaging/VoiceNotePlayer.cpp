// The voice-note player: its five buttons, their enabled sets, and what each button does to the note.
#include "imaging/VoiceNotePlayer.h"

#include "data/DataModule.h"
#include "engine/EngineError.h"
#include "platform/Dialogs.h"
#include "platform/Sound.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

using namespace Qt::StringLiterals;
using Button = imaging::VoiceNotePlayer::Button;

namespace imaging {

namespace {

// Listed in the enum's order, so a button's position here equals int(Button), which indexes both
// the object names and m_buttons.
const QList<Button> allButtons{Button::Play, Button::Pause, Button::Stop, Button::Next, Button::Record};
const QList<Button> recordOnly{Button::Record};
// The set while a recording runs or after Next: only stopping or starting another recording.
const QList<Button> stopAndRecord{Button::Stop, Button::Record};

// The glyph of a player button, drawn in the colours media players have always used.
QIcon glyph(Button button)
{
    // A 16 by 16 transparent pixmap with shapes drawn without outline, so only the fill colour
    // shows.
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    switch (button) {
    case Button::Play: {
        p.setBrush(QColor(0, 128, 0));
        p.drawPolygon(QPolygonF({QPointF(4, 2), QPointF(13, 8), QPointF(4, 14)}));
        break;
    }
    case Button::Pause:
        p.setBrush(QColor(160, 130, 0));
        p.drawRect(QRectF(4, 3, 3, 10));
        p.drawRect(QRectF(9, 3, 3, 10));
        break;
    case Button::Stop:
        p.setBrush(QColor(140, 0, 0));
        p.drawRect(QRectF(4, 4, 8, 8));
        break;
    case Button::Next:
        p.setBrush(QColor(0, 0, 128));
        p.drawPolygon(QPolygonF({QPointF(3, 3), QPointF(10, 8), QPointF(3, 13)}));
        p.drawRect(QRectF(11, 3, 2, 10));
        break;
    case Button::Record:
        p.setBrush(QColor(220, 0, 0));
        p.drawEllipse(QRectF(3.5, 3.5, 9, 9));
        break;
    }
    return QIcon(picture);
}

} // namespace

VoiceNotePlayer::VoiceNotePlayer(data::DataModule& data, platform::Sound& sound, platform::Dialogs& dialogs,
                                 QWidget* parent)
    : QWidget(parent), m_data(data), m_sound(sound), m_dialogs(dialogs)
{
    setObjectName(u"VoiceNotePlayer"_s);
    const QString hint = u"Registos de Som"_s;
    setToolTip(hint);
    setStatusTip(hint);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const QStringList names{u"playButton"_s, u"pauseButton"_s, u"stopButton"_s, u"nextButton"_s, u"recordButton"_s};
    // Buttons are created in enum order, so button() later finds each at m_buttons.at(int(which));
    // the lambda captures the button value that press receives.
    for (const Button which : allButtons) {
        auto* b = new QToolButton(this);
        b->setObjectName(names.at(int(which)));
        b->setIcon(glyph(which));
        b->setFixedSize(29, 26);
        b->setToolTip(hint);
        b->setStatusTip(hint);
        connect(b, &QToolButton::clicked, this, [this, which] { press(which); });
        row->addWidget(b);
        m_buttons.append(b);
    }
    row->addStretch(1);
    // No patient is known yet, so only recording is offered until pointAtPatient or
    // offerRecordOnly chooses a set.
    enable(recordOnly);
}

QString VoiceNotePlayer::soundFileName(qint64 nf)
{
    // For NF 42 this gives "som42.wav".
    return u"som%1.wav"_s.arg(nf);
}

QString VoiceNotePlayer::patientSoundFile() const
{
    // A patient without a number (one still being entered) counts as 0.
    return QDir::current().absoluteFilePath(soundFileName(m_data.patients.fieldByName(u"NF"_s).asInteger()));
}

void VoiceNotePlayer::enable(const QList<Button>& buttons)
{
    // Every button is set, so any button missing from the list is disabled rather than left as it
    // was.
    for (const Button which : allButtons)
        button(which)->setEnabled(buttons.contains(which));
}

QList<Button> VoiceNotePlayer::enabledButtons() const
{
    QList<Button> enabled;
    for (const Button which : allButtons)
        if (button(which)->isEnabled())
            enabled.append(which);
    return enabled;
}

void VoiceNotePlayer::pointAtPatient()
{
    m_fileName = patientSoundFile();
    // The note's existence alone decides between all buttons and record only. In recording mode
    // Stop is added, so moving between patients never cuts off the means of saving a recording.
    QList<Button> offered = QFile::exists(m_fileName) ? allButtons : recordOnly;
    if (m_sound.mode() == platform::Sound::Mode::Recording && !offered.contains(Button::Stop))
        offered.append(Button::Stop);
    enable(offered);
}

void VoiceNotePlayer::offerRecordOnly()
{
    enable(recordOnly);
}

void VoiceNotePlayer::closeDevice()
{
    // The flag is cleared with the device, so a later Stop does not try to save a recording the
    // device no longer holds.
    m_sound.close();
    m_unsavedRecording = false;
}

void VoiceNotePlayer::press(Button button)
{
    try {
        // The path is resolved again on every press, since the current patient and the working
        // directory may have changed since pointAtPatient.
        m_fileName = patientSoundFile();
        act(button);
    } catch (const platform::SoundError& error) {
        m_dialogs.message(error.message());
    } catch (const engine::EngineError& error) {
        m_dialogs.message(error.message());
    }
}

void VoiceNotePlayer::act(Button button)
{
    switch (button) {
    case Button::Play:
        // Playing reopens the device on the patient's file, so no pending recording remains to be
        // saved.
        m_unsavedRecording = false;
        m_sound.open(m_fileName);
        m_sound.play();
        break;
    case Button::Pause:
        // Pause toggles: a second press while paused resumes.
        if (m_sound.mode() == platform::Sound::Mode::Paused)
            m_sound.resume();
        else
            m_sound.pause();
        break;
    case Button::Stop:
        // A recording is saved once, for the patient current now; a patient still being entered has
        // no number yet, so the recording goes on until the patient is saved.
        if (m_unsavedRecording) {
            // With NF 0 the message is shown and the action returns before stop(), so the device
            // keeps recording and the buttons stay as they were.
            if (m_data.patients.fieldByName(u"NF"_s).asInteger() <= 0) {
                m_dialogs.message(
                    u"O paciente ainda não tem número de ficha.\rGrave primeiro a ficha e depois pare a gravação, "
                    u"para que o registo de voz fique em nome do paciente."_s);
                return;
            }
            // Saved under the path computed in press, which is the file of the patient current at
            // the moment of Stop.
            m_sound.save(m_fileName);
            m_unsavedRecording = false;
        }
        m_sound.stop();
        enable(allButtons);
        break;
    case Button::Next:
        // Next deletes the current patient's note file before moving the device on, leaving only
        // Stop and Record.
        QFile::remove(m_fileName);
        enable(stopAndRecord);
        m_sound.next();
        break;
    case Button::Record:
        // Recording goes to a scratch file in the working directory; m_fileName points at the
        // patient's file again only when the next press recomputes it.
        m_fileName = QDir::current().absoluteFilePath(u"vazio.wav"_s);
        m_unsavedRecording = false;
        m_sound.open(m_fileName);
        enable(stopAndRecord);
        m_sound.record();
        // The flag is set only after record() returns, so a throw from open or record leaves
        // nothing marked for saving.
        m_unsavedRecording = true;
        break;
    }
}

} // namespace imaging
