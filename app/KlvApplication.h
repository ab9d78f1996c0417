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
class TDataModule2;
}

namespace search {
class TFormT2Pesq;
class TPesquisa;
} // namespace search

namespace app {

class TMainForm;
class TFormInicio;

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
    data::TDataModule2& DataModule2() { return *m_dataModule; }
    TMainForm& MainForm() { return *m_mainForm; }
    bool hasDataModule() const { return m_dataModule != nullptr; }
    chart::ChartWindows& Charts() { return *m_charts; }
    search::TPesquisa& Pesquisa() { return *m_pesquisa; }
    search::TFormT2Pesq& FormT2Pesq() { return *m_formT2Pesq; }

private:
    Services m_services;
    std::unique_ptr<TMainForm> m_mainForm;
    std::unique_ptr<data::TDataModule2> m_dataModule;
    std::unique_ptr<chart::ChartWindows> m_charts;
    std::unique_ptr<search::TPesquisa> m_pesquisa;
    std::unique_ptr<search::TFormT2Pesq> m_formT2Pesq;
};

} // namespace app
