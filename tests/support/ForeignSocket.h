// A local socket bound by another user: a child process that becomes "nobody", listens on a path and
// passes on every byte it receives, for the tests of who the imaging link may talk to. Tests run as root.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

class ForeignSocket {
public:
    // Binds path as "nobody"; problem() says why when it could not (not root, no such user).
    explicit ForeignSocket(const QString& path)
    {
        const passwd* nobody = ::getpwnam("nobody");
        if (!nobody || ::geteuid() != 0) {
            m_problem = QStringLiteral("the test needs to run as root, with a user \"nobody\"");
            return;
        }
        int ready[2], bytes[2];
        if (::pipe(ready) != 0 || ::pipe(bytes) != 0) {
            m_problem = QStringLiteral("no pipes");
            return;
        }
        const QByteArray name = QFile::encodeName(path);
        const uid_t uid = nobody->pw_uid;
        const gid_t gid = nobody->pw_gid;
        m_child = ::fork();
        if (m_child == 0) {
            ::close(ready[0]);
            ::close(bytes[0]);
            if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
                ::_exit(3);
            const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strncpy(address.sun_path, name.constData(), sizeof address.sun_path - 1);
            if (::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(server, 4) != 0)
                ::_exit(4);
            if (::write(ready[1], "R", 1) != 1)
                ::_exit(5);
            for (;;) {
                const int peer = ::accept(server, nullptr, nullptr);
                if (peer < 0)
                    continue;
                char buffer[512];
                ssize_t got = 0;
                while ((got = ::read(peer, buffer, sizeof buffer)) > 0)
                    if (::write(bytes[1], buffer, size_t(got)) != got)
                        ::_exit(6);
                ::close(peer);
            }
        }
        ::close(ready[1]);
        ::close(bytes[1]);
        m_bytes = bytes[0];
        ::fcntl(m_bytes, F_SETFL, O_NONBLOCK);
        pollfd wait{ready[0], POLLIN, 0};
        char answer = 0;
        if (m_child < 0 || ::poll(&wait, 1, 10000) != 1 || ::read(ready[0], &answer, 1) != 1)
            m_problem = QStringLiteral("the child did not bind %1 as nobody").arg(path);
        ::close(ready[0]);
    }
    ~ForeignSocket()
    {
        if (m_child > 0) {
            ::kill(m_child, SIGKILL);
            ::waitpid(m_child, nullptr, 0);
        }
        if (m_bytes >= 0)
            ::close(m_bytes);
    }
    ForeignSocket(const ForeignSocket&) = delete;
    ForeignSocket& operator=(const ForeignSocket&) = delete;

    const QString& problem() const { return m_problem; }
    // What the other user has received so far.
    QByteArray received()
    {
        QByteArray all;
        char buffer[512];
        ssize_t got = 0;
        while ((got = ::read(m_bytes, buffer, sizeof buffer)) > 0)
            all.append(buffer, got);
        return all;
    }

private:
    pid_t m_child = -1;
    int m_bytes = -1;
    QString m_problem;
};
