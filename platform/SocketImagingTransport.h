// The imaging-program transport on this platform: programs started as processes, window texts and DDE
// conversations carried over local sockets that a bridge program listens on.
#pragma once

#include "platform/ImagingTransport.h"

namespace platform {

class SocketImagingTransport final : public ImagingTransport {
public:
    // Sockets are looked for in socketDirectory, or where local sockets are kept by default when empty.
    explicit SocketImagingTransport(QString socketDirectory = {});

    bool shellOpen(const QString& program, const QString& parameters) override;
    bool sendWindowText(const QString& windowClass, const QByteArray& text) override;
    bool startMinimized(const QString& commandLine) override;
    std::unique_ptr<DdeConversation> ddeConnect(const QString& service, const QString& topic,
                                                std::chrono::milliseconds patience = {}) override;

private:
    // The full name of a socket in this transport's directory.
    QString socketName(const QString& name) const;

    QString m_socketDirectory;
};

} // namespace platform
