// The sockets' folder from the environment, and their owners from the file and from the peer's credentials.
#include "platform/ImagingSockets.h"

#include <QDir>
#include <QFile>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace platform::imaging_sockets {

namespace {

// Uses the name from the password database, or the number itself, such as "1001", when there is no
// entry.
QString userName(uid_t uid)
{
    if (const passwd* entry = ::getpwuid(uid); entry && entry->pw_name)
        return QString::fromLocal8Bit(entry->pw_name);
    return QString::number(uid);
}

// Names the socket's owner and this process's effective user.
QString refusal(const QString& path, uid_t owner)
{
    return u"Os dados do paciente não foram enviados ao programa de radiografia: o socket «%1» pertence ao "
           u"utilizador «%2», não a «%3». Outro utilizador deste computador pode estar a tentar recebê-los; "
           u"avise quem administra o computador."_s.arg(QDir::toNativeSeparators(path), userName(owner),
                                                        userName(::geteuid()));
}

// Why folder must not hold the sockets: another user's, or others may write in it.
QString folderProblem(const QString& folder)
{
    struct stat status {};
    // lstat does not follow a symbolic link, so a link to a folder is reported as missing.
    if (::lstat(QFile::encodeName(folder).constData(), &status) != 0 || !S_ISDIR(status.st_mode))
        return u"A pasta dos sockets da ligação a Raio X «%1» não existe."_s.arg(QDir::toNativeSeparators(folder));
    // The folder must belong to the effective user and have no group or other bits set. Mode 0755
    // is refused and shown as "0755"; 0700 passes.
    if (status.st_uid != ::geteuid() || (status.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return u"A pasta dos sockets da ligação a Raio X «%1» não é só deste utilizador (pertence a «%2», modo %3)."_s
            .arg(QDir::toNativeSeparators(folder), userName(status.st_uid))
            .arg(status.st_mode & 07777, 4, 8, QChar(u'0'));
    return QString();
}

} // namespace

SocketFolder socketFolder(const QString& chosen)
{
    // A folder chosen explicitly is used without any check, and its problem is left empty.
    if (!chosen.isEmpty())
        return {chosen, QString()};
    // The runtime folder is checked but never created.
    if (const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR"); !runtime.isEmpty())
        return {runtime, folderProblem(runtime)};
    // The folder name carries the effective uid, so uid 1000 gives klv-1000 in the temporary
    // folder.
    const QString own = QDir(QDir::tempPath()).filePath(u"klv-%1"_s.arg(::geteuid()));
    // Made private from the start, so nobody can slip in between making and closing it.
    if (::mkdir(QFile::encodeName(own).constData(), S_IRWXU) != 0 && errno != EEXIST)
        return {own, u"Não foi possível criar a pasta dos sockets da ligação a Raio X «%1»."_s.arg(own)};
    // A folder that already existed (EEXIST) goes through the same check, so one made by another
    // user or with a wider mode is refused.
    return {own, folderProblem(own)};
}

QString foreignOwner(const QString& path)
{
    struct stat status {};
    // When the file is missing or cannot be read, the result is empty and it passes. A link is
    // judged by its own owner.
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || status.st_uid == ::geteuid())
        return QString();
    return refusal(path, status.st_uid);
}

QString foreignPeer(qintptr descriptor, const QString& path)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    // SO_PEERCRED gives the credentials of the process at the other end. When they cannot be read,
    // the result is a refusal rather than empty.
    if (::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return u"Os dados do paciente não foram enviados ao programa de radiografia: não foi possível saber de "
               u"quem é o socket «%1»."_s.arg(QDir::toNativeSeparators(path));
    // The peer passes only when it runs under this process's effective uid.
    return credentials.uid == ::geteuid() ? QString() : refusal(path, credentials.uid);
}

} // namespace platform::imaging_sockets
