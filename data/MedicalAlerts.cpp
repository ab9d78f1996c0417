// The medical alert rules: the defaults, the practice's table of them, and the alerts of a patient row.
#include "data/MedicalAlerts.h"

#include "engine/Connection.h"
#include "engine/Dataset.h"
#include "engine/EngineError.h"
#include "engine/Field.h"

using namespace Qt::StringLiterals;

namespace data {

namespace {

// The same "*" has two uses: as a rule's answer it accepts any value that is not blank, and inside
// the words it marks where that value goes.
const QString AnyAnswer = u"*"_s;

// Both sides are trimmed, and case is ignored, so a stored "true " matches the answer "True".
bool matches(const AlertRule& rule, const QString& value)
{
    if (rule.answer.trimmed() == AnyAnswer)
        return !value.trimmed().isEmpty();
    return value.trimmed().compare(rule.answer.trimmed(), Qt::CaseInsensitive) == 0;
}

} // namespace

// The list order becomes the order of the alerts. loadAlertRules also numbers ORDEM from 1 in this
// order when it fills a new table.
QList<AlertRule> defaultAlertRules()
{
    const QString yes = u"True"_s;
    return {
        {u"R1"_s, yes, u"Anticoagulantes"_s},
        {u"R2"_s, yes, u"Alergia à penicilina"_s},
        {u"R3"_s, yes, u"Alergia a medicamentos"_s},
        {u"R7"_s, yes, u"Sangra na extracção"_s},
        {u"R8"_s, yes, u"Hemorragias"_s},
        {u"R9"_s, yes, u"Diabetes"_s},
        {u"R10"_s, yes, u"Epilepsia"_s},
        {u"R11"_s, yes, u"Doença cardíaca"_s},
        {u"R15"_s, AnyAnswer, u"Hepatite *"_s},
        {u"R16"_s, yes, u"SIDA"_s},
        {u"R6"_s, yes, u"Febre reumática"_s},
        {u"R17"_s, yes, u"Glaucoma"_s},
        {u"R18"_s, yes, u"Toxicodependência"_s},
        {u"TRMED"_s, yes, u"Sob tratamento médico"_s},
        {u"MEDIC"_s, AnyAnswer, u"Medicamentos: *"_s},
    };
}

QList<AlertRule> loadAlertRules(engine::Connection& connection)
{
    const QString select = u"select CAMPO, RESPOSTA, TEXTO from ALERTAS order by ORDEM"_s;
    try {
        if (!connection.tableExists(u"ALERTAS"_s)) {
            // Made and filled in one transaction: a copy starting at the same moment finds it whole.
            const bool own = !connection.inTransaction();
            if (own)
                connection.startTransaction();
            try {
                connection.execute(
                    u"create table ALERTAS (ORDEM smallint, CAMPO char(10), RESPOSTA char(20), TEXTO char(60))"_s);
                int order = 0;
                // The pre-increment numbers ORDEM as 1, 2, 3 and so on, so reading the table back
                // "order by ORDEM" returns the defaults in list order.
                for (const AlertRule& rule : defaultAlertRules())
                    connection.execute(u"insert into ALERTAS (ORDEM, CAMPO, RESPOSTA, TEXTO) values (:o, :c, :r, :t)"_s,
                                       {++order, rule.field, rule.answer, rule.words});
                if (own)
                    connection.commit();
            } catch (...) {
                if (own)
                    connection.rollback();
                throw;
            }
        }
        QList<AlertRule> rules;
        // Rows whose CAMPO is blank are skipped. Only CAMPO is trimmed here; the answer and the
        // words keep their padding, because matches and medicalAlerts trim them when they use
        // them.
        for (const QVariantList& row : connection.select(select))
            if (!row.value(0).toString().trimmed().isEmpty())
                rules.append({row.value(0).toString().trimmed(), row.value(1).toString(), row.value(2).toString()});
        return rules;
    } catch (const engine::EngineError&) {
        return defaultAlertRules();
    }
}

QStringList medicalAlerts(const QList<AlertRule>& rules, const std::function<QVariant(const QString&)>& value)
{
    QStringList alerts;
    for (const AlertRule& rule : rules) {
        const QVariant stored = value(rule.field);
        // A field that value() does not know, or one that holds null, never raises an alert, even
        // for a "*" rule.
        if (!stored.isValid() || stored.isNull())
            continue;
        const QString text = stored.toString();
        if (!matches(rule, text))
            continue;
        QString words = rule.words.trimmed();
        // For example, the rule R15 "*" with the words "Hepatite *" and the value "B " gives
        // "Hepatite B". Empty words and words already in the list are not added again.
        words.replace(AnyAnswer, text.trimmed());
        if (!words.isEmpty() && !alerts.contains(words))
            alerts.append(words);
    }
    return alerts;
}

QString alertLine(const QStringList& alerts)
{
    return alerts.join(u" · "_s);
}

PatientAlerts::PatientAlerts(engine::Dataset& patients, QObject* parent) : QObject(parent), m_patients(patients)
{
    // Moving to another patient and changing the dataset's state both recompute the alerts. Field
    // edits are filtered just below.
    connect(&patients, &engine::Dataset::currentChanged, this, &PatientAlerts::update);
    connect(&patients, &engine::Dataset::stateChanged, this, &PatientAlerts::update);
    connect(&patients, &engine::Dataset::fieldChanged, this, [this](engine::Field* field) {
        // A null field pointer also triggers an update. Names are upper-cased because m_fields
        // stores them in upper case.
        if (!field || m_fields.contains(field->name().toUpper()))
            update();
    });
}

void PatientAlerts::setRules(QList<AlertRule> rules)
{
    m_rules = std::move(rules);
    m_fields.clear();
    // m_fields is rebuilt from the new rules, so the fieldChanged filter follows whichever rules
    // are current.
    for (const AlertRule& rule : std::as_const(m_rules))
        m_fields.insert(rule.field.toUpper());
    update();
}

void PatientAlerts::update()
{
    QStringList alerts;
    // A row being inserted counts as editing even when the dataset is still empty, so alerts show
    // while a new patient is typed in. An inactive dataset, or one with no row, gives an empty
    // list.
    if (m_patients.isActive() && (m_patients.isEditing() || !m_patients.isEmpty()))
        alerts = medicalAlerts(m_rules, [this](const QString& name) {
            const engine::Field* field = m_patients.findField(name);
            return field && !field->isNull() ? QVariant(field->asString()) : QVariant();
        });
    // changed is emitted only when the list really differs, so the many signals that call update
    // do not repeat it.
    if (alerts == m_alerts)
        return;
    m_alerts = alerts;
    emit changed(m_alerts);
}

} // namespace data
