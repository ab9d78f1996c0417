// MedicalAlertStrip: white bold words on red, one line, the full list in the tooltip.
#include "app/MedicalAlertStrip.h"

#include "data/MedicalAlerts.h"

using namespace Qt::StringLiterals;

namespace app {

// The strip starts hidden and only appears once show receives a non-empty list. Plain-text format
// keeps any markup characters in an alert word from being interpreted.
MedicalAlertStrip::MedicalAlertStrip(QWidget* parent) : QLabel(parent)
{
    setObjectName(u"medicalAlertStrip"_s);
    setAutoFillBackground(true);
    QPalette red = palette();
    red.setColor(QPalette::Window, QColor(200, 0, 0));
    red.setColor(QPalette::WindowText, Qt::white);
    setPalette(red);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    setIndent(8);
    setMargin(3);
    setTextFormat(Qt::PlainText);
    hide();
}

void MedicalAlertStrip::follow(data::PatientAlerts& alerts)
{
    // Name lookup finds only the QStringList overload declared in this class, not QWidget::show.
    // The current list is then drawn at once, so the strip is right before the first change
    // arrives.
    connect(&alerts, &data::PatientAlerts::changed, this, &MedicalAlertStrip::show);
    show(alerts.alerts());
}

void MedicalAlertStrip::show(const QStringList& alerts)
{
    const QString line = data::alertLine(alerts);
    setText(line.isEmpty() ? QString() : u"ALERTA MÉDICO: "_s + line);
    setToolTip(alerts.join(u'\n'));
    // Visibility follows the list itself. An empty list clears the text and tooltip and hides the
    // strip.
    setVisible(!alerts.isEmpty());
}

} // namespace app
