// Tests of the voice-note player on page 3, driven through the main window with the recording sound
// device: the button sets, recording, playing, deleting, device errors and the patient deletion.
#include "WorkingAppFixture.h"

#include "app/pages/AdditionalPage.h"
#include "controls/DBEdit.h"
#include "controls/DBNavigator.h"
#include "imaging/VoiceNotePlayer.h"
#include "platform/WaveFile.h"
#include "tests/support/WidgetLookup.h"

#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;
using platform::DialogCall;
using Nav = controls::DBNavigator::Button;
using Player = imaging::VoiceNotePlayer::Button;
using Mode = platform::Sound::Mode;

namespace {

const QList<Player> all{Player::Play, Player::Pause, Player::Stop, Player::Next, Player::Record};
const QList<Player> recordOnly{Player::Record};
const QList<Player> stopAndRecord{Player::Stop, Player::Record};

struct VoiceFixture : WorkingAppFixture {
    VoiceFixture()
    {
        platform::WaveFile empty;
        empty.format = {1, 1, 11025, 8};
        empty.write(inWork(u"vazio.wav"_s));
    }
    imaging::VoiceNotePlayer& player() { return *widget<imaging::VoiceNotePlayer>(&main(), u"VoiceNotePlayer"_s); }
    QList<Player> offered() { return player().enabledButtons(); }
    void press(Player button)
    {
        static const QStringList names{u"playButton"_s, u"pauseButton"_s, u"stopButton"_s, u"nextButton"_s,
                                       u"recordButton"_s};
        QTest::mouseClick(widget<QToolButton>(&player(), names.at(int(button))), Qt::LeftButton);
    }
    void navigate(Nav button) { QTest::mouseClick(navigator()->button(button), Qt::LeftButton); }
    void activate()
    {
        QEvent activation(QEvent::WindowActivate);
        QCoreApplication::sendEvent(&main(), &activation);
    }
    QString note(int nf) const { return inWork(u"som%1.wav"_s.arg(nf)); }
    void giveNote(int nf)
    {
        QFile file(note(nf));
        if (file.open(QIODevice::WriteOnly))
            file.write("RIFF");
    }
    void startOnPage(int index)
    {
        QVERIFY(start());
        page(index);
        activate();
    }
};

} // namespace

class VoiceNoteTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal)); }

    void playerSitsUnderItsStripOnPageThree()
    {
        VoiceFixture f;
        f.db.addPatient(u"RUI"_s);
        QVERIFY(f.start());
        imaging::VoiceNotePlayer& player = f.player();
        QCOMPARE(player.parentWidget(), widget<QWidget>(&f.main(), u"voicePlace"_s));
        QCOMPARE(player.toolTip(), u"Registos de Som"_s);
        QCOMPARE(player.findChildren<QToolButton*>().size(), 5);
    }

    // A patient without a note is offered record only; record then stop saves the note for the
    // patient and offers every button.
    void recordingANote()
    {
        VoiceFixture f;
        const int nf = f.db.addPatient(u"RUI"_s);
        f.startOnPage(app::MainWindow::PageAdicional);
        QCOMPARE(f.offered(), recordOnly);
        f.press(Player::Record);
        QCOMPARE(f.offered(), stopAndRecord);
        QCOMPARE(f.player().fileName(), f.inWork(u"vazio.wav"_s));
        QCOMPARE(f.sound.mode(), Mode::Recording);
        f.press(Player::Stop);
        QCOMPARE(f.offered(), all);
        QVERIFY(QFile::exists(f.note(nf)));
        QCOMPARE(f.sound.calls,
                 (QStringList{u"open vazio.wav"_s, u"record"_s, u"save som%1.wav"_s.arg(nf), u"stop"_s}));
        QVERIFY(platform::WaveFile::read(f.note(nf)));
        QVERIFY(f.dialogs.calls.isEmpty());
    }

    // Moving between patients on page 0 offers every button to a patient with a note, record only to
    // one without; a new patient being entered is offered record only.
    void movingOnPageZeroPointsThePlayer()
    {
        VoiceFixture f;
        const int first = f.db.addPatient(u"RUI"_s);
        f.db.addPatient(u"ANA"_s);
        f.giveNote(first);
        f.startOnPage(app::MainWindow::PageFicha);
        QCOMPARE(f.offered(), all);
        f.navigate(Nav::Next);
        QCOMPARE(f.offered(), recordOnly);
        f.navigate(Nav::Prior);
        QCOMPARE(f.offered(), all);
        QCOMPARE(f.player().fileName(), f.note(first));
        f.navigate(Nav::Insert);
        QCOMPARE(f.offered(), recordOnly);
    }

    // Next deletes the note and offers stop and record; with no device open it then tells so.
    // Moving away and back offers record only.
    void nextDeletesTheNote()
    {
        VoiceFixture f;
        const int nf = f.db.addPatient(u"RUI"_s);
        f.db.addPatient(u"ANA"_s);
        f.giveNote(nf);
        f.startOnPage(app::MainWindow::PageFicha);
        f.press(Player::Next);
        QVERIFY(!QFile::exists(f.note(nf)));
        QCOMPARE(f.offered(), stopAndRecord);
        QCOMPARE(f.dialogs.texts(DialogCall::Kind::Message), QStringList{platform::SoundError::notOpen().message()});
        f.navigate(Nav::Next);
        f.navigate(Nav::Prior);
        QCOMPARE(f.offered(), recordOnly);
    }

    // The file name is taken again at every button: a recording is saved for the patient current
    // when stop is pressed, and a recording in progress keeps its stop button on every move.
    void recordingIsSavedForThePatientCurrentAtStop()
    {
        VoiceFixture f;
        const int first = f.db.addPatient(u"RUI"_s);
        const int second = f.db.addPatient(u"ANA"_s);
        f.startOnPage(app::MainWindow::PageFicha);
        f.press(Player::Record);
        f.navigate(Nav::Next);
        QCOMPARE(f.offered(), stopAndRecord);
        f.activate();
        QCOMPARE(f.offered(), stopAndRecord);
        f.press(Player::Stop);
        QVERIFY(QFile::exists(f.note(second)));
        QVERIFY(!QFile::exists(f.note(first)));
    }

    // A patient still being entered has no number: stopping is refused with a message and the
    // recording goes on; once the patient is saved, stop saves the note in the patient's name.
    void newPatientsNoteWaitsForItsNumber()
    {
        VoiceFixture f;
        f.db.addPatient(u"RUI"_s);
        f.startOnPage(app::MainWindow::PageFicha);
        f.navigate(Nav::Insert);
        QTest::keyClicks(widget<controls::DBEdit>(&f.main(), u"nameBox"_s), u"NOVA"_s);
        f.press(Player::Record);
        f.press(Player::Stop);
        QCOMPARE(f.dialogs.texts(DialogCall::Kind::Message).size(), 1);
        QVERIFY(!QFile::exists(f.note(0)));
        QCOMPARE(f.sound.mode(), Mode::Recording);
        QCOMPARE(f.offered(), stopAndRecord);

        f.navigate(Nav::Post);
        const int nf = int(f.dm().patients.fieldByName(u"NF"_s).asInteger());
        QVERIFY(nf > 0);
        f.press(Player::Stop);
        QVERIFY(QFile::exists(f.note(nf)));
        QVERIFY(!QFile::exists(f.note(0)));
    }

    // Play opens the patient's note and plays it; pause pauses and resumes; stop after playing saves
    // nothing.
    void playingANote()
    {
        VoiceFixture f;
        const int nf = f.db.addPatient(u"RUI"_s);
        f.giveNote(nf);
        f.startOnPage(app::MainWindow::PageAdicional);
        f.press(Player::Play);
        QCOMPARE(f.sound.mode(), Mode::Playing);
        f.press(Player::Pause);
        QCOMPARE(f.sound.mode(), Mode::Paused);
        f.press(Player::Pause);
        QCOMPARE(f.sound.mode(), Mode::Playing);
        f.press(Player::Stop);
        QCOMPARE(f.sound.calls,
                 (QStringList{u"open som%1.wav"_s.arg(nf), u"play"_s, u"pause"_s, u"resume"_s, u"stop"_s}));
        QCOMPARE(f.offered(), all);
    }

    // Errors of the device are shown and end the button's action, never more.
    void deviceErrorsAreShown()
    {
        VoiceFixture f;
        const int nf = f.db.addPatient(u"RUI"_s);
        f.giveNote(nf);
        f.startOnPage(app::MainWindow::PageAdicional);
        f.press(Player::Stop); // nothing opened yet
        f.press(Player::Pause);
        QCOMPARE(f.dialogs.texts(DialogCall::Kind::Message), QStringList(2, platform::SoundError::notOpen().message()));

        const QString noHardware = platform::SoundError::noOutput().message();
        f.sound.failNext = noHardware;
        f.press(Player::Play);
        QCOMPARE(f.dialogs.texts(DialogCall::Kind::Message).last(), noHardware);

        QFile::remove(f.inWork(u"vazio.wav"_s));
        f.press(Player::Record);
        QVERIFY(f.dialogs.texts(DialogCall::Kind::Message).last().contains(u"vazio.wav"_s));
        QCOMPARE(f.offered(), all); // the set is changed only once the template opened
        QCOMPARE(f.sound.mode(), Mode::NotOpen);
        QCOMPARE(f.dialogs.texts(DialogCall::Kind::Message).size(), 4);
    }

    // Deleting the patient closes the device and removes the note.
    void deletingThePatientRemovesTheNote()
    {
        VoiceFixture f;
        f.db.createSiblingTables();
        const int nf = f.db.addPatient(u"RUI"_s);
        f.db.addPatient(u"ANA"_s);
        f.giveNote(nf);
        f.startOnPage(app::MainWindow::PageFicha);
        f.press(Player::Play);
        f.dialogs.answerYes();
        f.menuItem(u"Apa&gar"_s)->trigger();
        QCOMPARE(f.db.count(u"Klvid"_s), 1);
        QVERIFY(!QFile::exists(f.note(nf)));
        QCOMPARE(f.sound.calls.last(), u"close"_s);
        QCOMPARE(f.sound.mode(), Mode::NotOpen);
    }
};

QTEST_MAIN(VoiceNoteTest)
#include "test_voice_notes.moc"
