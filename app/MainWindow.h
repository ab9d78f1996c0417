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
class DBEdit;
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

namespace app {

class KlvApplication;
class TabbedNotebook;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    using NavigateButton = controls::DBNavigator::Button;
    enum Page { PageFicha, PageHistoria, PageProteses, PageAdicional, PageRaiosX, PageTratamentos, PagePlanos,
                PageFact, PageLista };

    explicit MainWindow(KlvApplication& application);
    ~MainWindow() override;

    // Binds the pages to the data module's sources once it exists.
    void dataModuleReady();
    // Ties the chart buttons to the chart windows once they exist.
    void chartsReady();
    // Ties "&Imprimir" and its tool-bar button to the printout window once it exists.
    void printoutReady();
    // After the chart pictures were taken: the treatments page, and the six chart buttons released.
    void chartPicturesTaken();

    // Operations other windows use.
    std::unique_ptr<platform::IniFile> OpenIniFile();
    void DBNavigator1Click(NavigateButton button);
    void RefreshCurrentPatient();
    void TabbedNotebook1Change(int newTab);
    // Runs a navigator action on the current target as its button or "Registos" item does, then the
    // after-navigation actions; false when the action failed or was abandoned.
    bool navigate(NavigateButton button);

    // Windows built later register here, in id order, for the positions command; a window that is
    // replaced while the application runs registers how to find the current one.
    void registerPositionedWindow(int id, QWidget* window);
    void registerPositionedWindow(int id, std::function<QWidget*()> window);

    // Commands.
    void Nome1Click();
    void NumerodeFicha1Click();
    void SpeedButton6Click();
    void Limparposiesdosecrans1Click();
    void DBGrid3DblClick();
    void DBGrid3TitleClick(const QString& fieldName);
    void DBGrid3ColEnter();
    void Log1Click();
    void Ajuda1Click();
    // A chart button pressed or released (views 1..6), the grid restriction button, "Voz".
    void ChartButtonClick(int view, bool down);
    void SpeedButtonRestricaoClick();
    void Voz1Click();
    void Panoramica1Click(); // a fresh panoramic window at each opening
    void Procura1Click();         // "Pesquisa..." and "&Procura": page 0 and the quick search
    void ProcuraAvancada1Click();
    void Empresa1Click();
    void Maillings1Click(); // one mailing export window at a time
    void SpeedButton4Click();        // "Raio X"
    void ConfiguracaoRaioX1Click();
    void SpeedButtonImprimirClick(bool down); // shows or closes the printout window
    void Agenda1Click();
    void GestordeTarefas1Click();
    // Page 0 and the navigator's refresh, for a patient another window has made current.
    void showPatientFile();

    // Widgets and items, by role.
    TabbedNotebook* TabbedNotebook1 = nullptr;
    controls::DBNavigator* DBNavigator1 = nullptr;
    controls::DBGrid* DBGrid3 = nullptr;
    QLabel* StatusHint = nullptr;   // panel 0
    QLabel* StatusLumeda = nullptr; // panel 1
    pages::PatientPage* PagePatient = nullptr;
    pages::ClinicalHistoryPage* PageHistory = nullptr;
    pages::ProsthesisPage* PageProsthesis = nullptr;
    pages::AdditionalPage* PageAdditional = nullptr;
    pages::TreatmentsPage* PageTreatments = nullptr;
    pages::PlansPage* PagePlans = nullptr;
    imaging::RadiographPage* PageRadiographs = nullptr;
    imaging::VoiceNotePlayer* MediaPlayer1 = nullptr; // on page 3
    statistics::ProductionStatistics* Statistics = nullptr; // on page 3
    QPointer<mailing::MailingExport> Mailing;
    pages::AccountPage* PageAccount = nullptr;
    QToolButton* SpeedButtonPanoramica = nullptr;
    QLabel* LabelFicha = nullptr;   // "Ficha Nº."
    QLabel* LabelNome = nullptr;    // "Nome"
    controls::DBEdit* DBEditNome = nullptr;
    QToolButton* SpeedButton6 = nullptr;
    QToolButton* SpeedButtonPesquisa = nullptr;
    QToolButton* SpeedButtonRestricao = nullptr; // the grid restriction
    QHash<int, QToolButton*> ChartButtons;       // by view code
    QToolButton* SpeedButton4 = nullptr;         // "Raio X"
    QToolButton* SpeedButtonTarefas = nullptr;
    QToolButton* SpeedButtonImprimir = nullptr;  // toggle: the printout window
    QToolButton* SpeedButtonAgenda = nullptr;
    // Menu items whose windows come with later parts; each is disabled until its window is wired.
    QAction* Imprimir1 = nullptr;
    QAction* ConfiguracaoRaioX1 = nullptr;
    QAction* Agenda1 = nullptr;
    QAction* Maillings1 = nullptr;
    QAction* GestordeTarefas1 = nullptr;
    QAction* SistemadeRaioX1 = nullptr;
    QAction* Nome1 = nullptr;
    QAction* NumerodeFicha1 = nullptr;
    QAction* RestricaoDados1 = nullptr;
    QAction* DenticaoLeite1 = nullptr;
    QAction* Log1 = nullptr;
    QAction* Apagar1 = nullptr;
    QAction* Novo1 = nullptr;
    QMenu* menuAccoes = nullptr;
    QMenu* menuRegistos = nullptr;

    controls::DataSource* DataSource1 = nullptr;
    controls::DataSource* DataSourceMat = nullptr;
    controls::DataSource* DataSourceRaioX = nullptr;
    controls::DataSource* DataSourceBdtr = nullptr;
    controls::DataSource* DataSourceKlvp = nullptr;

    // The redraw order of the chart windows after a move; filled by the chart windows.
    std::function<void()> showVisibleCharts;
    std::function<void()> showVisibleChartsFromList;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // An enabled item of the menu bar has this key as its shortcut.
    bool isMenuShortcut(const QKeyEvent& key) const;
    void buildMenus();
    void buildToolBar();
    void buildPages();
    QWidget* buildListPage();
    void setPatientOrder(bool byName);
    void afterChartClosed();
    // Runs a command: an abandoned one says nothing, an engine error shows its message.
    void guard(const std::function<void()>& command);
    data::DataModule& dm();

    KlvApplication& m_app;
    QList<QPair<int, std::function<QWidget*()>>> m_positioned;
};

} // namespace app
