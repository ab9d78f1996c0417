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
    // The hepatitis type, R15.
    controls::DBComboBox* DBComboBoxHepatite = nullptr;
    controls::DBComboBox* DBComboBoxPressao = nullptr;

private:
    QList<controls::DBCheckBox*> m_questions;
};

} // namespace app::pages
