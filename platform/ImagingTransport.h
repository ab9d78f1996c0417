// The imaging-program transport seam: starting outside programs, giving a window a text, DDE conversations.
#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <memory>

namespace platform {

// One DDE client conversation with a server, open until disconnected or destroyed.
class DdeConversation {
public:
    DdeConversation() = default;
    DdeConversation(const DdeConversation&) = delete;
    DdeConversation& operator=(const DdeConversation&) = delete;
    virtual ~DdeConversation();

    // Sends data to the item without waiting for the server's answer.
    virtual void pokeAsync(const QString& item, quint32 clipboardFormat, const QByteArray& data) = 0;
    virtual void disconnect() = 0;
};

// What the imaging link asks of the operating system. The application owns one implementation and
// passes it by reference; tests pass a RecordingImagingTransport.
class ImagingTransport {
public:
    static constexpr quint32 textFormat = 1; // the clipboard's plain 8-bit text format

    ImagingTransport() = default;
    ImagingTransport(const ImagingTransport&) = delete;
    ImagingTransport& operator=(const ImagingTransport&) = delete;
    virtual ~ImagingTransport();

    // Starts a program through the desktop with a parameter text, shown normally; returns at once.
    // False when it could not be started.
    virtual bool shellOpen(const QString& program, const QString& parameters) = 0;
    // Gives the top-level window of that class the text (zero byte included) and waits until the window
    // has handled it. False when no such window is found.
    virtual bool sendWindowText(const QString& windowClass, const QByteArray& text) = 0;
    // Starts a program from a command line, minimised and not activated. False when it did not start.
    virtual bool startMinimized(const QString& commandLine) = 0;
    // Opens a conversation with the server of that service and topic; null when none answers. With
    // patience, a server that is still starting is given that long to answer.
    virtual std::unique_ptr<DdeConversation> ddeConnect(const QString& service, const QString& topic,
                                                        std::chrono::milliseconds patience = {}) = 0;
    // Why the last window text or conversation was refused although something answered (it belongs to
    // another user), in the user's terms; empty when nobody answered or it went through.
    virtual QString refusal() const { return QString(); }
};

} // namespace platform
