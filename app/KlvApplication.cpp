// Start-up: splash, main window, data module, stored position, long-lived windows.
#include "app/KlvApplication.h"

#include "app/Inicio.h"
#include "app/Main2.h"
#include "chart/ChartWindows.h"
#include "data/DataMod2.h"
#include "engine/EngineError.h"
#include "platform/Dialogs.h"
#include "search/Klvpas7.h"
#include "search/Pesqt2.h"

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
    m_formT2Pesq.reset();
    m_pesquisa.reset();
    m_charts.reset();
    m_mainForm.reset();
    m_dataModule.reset();
}

bool KlvApplication::startUp(bool showSplash)
{
    std::unique_ptr<TFormInicio> splash;
    if (showSplash) {
        splash = std::make_unique<TFormInicio>();
        splash->show();
        splash->repaint();
    }
    auto step = [&] {
        if (splash)
            splash->stepIt();
    };
    step();
    m_services.dialogs.setApplicationTitle(QString::fromLatin1(title));

    m_mainForm = std::make_unique<TMainForm>(*this);
    step();

    try {
        m_dataModule = std::make_unique<data::TDataModule2>(m_services.dialogs, m_services.clock);
    } catch (const engine::EngineError& error) {
        if (splash)
            splash->hide();
        m_services.dialogs.message(error.message());
        m_mainForm.reset();
        return false;
    }
    m_dataModule->hooks.afterPatientCascade = [this] { m_mainForm->DBNavigator1Click(controls::DBNavigator::Button::Refresh); };
    m_mainForm->dataModuleReady();
    step();

    if (const auto position = m_dataModule->ReadWindowPosition(100))
        m_mainForm->move(position->left, position->top);

    // The agenda comes here; then the chart windows, each advancing the bar; then the printout window.
    step();
    chart::ChartHost host;
    host.restrictionOfData = [this] { return m_mainForm->RestricaoDados1->isChecked(); };
    host.gridRestriction = [this] { return m_mainForm->SpeedButtonRestricao->isChecked(); };
    host.windowCreated = [&](int) { step(); };
    m_charts = std::make_unique<chart::ChartWindows>(*m_dataModule, m_services.sound, host);
    m_charts->host().windowCreated = nullptr;
    for (const auto& [id, window] : m_charts->positionedWindows())
        m_mainForm->registerPositionedWindow(id, window);
    m_mainForm->chartsReady();
    step();

    const auto refresh = [this] { m_mainForm->RefreshCurrentPatient(); };
    m_pesquisa = std::make_unique<search::TPesquisa>(*m_dataModule, refresh);
    m_formT2Pesq = std::make_unique<search::TFormT2Pesq>(*m_dataModule, refresh);
    m_pesquisa->setQuickSearch(m_formT2Pesq.get());
    m_formT2Pesq->setAdvancedSearch(m_pesquisa.get());
    m_mainForm->registerPositionedWindow(search::TFormT2Pesq::WindowId, m_formT2Pesq.get());
    m_mainForm->registerPositionedWindow(search::TPesquisa::WindowId, m_pesquisa.get());

    if (splash) {
        splash->finish();
        splash->hide();
    }
    return true;
}

} // namespace app
