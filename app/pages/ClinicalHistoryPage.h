// Page 1 of the patient file, "Hist. Clínica": clinical history and the medical questionnaire.
#pragma once

#include <QWidget>

namespace controls {
class DataSource;
class DBCheckBox;
class DBComboBox;
} // namespace controls

namespace data {
class DataModule;
}

namespace app::pages {

class ClinicalHistoryPage : public QWidget {
    Q_OBJECT
public:
    ClinicalHistoryPage(data::DataModule& data, controls::DataSource* patientSource, QWidget* parent = nullptr);

    // The questionnaire's check box of a field ("R1" ... "R18", not "R15"); null for others.
    controls::DBCheckBox* questionBox(const QString& field) const;

private:
    QList<controls::DBCheckBox*> m_questions;
    // The hepatitis type, R15.
    controls::DBComboBox* m_hepatitisBox = nullptr;
    controls::DBComboBox* m_bloodPressureBox = nullptr;
};

} // namespace app::pages
