// Start-up: splash, main window, data module, stored position, long-lived windows.
#include "app/KlvApplication.h"

#include "app/Inicio.h"
#include "app/Main2.h"
#include "data/DataMod2.h"
#include "engine/EngineError.h"
#include "platform/Dialogs.h"

#include <QApplication>

using namespace Qt::StringLiterals;

namespace app {

KlvApplication::KlvApplication(Services services) : m_services(services)
{
}

KlvApplication::~KlvApplication()
{
    // Windows go before the data module whose tables they show.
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
    m_mainForm->dataModuleReady();
    step();

    if (const auto position = m_dataModule->ReadWindowPosition(100))
        m_mainForm->move(position->left, position->top);

    // The agenda, the chart windows and the printout window come here, each advancing the bar.
    step();
    if (splash) {
        splash->finish();
        splash->hide();
    }
    return true;
}

} // namespace app
