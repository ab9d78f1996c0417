// The voice-note player of page 3: play, pause, stop, next and record on the current patient's sound file.
#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QToolButton;

namespace data {
class DataModule;
}

namespace platform {
class Dialogs;
class Sound;
} // namespace platform

namespace imaging {

// Each patient may have one note, the file "som" + NF + ".wav" in the working directory. The player
// never enables its buttons by itself: the main window and the button actions choose the set.
class VoiceNotePlayer : public QWidget {
    Q_OBJECT
public:
    enum class Button { Play, Pause, Stop, Next, Record };

    VoiceNotePlayer(data::DataModule& data, platform::Sound& sound, platform::Dialogs& dialogs,
                    QWidget* parent = nullptr);

    // The sound file of the current patient, resolved in the working directory of the moment.
    QString patientSoundFile() const;
    static QString soundFileName(qint64 nf);

    // Points the player at the current patient: every button when the patient has a note, record
    // otherwise. A recording in progress keeps its stop button, so it can always be saved.
    void pointAtPatient();
    // A new patient being entered: record only.
    void offerRecordOnly();
    // The patient deletion lets go of the file.
    void closeDevice();

    QList<Button> enabledButtons() const;
    // The file the player works on.
    const QString& fileName() const { return m_fileName; }

private:
    // A button pressed: the handler's steps, then the player's own action for the button. Errors of
    // the sound device are shown and end the action.
    void press(Button button);
    QToolButton* button(Button which) const { return m_buttons.at(int(which)); }
    void enable(const QList<Button>& buttons);
    void act(Button button);

    data::DataModule& m_data;
    platform::Sound& m_sound;
    platform::Dialogs& m_dialogs;
    QList<QToolButton*> m_buttons;
    QString m_fileName;
    bool m_unsavedRecording = false; // the device holds a recording not yet saved to a patient's file
};

} // namespace imaging
