// The imaging link's settings in LM.ini: sections, keys, the CDR program file and the checks on them.
#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace platform {
class IniFile;
}

namespace imaging {

// Opens the settings file where it is to be found at the moment of the call.
using IniFileOpener = std::function<std::unique_ptr<platform::IniFile>()>;

namespace config {
inline const QString julie = QStringLiteral("JULIE");
inline const QString cdr = QStringLiteral("CDR");
inline const QString program = QStringLiteral("Executavel");
inline const QString edition = QStringLiteral("Versao");
inline const QString images = QStringLiteral("Imagens");
} // namespace config

// A stored text that should be a whole number and is not.
class NumberError : public std::runtime_error {
public:
    explicit NumberError(const QString& text);
    QString message() const { return QString::fromUtf8(what()); }
};

// The CDR edition stored as text ("0" CDR, "1" CDR DICOM); throws NumberError when not a whole number.
int editionFromText(const QString& text);
// The CDR program in the folder for the edition; none for an edition other than 0 and 1.
std::optional<QString> cdrProgramFile(const QString& folder, int edition);

bool isExistingFile(const QString& path);
bool isExistingFolder(const QString& path);

} // namespace imaging
