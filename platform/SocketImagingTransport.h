// The imaging-program transport on this platform: programs started as processes, window texts and DDE
// conversations carried over local sockets that a bridge program listens on.
#pragma once

#include "platform/ImagingTransport.h"

class QLocalSocket;

namespace platform {

class SocketImagingTransport final : public ImagingTransport {
public:
    // Sockets are looked for in socketDirectory, or, when empty, in the user's own folder for them
    // (see ImagingSockets.h).
    explicit SocketImagingTransport(QString socketDirectory = {});
    ~SocketImagingTransport() override;

    bool shellOpen(const QString& program, const QString& parameters) override;
    bool sendWindowText(const QString& windowClass, const QByteArray& text) override;
    bool startMinimized(const QString& commandLine) override;
    std::unique_ptr<DdeConversation> ddeConnect(const QString& service, const QString& topic,
                                                std::chrono::milliseconds patience = {}) override;
    QString refusal() const override { return m_refusal; }

private:
    // The full name of a socket in this transport's directory.
    QString socketName(const QString& name) const;
    // A connection to the socket of that full name, when it answers and belongs to this user; otherwise
    // null, with the reason in m_refusal when it belongs to another.
    std::unique_ptr<QLocalSocket> connectTo(const QString& name);

    QString m_socketDirectory;
    QString m_folderProblem; // why the default folder cannot be used
    QString m_refusal;
};

} // namespace platform
