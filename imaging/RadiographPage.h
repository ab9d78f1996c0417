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

    // The zoom window opened last, while it is open.
    RadiographZoom* latestZoom() const { return m_latestZoom; }

private:
    void previousRadiograph(); // "Anterior"
    void nextRadiograph();     // "Próxima"
    void loadPicture();        // "Nova": a picture file into the current row, stored as it is
    void removePicture();      // "Remover": the current row's picture emptied
    void zoomToScreen();       // a zoom window with the picture fitted to it
    void zoomNaturalSize();    // a zoom window with the picture at its natural size
    void savePicture();
    void cutPicture();
    void copyPicture();
    void pastePicture();
    void buildMenu();
    void openZoom(bool naturalSize);
    // The current row in edit mode (a new row when the patient has none), changed, then posted.
    void changeAndPost(const QVariant& picture);

    controls::DBMemo* m_notesMemo = nullptr;
    RadiographImage* m_pictureBox = nullptr;
    QPushButton* m_previousButton = nullptr;
    QPushButton* m_nextButton = nullptr;
    QPushButton* m_newButton = nullptr;
    QPushButton* m_removeButton = nullptr;
    QMenu* m_pictureMenu = nullptr;
    QAction* m_zoomToScreenAction = nullptr;
    QAction* m_saveAction = nullptr;
    QAction* m_naturalSizeAction = nullptr;
    QAction* m_cutAction = nullptr;
    QAction* m_copyAction = nullptr;
    QAction* m_pasteAction = nullptr;

    data::DataModule& m_data;
    controls::DataSource* m_radiographs;
    platform::Dialogs& m_dialogs;
    QPointer<RadiographZoom> m_latestZoom;
};

} // namespace imaging
