// The socket transport against the bridge listener tool: window texts and DDE pokes arrive byte for
// byte, are printed and handed to a command; windows and servers nobody stands for are not found.
#include "imaging/ExamRecord.h"
#include "platform/ImagingFrames.h"
#include "platform/SocketImagingTransport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;

class ImagingListenTest : public QObject {
    Q_OBJECT
private slots:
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
