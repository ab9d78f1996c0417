// Listening sockets for window texts and DDE pokes, the report of each message and the hand-over command.
#include "tools/ImagingListener.h"

#include "platform/ImagingSockets.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QStringDecoder>

using namespace Qt::StringLiterals;
namespace frames = platform::imaging_frames;

namespace tools {

// Both streams are held by reference, so they must outlive the listener.
ImagingListener::ImagingListener(ListenerOptions options, QTextStream& out, QTextStream& err)
    : m_options(std::move(options)), m_out(out), m_err(err)
{
}

// Resolves the socket folder, then opens one socket per window class and one per DDE
// service/topic. The result is all or nothing: any socket that cannot be taken closes every socket
// already opened.
bool ImagingListener::listen()
{
    const platform::imaging_sockets::SocketFolder folder =
        platform::imaging_sockets::socketFolder(m_options.socketDirectory);
    if (!folder.problem.isEmpty()) {
        m_err << u"klv-imaging-listen: %1\n"_s.arg(folder.problem);
        m_err.flush();
        return false;
    }
    m_folder = folder.path;
    QStringList missed;
    // Failures are collected rather than stopping at the first, so the report names every socket
    // that could not be taken.
    for (const QString& windowClass : std::as_const(m_options.windowClasses))
        if (!open(frames::windowSocketName(windowClass), {u"window"_s, windowClass}))
            missed.append(windowClass);
    for (const auto& [service, topic] : std::as_const(m_options.dde))
        if (!open(frames::ddeSocketName(service, topic), {u"dde"_s, service + u'/' + topic}))
            missed.append(service + u'/' + topic);
    if (missed.isEmpty())
        return true;
    // Standing for some names only would leave the others to whoever holds them: none is kept.
    for (QLocalServer* server : findChildren<QLocalServer*>())
        delete server;
    m_err << u"klv-imaging-listen: não escuta nada, porque não pôde ficar com %1.\n"_s.arg(missed.join(u", "_s));
    m_err.flush();
    return false;
}

bool ImagingListener::open(const QString& name, const Source& source)
{
    const QString fullName = QDir(m_folder).filePath(name);
    const auto refuse = [&](const QString& why) {
        m_err << u"klv-imaging-listen: não foi possível escutar em %1: %2\n"_s.arg(fullName, why);
        m_err.flush();
        return false;
    };
    // A non-empty owner means another user's socket file sits at this path, and the text it gives
    // is added to the refusal.
    if (const QString owner = platform::imaging_sockets::foreignOwner(fullName); !owner.isEmpty())
        return refuse(u"o socket pertence a outro utilizador. %1"_s.arg(owner));
    // An existing file is probed with a one-second connect. If something answers, a live listener
    // holds the name. If not, the file is stale and is removed, since listen would otherwise fail
    // on it.
    if (QFileInfo::exists(fullName)) {
        QLocalSocket probe;
        probe.connectToServer(fullName);
        if (probe.waitForConnected(1000))
            return refuse(u"outro programa já escuta neste socket."_s);
        QLocalServer::removeServer(fullName); // a socket file left by a listener that did not end cleanly
    }
    auto* server = new QLocalServer(this);
    // Only the current user may connect to the socket.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(fullName)) {
        const QString why = server->errorString();
        delete server;
        return refuse(why);
    }
    m_err << u"klv-imaging-listen: a escutar %1 %2 em %3\n"_s.arg(source.kind, source.target, server->fullServerName());
    m_err.flush();
    // The source is captured by value, so each server reports its own kind and target.
    connect(server, &QLocalServer::newConnection, this, [this, server, source] { accept(server, source); });
    return true;
}

void ImagingListener::accept(QLocalServer* server, const Source& source)
{
    // Drains every pending connection. Each socket gets its own FrameReader, kept alive by the
    // lambda, so a frame split across reads is reassembled per connection.
    while (QLocalSocket* socket = server->nextPendingConnection()) {
        auto reader = std::make_shared<frames::FrameReader>();
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, reader, source] {
            reader->append(socket->readAll());
            try {
                // next() yields nothing until a whole frame is buffered, and every complete frame
                // already buffered is handled in order.
                while (const auto frame = reader->next()) {
                    handle(source, *frame);
                    // Only text frames get the acknowledgement byte; pokes get no reply.
                    if (frame->kind == frames::Frame::Kind::Text) {
                        // The window has handled its text.
                        socket->write(&frames::acknowledged, 1);
                        socket->flush();
                    }
                    // m_handled counts messages across all sockets. With count 3, two messages on
                    // one socket and one on another emit finished on the third. Returning leaves
                    // any further buffered frames unhandled.
                    if (m_options.count > 0 && ++m_handled >= m_options.count) {
                        emit finished();
                        return;
                    }
                }
            } catch (const std::exception&) {
                m_err << u"klv-imaging-listen: bytes que não formam uma mensagem em %1; ligação fechada\n"_s.arg(
                    source.target);
                m_err.flush();
                // The reader threw on bytes that form no frame, and aborting drops the connection
                // with whatever it had buffered.
                socket->abort();
            }
        });
    }
}

void ImagingListener::handle(const Source& source, const frames::Frame& frame)
{
    // Trailing NULs are stripped only for display, while the byte count and the command's input
    // use the whole frame. For example, "abc\0" is shown as "abc" (4 bytes).
    QByteArray shown = frame.data;
    while (shown.endsWith('\0'))
        shown.chop(1);
    const QString text = QStringDecoder("windows-1252").decode(shown);
    if (frame.kind == frames::Frame::Kind::Text)
        m_out << u"%1 %2 texto \"%3\" (%4 bytes)\n"_s.arg(source.kind, source.target, text).arg(frame.data.size());
    else
        m_out << u"%1 %2 poke %3 formato %4 \"%5\" (%6 bytes)\n"_s.arg(source.kind, source.target, frame.item)
                     .arg(frame.format)
                     .arg(text)
                     .arg(frame.data.size());
    m_out.flush();

    // Without a command, each message is only reported.
    if (m_options.command.isEmpty())
        return;
    QProcess command;
    // The command sees the message's source, item and format in KLV_ variables, and its bytes on
    // standard input.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"KLV_KIND"_s, source.kind);
    environment.insert(u"KLV_TARGET"_s, source.target);
    environment.insert(u"KLV_ITEM"_s, frame.item);
    environment.insert(u"KLV_FORMAT"_s, QString::number(frame.format));
    command.setProcessEnvironment(environment);
    // The command's output goes straight to the listener's own stdout and stderr.
    command.setProcessChannelMode(QProcess::ForwardedChannels);
    command.start(u"/bin/sh"_s, {u"-c"_s, m_options.command});
    if (!command.waitForStarted()) {
        m_err << u"klv-imaging-listen: o comando não arrancou: %1\n"_s.arg(command.errorString());
        m_err.flush();
        return;
    }
    command.write(frame.data);
    command.closeWriteChannel();
    // This blocks the event loop until the command ends, so messages on every socket wait
    // meanwhile.
    command.waitForFinished(-1);
    // A crash or non-zero exit is only reported, and listening goes on.
    if (command.exitStatus() != QProcess::NormalExit || command.exitCode() != 0) {
        m_err << u"klv-imaging-listen: o comando terminou com o código %1\n"_s.arg(command.exitCode());
        m_err.flush();
    }
}

} // namespace tools
