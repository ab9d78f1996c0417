// Start-up: splash, main window, data module, stored position, long-lived windows.
#include "app/KlvApplication.h"

#include "app/MainWindow.h"
#include "app/SplashScreen.h"
#include "app/WindowPlacement.h"
#include "chart/ChartWindows.h"
#include "data/DataModule.h"
#include "engine/Connection.h"
#include "engine/EngineError.h"
#include "engine/Location.h"
#include "platform/Dialogs.h"
#include "platform/PrivateFiles.h"
#include "printout/PrintoutWindow.h"
#include "schedule/Agenda.h"
#include "schedule/TaskManager.h"
#include "search/AdvancedSearch.h"
#include "search/QuickSearch.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace app {

KlvApplication::KlvApplication(Services services)
    : m_services(services), m_dialogs(std::make_unique<DialogsAboveSplash>(services.dialogs))
{
}

KlvApplication::~KlvApplication()
{
    stopIntegrityCheck();
    // Windows go before the data module whose tables they show.
    m_taskManager.reset();
    m_quickSearch.reset();
    m_advancedSearch.reset();
    m_printout.reset();
    m_charts.reset();
    m_agenda.reset();
    m_mainWindow.reset();
    m_dataModule.reset();
}

bool KlvApplication::startUp(bool showSplash)
{
    // The practice's files and whatever is written for the user (printouts, exports, voice notes,
    // pictures) are the user's alone.
    platform::keepNewFilesPrivate();
    std::unique_ptr<SplashScreen> splash;
    if (showSplash) {
        splash = std::make_unique<SplashScreen>();
        splash->showAndPaint();
    }
    m_dialogs->setSplash(splash.get());
    auto step = [&] {
        if (splash)
            splash->stepIt();
    };
    step();
    m_services.dialogs.setApplicationTitle(QString::fromLatin1(title));
    m_dialogs->setApplicationTitle(QString::fromLatin1(title));

    m_mainWindow = std::make_unique<MainWindow>(*this);
    step();

    if (!serverDatabaseReady()) {
        m_mainWindow.reset();
        return false;
    }
    try {
        m_dataModule = std::make_unique<data::DataModule>(*m_dialogs, m_services.clock);
    } catch (const engine::EngineError& error) {
        m_dialogs->detailedMessage(error.message(), error.details());
        m_mainWindow.reset();
        return false;
    } catch (const engine::Abort&) {
        m_mainWindow.reset(); // no new practice: the user has said so already
        return false;
    }
    // While another workstation holds the database, a save waits with the windows still painted.
    m_dataModule->database().setBusyWait(busyWaitMs,
                                         [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
    m_dataModule->hooks.afterPatientCascade = [this] {
        m_mainWindow->afterNavigation(controls::DBNavigator::Button::Refresh);
    };
    m_mainWindow->dataModuleReady();
    step();

    if (const auto position = m_dataModule->readWindowPosition(100)) {
        m_mainWindow->move(position->left, position->top);
        m_mainWindow->placement().keepOnScreen(*m_mainWindow);
    }

    // The agenda; then the chart windows, each advancing the bar; then the printout window.
    m_agenda = std::make_unique<schedule::Agenda>(*m_dataModule, [this] { m_mainWindow->showPatientFile(); });
    m_mainWindow->registerPositionedWindow(schedule::Agenda::WindowId, m_agenda.get());
    m_mainWindow->agendaReady();
    step();
    chart::ChartHost host;
    host.restrictionOfData = [this] { return m_mainWindow->restrictsData(); };
    host.gridRestriction = [this] { return m_mainWindow->restrictsGrid(); };
    host.windowCreated = [&](int) { step(); };
    m_charts = std::make_unique<chart::ChartWindows>(*m_dataModule, m_services.sound, host);
    m_charts->host().windowCreated = nullptr;
    for (const auto& [id, window] : m_charts->positionedWindows())
        m_mainWindow->registerPositionedWindow(id, window);
    m_mainWindow->chartsReady();
    step();
    printout::PrintoutHost printoutHost;
    printoutHost.closed = [this] { m_mainWindow->printoutClosed(); };
    printoutHost.chartsCaptured = [this] { m_mainWindow->chartPicturesTaken(); };
    m_printout = std::make_unique<printout::PrintoutWindow>(*m_dataModule, *m_charts, printoutHost);
    m_mainWindow->registerPositionedWindow(printout::PrintoutWindow::WindowId, m_printout.get());
    m_mainWindow->printoutReady();
    step();

    const auto refresh = [this] { m_mainWindow->refreshCurrentPatient(); };
    m_advancedSearch = std::make_unique<search::AdvancedSearch>(*m_dataModule, refresh);
    m_quickSearch = std::make_unique<search::QuickSearch>(*m_dataModule, refresh);
    m_advancedSearch->setQuickSearch(m_quickSearch.get());
    m_quickSearch->setAdvancedSearch(m_advancedSearch.get());
    m_mainWindow->registerPositionedWindow(search::QuickSearch::WindowId, m_quickSearch.get());
    m_mainWindow->registerPositionedWindow(search::AdvancedSearch::WindowId, m_advancedSearch.get());

    try {
        m_taskManager = std::make_unique<schedule::TaskManager>(*m_dataModule, m_services.sound);
        m_mainWindow->registerPositionedWindow(schedule::TaskManager::WindowId, m_taskManager.get());
        m_mainWindow->taskManagerReady();
    } catch (const engine::EngineError& error) {
        m_services.dialogs.detailedMessage(error.message(), error.details());
    }

    if (splash) {
        splash->finish();
        splash->hide();
    }
    m_dialogs->setSplash(nullptr);
    startIntegrityCheck();
    return true;
}

// A practice on a server: the server must answer and the database be there (making it is the
// server administrator's work); an empty one becomes a new practice only when the user says so,
// as a folder without a database does. A folder is the data module's to check.
bool KlvApplication::serverDatabaseReady()
{
    const QString location = engine::Aliases::directory(QString::fromLatin1(data::DataModule::aliasName));
    if (!engine::isServerLocation(location))
        return true;
    try {
        if (engine::Connection::databaseExists(location))
            return true;
        engine::Connection::createDefault(u"Sonda"_s)->open(location); // a database missing on the server is told here
    } catch (const engine::EngineError& error) {
        m_dialogs->detailedMessage(error.message(), error.details());
        return false;
    }
    return m_dialogs->confirm(u"Não existe nenhuma base de dados da clínica em «%1».\r\r"
                              u"Deseja criar nesta base de dados um novo consultório, vazio?"_s.arg(location));
}

// Reading every page of a large database takes seconds: it runs on a thread of its own while the
// user works, and its verdict comes back to the interface thread.
void KlvApplication::startIntegrityCheck()
{
    try {
        m_integrityCheck = m_dataModule->database().backend().integrityCheck();
    } catch (const engine::EngineError&) {
        return;
    }
    m_integrityThread = std::thread([this, check = m_integrityCheck.get(), receiver = m_mainWindow.get()] {
        const QString damage = check->run();
        if (!damage.isEmpty())
            QMetaObject::invokeMethod(
                receiver, [this, damage] { databaseChecked(damage); }, Qt::QueuedConnection);
    });
}

void KlvApplication::stopIntegrityCheck()
{
    if (m_integrityCheck)
        m_integrityCheck->cancel();
    if (m_integrityThread.joinable())
        m_integrityThread.join();
}

void KlvApplication::databaseChecked(const QString& damage)
{
    stopIntegrityCheck();
    const QString location = m_dataModule->database().location();
    // A server's database is restored by the server's administrator, not from a folder.
    const QString question =
        engine::isServerLocation(location)
            ? u"ATENÇÃO:\r\rA base de dados «%1» está danificada (%2).\r\r"
              u"Feche o programa e peça ao administrador do servidor que reponha a última cópia de segurança: o que "
              u"gravar nesta base de dados pode perder-se ou estragar mais dados.\r\r"
              u"Deseja continuar a trabalhar nesta base de dados mesmo assim?"_s
            : u"ATENÇÃO:\r\rA base de dados «%1» está danificada (%2).\r\r"
              u"Feche o programa e reponha a última cópia de segurança desta pasta: o que gravar neste ficheiro pode "
              u"perder-se ou estragar mais dados.\r\rDeseja continuar a trabalhar neste ficheiro mesmo assim?"_s;
    const bool insist = m_services.dialogs.confirm(question.arg(QDir::toNativeSeparators(location), damage));
    if (insist)
        return;
    // Nothing more is written: rows being typed are dropped, not saved, and the application ends.
    try {
        m_dataModule->database().refuseWrites();
    } catch (const engine::EngineError&) {
    }
    m_mainWindow->hide();
    QCoreApplication::quit();
}

} // namespace app
