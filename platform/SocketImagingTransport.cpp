// Outside programs started as processes; window texts and DDE pokes written to local sockets in frames.
#include "platform/SocketImagingTransport.h"

#include "platform/ImagingFrames.h"
#include "platform/ImagingSockets.h"

#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTimer>
#include <QUrl>

using namespace Qt::StringLiterals;
namespace frames = platform::imaging_frames;

namespace platform {

namespace {

constexpr int connectTimeoutMs = 2000;
constexpr int writeTimeoutMs = 5000;
constexpr int answerTimeoutMs = 5000;                   // for a window to acknowledge its text
constexpr std::chrono::milliseconds retryInterval{100}; // between tries to reach a server still starting

bool writeAll(QLocalSocket& socket, const QByteArray& bytes)
{
    if (socket.write(bytes) != bytes.size())
        return false;
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(writeTimeoutMs))
            return false;
    return true;
}

class SocketConversation final : public DdeConversation {
public:
    explicit SocketConversation(std::unique_ptr<QLocalSocket> socket) : m_socket(std::move(socket)) {}
    ~SocketConversation() override { disconnect(); }

    void pokeAsync(const QString& item, quint32 clipboardFormat, const QByteArray& data) override
    {
        // Handed to the socket; the server's handling is not waited for.
        if (m_socket && m_socket->state() == QLocalSocket::ConnectedState
            && !writeAll(*m_socket, frames::encodePoke(item, clipboardFormat, data)))
            qWarning("DDE poke of %s not delivered: %s", qPrintable(item), qPrintable(m_socket->errorString()));
    }

    void disconnect() override
    {
        if (!m_socket)
            return;
        m_socket->disconnectFromServer();
        if (m_socket->state() != QLocalSocket::UnconnectedState)
            m_socket->waitForDisconnected(writeTimeoutMs);
        m_socket.reset();
    }

private:
    std::unique_ptr<QLocalSocket> m_socket;
};

} // namespace

DdeConversation::~DdeConversation() = default;
ImagingTransport::~ImagingTransport() = default;

SocketImagingTransport::SocketImagingTransport(QString socketDirectory)
{
    const imaging_sockets::SocketFolder folder = imaging_sockets::socketFolder(socketDirectory);
    m_socketDirectory = folder.path;
    m_folderProblem = folder.problem;
}

SocketImagingTransport::~SocketImagingTransport() = default;

QString SocketImagingTransport::socketName(const QString& name) const
{
    return QDir(m_socketDirectory).filePath(name);
}

std::unique_ptr<QLocalSocket> SocketImagingTransport::connectTo(const QString& name)
{
    // A socket of another user would hand it the patient: refused before and after connecting.
    m_refusal = m_folderProblem.isEmpty() ? imaging_sockets::foreignOwner(name) : m_folderProblem;
    if (!m_refusal.isEmpty())
        return nullptr;
    auto socket = std::make_unique<QLocalSocket>();
    socket->connectToServer(name);
    if (!socket->waitForConnected(connectTimeoutMs))
        return nullptr;
    m_refusal = imaging_sockets::foreignPeer(socket->socketDescriptor(), name);
    if (!m_refusal.isEmpty()) {
        socket->abort();
        return nullptr;
    }
    return socket;
}

bool SocketImagingTransport::shellOpen(const QString& program, const QString& parameters)
{
    // A program runs with the parameters; any other file goes to the program the desktop opens it with.
    if (QFileInfo(program).isExecutable())
        return QProcess::startDetached(program, QProcess::splitCommand(parameters));
    return QDesktopServices::openUrl(QUrl::fromLocalFile(program));
}

bool SocketImagingTransport::sendWindowText(const QString& windowClass, const QByteArray& text)
{
    const auto socket = connectTo(socketName(frames::windowSocketName(windowClass)));
    if (!socket)
        return false;
    if (!writeAll(*socket, frames::encodeText(text))) {
        qWarning("Text for window %s not delivered: %s", qPrintable(windowClass), qPrintable(socket->errorString()));
        return true;
    }
    // The window has handled the text when it answers.
    QElapsedTimer waited;
    waited.start();
    while (socket->bytesAvailable() < 1 && waited.elapsed() < answerTimeoutMs)
        if (!socket->waitForReadyRead(int(answerTimeoutMs - waited.elapsed())))
            break;
    socket->disconnectFromServer();
    return true;
}

bool SocketImagingTransport::startMinimized(const QString& commandLine)
{
    const QStringList words = QProcess::splitCommand(commandLine);
    if (words.isEmpty())
        return false;
    return QProcess::startDetached(words.first(), words.mid(1));
}

std::unique_ptr<DdeConversation> SocketImagingTransport::ddeConnect(const QString& service, const QString& topic,
                                                                    std::chrono::milliseconds patience)
{
    const QString name = socketName(frames::ddeSocketName(service, topic));
    if (auto socket = connectTo(name))
        return std::make_unique<SocketConversation>(std::move(socket));
    if (patience.count() <= 0)
        return nullptr;
    // A server still starting: try again every little while until patience runs out, the event loop
    // running in between so that the windows stay painted (typing and clicks wait until the end).
    const QDeadlineTimer deadline(patience);
    std::unique_ptr<QLocalSocket> socket;
    QEventLoop waiting;
    QTimer retry;
    retry.setInterval(retryInterval);
    QObject::connect(&retry, &QTimer::timeout, &waiting, [&] {
        socket = connectTo(name);
        if (socket || deadline.hasExpired())
            waiting.quit();
    });
    retry.start();
    waiting.exec(QEventLoop::ExcludeUserInputEvents);
    if (!socket)
        return nullptr;
    return std::make_unique<SocketConversation>(std::move(socket));
}

} // namespace platform
