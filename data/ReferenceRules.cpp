// The rules of the reference tables as their editors change them: audit entries, the look-ups that
// follow every change, and no deletion of a doctor whom any row still names.
#include "data/DataModule.h"

#include "engine/EngineError.h"

using namespace Qt::StringLiterals;
using engine::Dataset;

namespace data {

namespace {

QString counted(int count, const QString& one, const QString& many)
{
    return u"%1 %2"_s.arg(count).arg(count == 1 ? one : many);
}

QString joined(const QStringList& parts)
{
    if (parts.size() <= 1)
        return parts.join(QString());
    return parts.mid(0, parts.size() - 1).join(u", "_s) + u" e "_s + parts.last();
}

void refreshLookups(const QList<Dataset*>& lookups)
{
    for (Dataset* lookup : lookups)
        if (lookup->isActive() && !lookup->isEditing())
            lookup->refresh();
}

} // namespace

QString DataModule::DoctorUse::text() const
{
    QStringList parts;
    if (patients > 0)
        parts.append(counted(patients, u"ficha de paciente"_s, u"fichas de pacientes"_s));
    if (treatments > 0)
        parts.append(counted(treatments, u"tratamento"_s, u"tratamentos"_s));
    if (plans > 0)
        parts.append(counted(plans, u"plano"_s, u"planos"_s));
    if (tasks > 0)
        parts.append(counted(tasks, u"tarefa"_s, u"tarefas"_s));
    return joined(parts);
}

DataModule::DoctorUse DataModule::doctorUse(const QVariant& code)
{
    const auto count = [&](const QString& sql) { return m_connection->select(sql, {code}).value(0).value(0).toInt(); };
    DoctorUse use;
    use.patients = count(u"select count(*) from Klvid where MEDICO = :c"_s);
    use.treatments = count(u"select count(*) from BDTR where medico = :c"_s);
    use.plans = count(u"select count(*) from KLVP where medico = :c"_s);
    if (m_connection->tableExists(u"Tarefa.DB"_s))
        use.tasks = count(u"select count(*) from \"Tarefa.DB\" where Medico = :c"_s);
    return use;
}

void DataModule::installReferenceRules()
{
    struct Rules {
        engine::Table* table;
        QString logTable;        // as the audit log names it
        QString what;            // as an entry's description names a row
        QString field;           // the field that names the row
        QList<Dataset*> lookups; // read again after every change
    };
    const QList<Rules> rules{{&doctorRecords, u"Médicos"_s, u"Médico"_s, u"NOME"_s, {&doctors, &doctorPasswords}},
                             {&procedureRecords, u"Exames"_s, u"Exame"_s, u"DESCRICAO"_s, {&procedures}},
                             {&healthSystemRecords, u"Convenções"_s, u"Convenção"_s, u"SIGLA"_s, {&healthSystems}}};
    const QString klv = u"KLV"_s;
    for (const Rules& r : rules) {
        const auto description = [r](Dataset& t) {
            return u"registo: "_s + t.fieldByName(u"CODIGO"_s).asString() + u"  "_s + r.what + u": "_s
                   + t.fieldByName(r.field).asString();
        };
        r.table->events.afterEdit = [=, this](Dataset& t) { writeLog(klv, r.logTable, u"editar"_s, description(t)); };
        r.table->events.afterPost = [=, this](Dataset& t) {
            writeLog(klv, r.logTable, u"gravado"_s, description(t));
            refreshLookups(r.lookups);
        };
        const bool doctor = r.table == &doctorRecords;
        r.table->events.beforeDelete = [=, this](Dataset& t) {
            beginDeletion(t, [&] {
                // Checked inside the deletion's transaction, so no row naming him slips in between.
                if (doctor) {
                    const DoctorUse use = doctorUse(t.fieldByName(u"CODIGO"_s).value());
                    if (use.any())
                        throw engine::EngineError(
                            u"O médico «%1» não pode ser apagado: há %2 em seu nome.\n"
                            u"Pode torná-lo inactivo: deixa de aparecer nas listas de médicos."_s.arg(
                                t.fieldByName(u"NOME"_s).asString(), use.text()));
                }
                writeLog(klv, r.logTable, u"apagar"_s, description(t));
            });
        };
        r.table->events.afterDelete = [=, this](Dataset& t) {
            endDeletion(t, true);
            refreshLookups(r.lookups);
        };
        r.table->events.onDeleteError = [this](Dataset& t) { endDeletion(t, false); };
    }
    // A doctor added is active until he is made inactive.
    doctorRecords.events.onNewRecord = [](Dataset& t) { t.fieldByName(u"ACTIVO"_s).setAsBoolean(true); };
}

} // namespace data
