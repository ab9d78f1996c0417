// The relay: one thread polls the listening socket and both ends of every relayed connection.
#include "ServerLink.h"

#include <QList>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

sockaddr_in loopback(quint16 port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

int listenOn(quint16 port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    // SO_REUSEADDR lets restore() bind m_port again right after cut() closed it, while old
    // connections on it may still be closing.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    const sockaddr_in address = loopback(port);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 16) != 0)
        qFatal("the relay cannot listen on port %d", port);
    return fd;
}

int connectTo(quint16 port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = loopback(port);
    // A refused connection gives -1, and run() then closes the client it has just accepted.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Moves what one end has sent to the other; false when either is closed.
bool pass(int from, int to)
{
    char buffer[65536];
    // One read per readiness moves at most 64 KiB; a result of 0 means the peer closed, and below
    // 0 means an error.
    const ssize_t got = read(from, buffer, sizeof buffer);
    if (got <= 0)
        return false;
    // write() may take only part of the buffer, so it repeats until every byte read has gone to
    // the other end.
    for (ssize_t sent = 0; sent < got;) {
        const ssize_t n = write(to, buffer + sent, size_t(got - sent));
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

} // namespace

ServerLink::ServerLink(quint16 serverPort) : m_serverPort(serverPort)
{
    // The pipe lets setWanted(), on another thread, wake the blocking poll() in run(); its read
    // end is always watched first.
    if (pipe2(m_wake, O_CLOEXEC) != 0)
        qFatal("the relay cannot make its pipe");
    // Listening before the constructor returns: the first connection may come at once.
    const int listener = listenOn(0);
    sockaddr_in address{};
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this, listener] { run(listener); });
}

ServerLink::~ServerLink()
{
    setWanted(Wanted::Stop);
    m_thread.join();
    close(m_wake[0]);
    close(m_wake[1]);
}

void ServerLink::cut()
{
    setWanted(Wanted::Cut);
}

void ServerLink::restore()
{
    setWanted(Wanted::Open);
}

// Asks the relay for a state and waits until it is there.
void ServerLink::setWanted(Wanted wanted)
{
    // The lock is held while the byte is written and is released during the wait; run() reads
    // m_wanted and sets m_state under this same mutex, so the wait ends only once the thread has
    // acted on this request.
    std::unique_lock lock(m_mutex);
    m_wanted = wanted;
    const char byte = 1;
    if (write(m_wake[1], &byte, 1) != 1)
        qFatal("the relay cannot be woken");
    m_changed.wait(lock, [&] { return m_state == wanted; });
}

void ServerLink::run(int listener)
{
    QList<std::pair<int, int>> pairs; // client end, server end
    auto closeAll = [&] {
        for (const auto& [client, server] : std::as_const(pairs)) {
            close(client);
            close(server);
        }
        pairs.clear();
    };
    for (;;) {
        // The order of entries fixes the indices used below: 0 is the pipe, 1 is the listener when
        // it is open, then the client and server of each pair in turn.
        QList<pollfd> watched{{m_wake[0], POLLIN, 0}};
        if (listener >= 0)
            watched.append({listener, POLLIN, 0});
        for (const auto& [client, server] : std::as_const(pairs)) {
            watched.append({client, POLLIN, 0});
            watched.append({server, POLLIN, 0});
        }
        // A failed poll(), for example one interrupted by a signal, simply polls again.
        if (poll(watched.data(), nfds_t(watched.size()), -1) < 0)
            continue;
        if (watched[0].revents) {
            char byte;
            if (read(m_wake[0], &byte, 1) != 1)
                qFatal("the relay's pipe broke");
            std::lock_guard lock(m_mutex);
            // Cut and Stop both drop every connection and the listener; Open listens again on
            // m_port so the address the engine uses keeps working.
            if (m_wanted != Wanted::Open) {
                closeAll();
                if (listener >= 0)
                    close(listener);
                listener = -1;
            } else if (listener < 0) {
                listener = listenOn(m_port);
            }
            m_state = m_wanted;
            m_changed.notify_all();
            if (m_state == Wanted::Stop)
                return;
            continue; // the sockets watched have changed
        }
        const bool arriving = listener >= 0 && watched[1].revents;
        qsizetype next = listener >= 0 ? 2 : 1;
        QList<std::pair<int, int>> open;
        for (const auto& [client, server] : std::as_const(pairs)) {
            const short fromClient = watched[next++].revents;
            const short fromServer = watched[next++].revents;
            // A pair is closed when either direction fails; because of short-circuiting, when the
            // client side fails the server's pending data is not passed on.
            if ((fromClient && !pass(client, server)) || (fromServer && !pass(server, client))) {
                close(client);
                close(server);
            } else {
                open.append({client, server});
            }
        }
        if (arriving) {
            // The new pair goes into the list after this round's pairs and is first watched on the
            // next poll().
            const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            const int server = client >= 0 ? connectTo(m_serverPort) : -1;
            if (server >= 0)
                open.append({client, server});
            else if (client >= 0)
                close(client);
        }
        pairs = open;
    }
}
