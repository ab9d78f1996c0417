// Page 0 of the patient file, "Ficha Paciente": identification, contacts, health system and doctor.
#pragma once

#include <QDate>
#include <QWidget>
#include <functional>

class QLabel;

namespace controls {
class DataSource;
class DBComboBox;
class DBLookupComboBox;
class DBMemo;
class DBRadioGroup;
} // namespace controls

namespace data {
class DataModule;
}

namespace app::pages {

class PageEdit;

class PatientPage : public QWidget {
    Q_OBJECT
public:
    // patientSource is the main window's source on the patient table.
    PatientPage(data::DataModule& data, controls::DataSource* patientSource, QWidget* parent = nullptr);

    // Whether page 0 is the notebook's current page; without it, whether this page is visible.
    std::function<bool()> isCurrentPage;

    // The caption of the patient order in bold: "Nome" by name, "Ficha Nº." by file number.
    void showPatientOrder(bool byName);
    // The name box takes the focus (after an insert on page 0).
    void focusName();

    // "F" when the letter before the first space is A, else "M". A name without a space is taken
    // as one first name: its last letter decides.
    static QString sexFromName(const QString& name);
    // Whole years from birth to today.
    static int ageOn(const QDate& birth, const QDate& today);

private:
    bool pageIsCurrent() const;
    // Leaving the name box: guesses SEXO from the first name (only on page 0 while the row is edited).
    void guessSex();
    // Entering the age box: computes IDADE from DNASC as of today's date on the clock.
    void computeAge();

    data::DataModule& m_data;
    controls::DataSource* m_patients;
    QLabel* m_fileNumberLabel = nullptr; // "Ficha Nº."
    QLabel* m_nameLabel = nullptr;       // "Nome"
    PageEdit* m_nameBox = nullptr;
    PageEdit* m_fileNumberBox = nullptr;
    PageEdit* m_ageBox = nullptr;
    PageEdit* m_postalCodeBox = nullptr;
    controls::DBRadioGroup* m_sexGroup = nullptr;
    controls::DBComboBox* m_maritalStatusBox = nullptr;
    controls::DBLookupComboBox* m_healthSystemBox = nullptr;
    controls::DBLookupComboBox* m_doctorBox = nullptr;
    controls::DBMemo* m_notesMemo = nullptr;
    controls::DataSource* m_healthSystemsSource = nullptr;
};

} // namespace app::pages
