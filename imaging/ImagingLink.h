// The "Raio X" command: hands the current patient to the RVG Julie bridge or to Schick CDR.
#pragma once

#include "imaging/ImagingLinkConfig.h"

#include <chrono>

namespace data {
class DataModule;
}

namespace platform {
class Clock;
class Dialogs;
class ImagingTransport;
} // namespace platform

namespace imaging {

class ImagingLink {
public:
    // How long CDR, just started, is given to answer the second call.
    static constexpr std::chrono::milliseconds cdrStartWait{10000};

    ImagingLink(data::DataModule& data, platform::Dialogs& dialogs, platform::Clock& clock,
                platform::ImagingTransport& transport, IniFileOpener openIniFile);

    // Julie when its program file exists, CDR otherwise; the settings are read afresh at each use.
    void sendCurrentPatient();

private:
    void linkJulie(const QString& program, qint64 nf, const QString& name);
    void linkCdr(const platform::IniFile& settings, qint64 nf, const QString& name);

    data::DataModule& m_data;
    platform::Dialogs& m_dialogs;
    platform::Clock& m_clock;
    platform::ImagingTransport& m_transport;
    IniFileOpener m_openIniFile;
};

} // namespace imaging
