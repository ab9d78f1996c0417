// Tests of the "Raio X" command: the Julie link text and CDR exam record, which program is used, every
// message, and the command reached from the main window.
#include "WorkFolder.h"
#include "app/KlvApplication.h"
#include "app/MainWindow.h"
#include "data/DataModule.h"
#include "imaging/ExamRecord.h"
#include "imaging/ImagingLink.h"
#include "imaging/ImagingLinkSettings.h"
#include "platform/FakeClock.h"
#include "platform/HelpViewer.h"
#include "platform/ImagingFrames.h"
#include "platform/IniFile.h"
#include "platform/Links.h"
#include "platform/RecordingImagingTransport.h"
#include "platform/ScriptedDialogs.h"
#include "platform/SocketImagingTransport.h"
#include "platform/Sound.h"
#include "tests/support/ForeignSocket.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/WidgetLookup.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using platform::DialogCall;

namespace {

const QString cdrLinkError = u"ATENÇÃO: Erro de ligação ao CDR. Verifique as pastas..."_s;

// A patient, an empty working directory holding LM.ini, and the command's doubles.
struct Fixture : WorkFolder {
    TestDatabase db;
    // Read while the members are initialised, before the constructor body changes the current
    // directory, so the destructor can put back the directory the test started in.
    QString previousDirectory = QDir::currentPath();
    platform::ScriptedDialogs dialogs;
    // A fixed instant, so exam records built from the clock's day can be compared with records
    // built from that same day in the tests.
    platform::FakeClock clock{QDateTime(QDate(2026, 12, 8), QTime(10, 0))};
    // Records every transport call in order. The tests read operations(), calls and callsOf(), and
    // preset which windows, DDE servers and started programs answer.
    platform::RecordingImagingTransport transport;
    // Created on the first run() and reused after that; anotherUsersSocketIsRefused creates it
    // itself because it drives a different transport.
    std::unique_ptr<data::DataModule> module;

    // The link looks for LM.ini in the current directory, so every test starts from the work
    // folder where set() writes it.
    Fixture() { QDir::setCurrent(work.path()); }
    ~Fixture() { QDir::setCurrent(previousDirectory); }

    // Each patient gets NF 125 unless told otherwise, which is the number expected in the link
    // texts and exam records here.
    void patient(const QString& name, int nf = 125) { db.addPatient(name, {{u"NF"_s, nf}}); }
    void set(const QString& section, const QString& key, const QString& value)
    {
        // A fresh IniFile per call writes one key into the work folder's LM.ini, the same file the
        // command reads through its factory while the current directory is the work folder.
        platform::IniFile(path(u"LM.ini"_s)).writeString(section, key, value);
    }
    // CDR of the edition, installed in "cdr" with its image folder "xrays".
    void installCdr(const QString& edition = u"0"_s)
    {
        set(u"CDR"_s, u"Versao"_s, edition);
        set(u"CDR"_s, u"Executavel"_s, makeFolder(u"cdr"_s));
        // Both program files are made, so the check for the edition's program passes whichever
        // edition was written; Executavel holds the folder, not a file.
        makeFile(u"cdr/CDR.exe"_s);
        makeFile(u"cdr/CDRDicom.exe"_s);
        set(u"CDR"_s, u"Imagens"_s, makeFolder(u"xrays"_s));
    }
    void run()
    {
        // Lazy creation keeps one data module across several run() calls on the same fixture.
        if (!module)
            module = std::make_unique<data::DataModule>(dialogs, clock);
        // The settings file is found in the current directory of the moment.
        imaging::ImagingLink(*module, dialogs, clock, transport, [] {
            // The link calls this factory when it needs the settings, so a directory changed after
            // the fixture was built is the one searched.
            return std::make_unique<platform::IniFile>(QDir::current().absoluteFilePath(u"LM.ini"_s));
        }).sendCurrentPatient();
    }
    // Only message dialogs are counted, so an empty list means the run told the user nothing.
    QStringList messages() const { return dialogs.texts(DialogCall::Kind::Message); }
};

} // namespace

class ImagingLinkTest : public QObject {
    Q_OBJECT
private slots:
    void examRecordForAnaMariaCosta()
    {
        // 107 bytes in total. The last names from the first space onward are padded to 40 (" Maria
        // Costa" is 12 bytes plus 28 spaces). The first name is padded to 40 and the NF to 20.
        // Then come six digits of month, day and two-digit year, then a NUL.
        const QByteArray expected = " Maria Costa" + QByteArray(28, ' ') + "Ana" + QByteArray(37, ' ') + "125"
                                    + QByteArray(17, ' ') + "120826" + QByteArray(1, '\0');
        QCOMPARE(imaging::cdrExamRecord(125, u"Ana Maria Costa"_s, QDate(2026, 12, 8)), expected);
    }

    void examRecordFields_data()
    {
        // The columns hold the expected unpadded bytes of the two name fields and the number
        // field; the date field is checked against the fixed date below.
        QTest::addColumn<qint64>("nf");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("lastNames");
        QTest::addColumn<QByteArray>("firstName");
        QTest::addColumn<QByteArray>("number");
        // Names are written one byte per character in Latin-1, so "á" becomes the single byte
        // 0xE1.
        QTest::newRow("NF 7") << qint64(7) << u"Rui Sá"_s << QByteArray(" S\xe1") << QByteArray("Rui")
                              << QByteArray("7");
        // Only the first space splits the name; the second space stays at the start of the last
        // names, giving two leading spaces.
        QTest::newRow("several spaces") << qint64(30) << u"Ana  Maria Costa Lopes"_s
                                        << QByteArray("  Maria Costa Lopes") << QByteArray("Ana") << QByteArray("30");
        // Without a space the whole name is the first name, and the last-name field is 40 spaces.
        QTest::newRow("no space") << qint64(31) << u"Madonna"_s << QByteArray() << QByteArray("Madonna")
                                  << QByteArray("31");
        // The last-name field keeps only its first 40 bytes, leading space included, so the name
        // is cut inside "Vasconcelos".
        QTest::newRow("longer than 40 after the first space")
            << qint64(32) << u"Ana Maria da Conceição Albuquerque Vasconcelos Teixeira"_s
            << QByteArray(" Maria da Concei\xe7\xe3o Albuquerque Vasconce") << QByteArray("Ana") << QByteArray("32");
        // A 45-character first name is cut to 40, and NF 32767 fills five of the number field's 20
        // bytes.
        QTest::newRow("first name longer than 40") << qint64(32767) << QString(45, u'M') + u" X"_s << QByteArray(" X")
                                                   << QByteArray(40, 'M') << QByteArray("32767");
    }
    void examRecordFields()
    {
        QFETCH(qint64, nf);
        QFETCH(QString, name);
        QFETCH(QByteArray, lastNames);
        QFETCH(QByteArray, firstName);
        QFETCH(QByteArray, number);
        const QByteArray record = imaging::cdrExamRecord(nf, name, QDate(2027, 1, 31));
        // 40 + 40 + 20 + 6 + 1 bytes for every row, however long the name.
        QCOMPARE(record.size(), 107);
        QCOMPARE(record.mid(0, 40), lastNames.leftJustified(40, ' '));
        QCOMPARE(record.mid(40, 40), firstName.leftJustified(40, ' '));
        QCOMPARE(record.mid(80, 20), number.leftJustified(20, ' '));
        // Month, day and year in two digits each, then the terminating NUL.
        QCOMPARE(record.mid(100), QByteArray("013127") + '\0');
    }

    void julieLinkText()
    {
        // "/P:", the NF, a comma, the name, a comma and a NUL: 7 + 9 + 1 + 1 = 18 bytes for NF 125
        // and "Ana Costa".
        QCOMPARE(imaging::julieLinkText(125, u"Ana Costa"_s), QByteArray("/P:125,Ana Costa,\0", 18));
        // The literal is split after \xf5 so that the following "e" is not read as part of the hex
        // escape. The accented letters are single Latin-1 bytes, giving 5 + 11 + 1 + 1 = 18 bytes.
        QCOMPARE(imaging::julieLinkText(9, u"João Simões"_s), QByteArray("/P:9,Jo\xe3o Sim\xf5"
                                                                         "es,\0",
                                                                         18));
    }

    // The name of Julie's window or of CDR's server taken by another user (as anyone may in a shared
    // temporary folder): nothing reaches that user, and the user is told whose the socket is.
    void anotherUsersSocketIsRefused_data()
    {
        // true checks the socket for Julie's window class, false the socket for CDR's DDE server
        // and topic.
        QTest::addColumn<bool>("julie");
        QTest::newRow("Julie's window") << true;
        QTest::newRow("CDR's server") << false;
    }
    void anotherUsersSocketIsRefused()
    {
        QFETCH(bool, julie);
        Fixture f;
        f.patient(u"Ana Maria Costa"_s);
        const QString shared = f.makeFolder(u"partilhada"_s);
        // The work folder is made readable by all and the shared folder world-writable with the
        // sticky bit, like a shared temporary folder where another account can create the socket.
        QCOMPARE(::chmod(QFile::encodeName(f.work.path()).constData(), 0755), 0);
        QCOMPARE(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
        QString socket;
        if (julie) {
            const QString program = f.makeFile(u"julie/mj.sh"_s);
            QFile script(program);
            QVERIFY(script.open(QIODevice::WriteOnly));
            // A shell script that does nothing lets the real transport start the Julie program
            // without any program installed.
            script.write("#!/bin/sh\n");
            script.close();
            QCOMPARE(::chmod(QFile::encodeName(program).constData(), 0755), 0);
            f.set(u"JULIE"_s, u"Executavel"_s, program);
            // The name comes from the window class the link looks for, so the foreign socket sits
            // exactly where the command will connect.
            socket = platform::imaging_frames::windowSocketName(u"MjLinkWndClass"_s);
        } else {
            f.installCdr();
            // Server "SchickCDR" and topic "Xrays", the same pair used as "SchickCDR|Xrays" with
            // the recording transport.
            socket = platform::imaging_frames::ddeSocketName(u"SchickCDR"_s, u"Xrays"_s);
        }
        // The socket is created under another account. When that cannot be arranged, problem()
        // gives the reason and the row is skipped rather than failed.
        ForeignSocket other(QDir(shared).filePath(socket));
        if (!other.problem().isEmpty())
            QSKIP(qPrintable(other.problem()));

        // The real socket transport, looking in the shared folder, replaces the fixture's
        // recording transport for this run.
        platform::SocketImagingTransport transport(shared);
        f.module = std::make_unique<data::DataModule>(f.dialogs, f.clock);
        imaging::ImagingLink(*f.module, f.dialogs, f.clock, transport, [] {
            return std::make_unique<platform::IniFile>(QDir::current().absoluteFilePath(u"LM.ini"_s));
        }).sendCurrentPatient();
        // Exactly one message, naming the owner «nobody» and the socket's full path, and saying
        // the data was not sent.
        const QStringList told = f.messages();
        QCOMPARE(told.size(), 1);
        QVERIFY2(told[0].contains(u"«nobody»"_s) && told[0].contains(QDir(shared).filePath(socket))
                     && told[0].contains(u"não foram enviados"_s),
                 qPrintable(told[0]));
        // Gives any late send time to arrive before asserting that the other account's socket
        // received no bytes.
        QTest::qWait(200);
        QCOMPARE(other.received(), QByteArray());
    }

    // Julie's file present: it is started and told the patient; CDR, configured too, is not touched.
    void juliePresentWins()
    {
        Fixture f;
        f.patient(u"Ana Maria Costa"_s);
        f.installCdr();
        const QString julie = f.makeFile(u"julie/mj.exe"_s);
        f.set(u"JULIE"_s, u"Executavel"_s, julie);
        // Makes the recording transport report Julie's window as present, so the text can be
        // delivered.
        f.transport.windows.insert(u"MjLinkWndClass"_s);
        f.run();
        // Julie is opened with "/LINK" and then sent the text; no DDE call appears even though CDR
        // is configured.
        QCOMPARE(f.transport.operations(), (QStringList{u"shellOpen"_s, u"sendWindowText"_s}));
        QCOMPARE(f.transport.calls[0].target, julie);
        QCOMPARE(f.transport.calls[0].parameters, u"/LINK"_s);
        QCOMPARE(f.transport.calls[1].target, u"MjLinkWndClass"_s);
        // 24 bytes: "/P:125," (7), the 15-character name, a comma and a NUL.
        QCOMPARE(f.transport.calls[1].data, QByteArray("/P:125,Ana Maria Costa,\0", 24));
        QVERIFY(f.messages().isEmpty());
    }

    void julieWindowMissing()
    {
        Fixture f;
        f.patient(u"Ana Maria Costa"_s);
        // No window is registered, so the send fails after the program is opened.
        f.set(u"JULIE"_s, u"Executavel"_s, f.makeFile(u"mj.exe"_s));
        f.run();
        // CDR is not configured, so nothing beyond the two Julie calls is attempted.
        QCOMPARE(f.transport.operations(), (QStringList{u"shellOpen"_s, u"sendWindowText"_s}));
        QCOMPARE(f.messages(), QStringList{u"Problema a abrir a janela do Julie !!"_s});
    }

    // Julie's path emptied (or naming nothing): CDR is told the exam record of today, then let go.
    void julieEmptiedFallsBackToCdr()
    {
        Fixture f;
        f.patient(u"Ana Maria Costa"_s);
        f.installCdr();
        f.set(u"JULIE"_s, u"Executavel"_s, QString());
        // The recording transport answers a connection only for server and topic pairs in this
        // set.
        f.transport.ddeServers.insert(u"SchickCDR|Xrays"_s);
        f.run();
        // Connect, one poke, disconnect: the connection is released after the exam record is sent.
        QCOMPARE(f.transport.operations(), (QStringList{u"ddeConnect"_s, u"poke"_s, u"disconnect"_s}));
        QCOMPARE(f.transport.calls[0].target, u"SchickCDR|Xrays"_s);
        const auto poke = f.transport.calls[1];
        QCOMPARE(poke.target, u"ReadExam"_s);
        QCOMPARE(poke.parameters, u"1"_s); // plain text
        // Built from the clock's day, so the record depends on the FakeClock and not on the
        // machine's date.
        QCOMPARE(poke.data, imaging::cdrExamRecord(125, u"Ana Maria Costa"_s, QDate(2026, 12, 8)));
        QVERIFY(f.messages().isEmpty());
    }

    void cdrEditionAndFolders_data()
    {
        QTest::addColumn<QString>("edition");
        QTest::addColumn<bool>("programPresent");
        QTest::addColumn<bool>("imagesPresent");
        QTest::addColumn<QString>("message"); // empty: CDR is contacted
        // The rows vary the value in Versao, whether the edition's program file exists and whether
        // the image folder exists.
        QTest::newRow("CDR") << u"0"_s << true << true << QString();
        QTest::newRow("CDR DICOM") << u"1"_s << true << true << QString();
        QTest::newRow("absent edition reads 0") << QString() << true << true << QString();
        // Only editions 0 and 1 are accepted; 2 and -1 give the general link error.
        QTest::newRow("edition 2") << u"2"_s << true << true << cdrLinkError;
        QTest::newRow("negative edition") << u"-1"_s << true << true << cdrLinkError;
        // A value that is not an integer gives its own conversion message instead of the link
        // error.
        QTest::newRow("edition not a number") << u"um"_s << true << true << u"'um' não é um valor inteiro válido"_s;
        QTest::newRow("program missing") << u"0"_s << false << true << cdrLinkError;
        QTest::newRow("image folder missing") << u"0"_s << true << false << cdrLinkError;
    }
    void cdrEditionAndFolders()
    {
        QFETCH(QString, edition);
        QFETCH(bool, programPresent);
        QFETCH(bool, imagesPresent);
        QFETCH(QString, message);
        Fixture f;
        f.patient(u"Ana Maria Costa"_s);
        // The program folder always exists; only the program file inside it varies.
        f.set(u"CDR"_s, u"Executavel"_s, f.makeFolder(u"obj"_s));
        if (!edition.isNull())
            f.set(u"CDR"_s, u"Versao"_s, edition);
        if (programPresent)
            f.makeFile(edition == u"1"_s ? u"obj/CDRDicom.exe"_s : u"obj/CDR.exe"_s);
        // For a missing image folder the path is written to the settings but never created.
        f.set(u"CDR"_s, u"Imagens"_s, imagesPresent ? f.makeFolder(u"xrays"_s) : f.path(u"xrays"_s));
        f.transport.ddeServers.insert(u"SchickCDR|Xrays"_s);
        f.run();
        if (message.isEmpty()) {
            QVERIFY(f.messages().isEmpty());
            // Success means one exam record poked to the registered server.
            QCOMPARE(f.transport.callsOf(u"poke"_s).size(), 1);
        } else {
            QCOMPARE(f.messages(), QStringList{message});
            // The settings are checked before any transport call, so a failing row leaves the call
            // list empty.
            QVERIFY(f.transport.calls.isEmpty()); // CDR is not contacted
        }
    }

    // CDR not running: started minimised with its program file, then given time to answer once more.
    void cdrStartedOnDemand()
    {
        // Both outcomes of the restart run in one test, each with a fresh fixture.
        for (const bool answersAfterStart : {true, false}) {
            Fixture f;
            f.patient(u"Ana Maria Costa"_s);
            f.installCdr(u"1"_s);
            // The server appears only once a program has been started, so the first connection
            // fails and the second succeeds.
            if (answersAfterStart)
                f.transport.serverOfStartedProgram = u"SchickCDR|Xrays"_s;
            f.run();
            const QStringList expected =
                answersAfterStart
                    ? QStringList{u"ddeConnect"_s, u"startMinimized"_s, u"ddeConnect"_s, u"poke"_s, u"disconnect"_s}
                    : QStringList{u"ddeConnect"_s, u"startMinimized"_s, u"ddeConnect"_s};
            QCOMPARE(f.transport.operations(), expected);
            // Edition 1 starts CDRDicom.exe, passed wrapped in double quotes.
            QCOMPARE(f.transport.calls[1].target, u'"' + f.path(u"cdr/CDRDicom.exe"_s) + u'"');
            // The first attempt does not wait; only the attempt after the start waits
            // cdrStartWait.
            QCOMPARE(f.transport.calls[0].patienceMs, 0);
            QCOMPARE(f.transport.calls[2].patienceMs, imaging::ImagingLink::cdrStartWait.count());
            // When the second connection also fails, the user is asked to check the CDR link and
            // no poke is made.
            QCOMPARE(f.messages(),
                     answersAfterStart ? QStringList() : QStringList{u"Atenção !!!\rVerifique a ligação ao CDR."_s});
        }
    }

    void cdrProgramThatDoesNotStartIsNotCalledAgain()
    {
        Fixture f;
        f.patient(u"Ana Maria Costa"_s);
        f.installCdr();
        // startMinimized reports failure, so the link stops there: no second connection and the
        // same warning as an unanswered restart.
        f.transport.programsStart = false;
        f.run();
        QCOMPARE(f.transport.operations(), (QStringList{u"ddeConnect"_s, u"startMinimized"_s}));
        QCOMPARE(f.messages(), QStringList{u"Atenção !!!\rVerifique a ligação ao CDR."_s});
    }

    // The settings file is looked for in the current directory of each use.
    void settingsFollowTheCurrentDirectory()
    {
        Fixture f;
        f.patient(u"Ana Maria Costa"_s);
        f.set(u"JULIE"_s, u"Executavel"_s, f.makeFile(u"mj.exe"_s));
        f.transport.windows.insert(u"MjLinkWndClass"_s);
        QTemporaryDir elsewhere;
        // The work folder still holds LM.ini with Julie configured, but the command now reads the
        // empty temporary folder and finds no settings.
        QDir::setCurrent(elsewhere.path());
        f.run();
        QCOMPARE(f.messages(), QStringList{cdrLinkError});
        // Neither Julie nor CDR is contacted when no settings are found.
        QVERIFY(f.transport.calls.isEmpty());
    }

    void noPatientSendsNothing()
    {
        Fixture f;
        // Julie is validly set up, so the only reason to refuse is that no patient exists.
        f.set(u"JULIE"_s, u"Executavel"_s, f.makeFile(u"mj.exe"_s));
        f.run();
        // The patient check comes before any program is opened.
        QCOMPARE(f.messages(), QStringList{u"Não há paciente seleccionado."_s});
        QVERIFY(f.transport.calls.isEmpty());
    }

    // The tool-bar button and the two menu items of the main window.
    void mainWindowCommands()
    {
        Fixture f;
        f.patient(u"Ana Costa"_s);
        f.set(u"JULIE"_s, u"Executavel"_s, f.makeFile(u"mj.exe"_s));
        f.transport.windows.insert(u"MjLinkWndClass"_s);
        platform::RecordingLinks links;
        platform::RecordingHelpViewer help;
        platform::RecordingSound sound;
        // The application gets the fixture's dialogs, clock and transport, plus recording doubles
        // for links, help and sound, so the clicks go through the transport the test reads.
        app::KlvApplication klv({f.dialogs, f.clock, links, help, sound, f.transport});
        QVERIFY(klv.startUp(false));
        app::MainWindow& main = klv.mainWindow();
        main.show();
        QVERIFY(widget<QToolButton>(&main, u"imagingButton"_s)->isEnabled());
        // The tool-bar button sends the current patient's link text to Julie.
        QTest::mouseClick(widget<QToolButton>(&main, u"imagingButton"_s), Qt::LeftButton);
        QCOMPARE(f.transport.callsOf(u"sendWindowText"_s).value(0).data, QByteArray("/P:125,Ana Costa,\0", 18));
        // The menu item runs the same command, which adds a second send.
        widget<QAction>(&main, u"imagingItem"_s)->trigger();
        QCOMPARE(f.transport.callsOf(u"sendWindowText"_s).size(), 2);

        QVERIFY(widget<QAction>(&main, u"imagingSettingsItem"_s)->isEnabled());
        widget<QAction>(&main, u"imagingSettingsItem"_s)->trigger();
        // The settings window opens as a child of the main window and is filled from the same
        // LM.ini.
        auto* settings = main.findChild<imaging::ImagingLinkSettings*>();
        QVERIFY(settings);
        QVERIFY(settings->isVisible());
        QCOMPARE(settings->windowTitle(), u"Configuração de ligação a Raio X"_s);
        QCOMPARE(widget<QLineEdit>(settings, u"julieProgramEdit"_s)->text(), f.path(u"mj.exe"_s));
        // Both sends and the opening of the settings window raise no message.
        QVERIFY(f.messages().isEmpty());
    }
};

QTEST_MAIN(ImagingLinkTest)
#include "test_imaging_link.moc"
