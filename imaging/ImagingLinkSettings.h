// The imaging link settings window "Configuração de ligação a Raio X": Julie and CDR pages.
#pragma once

#include "imaging/ImagingLinkConfig.h"

#include <QWidget>

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace platform {
class Dialogs;
class IniFile;
} // namespace platform

namespace imaging {

class ImagingLinkSettings : public QWidget {
    Q_OBJECT
public:
    enum Page { PageJulie, PageCdr };

    ImagingLinkSettings(platform::Dialogs& dialogs, IniFileOpener openIniFile, QWidget* parent = nullptr);
    ~ImagingLinkSettings() override;

    // A new window filled from the settings file and shown, deleted when closed; null when a stored value
    // could not be read (its message has been shown).
    static ImagingLinkSettings* open(platform::Dialogs& dialogs, IniFileOpener openIniFile, QWidget* parent);

    // The chosen edition: 0 CDR, 1 CDR DICOM, -1 none.
    int cdrIndex() const;
    void setCdrIndex(int index);

private:
    // Opens the settings file, kept for both save buttons, and fills the controls. False, after showing the
    // number-conversion message, when the stored edition is not a whole number.
    bool fillFromSettings();
    void saveJulie(); // Julie "&Gravar"
    void saveCdr();   // CDR "G&ravar"

    QWidget* buildJuliePage();
    QWidget* buildCdrPage();
    // Writes one value; false, after showing why, when the file could not be written.
    bool write(const QString& section, const QString& key, const QString& value);

    platform::Dialogs& m_dialogs;
    IniFileOpener m_openIniFile;
    std::unique_ptr<platform::IniFile> m_settings;
    QButtonGroup* m_cdrButtons = nullptr;
    QTabWidget* m_pages = nullptr;
    QLineEdit* m_cdrProgramEdit = nullptr;   // CDR program folder
    QLineEdit* m_cdrImagesEdit = nullptr;    // CDR image folder
    QLineEdit* m_julieProgramEdit = nullptr; // Julie program file
    QGroupBox* m_cdrEditionBox = nullptr;    // the edition, "CDR" or "CDR DICOM"
    QPushButton* m_saveJulieButton = nullptr;
    QPushButton* m_saveCdrButton = nullptr;
};

} // namespace imaging
