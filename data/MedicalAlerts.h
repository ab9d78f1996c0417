// The medical alerts of a patient: which questionnaire answers are risky and the short words that name them.
#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace engine {
class Connection;
class Dataset;
} // namespace engine

namespace data {

// One rule: when field holds answer ("*": any value that is not blank), the patient has the alert
// words ("*" in the words stands for the value, as for the type of hepatitis or the medicines).
struct AlertRule {
    QString field;
    QString answer;
    QString words;
    bool operator==(const AlertRule&) const = default;
};

// The rules a new practice starts with.
QList<AlertRule> defaultAlertRules();

// The practice's rules, from its table ALERTAS (ORDEM, CAMPO, RESPOSTA, TEXTO), in ORDEM order.
// A practice without the table gets it made and filled with the default rules; a table that cannot be
// read gives the default rules.
QList<AlertRule> loadAlertRules(engine::Connection& connection);

// The alert words of a patient whose answers value() gives by field name, in the rules' order, each once.
QStringList medicalAlerts(const QList<AlertRule>& rules, const std::function<QVariant(const QString&)>& value);

// The alerts as one line, as the strip and the printout show them; empty without alerts.
QString alertLine(const QStringList& alerts);

// The alerts of the current patient of a patient dataset, read from the row it already holds; kept up
// to date as the row changes, is edited or another patient becomes current.
class PatientAlerts : public QObject {
    Q_OBJECT
public:
    explicit PatientAlerts(engine::Dataset& patients, QObject* parent = nullptr);

    void setRules(QList<AlertRule> rules);
    const QList<AlertRule>& rules() const { return m_rules; }
    const QStringList& alerts() const { return m_alerts; }
    QString line() const { return alertLine(m_alerts); }

signals:
    void changed(const QStringList& alerts);

private:
    void update();

    engine::Dataset& m_patients;
    QList<AlertRule> m_rules;
    QSet<QString> m_fields; // upper case: only these fields' edits are looked at
    QStringList m_alerts;
};

} // namespace data
