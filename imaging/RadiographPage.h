// Page 4 "Raios X" of the patient file: the radiographs of the current patient, their notes and pictures.
#pragma once

#include <QPointer>
#include <QWidget>

class QAction;
class QMenu;
class QPushButton;

namespace controls {
class DataSource;
class DBMemo;
} // namespace controls

namespace data {
class DataModule;
}

namespace platform {
class Dialogs;
}

namespace imaging {

class RadiographImage;
class RadiographZoom;

class RadiographPage : public QWidget {
    Q_OBJECT
public:
    // radiographs is the main window's source on the radiograph rows (the navigator's target here).
    RadiographPage(data::DataModule& data, controls::DataSource* radiographs, platform::Dialogs& dialogs,
                   QWidget* parent = nullptr);

    void BitBtn1Click(); // "Anterior"
    void BitBtn2Click(); // "Próxima"
    void BitBtn3Click(); // "Nova": a picture file into the current row, stored as it is
    void BitBtn4Click(); // "Remover": the current row's picture emptied
    void Ecran1Click();  // a zoom window with the picture fitted to it
    void Real1Click();   // a zoom window with the picture at its natural size
    void GravaImagem1Click();
    void Cortar1Click();
    void Copiar1Click();
    void Colar1Click();

    // The zoom window opened last, while it is open.
    RadiographZoom* latestZoom() const { return m_latestZoom; }

    controls::DBMemo* DBMemo1 = nullptr;
    RadiographImage* DBImage1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QPushButton* BitBtn4 = nullptr;
    QMenu* PopupMenu2 = nullptr;
    QAction* Ecran1 = nullptr;
    QAction* GravaImagem1 = nullptr;
    QAction* Real1 = nullptr;
    QAction* Cortar1 = nullptr;
    QAction* Copiar1 = nullptr;
    QAction* Colar1 = nullptr;

private:
    void buildMenu();
    void openZoom(bool naturalSize);
    // The current row in edit mode (a new row when the patient has none), changed, then posted.
    void changeAndPost(const QVariant& picture);

    data::DataModule& m_data;
    controls::DataSource* m_radiographs;
    platform::Dialogs& m_dialogs;
    QPointer<RadiographZoom> m_latestZoom;
};

} // namespace imaging
