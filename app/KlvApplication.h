// The application object: the services, the data module and every long-lived window of one run.
#pragma once

#include <QString>
#include <memory>

namespace platform {
class Clock;
class Dialogs;
class HelpViewer;
class Links;
class Sound;
} // namespace platform

namespace chart {
class ChartWindows;
}

namespace data {
class DataModule;
}

namespace reports {
class PrintoutWindow;
}

namespace search {
class QuickSearch;
class AdvancedSearch;
} // namespace search

namespace app {

class MainWindow;
class SplashScreen;

// What the application asks of the world; the real ones in main(), doubles in tests.
struct Services {
    platform::Dialogs& dialogs;
    platform::Clock& clock;
    platform::Links& links;
    platform::HelpViewer& help;
    platform::Sound& sound;
};

class KlvApplication {
public:
    static constexpr const char* title = "KLV - Kelvora";
    static constexpr const char* helpFile = "Ajudaklv.hlp";

    explicit KlvApplication(Services services);
    ~KlvApplication();

    // The start-up sequence behind the splash window. False when the database cannot be reached:
    // the engine's message has been shown and the application must end.
    bool startUp(bool showSplash = true);

    Services& services() { return m_services; }
    data::DataModule& dataModule() { return *m_dataModule; }
    MainWindow& mainWindow() { return *m_mainWindow; }
    bool hasDataModule() const { return m_dataModule != nullptr; }
    chart::ChartWindows& Charts() { return *m_charts; }
    search::AdvancedSearch& advancedSearch() { return *m_advancedSearch; }
    search::QuickSearch& quickSearch() { return *m_quickSearch; }
    reports::PrintoutWindow& printout() { return *m_printout; }

private:
    Services m_services;
    std::unique_ptr<MainWindow> m_mainWindow;
    std::unique_ptr<data::DataModule> m_dataModule;
    std::unique_ptr<chart::ChartWindows> m_charts;
    std::unique_ptr<reports::PrintoutWindow> m_printout;
    std::unique_ptr<search::AdvancedSearch> m_advancedSearch;
    std::unique_ptr<search::QuickSearch> m_quickSearch;
};

} // namespace app
