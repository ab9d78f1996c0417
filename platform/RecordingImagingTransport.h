// A recording double of the imaging-program transport, with windows and DDE servers that tests set up.
#pragma once

#include "platform/ImagingTransport.h"

#include <QList>
#include <QSet>
#include <QStringList>

namespace platform {

class RecordingImagingTransport final : public ImagingTransport {
public:
    // One thing asked of the transport, in order: "shellOpen", "sendWindowText", "startMinimized",
    // "ddeConnect", "poke", "disconnect".
    struct Call {
        QString operation;
        QString target;     // program, window class, command line, service|topic, poke item
        QString parameters; // shell parameters; poke: the clipboard format
        QByteArray data;    // window text or poked data
        qint64 patienceMs = 0;
    };
    QList<Call> calls;

    // What exists out there.
    QSet<QString> windows;          // window classes found
    QSet<QString> ddeServers;       // "service|topic" that answer
    bool programsStart = true;      // whether started programs start
    QString serverOfStartedProgram; // "service|topic" that a program started minimised brings up

    QStringList operations() const;
    QList<Call> callsOf(const QString& operation) const;

    bool shellOpen(const QString& program, const QString& parameters) override;
    bool sendWindowText(const QString& windowClass, const QByteArray& text) override;
    bool startMinimized(const QString& commandLine) override;
    std::unique_ptr<DdeConversation> ddeConnect(const QString& service, const QString& topic,
                                                std::chrono::milliseconds patience = {}) override;
};

} // namespace platform
