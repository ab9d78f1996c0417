// The process's umask narrowed to the user alone, private folders, and the check of an existing folder.
#include "platform/PrivateFiles.h"

#include <QDir>
#include <QFileInfo>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace platform {

namespace {

constexpr mode_t othersBits = S_IRWXG | S_IRWXO;

// The permission bits of path (a link's own), or 0 when it cannot be read.
mode_t modeOf(const QString& path)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || S_ISLNK(status.st_mode))
        return 0;
    return status.st_mode & 07777;
}

// A path as the shell reads it, between single quotes.
QString shellQuoted(const QString& path)
{
    return u'\'' + QString(path).replace(u"'"_s, u"'\\''"_s) + u'\'';
}

} // namespace

void keepNewFilesPrivate()
{
    const mode_t previous = ::umask(othersBits);
    ::umask(previous | othersBits);
}

bool makePrivateFolder(const QString& folder)
{
    const QFileInfo info(folder);
    if (info.isDir())
        return true;
    if (!QDir().mkpath(info.absoluteFilePath()))
        return false;
    return makeFolderPrivate(folder);
}

bool makeFolderPrivate(const QString& folder)
{
    return ::chmod(QFile::encodeName(folder).constData(), S_IRWXU) == 0;
}

QStringList openToOthers(const QString& folder)
{
    // Files are reached through the folder: one that others cannot enter keeps every file in it.
    const mode_t folderMode = modeOf(folder);
    const mode_t reach = ((folderMode & S_IXGRP) ? S_IRWXG : 0) | ((folderMode & S_IXOTH) ? S_IRWXO : 0);
    QStringList open;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
        if ((modeOf(dir.filePath(name)) & reach & ~(S_IXGRP | S_IXOTH)) != 0)
            open.append(name);
    return open;
}

QString openToOthersWarning(const QString& folder)
{
    const QStringList open = openToOthers(folder);
    if (open.isEmpty())
        return QString();
    const QString path = QDir::toNativeSeparators(QDir(folder).absolutePath());
    return u"ATENÇÃO: outros utilizadores deste computador podem ler as fichas dos pacientes guardadas na pasta "
           u"«%1» (%2).\r\rPara que só este utilizador as possa ler, feche o KLV em todas as sessões e dê o "
           u"comando:\r\rchmod -R go-rwx %3"_s.arg(path, open.join(u", "_s), shellQuoted(path));
}

} // namespace platform
