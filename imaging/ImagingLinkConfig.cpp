// The CDR program file, the edition number and the file and folder checks of the imaging link.
#include "imaging/ImagingLinkConfig.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace imaging {

NumberError::NumberError(const QString& text)
    : std::runtime_error(u"'%1' não é um valor inteiro válido"_s.arg(text).toStdString())
{
}

int editionFromText(const QString& text)
{
    bool ok = false;
    const int edition = text.trimmed().toInt(&ok, 10);
    if (!ok)
        throw NumberError(text);
    return edition;
}

std::optional<QString> cdrProgramFile(const QString& folder, int edition)
{
    switch (edition) {
    case 0: return folder + QDir::separator() + u"CDR.exe"_s;
    case 1: return folder + QDir::separator() + u"CDRDicom.exe"_s;
    default: return std::nullopt;
    }
}

bool isExistingFile(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

bool isExistingFolder(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

} // namespace imaging
