// Start-up: splash, main window, data module, stored position, long-lived windows.
#include "app/KlvApplication.h"

#include "app/SplashScreen.h"
#include "app/MainWindow.h"
#include "chart/ChartWindows.h"
#include "data/DataModule.h"
#include "engine/EngineError.h"
#include "platform/Dialogs.h"
#include "reports/PrintoutWindow.h"
#include "search/AdvancedSearch.h"
#include "search/QuickSearch.h"

#include <QAction>
#include <QApplication>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace app {

KlvApplication::KlvApplication(Services services) : m_services(services)
{
}

KlvApplication::~KlvApplication()
{
    // Windows go before the data module whose tables they show.
    m_quickSearch.reset();
    m_advancedSearch.reset();
    m_printout.reset();
    m_charts.reset();
    m_mainWindow.reset();
    m_dataModule.reset();
}

bool KlvApplication::startUp(bool showSplash)
{
    std::unique_ptr<SplashScreen> splash;
    if (showSplash) {
        splash = std::make_unique<SplashScreen>();
        splash->show();
        splash->repaint();
    }
    auto step = [&] {
        if (splash)
            splash->stepIt();
    };
    step();
    m_services.dialogs.setApplicationTitle(QString::fromLatin1(title));

    m_mainWindow = std::make_unique<MainWindow>(*this);
    step();

    try {
        m_dataModule = std::make_unique<data::DataModule>(m_services.dialogs, m_services.clock);
    } catch (const engine::EngineError& error) {
        if (splash)
            splash->hide();
        m_services.dialogs.message(error.message());
        m_mainWindow.reset();
        return false;
    }
    m_dataModule->hooks.afterPatientCascade = [this] { m_mainWindow->DBNavigator1Click(controls::DBNavigator::Button::Refresh); };
    m_mainWindow->dataModuleReady();
    step();

    if (const auto position = m_dataModule->ReadWindowPosition(100))
        m_mainWindow->move(position->left, position->top);

    // The agenda comes here; then the chart windows, each advancing the bar; then the printout window.
    step();
    chart::ChartHost host;
    host.restrictionOfData = [this] { return m_mainWindow->RestricaoDados1->isChecked(); };
    host.gridRestriction = [this] { return m_mainWindow->SpeedButtonRestricao->isChecked(); };
    host.windowCreated = [&](int) { step(); };
    m_charts = std::make_unique<chart::ChartWindows>(*m_dataModule, m_services.sound, host);
    m_charts->host().windowCreated = nullptr;
    for (const auto& [id, window] : m_charts->positionedWindows())
        m_mainWindow->registerPositionedWindow(id, window);
    m_mainWindow->chartsReady();
    step();
    reports::PrintoutHost printoutHost;
    printoutHost.closed = [this] { m_mainWindow->SpeedButtonImprimir->setChecked(false); };
    printoutHost.chartsCaptured = [this] { m_mainWindow->chartPicturesTaken(); };
    m_printout = std::make_unique<reports::PrintoutWindow>(*m_dataModule, *m_charts, printoutHost);
    m_mainWindow->registerPositionedWindow(reports::PrintoutWindow::WindowId, m_printout.get());
    m_mainWindow->printoutReady();
    step();

    const auto refresh = [this] { m_mainWindow->RefreshCurrentPatient(); };
    m_advancedSearch = std::make_unique<search::AdvancedSearch>(*m_dataModule, refresh);
    m_quickSearch = std::make_unique<search::QuickSearch>(*m_dataModule, refresh);
    m_advancedSearch->setQuickSearch(m_quickSearch.get());
    m_quickSearch->setAdvancedSearch(m_advancedSearch.get());
    m_mainWindow->registerPositionedWindow(search::QuickSearch::WindowId, m_quickSearch.get());
    m_mainWindow->registerPositionedWindow(search::AdvancedSearch::WindowId, m_advancedSearch.get());

    if (splash) {
        splash->finish();
        splash->hide();
    }
    return true;
}

} // namespace app
