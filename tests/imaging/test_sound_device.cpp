// Tests of the sound layer: wave files read and written, the device's errors, and the real device
// recording and playing a second of sound on a PulseAudio null sink and source started for the test.
#include "platform/WaveFile.h"
#include "platform/widgets/QtSound.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

using namespace Qt::StringLiterals;
using platform::QtSound;
using platform::SoundError;
using platform::WaveFile;
using platform::WaveFormat;
using Mode = platform::Sound::Mode;

namespace {

QString writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

QString errorOf(const std::function<void()>& operation)
{
    try {
        operation();
    } catch (const SoundError& error) {
        return error.message();
    }
    return {};
}

} // namespace

class SoundDeviceTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void waveFilesRoundTrip_data()
    {
        QTest::addColumn<WaveFormat>("format");
        QTest::addColumn<QByteArray>("sound");
        QTest::newRow("8-bit mono, odd length") << WaveFormat{1, 1, 11025, 8} << QByteArray("\x80\x81\x7f", 3);
        QTest::newRow("16-bit stereo") << WaveFormat{1, 2, 44100, 16} << QByteArray(400, '\x10');
        QTest::newRow("float, empty") << WaveFormat{3, 1, 48000, 32} << QByteArray();
    }
    void waveFilesRoundTrip()
    {
        QFETCH(WaveFormat, format);
        QFETCH(QByteArray, sound);
        const QByteArray bytes = WaveFile{format, sound}.toBytes();
        QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 4), quint32(bytes.size() - 8));
        QCOMPARE(bytes.size() % 2, 0);
        const std::optional<WaveFile> back = WaveFile::parse(bytes);
        QVERIFY(back);
        QCOMPARE(back->format, format);
        QCOMPARE(back->sound, sound);
    }

    void waveFilesThatAreNot_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = WaveFile{WaveFormat{}, QByteArray(10, '\0')}.toBytes();
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("another RIFF") << QByteArray("RIFF\x04\x00\x00\x00"
                                                    "AVI ",
                                                    12);
        QTest::newRow("no format") << QByteArray("RIFF\x0c\x00\x00\x00WAVEdata\x00\x00\x00\x00", 20);
        QTest::newRow("no data") << good.left(36);
    }
    void waveFilesThatAreNot()
    {
        QFETCH(QByteArray, bytes);
        QString error;
        QVERIFY(!WaveFile::parse(bytes, &error));
        QVERIFY(!error.isEmpty());
    }

    // A recording cut short keeps the sound that is there.
    void truncatedDataIsKept()
    {
        const QByteArray bytes = WaveFile{WaveFormat{}, QByteArray(100, '\x01')}.toBytes().left(44 + 60);
        const std::optional<WaveFile> wave = WaveFile::parse(bytes);
        QVERIFY(wave);
        QCOMPARE(wave->sound.size(), 60);
    }

    // Without an open file every operation tells so; files that are missing or not carried are refused.
    void deviceErrors()
    {
        QTemporaryDir dir;
        QtSound sound;
        const QString notOpen = SoundError::notOpen().message();
        for (const auto& operation : std::initializer_list<std::function<void()>>{
                 [&] { sound.play(); }, [&] { sound.pause(); }, [&] { sound.stop(); }, [&] { sound.next(); },
                 [&] { sound.record(); }, [&] { sound.save(dir.filePath(u"x.wav"_s)); }})
            QCOMPARE(errorOf(operation), notOpen);
        QVERIFY(errorOf([&] { sound.open(dir.filePath(u"vazio.wav"_s)); }).contains(u"não existe"_s));
        const QString text = writeBytes(dir.filePath(u"texto.wav"_s), "nada");
        QVERIFY(errorOf([&] { sound.open(text); }).contains(u"não é um ficheiro de som wave"_s));
        const QString deep = dir.filePath(u"24bits.wav"_s);
        WaveFile{WaveFormat{1, 1, 44100, 24}, {}}.write(deep);
        QVERIFY(errorOf([&] { sound.open(deep); }).contains(u"não suportado"_s));
        QCOMPARE(sound.mode(), Mode::NotOpen);
        sound.close(); // nothing to close
    }

    void recordsAndPlaysOnANullDevice();
    void withoutASoundServer();

private:
    bool m_withoutServer = false; // run by its own test entry: no sound server at all
    QTemporaryDir m_pulseDir;
    QProcess m_pulse;
    QString m_pulseProblem; // why the real device cannot be tested
};

void SoundDeviceTest::initTestCase()
{
    if (qEnvironmentVariable("KLV_SOUND_SERVER") == u"none"_s) {
        m_withoutServer = true;
        m_pulseProblem = u"sem servidor de som neste teste"_s;
        qputenv("PULSE_SERVER", "unix:" + m_pulseDir.filePath(u"absent"_s).toLocal8Bit());
        return;
    }
    // A private PulseAudio server with a null sink and a null source, reached through its own socket.
    const QString socket = m_pulseDir.filePath(u"native"_s);
    writeBytes(m_pulseDir.filePath(u"null.pa"_s),
               u"load-module module-native-protocol-unix socket=%1 auth-anonymous=1\n"
               u"load-module module-null-sink sink_name=nullsink\n"
               u"load-module module-null-source source_name=nullsrc\n"
               u"set-default-sink nullsink\n"
               u"set-default-source nullsrc\n"_s.arg(socket)
                   .toUtf8());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "PULSE_RUNTIME_PATH", "PULSE_STATE_PATH"})
        environment.insert(QString::fromLatin1(name), m_pulseDir.path());
    m_pulse.setProcessEnvironment(environment);
    m_pulse.setProcessChannelMode(QProcess::MergedChannels);
    m_pulse.start(u"pulseaudio"_s, {u"-n"_s, u"-F"_s, m_pulseDir.filePath(u"null.pa"_s), u"--daemonize=no"_s,
                                    u"--exit-idle-time=-1"_s, u"--disable-shm"_s, u"--use-pid-file=no"_s});
    if (!m_pulse.waitForStarted(5000)) {
        m_pulseProblem = u"pulseaudio não arrancou: "_s + m_pulse.errorString();
        return;
    }
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(socket) && m_pulse.state() == QProcess::Running && waited.elapsed() < 10000)
        QTest::qWait(50);
    if (!QFile::exists(socket)) {
        m_pulseProblem = u"pulseaudio não abriu o seu socket: "_s + QString::fromLocal8Bit(m_pulse.readAll());
        return;
    }
    qputenv("PULSE_SERVER", "unix:" + socket.toLocal8Bit());
}

void SoundDeviceTest::cleanupTestCase()
{
    if (m_pulse.state() == QProcess::NotRunning)
        return;
    m_pulse.terminate();
    if (!m_pulse.waitForFinished(5000))
        m_pulse.kill();
    m_pulse.waitForFinished(2000);
}

// A second recorded from the null source is saved in the template's format; played back on the null
// sink it runs for about its length and stops by itself; pause and next act on the playing sound.
void SoundDeviceTest::recordsAndPlaysOnANullDevice()
{
    if (!m_pulseProblem.isEmpty())
        QSKIP(qPrintable(m_pulseProblem));
    QTemporaryDir dir;
    const WaveFormat template16{1, 1, 22050, 16};
    const QString empty = dir.filePath(u"vazio.wav"_s);
    QVERIFY((WaveFile{template16, {}}.write(empty)));
    const QString note = dir.filePath(u"som1.wav"_s);

    QtSound sound;
    sound.open(empty);
    QCOMPARE(sound.mode(), Mode::Stopped);
    sound.record();
    QCOMPARE(sound.mode(), Mode::Recording);
    QTest::qWait(1000);
    sound.save(note);
    sound.stop();
    QCOMPARE(sound.mode(), Mode::Stopped);
    const std::optional<WaveFile> recorded = WaveFile::read(note);
    QVERIFY(recorded);
    QCOMPARE(recorded->format, template16);
    const double seconds = double(recorded->sound.size()) / template16.bytesPerSecond();
    QVERIFY2(seconds > 0.5 && seconds < 2.0, qPrintable(QString::number(seconds)));
    QCOMPARE(WaveFile::read(empty)->sound.size(), 0); // the template is never written

    sound.open(note);
    QElapsedTimer played;
    played.start();
    sound.play();
    QCOMPARE(sound.mode(), Mode::Playing);
    QTRY_COMPARE_WITH_TIMEOUT(sound.mode(), Mode::Stopped, 10000);
    QVERIFY2(played.elapsed() > 500, qPrintable(QString::number(played.elapsed())));

    sound.open(note);
    sound.play();
    sound.pause();
    QCOMPARE(sound.mode(), Mode::Paused);
    sound.resume();
    QCOMPARE(sound.mode(), Mode::Playing);
    sound.next();
    QCOMPARE(sound.mode(), Mode::Stopped);
    sound.close();
    QCOMPARE(sound.mode(), Mode::NotOpen);
}

// With no sound server there is no device: playing and recording are refused with a message.
void SoundDeviceTest::withoutASoundServer()
{
    if (!m_withoutServer)
        QSKIP("run by the test entry test_sound_device_without_server");
    QTemporaryDir dir;
    const QString empty = dir.filePath(u"vazio.wav"_s);
    QVERIFY((WaveFile{WaveFormat{}, QByteArray(2000, '\0')}.write(empty)));
    QtSound sound;
    sound.open(empty);
    QCOMPARE(errorOf([&] { sound.record(); }), SoundError::noInput().message());
    QCOMPARE(errorOf([&] { sound.play(); }), SoundError::noOutput().message());
    QCOMPARE(sound.mode(), Mode::Stopped);
    sound.save(dir.filePath(u"som1.wav"_s)); // what the device holds can still be saved
    QCOMPARE(WaveFile::read(dir.filePath(u"som1.wav"_s))->sound.size(), 2000);
}

QTEST_MAIN(SoundDeviceTest)
#include "test_sound_device.moc"
