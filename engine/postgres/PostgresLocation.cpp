// Reading a server location, and the check of the password file before the client library reads it.
#include "engine/postgres/PostgresLocation.h"

#include "engine/EngineError.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace engine {

namespace {

// The function never returns, so a call ends parse with the reason and an example of the expected
// form.
[[noreturn]] void refuse(const QString& location, const QString& reason)
{
    throw EngineError(u"A localização «%1» não serve: %2.\n"
                      u"Escreva-a assim: postgresql://utilizador@servidor:5432/basededados"_s.arg(location, reason));
}

} // namespace

PostgresLocation PostgresLocation::parse(const QString& location)
{
    // Strict parsing makes a malformed location invalid instead of being patched up.
    const QUrl url(location, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"postgresql"_s && scheme != u"postgres"_s))
        refuse(location, u"não é o endereço de um servidor PostgreSQL"_s);
    // The password never travels in the location (it would show in the process list and in messages).
    if (!url.password().isEmpty() || url.userInfo().contains(u':'))
        throw EngineError(u"A localização «%1» traz uma palavra-passe: retire-a da localização.\n"
                          u"A palavra-passe vem da variável de ambiente PGPASSWORD ou do ficheiro «%2», "
                          u"que só o seu dono pode ler."_s.arg(
                              url.toString(QUrl::RemovePassword | QUrl::RemoveUserInfo), postgresPasswordFile()));
    if (url.hasQuery() || url.hasFragment())
        refuse(location, u"não aceita opções depois do nome da base de dados"_s);
    PostgresLocation parsed;
    parsed.user = url.userName();
    parsed.host = url.host();
    if (parsed.host.isEmpty())
        refuse(location, u"falta o nome do servidor"_s);
    // An absent port gives 5432.
    parsed.port = url.port(5432);
    if (parsed.port <= 0)
        refuse(location, u"a porta não é válida"_s);
    // The path "/clinica" gives "clinica". A bare "/" and a nested "/a/b" are both refused.
    parsed.database = url.path().mid(1);
    if (parsed.database.isEmpty() || parsed.database.contains(u'/'))
        refuse(location, u"falta o nome da base de dados"_s);
    return parsed;
}

QString PostgresLocation::server() const
{
    // A host containing ":" is an IPv6 address and is bracketed, so "::1" gives "[::1]:5432".
    const QString shownHost = host.contains(u':') ? u'[' + host + u']' : host;
    return shownHost + u':' + QString::number(port);
}

QString PostgresLocation::text() const
{
    // The text never includes a password. The "user@" part is left out when no user was given.
    return u"postgresql://"_s + (user.isEmpty() ? QString() : user + u'@') + server() + u'/' + database;
}

QString postgresPasswordFile()
{
    // PGPASSFILE wins when it is set and not empty; otherwise .pgpass in the home folder is used.
    const QString file = qEnvironmentVariable("PGPASSFILE");
    return file.isEmpty() ? QDir::home().filePath(u".pgpass"_s) : file;
}

void checkPostgresPasswordFile()
{
    // With PGPASSWORD set, the file is not checked.
    if (qEnvironmentVariableIsSet("PGPASSWORD"))
        return;
    const QFileInfo file(postgresPasswordFile());
    if (!file.exists())
        return;
    // Any group or other bit is refused, write and execute as well as read, so only modes like 600
    // or 400 pass.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    if (file.permissions() & others)
        throw EngineError(
            u"O ficheiro de palavras-passe «%1» pode ser lido por outros utilizadores deste computador.\n"
            u"Por segurança não é usado: deixe-o só para o seu dono (chmod 600 %1) e volte a abrir o programa."_s.arg(
                QDir::toNativeSeparators(file.absoluteFilePath())));
}

} // namespace engine
