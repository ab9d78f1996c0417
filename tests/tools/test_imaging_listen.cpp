// The socket transport against the bridge listener tool: window texts and DDE pokes arrive byte for
// byte, are printed and handed to a command; windows and servers nobody stands for are not found.
#include "imaging/ExamRecord.h"
#include "platform/ImagingFrames.h"
#include "platform/SocketImagingTransport.h"
#include "tests/support/ForeignSocket.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// Starts the listener with arguments and environment; true once it says it is ready.
bool startListener(QProcess& listener, const QStringList& arguments, QByteArray* said = nullptr)
{
    listener.start(QStringLiteral(KLV_IMAGING_LISTEN_TOOL), arguments);
    if (!listener.waitForStarted())
        return false;
    listener.setReadChannel(QProcess::StandardError);
    QByteArray status;
    while (!status.contains("pronto") && listener.state() == QProcess::Running && listener.waitForReadyRead(10000))
        status += listener.readAllStandardError();
    if (listener.state() != QProcess::Running)
        listener.waitForFinished(10000);
    status += listener.readAllStandardError();
    if (said)
        *said = status;
    return status.contains("pronto");
}

QString windowSocket(const QString& folder)
{
    return QDir(folder).filePath(platform::imaging_frames::windowSocketName(u"MjLinkWndClass"_s));
}

} // namespace

class ImagingListenTest : public QObject {
    Q_OBJECT
private slots:
    // Without a folder named, the sockets are in $XDG_RUNTIME_DIR, or in a 0700 folder of the user's own
    // in the temporary folder; the application and the listener find each other there.
    void socketsLiveWhereOnlyTheUserReaches()
    {
        QTemporaryDir runtime;
        const QByteArray previous = qgetenv("XDG_RUNTIME_DIR");
        const QByteArray chosen = qgetenv("KLV_IMAGING_SOCKETS");
        qunsetenv("KLV_IMAGING_SOCKETS");
        for (const bool withRuntime : {true, false}) {
            if (withRuntime)
                qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
            else
                qunsetenv("XDG_RUNTIME_DIR");
            const QString folder =
                withRuntime ? runtime.path() : QDir(QDir::tempPath()).filePath(u"klv-%1"_s.arg(::geteuid()));
            QProcess listener;
            QByteArray said;
            QVERIFY2(startListener(listener, {u"--count"_s, u"1"_s}, &said), said.constData());
            QVERIFY(QFileInfo::exists(windowSocket(folder)));
            struct stat status {};
            QCOMPARE(::stat(QFile::encodeName(folder).constData(), &status), 0);
            QCOMPARE(int(status.st_mode & 0777), 0700);
            platform::SocketImagingTransport transport;
            QVERIFY(transport.sendWindowText(u"MjLinkWndClass"_s, "/P:1,A,"));
            QCOMPARE(transport.refusal(), QString());
            QVERIFY(listener.waitForFinished(10000));
        }
        qputenv("XDG_RUNTIME_DIR", previous);
        if (!chosen.isEmpty())
            qputenv("KLV_IMAGING_SOCKETS", chosen);
    }

    // A name another user holds in a shared folder: the application sends nothing there and says whose
    // it is; the listener takes none of its names and says which it could not take.
    void anotherUsersSocketIsRefused()
    {
        QTemporaryDir dir;
        const QString shared = dir.filePath(u"tmp"_s);
        QVERIFY(QDir().mkdir(shared));
        QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        QCOMPARE(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
        ForeignSocket other(windowSocket(shared));
        if (!other.problem().isEmpty())
            QSKIP(qPrintable(other.problem()));

        platform::SocketImagingTransport transport(shared);
        QVERIFY(!transport.sendWindowText(u"MjLinkWndClass"_s, "/P:125,Ana Costa,"));
        QVERIFY2(transport.refusal().contains(u"«nobody»"_s) && transport.refusal().contains(windowSocket(shared)),
                 qPrintable(transport.refusal()));

        QProcess listener;
        QByteArray said;
        QVERIFY(!startListener(listener, {u"--dir"_s, shared}, &said));
        QCOMPARE(listener.exitCode(), 1);
        QVERIFY2(said.contains("MjLinkWndClass") && said.contains("nobody") && said.contains("não escuta nada"),
                 said.constData());
        // The name it could take was given up too.
        QVERIFY(!transport.ddeConnect(u"SchickCDR"_s, u"Xrays"_s));
        QTest::qWait(100);
        QCOMPARE(other.received(), QByteArray());
    }

    // A listener already standing for a name keeps it: a second one refuses instead of taking it over.
    void aLiveListenerIsNotTakenOver()
    {
        QTemporaryDir sockets;
        QProcess first;
        QVERIFY(startListener(first, {u"--dir"_s, sockets.path(), u"--count"_s, u"1"_s}));
        QProcess second;
        QByteArray said;
        QVERIFY(!startListener(second, {u"--dir"_s, sockets.path()}, &said));
        QVERIFY2(said.contains("outro programa"), said.constData());
        platform::SocketImagingTransport transport(sockets.path());
        QVERIFY(transport.sendWindowText(u"MjLinkWndClass"_s, "/P:1,A,"));
        QVERIFY(first.waitForFinished(10000));
        QCOMPARE(first.exitCode(), 0);
    }

    void transportToListener()
    {
        QTemporaryDir sockets;
        const QString received = sockets.filePath(u"received.bin"_s);
        QProcess listener;
        listener.start(QStringLiteral(KLV_IMAGING_LISTEN_TOOL),
                       {u"--dir"_s, sockets.path(), u"--count"_s, u"2"_s, u"--exec"_s,
                        u"printf '%s|%s|%s|' \"$KLV_KIND\" \"$KLV_TARGET\" \"$KLV_ITEM\" >> '"_s + received
                            + u"'; cat >> '"_s + received + u"'"_s});
        QVERIFY(listener.waitForStarted());
        listener.setReadChannel(QProcess::StandardError); // where it says it is ready
        QByteArray status;
        while (!status.contains("pronto") && listener.waitForReadyRead(10000))
            status += listener.readAllStandardError();
        QVERIFY2(status.contains("pronto"), status.constData());

        platform::SocketImagingTransport transport(sockets.path());
        const QByteArray text = imaging::julieLinkText(125, u"Ana Conceição"_s);
        const QByteArray record = imaging::cdrExamRecord(125, u"Ana Maria Costa"_s, QDate(2026, 12, 8));
        QVERIFY(transport.sendWindowText(u"MjLinkWndClass"_s, text));
        QVERIFY(!transport.sendWindowText(u"OtherWndClass"_s, text));
        QVERIFY(!transport.ddeConnect(u"SchickCDR"_s, u"Other"_s));
        auto conversation = transport.ddeConnect(u"SchickCDR"_s, u"Xrays"_s);
        QVERIFY(conversation);
        conversation->pokeAsync(u"ReadExam"_s, platform::ImagingTransport::textFormat, record);
        conversation->disconnect();

        QVERIFY(listener.waitForFinished(10000));
        QCOMPARE(listener.exitCode(), 0);
        // The window text was handled, command included, before sendWindowText returned: it comes first.
        QFile file(received);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), "window|MjLinkWndClass||" + text + "dde|SchickCDR/Xrays|ReadExam|" + record);
        const QString printed = QString::fromUtf8(listener.readAllStandardOutput());
        const QString shownRecord = QString::fromLatin1(record.left(106));
        QCOMPARE(printed, u"window MjLinkWndClass texto \"/P:125,Ana Conceição,\" (22 bytes)\n"
                          u"dde SchickCDR/Xrays poke ReadExam formato 1 \""_s
                              + shownRecord + u"\" (107 bytes)\n"_s);
    }

    // A DDE server that comes up while the link waits for it (as CDR does after its start) is
    // reached, and the event loop runs meanwhile (windows painted, timers served); one that never
    // comes is given up once patience runs out.
    void waitingForAServerKeepsTheEventLoopRunning_data()
    {
        QTest::addColumn<int>("serverAfterMs"); // -1: never
        QTest::addColumn<bool>("reached");
        QTest::newRow("comes up while waiting") << 300 << true;
        QTest::newRow("never comes") << -1 << false;
    }
    void waitingForAServerKeepsTheEventLoopRunning()
    {
        QFETCH(int, serverAfterMs);
        QFETCH(bool, reached);
        QTemporaryDir sockets;
        QLocalServer server;
        const QString name = sockets.filePath(platform::imaging_frames::ddeSocketName(u"SchickCDR"_s, u"Xrays"_s));
        if (serverAfterMs >= 0)
            QTimer::singleShot(serverAfterMs, &server, [&] { QVERIFY(server.listen(name)); });
        int ticks = 0;
        QTimer ticking;
        QObject::connect(&ticking, &QTimer::timeout, [&] { ++ticks; });
        ticking.start(50);

        platform::SocketImagingTransport transport(sockets.path());
        QElapsedTimer waited;
        waited.start();
        auto conversation = transport.ddeConnect(u"SchickCDR"_s, u"Xrays"_s, std::chrono::milliseconds(1500));
        QCOMPARE(bool(conversation), reached);
        QVERIFY(ticks >= 3);
        if (!reached)
            QVERIFY(waited.elapsed() >= 1500);
    }

    void startsProgramsWithTheirParameters()
    {
        QTemporaryDir dir;
        const QString script = dir.filePath(u"CDR.exe"_s);
        const QString out = dir.filePath(u"out.txt"_s);
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/out.txt\"\n");
        file.close();
        file.setPermissions(file.permissions() | QFile::ExeOwner);

        platform::SocketImagingTransport transport(dir.path());
        QVERIFY(transport.shellOpen(script, u"/LINK"_s));
        QTRY_COMPARE(QFile::exists(out), true);
        QTRY_COMPARE(QFile(out).size(), qint64(6));
        QFile::remove(out);
        QVERIFY(transport.startMinimized(u'"' + script + u'"'));
        QTRY_COMPARE(QFile::exists(out), true);
        QVERIFY(!transport.startMinimized(u'"' + dir.filePath(u"missing.exe"_s) + u'"'));
    }
};

QTEST_GUILESS_MAIN(ImagingListenTest)
#include "test_imaging_listen.moc"
