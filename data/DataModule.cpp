// The data module: opening and upgrade, the scratch query, log writer, window positions and the
// rules that run when rows are edited, saved and deleted.
#include "data/DataModule.h"
#include "data/ChangeTracking.h"

#include "data/AppointmentSchema.h"
#include "data/AuditChain.h"
#include "data/ChangedElsewhere.h"
#include "data/CopyInProgress.h"
#include "data/DeletedMarks.h"
#include "data/ReferenceTables.h"
#include "data/SchemaCreation.h"
#include "data/TableDefinitions.h"
#include "engine/EngineError.h"
#include "engine/Location.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

using namespace Qt::StringLiterals;
using engine::Dataset;
using engine::EngineError;

namespace data {

DataModule::DataModule(platform::Dialogs& dialogs, platform::Clock& clock, QObject* parent)
    : QObject(parent), m_dialogs(dialogs), m_clock(clock),
      m_connection(engine::Connection::createDefault(QString::fromLatin1(connectionName))),
      patients(*m_connection, u"patients"_s, u"Klvid"_s), prostheses(*m_connection, u"prostheses"_s, u"PROTESE"_s),
      treatments(*m_connection, u"treatments"_s, u"BDTR"_s), plans(*m_connection, u"plans"_s, u"KLVP"_s),
      materials(*m_connection, u"materials"_s, u"MATERAIS"_s),
      radiographs(*m_connection, u"radiographs"_s, u"RAIOX.DB"_s),
      procedures(*m_connection, u"procedures"_s, u"EXAME"_s),
      healthSystems(*m_connection, u"healthSystems"_s, u"CONVENCAO"_s),
      doctors(*m_connection, u"doctors"_s, u"MEDICO"_s), clinic(*m_connection, u"clinic"_s, u"EMPRESA"_s),
      windowPositions(*m_connection, u"windowPositions"_s, u"posicao.DB"_s),
      auditLog(*m_connection, u"auditLog"_s, u"logs.db"_s), tasks(*m_connection, u"tasks"_s, u"Tarefa.DB"_s),
      doctorRecords(*m_connection, u"doctorRecords"_s, u"MEDICO"_s),
      procedureRecords(*m_connection, u"procedureRecords"_s, u"EXAME"_s),
      healthSystemRecords(*m_connection, u"healthSystemRecords"_s, u"CONVENCAO"_s),
      patientNames(*m_connection, u"patientNames"_s), prosthesisTeeth(*m_connection, u"prosthesisTeeth"_s),
      statisticsCount(*m_connection, u"statisticsCount"_s), statisticsSum(*m_connection, u"statisticsSum"_s),
      doctorAppointments(*m_connection, u"doctorAppointments"_s), doctorPasswords(*m_connection, u"doctorPasswords"_s),
      invoices(*m_connection, u"invoices"_s), scratch(*m_connection, u"scratch"_s), patientAlerts(patients)
{
    // The connection is made before anything else; its failure ends the start-up.
    openDatabase();
    // An empty database is a new practice: it gets the reference tables too, so that it runs on its own.
    if (!createNewPractice(*m_connection))
        createMissingTables(*m_connection);
    try {
        prepareAppointmentTables(*m_connection);
    } catch (const EngineError&) {
        // Like the other upgrade statements: the appointment book tells the error when it is used.
    }
    declareComponents();
    installRules();
    installReferenceRules();
    upgradeSchema();
    trackTableChanges(*m_connection);
    openComponents();
    patientAlerts.setRules(loadAlertRules(*m_connection));
    try {
        writeStartupCounts();
    } catch (const EngineError& error) {
        // A log that cannot be written is told once; the start-up goes on, as for a table that failed to open.
        m_dialogs.detailedMessage(error.message(), error.details());
    }
}

DataModule::~DataModule() = default;

// The folder the alias names must be there; a folder without a database becomes a new practice only
// when the user says so. The per-user default folder is made on first use without asking.
void DataModule::openDatabase()
{
    const QString alias = QString::fromLatin1(aliasName);
    const QString directory = engine::Aliases::directory(alias);
    const bool server = engine::isServerLocation(directory);
    if (!engine::Aliases::isDefined(alias)) {
        platform::makePrivateFolder(directory);
    } else if (!server && QFileInfo(directory).isDir() && !m_connection->backend().databaseExists(directory)) {
        if (!m_dialogs.confirm(
                u"Não existe nenhuma base de dados na pasta «%1».\r\r"
                u"Deseja criar nesta pasta um novo consultório, vazio?"_s.arg(QDir::toNativeSeparators(directory))))
            throw engine::Abort();
        // A new practice's folder is its user's alone.
        platform::makeFolderPrivate(directory);
    }
    m_connection->openAlias(alias);
    // Half a copy would look like a whole practice: it is refused, with the way to finish it.
    if (const auto copy = copyInProgress(*m_connection))
        throw engine::EngineError(copyInProgressMessage(*copy, directory));
    if (!server)
        if (const QString warning = platform::openToOthersWarning(directory); !warning.isEmpty())
            m_dialogs.message(warning);
}

// ---- components ---------------------------------------------------------------------------

void DataModule::declareComponents()
{
    patients.setIndexFieldNames(u"NF"_s);
    prostheses.setMasterSource(&patients, u"NF"_s, u"NFPROT"_s);
    prostheses.setIndexFieldNames(u"NFPROT"_s);
    treatments.setMasterSource(&patients, u"NF"_s, u"NFTR"_s);
    treatments.setIndexFieldNames(u"NFTR"_s);
    plans.setMasterSource(&patients, u"NF"_s, u"NFP"_s);
    plans.setIndexFieldNames(u"NFP"_s);
    materials.setIndexFieldNames(u"REF"_s);
    radiographs.setMasterSource(&patients, u"NF"_s, u"NFRX"_s);
    radiographs.setIndexFieldNames(u"NFRX"_s);
    procedures.setIndexFieldNames(u"CODIGO"_s);
    healthSystems.setIndexFieldNames(u"CODIGO;SIGLA"_s);
    doctors.setIndexFieldNames(u"CODIGO;NOME"_s);
    doctors.setFilter(u"Activo = 'True'"_s);
    doctors.setFiltered(true);
    clinic.setIndexFieldNames(u"NOMEE"_s);
    doctorRecords.setIndexFieldNames(u"CODIGO"_s);
    procedureRecords.setIndexFieldNames(u"CODIGO"_s);
    healthSystemRecords.setIndexFieldNames(u"CODIGO"_s);

    patientNames.setSql(u"Select NF, NOME from KLVID"_s);
    prosthesisTeeth.setSql(u"select DENTE from BDTR where NFTR = :N and CC = 12632256"_s);
    doctorAppointments.setSql(
        QStringList{u"select codmedico,notasag,data,estado,codexame,nomeag,hora,descricao"_s, u"from agenda,exame"_s,
                    u"where data = :Data and codigo = codexame and codmedico = :Cmed"_s, u"order by hora"_s});
    doctorPasswords.setSql(QStringList{u"select nome, passwrd, codigo from medico"_s, u"where Activo = True"_s});
    invoices.setSql(QStringList{u"select numero, data, total, descricao, precof "_s, u"from factura, linhas, exame "_s,
                                u"where numerof = numero and "_s, u"tipof = tipo and "_s,
                                u"codexf = exame.codigo and "_s, u"codue = :codue"_s});
    const auto attributes = [](const QString& label, int width, Qt::Alignment alignment = Qt::AlignLeft,
                               const QString& format = {}) {
        engine::FieldAttributes a;
        a.displayLabel = label;
        a.displayWidth = width;
        a.alignment = alignment;
        a.displayFormat = format;
        return a;
    };
    invoices.setFieldAttributes(u"numero"_s, attributes(u"factura"_s, 0, Qt::AlignRight));
    invoices.setFieldAttributes(u"data"_s, attributes({}, 0, Qt::AlignHCenter));
    invoices.setFieldAttributes(u"descricao"_s, attributes(u"descrição"_s, 43));
    invoices.setFieldAttributes(u"total"_s, attributes(u"valor"_s, 15, Qt::AlignRight, u"'€' ###,###,##0.00"_s));
    invoices.setFieldAttributes(u"precof"_s, attributes({}, 0, Qt::AlignRight));

    // Labels, formats and lookups of the declared fields.
    const QList<QPair<engine::Table*, QString>> tables{{&patients, u"Klvid"_s},
                                                       {&prostheses, u"PROTESE"_s},
                                                       {&treatments, u"BDTR"_s},
                                                       {&plans, u"KLVP"_s},
                                                       {&materials, u"MATERAIS"_s},
                                                       {&radiographs, u"RAIOX.DB"_s},
                                                       {&procedures, u"EXAME"_s},
                                                       {&healthSystems, u"CONVENCAO"_s},
                                                       {&doctors, u"MEDICO"_s},
                                                       {&clinic, u"EMPRESA"_s},
                                                       {&windowPositions, u"posicao.DB"_s},
                                                       {&auditLog, u"logs.db"_s},
                                                       {&tasks, u"Tarefa.DB"_s},
                                                       {&doctorRecords, u"MEDICO"_s},
                                                       {&procedureRecords, u"EXAME"_s},
                                                       {&healthSystemRecords, u"CONVENCAO"_s}};
    for (const auto& [table, name] : tables) {
        const TableDefinition& definition = tableDefinition(name);
        for (const FieldDefinition& field : definition.fields)
            table->setFieldAttributes(field.name, field.attributes);
        for (const LookupDefinition& lookup : definition.lookups) {
            engine::Dataset* source = lookup.lookupTable.compare(u"MEDICO"_s, Qt::CaseInsensitive) == 0
                                          ? static_cast<engine::Dataset*>(&doctors)
                                          : static_cast<engine::Dataset*>(&procedures);
            table->addLookupField(lookup.name, lookup.size,
                                  {lookup.keyField, source, lookup.lookupKey, lookup.resultField});
            table->setFieldAttributes(lookup.name, lookup.attributes);
        }
    }
}

QString DataModule::componentName(const engine::Dataset& component)
{
    if (const auto* table = qobject_cast<const engine::Table*>(&component))
        return table->tableName();
    return component.name();
}

bool DataModule::attempt(const std::function<void()>& operation)
{
    try {
        operation();
        return true;
    } catch (const engine::Abort&) {
    } catch (const EngineError& error) {
        m_dialogs.detailedMessage(error.message(), error.details());
    }
    return false;
}

bool DataModule::openDataset(engine::Dataset& component)
{
    try {
        component.open();
        return true;
    } catch (const EngineError&) {
    } catch (const engine::Abort&) {
    }
    m_dialogs.message(u"ATENÇÃO:\r\rErro ao abrir «« "_s + componentName(component) + u" »»"_s);
    return false;
}

void DataModule::upgradeSchema()
{
    tryExecSql(u"alter table klvp add notasp char(254)"_s);
    tryExecSql(u"alter table bdtr add notast char(254)"_s);
    tryExecSql(u"alter table klvid add movel char(19)"_s);
    tryExecSql(
        u"create table \"logs.db\" (id autoinc, data timestamp, app char(50), tabela char(50), accao char(50), descr char(254))"_s);
    try {
        addChainColumn(*m_connection);
        addDeletedMarkColumn(*m_connection);
    } catch (const EngineError&) {
    }
}

// Reference tables missing from an existing practice are told in one message, not one per table, and
// left to the sibling product or the reference-table editors: the start never makes them.
void DataModule::openComponents()
{
    const QStringList missing = missingReferenceTables(*m_connection);
    for (engine::Dataset* component : std::initializer_list<engine::Dataset*>{
             &patients, &prostheses, &treatments, &plans, &materials, &radiographs, &procedures, &healthSystems,
             &doctors, &clinic, &windowPositions, &auditLog, &patientNames}) {
        const auto* table = qobject_cast<const engine::Table*>(component);
        if (table && missing.contains(table->tableName(), Qt::CaseInsensitive))
            continue;
        openDataset(*component);
    }
    if (!missing.isEmpty())
        m_dialogs.message(missingReferenceTablesMessage(missing));
}

bool DataModule::makeReferenceTables()
{
    return attempt([this] {
        createReferenceTables(*m_connection);
        for (engine::Table* table : {&procedures, &healthSystems, &doctors})
            if (!table->isActive())
                table->open();
    });
}

void DataModule::writeStartupCounts()
{
    const QList<QPair<QString, QString>> counts{{u"select count(nf) from klvid"_s, u"PACIENTES"_s},
                                                {u"select count(*) from bdtr"_s, u"TRATAMENTOS"_s},
                                                {u"select count(*) from klvp"_s, u"PLANOS"_s}};
    for (const auto& [statement, table] : counts) {
        runSql(statement, QVariant(), true);
        writeLog(u"KLV"_s, table, u"STATS"_s, u"Total de Registos: "_s + scratch.fields().at(0)->asString());
    }
}

// ---- scratch query, log, positions --------------------------------------------------------

bool DataModule::runSql(const QString& sql, const QVariant& parameter, bool open)
{
    scratch.close();
    scratch.setSql(sql);
    scratch.clearParams();
    if (!parameter.isNull())
        scratch.addParam(QString(), parameter);
    if (open) {
        scratch.open();
        return !scratch.isEmpty();
    }
    scratch.execSql();
    return false;
}

bool DataModule::tryExecSql(const QString& sql)
{
    try {
        runSql(sql, QVariant(), false);
        return true;
    } catch (const EngineError&) {
        return false;
    }
}

void DataModule::writeLog(const QString& app, const QString& table, const QString& action, const QString& description,
                          const QString& mark)
{
    if (!auditLog.isActive())
        throw EngineError(u"«%1» não está aberto."_s.arg(auditLog.name()));
    appendLogEntry(*m_connection, {m_clock.now(), app, table, action, description, mark});
}

// Windows call this while they are made, outside any handler: a positions table that cannot be read
// is told once (the engine's message) and every window keeps its designed place.
std::optional<WindowPosition> DataModule::readWindowPosition(int id)
{
    try {
        if (!runSql(u"select form, t, l, h, w from posicao where form = :f"_s, id, true))
            return std::nullopt;
        scratch.first();
        return WindowPosition{
            int(scratch.fieldByName(u"t"_s).asInteger()), int(scratch.fieldByName(u"l"_s).asInteger()),
            int(scratch.fieldByName(u"h"_s).asInteger()), int(scratch.fieldByName(u"w"_s).asInteger())};
    } catch (const EngineError& error) {
        if (!m_positionsErrorShown) {
            m_positionsErrorShown = true;
            m_dialogs.detailedMessage(error.message(), error.details());
        }
        return std::nullopt;
    }
}

void DataModule::saveWindowPosition(int id, int top, int left, int height, int width)
{
    if (runSql(u"select form from posicao where form = :f"_s, id, true))
        runSql(
            u"update posicao set t = %1, l = %2, h = %3, w = %4 where form = :f"_s.arg(top).arg(left).arg(height).arg(
                width),
            id, false);
    else
        runSql(
            u"insert into posicao (form, t, l, h, w) values (:f, %1, %2, %3, %4)"_s.arg(top).arg(left).arg(height).arg(
                width),
            id, false);
}

void DataModule::forgetWindowPositions()
{
    windowPositions.close();
    runSql(u"drop table posicao"_s, QVariant(), false);
    windowPositions.open();
}

// ---- rules --------------------------------------------------------------------------------

static QString treatmentDescription(Dataset& t)
{
    return u"registo: "_s + t.fieldByName(u"NFTR"_s).asString() + u"  Tratamento: "_s
           + t.fieldByName(u"TRATAMENTO"_s).asString();
}

static QString planDescription(Dataset& t)
{
    return u"registo: "_s + t.fieldByName(u"NFP"_s).asString() + u"  Plano: "_s + t.fieldByName(u"ACCAO"_s).asString()
           + u"   "_s + t.fieldByName(u"DESCRICAO"_s).asString();
}

void DataModule::installRules()
{
    const QString klv = u"KLV"_s;

    patients.events.afterEdit = [this, klv](Dataset& t) {
        writeLog(klv, u"Pacientes"_s, u"editar"_s, u"registo: "_s + t.fieldByName(u"NF"_s).asString());
    };
    patients.events.afterPost = [this, klv](Dataset& t) {
        writeLog(klv, u"Pacientes"_s, u"gravado"_s, u"registo: "_s + t.fieldByName(u"NF"_s).asString());
    };
    // A post and its log entry share a transaction: the log is held from its start (see lockLogForChaining).
    patients.events.beforePost = [this](Dataset&) { lockLogForChaining(*m_connection); };
    patients.events.beforeDelete = [this](Dataset&) { beforePatientDelete(); };
    patients.events.afterDelete = [this](Dataset&) { afterPatientDelete(); };
    patients.events.onDeleteError = [this](Dataset&) { rollBackPatientDeletion(); };
    // Fields another workstation changed since they were read: the user keeps his or takes the other's.
    patients.events.onRowChangedElsewhere = [this](Dataset& t, const engine::RowChangedElsewhere& conflict) {
        return m_dialogs.confirm(u"O paciente foi alterado noutro posto: "_s + changedElsewhereText(t, conflict)
                                 + u"\r\rGravar por cima os dados deste posto?\r"
                                   u"(Não: ficam os dados gravados no outro posto.)"_s);
    };

    treatments.events.beforeOpen = [this](Dataset&) { tryExecSql(u"alter table bdtr add medico smallint"_s); };
    // A new row belongs to no chart (CF = 0) until a chart fills its mark fields.
    treatments.events.onNewRecord = [](Dataset& t) { t.fieldByName(u"CF"_s).setAsInteger(0); };
    treatments.events.beforeEdit = [this](Dataset&) {
        if (procedures.isActive())
            procedures.refresh();
    };
    treatments.events.afterEdit = [this, klv](Dataset& t) {
        writeLog(klv, u"Tratamentos"_s, u"editar"_s, treatmentDescription(t));
    };
    treatments.events.beforePost = [this](Dataset& t) {
        lockLogForChaining(*m_connection);
        if (t.state() == engine::DatasetState::Insert)
            t.fieldByName(u"DATAI"_s).setAsDateTime(m_clock.now());
        requirePatient(t.fieldByName(u"NFTR"_s).value());
    };
    treatments.events.afterPost = [this, klv](Dataset& t) {
        writeLog(klv, u"Tratamentos"_s, u"gravado"_s, treatmentDescription(t));
    };
    treatments.events.beforeDelete = [this, klv](Dataset& t) {
        // The mark's fields go with the entry, so that the chart can show it on the days before.
        beginDeletion(
            t, [&] { writeLog(klv, u"Tratamentos"_s, u"apagar"_s, treatmentDescription(t), deletedMarkLine(t)); });
    };
    treatments.events.afterDelete = [this](Dataset& t) {
        endDeletion(t, true);
        if (hooks.treatmentDeleted)
            hooks.treatmentDeleted();
    };
    treatments.events.onDeleteError = [this](Dataset& t) { endDeletion(t, false); };

    plans.events.beforeOpen = [this](Dataset&) { tryExecSql(u"alter table klvp add medico smallint"_s); };
    plans.events.afterEdit = [this, klv](Dataset& t) { writeLog(klv, u"Planos"_s, u"editar"_s, planDescription(t)); };
    plans.events.beforePost = [this](Dataset& t) {
        lockLogForChaining(*m_connection);
        t.fieldByName(u"NFP"_s).setValue(patients.fieldByName(u"NF"_s).value());
        if (t.state() == engine::DatasetState::Insert)
            t.fieldByName(u"DATAI"_s).setAsDateTime(m_clock.now());
        requirePatient(t.fieldByName(u"NFP"_s).value());
    };
    plans.events.afterPost = [this, klv](Dataset& t) { writeLog(klv, u"Planos"_s, u"gravado"_s, planDescription(t)); };
    plans.events.beforeDelete = [this, klv](Dataset& t) {
        beginDeletion(t, [&] { writeLog(klv, u"Planos"_s, u"apagar"_s, planDescription(t)); });
    };
    plans.events.afterDelete = [this](Dataset& t) { endDeletion(t, true); };
    plans.events.onDeleteError = [this](Dataset& t) { endDeletion(t, false); };

    prostheses.events.beforePost = [this](Dataset& t) { requirePatient(t.fieldByName(u"NFPROT"_s).value()); };
    radiographs.events.beforePost = [this](Dataset& t) { requirePatient(t.fieldByName(u"NFRX"_s).value()); };

    windowPositions.events.beforeOpen = [this](Dataset&) {
        tryExecSql(u"create table posicao (form integer, t integer, l integer, h integer, w integer)"_s);
    };

    tasks.events.onNewRecord = [](Dataset& t) { t.fieldByName(u"Aviso"_s).setAsBoolean(true); };
    tasks.events.beforePost = [this](Dataset& t) {
        if (hooks.taskDoctor)
            if (const std::optional<int> doctor = hooks.taskDoctor())
                t.fieldByName(u"Medico"_s).setAsInteger(*doctor);
    };
    tasks.events.afterScroll = [this](Dataset& t) {
        if (hooks.taskDayChanged)
            hooks.taskDayChanged(t.fieldByName(u"Dia"_s).asDate());
    };
    // A cancelled edit takes the row back to its stored day: the date box goes back with it.
    tasks.events.afterCancel = tasks.events.afterScroll;
}

// Deleting a patient: asked, refused while the sibling product holds documents in the patient's
// name, then the detail rows, the log entry and the patient row go in one transaction; the sound
// file is removed only once that transaction has committed.
void DataModule::beforePatientDelete()
{
    if (!m_dialogs.confirm(u"Deseja Remover o Paciente ?"_s))
        throw engine::Abort();
    const QVariant nf = patients.fieldByName(u"NF"_s).value();
    bool found = false;
    // A practice without the sibling product has none of its accounting tables, and so no documents in
    // anyone's name; one with only some of them is told which is missing, and nothing is deleted.
    const QStringList accounting{u"Factura"_s, u"Linhas"_s, u"LinhasC"_s, u"PagParc"_s};
    const bool siblingProduct = std::any_of(accounting.cbegin(), accounting.cend(),
                                            [this](const QString& table) { return m_connection->tableExists(table); });
    if (siblingProduct)
        for (const QString& statement :
             {u"select * from Factura where CODUE = :C_Pac"_s, u"select * from Linhas where CODUTENTEF = :C_Pac"_s,
              u"select * from LinhasC where CODUTENTEC = :C_Pac"_s, u"select * from PagParc where CODPACPP = :C_Pac"_s})
            found = runSql(statement, nf, true) || found;
    if (found) {
        m_dialogs.message(
            u"Atenção:\r\r   Este paciente não pode ser Removido.\r   Há Documentos de Facturação / Pagamentos Parciais em seu nome."_s);
        throw engine::Abort();
    }
    if (hooks.closeSoundDevice)
        hooks.closeSoundDevice();

    m_connection->startTransaction();
    m_deletingPatient = nf.toLongLong();
    try {
        lockLogForChaining(*m_connection);
    } catch (...) {
        rollBackPatientDeletion();
        throw;
    }
    // A filter on a detail (the grid restriction) must not hide rows from the cascade; each
    // treatment deletion's redraw may set it again, so it is switched off before every deletion.
    QList<engine::Table*> filtered;
    auto restoreFilters = [&] {
        for (engine::Table* detail : std::as_const(filtered))
            detail->setFiltered(true);
    };
    try {
        for (engine::Table* detail : {&plans, &treatments, &radiographs}) {
            if (detail->isFiltered())
                filtered.append(detail);
            detail->setFiltered(false);
            detail->first();
            while (!detail->isEmpty()) {
                detail->remove();
                detail->setFiltered(false);
            }
        }
        // Nothing keeps a second prosthesis sheet from being made by another copy: all of them go.
        while (!prostheses.isEmpty())
            prostheses.remove();
        if (hooks.afterPatientCascade)
            hooks.afterPatientCascade();
        writeLog(u"KLV"_s, u"Pacientes"_s, u"apagar"_s, u"registo: "_s + nf.toString());
    } catch (...) {
        rollBackPatientDeletion();
        restoreFilters();
        throw;
    }
    restoreFilters();
}

// A detail row is saved only for a patient who is still there: another copy may have deleted it
// while this one showed it. Checked inside the post's transaction, so no deletion slips in between.
void DataModule::requirePatient(const QVariant& nf)
{
    if (nf.isNull())
        return; // the required field says so
    if (m_connection->select(u"select NF from Klvid where NF = :nf"_s, {nf}).isEmpty())
        throw EngineError(
            u"O registo de «%1» foi apagado por outro utilizador.\nUse Actualizar para reler a tabela."_s.arg(
                patients.tableName()));
}

// A row's deletion and its "apagar" entry are one transaction, unless one is open (the patient cascade).
void DataModule::beginDeletion(Dataset& table, const std::function<void()>& logEntry)
{
    if (!m_connection->inTransaction()) {
        m_connection->startTransaction();
        m_deletingRow = &table;
    }
    try {
        if (m_deletingRow == &table)
            lockLogForChaining(*m_connection);
        logEntry();
    } catch (...) {
        endDeletion(table, false);
        throw;
    }
}

void DataModule::endDeletion(Dataset& table, bool done)
{
    if (m_deletingRow != &table)
        return;
    m_deletingRow = nullptr;
    if (done) {
        try {
            m_connection->commit();
            return;
        } catch (...) {
            m_connection->rollback();
            table.refresh();
            auditLog.refresh();
            throw;
        }
    }
    m_connection->rollback();
    if (auditLog.isActive())
        auditLog.refresh(); // the entry written for it is gone
}

void DataModule::afterPatientDelete()
{
    if (!m_deletingPatient)
        return;
    const qint64 nf = *m_deletingPatient;
    try {
        m_connection->commit();
    } catch (...) {
        rollBackPatientDeletion();
        patients.refresh();
        throw;
    }
    m_deletingPatient.reset();
    QFile::remove(QDir::current().absoluteFilePath(u"som%1.wav"_s.arg(nf)));
}

void DataModule::rollBackPatientDeletion()
{
    if (!m_deletingPatient)
        return;
    m_deletingPatient.reset();
    m_connection->rollback();
    // The detail tables dropped rows from their lists as they went; read them again.
    for (engine::Table* detail : {&plans, &treatments, &radiographs, &prostheses, &auditLog})
        if (detail->isActive())
            detail->refresh();
}

} // namespace data
