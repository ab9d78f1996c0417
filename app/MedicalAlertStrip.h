// The red strip above the notebook that names the current patient's medical alerts.
#pragma once

#include <QLabel>

namespace data {
class PatientAlerts;
}

namespace app {

// Hidden while the current patient has no alert.
class MedicalAlertStrip : public QLabel {
    Q_OBJECT
public:
    explicit MedicalAlertStrip(QWidget* parent = nullptr);

    // Shows the alerts of alerts from now on, as they change.
    void follow(data::PatientAlerts& alerts);

private:
    void show(const QStringList& alerts);
};

} // namespace app
