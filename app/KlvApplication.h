// The application object: the services, the data module and every long-lived window of one run.
#pragma once

#include <QString>
#include <memory>
#include <thread>

namespace platform {
class Clock;
class Dialogs;
class HelpViewer;
class ImagingTransport;
class Links;
class Sound;
} // namespace platform

namespace chart {
class ChartWindows;
}

namespace data {
class DataModule;
}

namespace engine {
class IntegrityCheck;
}

namespace printout {
class PrintoutWindow;
}

namespace search {
class QuickSearch;
class AdvancedSearch;
} // namespace search

namespace schedule {
class Agenda;
class TaskManager;
} // namespace schedule

namespace app {

class DialogsAboveSplash;
class MainWindow;
class SplashScreen;

// What the application asks of the world; the real ones in main(), doubles in tests.
struct Services {
    platform::Dialogs& dialogs;
    platform::Clock& clock;
    platform::Links& links;
    platform::HelpViewer& help;
    platform::Sound& sound;
    platform::ImagingTransport& imaging;
};

class KlvApplication {
public:
    static constexpr const char* title = "KLV - Kelvora";
    static constexpr const char* helpFile = "Ajudaklv.hlp";

    explicit KlvApplication(Services services);
    ~KlvApplication();

    // The start-up sequence behind the splash window. False when the database cannot be reached (the
    // engine's message has been shown) or the user would not make a new practice: the application
    // must end. Once the windows are made, the database file is read through in the background; a
    // damaged one is told, and the application ends unless the user insists on working in it.
    bool startUp(bool showSplash = true);

    // How long a save waits for another workstation that holds the database, in milliseconds.
    static constexpr int busyWaitMs = 5000;

    Services& services() { return m_services; }
    data::DataModule& dataModule() { return *m_dataModule; }
    MainWindow& mainWindow() { return *m_mainWindow; }
    bool hasDataModule() const { return m_dataModule != nullptr; }
    chart::ChartWindows& Charts() { return *m_charts; }
    search::AdvancedSearch& advancedSearch() { return *m_advancedSearch; }
    search::QuickSearch& quickSearch() { return *m_quickSearch; }
    printout::PrintoutWindow& printout() { return *m_printout; }
    schedule::Agenda& agenda() { return *m_agenda; }
    // Null when its table could be neither opened nor made.
    schedule::TaskManager* taskManager() { return m_taskManager.get(); }

private:
    bool serverDatabaseReady();
    void startIntegrityCheck();
    void databaseChecked(const QString& damage);
    void stopIntegrityCheck();

    Services m_services;
    std::unique_ptr<DialogsAboveSplash> m_dialogs; // what the data module asks through
    std::unique_ptr<MainWindow> m_mainWindow;
    std::unique_ptr<data::DataModule> m_dataModule;
    std::unique_ptr<schedule::Agenda> m_agenda;
    std::unique_ptr<schedule::TaskManager> m_taskManager;
    std::unique_ptr<chart::ChartWindows> m_charts;
    std::unique_ptr<printout::PrintoutWindow> m_printout;
    std::unique_ptr<search::AdvancedSearch> m_advancedSearch;
    std::unique_ptr<search::QuickSearch> m_quickSearch;
    std::unique_ptr<engine::IntegrityCheck> m_integrityCheck;
    std::thread m_integrityThread;
};

} // namespace app
