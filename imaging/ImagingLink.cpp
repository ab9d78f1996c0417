// The "Raio X" command: Julie by its link switch and a window text, CDR by a DDE poke of the exam record.
#include "imaging/ImagingLink.h"

#include "data/DataModule.h"
#include "imaging/ExamRecord.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/ImagingTransport.h"
#include "platform/IniFile.h"

#include <QCursor>
#include <QGuiApplication>

using namespace Qt::StringLiterals;

namespace imaging {

ImagingLink::ImagingLink(data::DataModule& data, platform::Dialogs& dialogs, platform::Clock& clock,
                         platform::ImagingTransport& transport, IniFileOpener openIniFile)
    : m_data(data), m_dialogs(dialogs), m_clock(clock), m_transport(transport), m_openIniFile(std::move(openIniFile))
{
}

void ImagingLink::sendCurrentPatient()
{
    // Images taken for no patient, or for a patient not yet saved, would be filed under a wrong number.
    const engine::Field& number = m_data.patients.fieldByName(u"NF"_s);
    if (m_data.patients.isEmpty() || number.isNull()) {
        m_dialogs.message(u"Não há paciente seleccionado."_s);
        return;
    }
    const qint64 nf = number.asInteger();
    const QString name = m_data.patients.fieldByName(u"NOME"_s).asString();

    const auto settings = m_openIniFile();
    const QString julie = settings->readString(config::julie, config::program);
    if (isExistingFile(julie))
        linkJulie(julie, nf, name);
    else
        linkCdr(*settings, nf, name);
}

void ImagingLink::linkJulie(const QString& program, qint64 nf, const QString& name)
{
    m_transport.shellOpen(program, u"/LINK"_s);
    if (!m_transport.sendWindowText(u"MjLinkWndClass"_s, julieLinkText(nf, name))) {
        // A window of another user is not the practice's Julie: the user is told why nothing went.
        const QString refusal = m_transport.refusal();
        m_dialogs.message(refusal.isEmpty() ? u"Problema a abrir a janela do Julie !!"_s : refusal);
    }
}

void ImagingLink::linkCdr(const platform::IniFile& settings, qint64 nf, const QString& name)
{
    const QString linkError = u"ATENÇÃO: Erro de ligação ao CDR. Verifique as pastas..."_s;
    int edition = 0;
    try {
        edition = editionFromText(settings.readString(config::cdr, config::edition, u"0"_s));
    } catch (const NumberError& error) {
        m_dialogs.message(error.message());
        return;
    }
    const auto program = cdrProgramFile(settings.readString(config::cdr, config::program), edition);
    if (!program || !isExistingFile(*program) || !isExistingFolder(settings.readString(config::cdr, config::images))) {
        m_dialogs.message(linkError);
        return;
    }

    const QString service = u"SchickCDR"_s;
    const QString topic = u"Xrays"_s;
    auto conversation = m_transport.ddeConnect(service, topic);
    // A server of another user is not the practice's CDR: nothing is sent and CDR is not started.
    if (!conversation && !m_transport.refusal().isEmpty()) {
        m_dialogs.message(m_transport.refusal());
        return;
    }
    // Quoted, so a folder with spaces stays one program name.
    if (!conversation && m_transport.startMinimized(u'"' + *program + u'"')) {
        // CDR may take a moment to come up; the pointer says so meanwhile.
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        conversation = m_transport.ddeConnect(service, topic, cdrStartWait);
        QGuiApplication::restoreOverrideCursor();
    }
    if (!conversation) {
        const QString refusal = m_transport.refusal();
        m_dialogs.message(refusal.isEmpty() ? u"Atenção !!!\rVerifique a ligação ao CDR."_s : refusal);
        return;
    }
    conversation->pokeAsync(u"ReadExam"_s, platform::ImagingTransport::textFormat,
                            cdrExamRecord(nf, name, m_clock.today()));
    conversation->disconnect();
}

} // namespace imaging
