// The patient fields the mailing export offers, each under its label, in the order first offered.
#pragma once

#include <QList>
#include <QString>

namespace mailing {

struct MailingField {
    QString label;
    QString field; // a field of the patient table
};

const QList<MailingField>& mailingFields();
QStringList mailingLabels();
// The field offered under a label; empty for a text that is no label.
QString mailingFieldOf(const QString& label);

} // namespace mailing
