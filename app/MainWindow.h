// The main window: tool bar, record navigator, menus, the nine pages of the patient file, status bar.
#pragma once

#include "controls/DBNavigator.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

class QAction;
class QKeyEvent;
class QLabel;
class QMenu;
class QToolButton;

namespace controls {
class DataSource;
class DBGrid;
} // namespace controls

namespace data {
class DataModule;
}

namespace platform {
class IniFile;
}

namespace app::pages {
class AccountPage;
class AdditionalPage;
class ClinicalHistoryPage;
class PatientPage;
class PlansPage;
class ProsthesisPage;
class TreatmentsPage;
} // namespace app::pages

namespace imaging {
class RadiographPage;
class VoiceNotePlayer;
} // namespace imaging

namespace mailing {
class MailingExport;
}

namespace statistics {
class ProductionStatistics;
}

namespace appointments {
class AppointmentBookWindow;
}

namespace app {

class BackupCommands;
class WindowPlacement;

class KlvApplication;
class MedicalAlertStrip;
class TabbedNotebook;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    using NavigateButton = controls::DBNavigator::Button;
    enum Page {
        PageFicha,
        PageHistoria,
        PageProteses,
        PageAdicional,
        PageRaiosX,
        PageTratamentos,
        PagePlanos,
        PageFact,
        PageLista
    };

    explicit MainWindow(KlvApplication& application);
    ~MainWindow() override;

    // Binds the pages to the data module's sources once it exists.
    void dataModuleReady();
    // Ties the chart buttons to the chart windows once they exist.
    void chartsReady();
    // Ties "&Imprimir" and its tool-bar button to the printout window once it exists.
    void printoutReady();
    // "&Agenda" and "&Gestor de Tarefas" become usable once their windows exist.
    void agendaReady();
    void taskManagerReady();
    // After the chart pictures were taken: the treatments page, and the six chart buttons released.
    void chartPicturesTaken();
    // The printout window was closed: its tool-bar button comes up.
    void printoutClosed();
    // Whether "Restrição de Dados" is checked, and whether the grid restriction button is down.
    bool restrictsData() const;
    bool restrictsGrid() const;

    // Operations other windows use.
    std::unique_ptr<platform::IniFile> openIniFile();
    // What follows a navigator button on the current page: the insert's defaults, the charts and the
    // voice note following a move, the account recalculated.
    void afterNavigation(NavigateButton button);
    void refreshCurrentPatient();
    // Runs a navigator action on the current target as its button or "Registos" item does, then the
    // after-navigation actions; false when the action failed or was abandoned.
    bool navigate(NavigateButton button);

    // Windows built later register here, in id order, for the positions command; a window that is
    // replaced while the application runs registers how to find the current one.
    void registerPositionedWindow(int id, QWidget* window);
    void registerPositionedWindow(int id, std::function<QWidget*()> window);
    // Before a tool window is shown: where it opens (see WindowPlacement); its window id tells whether
    // a position is stored for it.
    void placeToolWindow(QWidget& window, int windowId);
    WindowPlacement& placement() { return *m_placement; }

    // Commands.
    void orderByName();
    void orderByFileNumber();
    void saveWindowPositions();
    void forgetWindowPositions();
    // The list page: a double click shows the patient's file; a click on the NF or NOME title orders by it.
    void openListedPatient();
    void orderByListColumn(const QString& fieldName);
    void showLog();
    void showHelp();
    // A chart button pressed or released (views 1..6), the grid restriction button, "Voz".
    void toggleChart(int view, bool down);
    void applyGridRestriction();
    void closeTreatmentCharts();
    void openPanoramicView(); // a fresh panoramic window at each opening
    void openQuickSearch();   // "Pesquisa..." and "&Procura": page 0 and the quick search
    void openAdvancedSearch();
    void openClinicSettings();
    void openAppointmentBook();
    // "&Médicos...", "E&xames...", "&Convenções...": one window each, made at first use.
    void openReferenceEditor(QPointer<QWidget>& editor, const std::function<QWidget*()>& make);
    void openMailingExport(); // one mailing export window at a time
    void startImagingLink();  // "Raio X"
    void openImagingLinkSettings();
    void showPrintout(bool down); // shows or closes the printout window
    void openAgenda();
    void openTaskManager();
    // Page 0 and the navigator's refresh, for a patient another window has made current.
    void showPatientFile();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // An enabled item of the menu bar has this key as its shortcut.
    bool isMenuShortcut(const QKeyEvent& key) const;
    void buildMenus();
    // "Cópia de Segurança..." and "Repor Cópia..." at the end of a menu.
    void addBackupItems(QMenu* menu);
    BackupCommands& backups();
    void buildToolBar();
    void buildPages();
    QWidget* buildListPage();
    // A page selected: the navigator's target and buttons, and the page's entry actions.
    void enterPage(int page);
    void setPatientOrder(bool byName);
    void redrawChartsFromList();
    void afterChartClosed();
    // Runs a command: an abandoned one says nothing, an engine error shows its message.
    void guard(const std::function<void()>& command);
    data::DataModule& dm();

    KlvApplication& m_app;
    QList<QPair<int, std::function<QWidget*()>>> m_positioned;
    WindowPlacement* m_placement = nullptr;

    TabbedNotebook* m_notebook = nullptr;
    MedicalAlertStrip* m_alertStrip = nullptr; // above the notebook
    controls::DBNavigator* m_navigator = nullptr;
    controls::DBGrid* m_patientsGrid = nullptr; // the list page
    QLabel* m_statusHint = nullptr;             // panel 0
    QLabel* m_brandLabel = nullptr;             // panel 1, "LUMEDA"
    pages::PatientPage* m_patientPage = nullptr;
    pages::ClinicalHistoryPage* m_historyPage = nullptr;
    pages::ProsthesisPage* m_prosthesisPage = nullptr;
    pages::AdditionalPage* m_additionalPage = nullptr;
    pages::TreatmentsPage* m_treatmentsPage = nullptr;
    pages::PlansPage* m_plansPage = nullptr;
    imaging::RadiographPage* m_radiographPage = nullptr;
    imaging::VoiceNotePlayer* m_voicePlayer = nullptr;        // on page 3
    statistics::ProductionStatistics* m_statistics = nullptr; // on page 3
    QPointer<mailing::MailingExport> m_mailing;
    QPointer<QWidget> m_doctorsEditor;
    QPointer<QWidget> m_proceduresEditor;
    QPointer<QWidget> m_healthSystemsEditor;
    pages::AccountPage* m_accountPage = nullptr;
    QToolButton* m_panoramicButton = nullptr;
    QToolButton* m_savePositionsButton = nullptr;
    QToolButton* m_searchButton = nullptr;
    QToolButton* m_gridRestrictionButton = nullptr;
    QHash<int, QToolButton*> m_chartButtons; // by view code
    QToolButton* m_imagingButton = nullptr;  // "Raio X"
    QToolButton* m_tasksButton = nullptr;
    QToolButton* m_printButton = nullptr; // toggle: the printout window
    QToolButton* m_agendaButton = nullptr;
    QToolButton* m_appointmentBookButton = nullptr;
    QAction* m_appointmentBookItem = nullptr;
    QPointer<appointments::AppointmentBookWindow> m_appointmentBook; // made at its first opening
    // Menu items: those that open a window are enabled once their window is made.
    QAction* m_printItem = nullptr;
    QAction* m_imagingSettingsItem = nullptr;
    QAction* m_agendaItem = nullptr;
    QAction* m_mailingsItem = nullptr;
    QAction* m_tasksItem = nullptr;
    QAction* m_imagingItem = nullptr;
    QAction* m_orderByNameItem = nullptr;
    QAction* m_orderByNumberItem = nullptr;
    QAction* m_dataRestrictionItem = nullptr;
    QAction* m_milkTeethItem = nullptr;
    QAction* m_logItem = nullptr;
    QAction* m_deleteItem = nullptr;
    QAction* m_newItem = nullptr;
    std::unique_ptr<BackupCommands> m_backups;
    QMenu* m_actionsMenu = nullptr;
    QMenu* m_recordsMenu = nullptr;

    controls::DataSource* m_patientsSource = nullptr;
    controls::DataSource* m_materialsSource = nullptr;
    controls::DataSource* m_radiographsSource = nullptr;
    controls::DataSource* m_treatmentsSource = nullptr;
    controls::DataSource* m_plansSource = nullptr;

    // The redraw order of the chart windows after a move; filled once the chart windows exist.
    std::function<void()> m_showVisibleCharts;
    std::function<void()> m_showVisibleChartsFromList;
};

} // namespace app
