// The data module: opening and upgrade, the scratch query, log writer, window positions and the
// rules that run when rows are edited, saved and deleted.
#include "data/DataModule.h"

#include "data/SchemaCreation.h"
#include "data/TableDefinitions.h"
#include "engine/EngineError.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;
using engine::Dataset;
using engine::EngineError;

namespace data {

DataModule::DataModule(platform::Dialogs& dialogs, platform::Clock& clock, QObject* parent)
    : QObject(parent)
    , m_dialogs(dialogs)
    , m_clock(clock)
    , m_connection(engine::Connection::createDefault(QString::fromLatin1(connectionName)))
    , Table1(*m_connection, u"Table1"_s, u"Klvid"_s)
    , TableProt(*m_connection, u"TableProt"_s, u"PROTESE"_s)
    , TableBdtr(*m_connection, u"TableBdtr"_s, u"BDTR"_s)
    , TableKlvp(*m_connection, u"TableKlvp"_s, u"KLVP"_s)
    , TableMat(*m_connection, u"TableMat"_s, u"MATERAIS"_s)
    , TableRaioX(*m_connection, u"TableRaioX"_s, u"RAIOX.DB"_s)
    , TableExame(*m_connection, u"TableExame"_s, u"EXAME"_s)
    , TableConvencao(*m_connection, u"TableConvencao"_s, u"CONVENCAO"_s)
    , TableMedico(*m_connection, u"TableMedico"_s, u"MEDICO"_s)
    , TableEmpresa(*m_connection, u"TableEmpresa"_s, u"EMPRESA"_s)
    , TablePos(*m_connection, u"TablePos"_s, u"posicao.DB"_s)
    , TableLog(*m_connection, u"TableLog"_s, u"logs.db"_s)
    , TableT(*m_connection, u"TableT"_s, u"Tarefa.DB"_s)
    , QueryPesquisa(*m_connection, u"QueryPesquisa"_s)
    , QueryProt(*m_connection, u"QueryProt"_s)
    , QueryBordo(*m_connection, u"QueryBordo"_s)
    , QueryBordo1(*m_connection, u"QueryBordo1"_s)
    , QueryAgMed(*m_connection, u"QueryAgMed"_s)
    , QueryPassW(*m_connection, u"QueryPassW"_s)
    , QueryFact(*m_connection, u"QueryFact"_s)
    , Query(*m_connection, u"Query"_s)
{
    // The connection is made before anything else; its failure ends the start-up.
    openDatabase();
    createMissingTables(*m_connection);
    declareComponents();
    installRules();
    upgradeSchema();
    openComponents();
    try {
        writeStartupCounts();
    } catch (const EngineError& error) {
        // A log that cannot be written is told once; the start-up goes on, as for a table that failed to open.
        m_dialogs.message(error.message());
    }
}

DataModule::~DataModule() = default;

// The folder the alias names must be there; a folder without a database becomes a new practice only
// when the user says so. The per-user default folder is made on first use without asking.
void DataModule::openDatabase()
{
    const QString alias = QString::fromLatin1(aliasName);
    const QString directory = engine::Aliases::directory(alias);
    if (!engine::Aliases::isDefined(alias))
        QDir().mkpath(directory);
    else if (QFileInfo(directory).isDir() && !m_connection->backend().databaseExists(directory)
             && !m_dialogs.confirm(u"Não existe nenhuma base de dados na pasta «%1».\r\r"
                                   u"Deseja criar nesta pasta um novo consultório, vazio?"_s.arg(QDir::toNativeSeparators(directory))))
        throw engine::Abort();
    m_connection->openAlias(alias);
}

// ---- components ---------------------------------------------------------------------------

void DataModule::declareComponents()
{
    Table1.setIndexFieldNames(u"NF"_s);
    TableProt.setMasterSource(&Table1, u"NF"_s, u"NFPROT"_s);
    TableProt.setIndexFieldNames(u"NFPROT"_s);
    TableBdtr.setMasterSource(&Table1, u"NF"_s, u"NFTR"_s);
    TableBdtr.setIndexFieldNames(u"NFTR"_s);
    TableKlvp.setMasterSource(&Table1, u"NF"_s, u"NFP"_s);
    TableKlvp.setIndexFieldNames(u"NFP"_s);
    TableMat.setIndexFieldNames(u"REF"_s);
    TableRaioX.setMasterSource(&Table1, u"NF"_s, u"NFRX"_s);
    TableRaioX.setIndexFieldNames(u"NFRX"_s);
    TableExame.setIndexFieldNames(u"CODIGO"_s);
    TableConvencao.setIndexFieldNames(u"CODIGO;SIGLA"_s);
    TableMedico.setIndexFieldNames(u"CODIGO;NOME"_s);
    TableMedico.setFilter(u"Activo = 'True'"_s);
    TableMedico.setFiltered(true);
    TableEmpresa.setIndexFieldNames(u"NOMEE"_s);

    QueryPesquisa.setSql(u"Select NF, NOME from KLVID"_s);
    QueryProt.setSql(u"select DENTE from BDTR where NFTR = :N and CC = 12632256"_s);
    QueryAgMed.setSql(QStringList{u"select codmedico,notasag,data,estado,codexame,nomeag,hora,descricao"_s,
                                  u"from agenda,exame"_s,
                                  u"where data = :Data and codigo = codexame and codmedico = :Cmed"_s,
                                  u"order by hora"_s});
    QueryPassW.setSql(QStringList{u"select nome, passwrd, codigo from medico"_s, u"where Activo = True"_s});
    QueryFact.setSql(QStringList{u"select numero, data, total, descricao, precof "_s, u"from factura, linhas, exame "_s,
                                 u"where numerof = numero and "_s, u"tipof = tipo and "_s,
                                 u"codexf = exame.codigo and "_s, u"codue = :codue"_s});
    const auto attributes = [](const QString& label, int width, Qt::Alignment alignment = Qt::AlignLeft, const QString& format = {}) {
        engine::FieldAttributes a;
        a.displayLabel = label;
        a.displayWidth = width;
        a.alignment = alignment;
        a.displayFormat = format;
        return a;
    };
    QueryFact.setFieldAttributes(u"numero"_s, attributes(u"factura"_s, 0, Qt::AlignRight));
    QueryFact.setFieldAttributes(u"data"_s, attributes({}, 0, Qt::AlignHCenter));
    QueryFact.setFieldAttributes(u"descricao"_s, attributes(u"descrição"_s, 43));
    QueryFact.setFieldAttributes(u"total"_s, attributes(u"valor"_s, 15, Qt::AlignRight, u"'€' ###,###,##0.00"_s));
    QueryFact.setFieldAttributes(u"precof"_s, attributes({}, 0, Qt::AlignRight));

    // Labels, formats and lookups of the declared fields.
    const QList<QPair<engine::Table*, QString>> tables{
        {&Table1, u"Klvid"_s}, {&TableProt, u"PROTESE"_s}, {&TableBdtr, u"BDTR"_s}, {&TableKlvp, u"KLVP"_s},
        {&TableMat, u"MATERAIS"_s}, {&TableRaioX, u"RAIOX.DB"_s}, {&TableExame, u"EXAME"_s},
        {&TableConvencao, u"CONVENCAO"_s}, {&TableMedico, u"MEDICO"_s}, {&TableEmpresa, u"EMPRESA"_s},
        {&TablePos, u"posicao.DB"_s}, {&TableLog, u"logs.db"_s}, {&TableT, u"Tarefa.DB"_s}};
    for (const auto& [table, name] : tables) {
        const TableDefinition& definition = tableDefinition(name);
        for (const FieldDefinition& field : definition.fields)
            table->setFieldAttributes(field.name, field.attributes);
        for (const LookupDefinition& lookup : definition.lookups) {
            engine::Dataset* source = lookup.lookupTable.compare(u"MEDICO"_s, Qt::CaseInsensitive) == 0
                ? static_cast<engine::Dataset*>(&TableMedico)
                : static_cast<engine::Dataset*>(&TableExame);
            table->addLookupField(lookup.name, lookup.size, {lookup.keyField, source, lookup.lookupKey, lookup.resultField});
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
        m_dialogs.message(error.message());
    }
    return false;
}

bool DataModule::OpenDataComponent(engine::Dataset& component)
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
    TryExecSql(u"alter table klvp add notasp char(254)"_s);
    TryExecSql(u"alter table bdtr add notast char(254)"_s);
    TryExecSql(u"alter table klvid add movel char(19)"_s);
    TryExecSql(u"create table \"logs.db\" (id autoinc, data timestamp, app char(50), tabela char(50), accao char(50), descr char(254))"_s);
}

void DataModule::openComponents()
{
    for (engine::Dataset* component : std::initializer_list<engine::Dataset*>{
             &Table1, &TableProt, &TableBdtr, &TableKlvp, &TableMat, &TableRaioX, &TableExame, &TableConvencao,
             &TableMedico, &TableEmpresa, &TablePos, &TableLog, &QueryPesquisa})
        OpenDataComponent(*component);
}

void DataModule::writeStartupCounts()
{
    const QList<QPair<QString, QString>> counts{{u"select count(nf) from klvid"_s, u"PACIENTES"_s},
                                                {u"select count(*) from bdtr"_s, u"TRATAMENTOS"_s},
                                                {u"select count(*) from klvp"_s, u"PLANOS"_s}};
    for (const auto& [statement, table] : counts) {
        RunSql(statement, QVariant(), true);
        WriteLog(u"KLV"_s, table, u"STATS"_s, u"Total de Registos: "_s + Query.fields().at(0)->asString());
    }
}

// ---- scratch query, log, positions --------------------------------------------------------

bool DataModule::RunSql(const QString& sql, const QVariant& parameter, bool open)
{
    Query.close();
    Query.setSql(sql);
    Query.clearParams();
    if (!parameter.isNull())
        Query.addParam(QString(), parameter);
    if (open) {
        Query.open();
        return !Query.isEmpty();
    }
    Query.execSql();
    return false;
}

bool DataModule::TryExecSql(const QString& sql)
{
    try {
        RunSql(sql, QVariant(), false);
        return true;
    } catch (const EngineError&) {
        return false;
    }
}

void DataModule::WriteLog(const QString& app, const QString& table, const QString& action, const QString& description)
{
    TableLog.append();
    try {
        TableLog.fieldByName(u"data"_s).setAsDateTime(m_clock.now());
        TableLog.fieldByName(u"app"_s).setAsString(app);
        TableLog.fieldByName(u"tabela"_s).setAsString(table);
        TableLog.fieldByName(u"accao"_s).setAsString(action);
        TableLog.fieldByName(u"descr"_s).setAsString(description);
        TableLog.post();
    } catch (...) {
        TableLog.cancel();
        throw;
    }
}

// Windows call this while they are made, outside any handler: a positions table that cannot be read
// is told once (the engine's message) and every window keeps its designed place.
std::optional<WindowPosition> DataModule::ReadWindowPosition(int id)
{
    try {
        if (!RunSql(u"select form, t, l, h, w from posicao where form = :f"_s, id, true))
            return std::nullopt;
        Query.first();
        return WindowPosition{int(Query.fieldByName(u"t"_s).asInteger()), int(Query.fieldByName(u"l"_s).asInteger()),
                              int(Query.fieldByName(u"h"_s).asInteger()), int(Query.fieldByName(u"w"_s).asInteger())};
    } catch (const EngineError& error) {
        if (!m_positionsErrorShown) {
            m_positionsErrorShown = true;
            m_dialogs.message(error.message());
        }
        return std::nullopt;
    }
}

void DataModule::SaveWindowPosition(int id, int top, int left, int height, int width)
{
    if (RunSql(u"select form from posicao where form = :f"_s, id, true))
        RunSql(u"update posicao set t = %1, l = %2, h = %3, w = %4 where form = :f"_s.arg(top).arg(left).arg(height).arg(width),
               id, false);
    else
        RunSql(u"insert into posicao (form, t, l, h, w) values (:f, %1, %2, %3, %4)"_s.arg(top).arg(left).arg(height).arg(width),
               id, false);
}

void DataModule::ForgetWindowPositions()
{
    TablePos.close();
    RunSql(u"drop table posicao"_s, QVariant(), false);
    TablePos.open();
}

// ---- rules --------------------------------------------------------------------------------

static QString treatmentDescription(Dataset& t)
{
    return u"registo: "_s + t.fieldByName(u"NFTR"_s).asString() + u"  Tratamento: "_s + t.fieldByName(u"TRATAMENTO"_s).asString();
}

static QString planDescription(Dataset& t)
{
    return u"registo: "_s + t.fieldByName(u"NFP"_s).asString() + u"  Plano: "_s + t.fieldByName(u"ACCAO"_s).asString()
        + u"   "_s + t.fieldByName(u"DESCRICAO"_s).asString();
}

void DataModule::installRules()
{
    const QString klv = u"KLV"_s;

    Table1.events.afterEdit = [this, klv](Dataset& t) {
        WriteLog(klv, u"Pacientes"_s, u"editar"_s, u"registo: "_s + t.fieldByName(u"NF"_s).asString());
    };
    Table1.events.afterPost = [this, klv](Dataset& t) {
        WriteLog(klv, u"Pacientes"_s, u"gravado"_s, u"registo: "_s + t.fieldByName(u"NF"_s).asString());
    };
    Table1.events.beforeDelete = [this](Dataset&) { Table1BeforeDelete(); };
    Table1.events.afterDelete = [this](Dataset&) { Table1AfterDelete(); };
    Table1.events.onDeleteError = [this](Dataset&) { rollBackPatientDeletion(); };

    TableBdtr.events.beforeOpen = [this](Dataset&) { TryExecSql(u"alter table bdtr add medico smallint"_s); };
    // A new row belongs to no chart (CF = 0) until a chart fills its mark fields.
    TableBdtr.events.onNewRecord = [](Dataset& t) { t.fieldByName(u"CF"_s).setAsInteger(0); };
    TableBdtr.events.beforeEdit = [this](Dataset&) {
        if (TableExame.isActive())
            TableExame.refresh();
    };
    TableBdtr.events.afterEdit = [this, klv](Dataset& t) { WriteLog(klv, u"Tratamentos"_s, u"editar"_s, treatmentDescription(t)); };
    TableBdtr.events.beforePost = [this](Dataset& t) {
        if (t.state() == engine::DatasetState::Insert)
            t.fieldByName(u"DATAI"_s).setAsDateTime(m_clock.now());
        requirePatient(t.fieldByName(u"NFTR"_s).value());
    };
    TableBdtr.events.afterPost = [this, klv](Dataset& t) { WriteLog(klv, u"Tratamentos"_s, u"gravado"_s, treatmentDescription(t)); };
    TableBdtr.events.beforeDelete = [this, klv](Dataset& t) {
        beginDeletion(t, [&] { WriteLog(klv, u"Tratamentos"_s, u"apagar"_s, treatmentDescription(t)); });
    };
    TableBdtr.events.afterDelete = [this](Dataset& t) {
        endDeletion(t, true);
        if (hooks.treatmentDeleted)
            hooks.treatmentDeleted();
    };
    TableBdtr.events.onDeleteError = [this](Dataset& t) { endDeletion(t, false); };

    TableKlvp.events.beforeOpen = [this](Dataset&) { TryExecSql(u"alter table klvp add medico smallint"_s); };
    TableKlvp.events.afterEdit = [this, klv](Dataset& t) { WriteLog(klv, u"Planos"_s, u"editar"_s, planDescription(t)); };
    TableKlvp.events.beforePost = [this](Dataset& t) {
        t.fieldByName(u"NFP"_s).setValue(Table1.fieldByName(u"NF"_s).value());
        if (t.state() == engine::DatasetState::Insert)
            t.fieldByName(u"DATAI"_s).setAsDateTime(m_clock.now());
        requirePatient(t.fieldByName(u"NFP"_s).value());
    };
    TableKlvp.events.afterPost = [this, klv](Dataset& t) { WriteLog(klv, u"Planos"_s, u"gravado"_s, planDescription(t)); };
    TableKlvp.events.beforeDelete = [this, klv](Dataset& t) {
        beginDeletion(t, [&] { WriteLog(klv, u"Planos"_s, u"apagar"_s, planDescription(t)); });
    };
    TableKlvp.events.afterDelete = [this](Dataset& t) { endDeletion(t, true); };
    TableKlvp.events.onDeleteError = [this](Dataset& t) { endDeletion(t, false); };

    TableProt.events.beforePost = [this](Dataset& t) { requirePatient(t.fieldByName(u"NFPROT"_s).value()); };
    TableRaioX.events.beforePost = [this](Dataset& t) { requirePatient(t.fieldByName(u"NFRX"_s).value()); };

    TablePos.events.beforeOpen = [this](Dataset&) {
        TryExecSql(u"create table posicao (form integer, t integer, l integer, h integer, w integer)"_s);
    };

    TableT.events.onNewRecord = [](Dataset& t) { t.fieldByName(u"Aviso"_s).setAsBoolean(true); };
    TableT.events.beforePost = [this](Dataset& t) {
        if (hooks.taskDoctor)
            if (const std::optional<int> doctor = hooks.taskDoctor())
                t.fieldByName(u"Medico"_s).setAsInteger(*doctor);
    };
    TableT.events.afterScroll = [this](Dataset& t) {
        if (hooks.taskDayChanged)
            hooks.taskDayChanged(t.fieldByName(u"Dia"_s).asDate());
    };
}

// Deleting a patient: asked, refused while the sibling product holds documents in the patient's
// name, then the detail rows, the log entry and the patient row go in one transaction; the sound
// file is removed only once that transaction has committed.
void DataModule::Table1BeforeDelete()
{
    if (!m_dialogs.confirm(u"Deseja Remover o Paciente ?"_s))
        throw engine::Abort();
    const QVariant nf = Table1.fieldByName(u"NF"_s).value();
    bool found = false;
    for (const QString& statement : {u"select * from Factura where CODUE = :C_Pac"_s, u"select * from Linhas where CODUTENTEF = :C_Pac"_s,
                                     u"select * from LinhasC where CODUTENTEC = :C_Pac"_s, u"select * from PagParc where CODPACPP = :C_Pac"_s})
        found = RunSql(statement, nf, true) || found;
    if (found) {
        m_dialogs.message(u"Atenção:\r\r   Este paciente não pode ser Removido.\r   Há Documentos de Facturação / Pagamentos Parciais em seu nome."_s);
        throw engine::Abort();
    }
    if (hooks.closeSoundDevice)
        hooks.closeSoundDevice();

    m_connection->startTransaction();
    m_deletingPatient = nf.toLongLong();
    // A filter on a detail (the grid restriction) must not hide rows from the cascade; each
    // treatment deletion's redraw may set it again, so it is switched off before every deletion.
    QList<engine::Table*> filtered;
    auto restoreFilters = [&] {
        for (engine::Table* detail : std::as_const(filtered))
            detail->setFiltered(true);
    };
    try {
        for (engine::Table* detail : {&TableKlvp, &TableBdtr, &TableRaioX}) {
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
        while (!TableProt.isEmpty())
            TableProt.remove();
        if (hooks.afterPatientCascade)
            hooks.afterPatientCascade();
        WriteLog(u"KLV"_s, u"Pacientes"_s, u"apagar"_s, u"registo: "_s + nf.toString());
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
        throw EngineError(u"O registo de «%1» foi apagado por outro utilizador.\nUse Actualizar para reler a tabela."_s
                              .arg(Table1.tableName()));
}

// A row's deletion and its "apagar" entry are one transaction, unless one is open (the patient cascade).
void DataModule::beginDeletion(Dataset& table, const std::function<void()>& logEntry)
{
    if (!m_connection->inTransaction()) {
        m_connection->startTransaction();
        m_deletingRow = &table;
    }
    try {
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
            TableLog.refresh();
            throw;
        }
    }
    m_connection->rollback();
    if (TableLog.isActive())
        TableLog.refresh(); // the entry written for it is gone
}

void DataModule::Table1AfterDelete()
{
    if (!m_deletingPatient)
        return;
    const qint64 nf = *m_deletingPatient;
    try {
        m_connection->commit();
    } catch (...) {
        rollBackPatientDeletion();
        Table1.refresh();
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
    for (engine::Table* detail : {&TableKlvp, &TableBdtr, &TableRaioX, &TableProt, &TableLog})
        if (detail->isActive())
            detail->refresh();
}

} // namespace data
