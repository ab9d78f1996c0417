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

    // Leaving the name box: guesses SEXO from the first name (only on page 0 while the row is edited).
    void DBEdit2Exit();
    // Entering the age box: computes IDADE from DNASC as of today's date on the clock.
    void DBEdit9Enter();

    // "F" when the letter before the first space is A, else "M". A name without a space is taken
    // as one first name: its last letter decides.
    static QString sexFromName(const QString& name);
    // Whole years from birth to today.
    static int ageOn(const QDate& birth, const QDate& today);

    // Captions the main window makes bold by the patient order.
    QLabel* LabelFicha = nullptr; // "Ficha Nº."
    QLabel* LabelNome = nullptr;  // "Nome"
    // The name box, focused after an insert on page 0.
    PageEdit* DBEditNome = nullptr;
    PageEdit* DBEditFicha = nullptr;
    PageEdit* DBEditIdade = nullptr;
    PageEdit* DBEditCPostal = nullptr;
    controls::DBRadioGroup* DBRadioGroupSexo = nullptr;
    controls::DBComboBox* DBComboBoxEstado = nullptr;
    controls::DBLookupComboBox* DBLookupComboSistema = nullptr;
    controls::DBLookupComboBox* DBLookupComboMedico = nullptr;
    controls::DBMemo* DBMemoNotas = nullptr;
    controls::DataSource* DataSourceConvencao = nullptr;

private:
    bool pageIsCurrent() const;

    data::DataModule& m_data;
    controls::DataSource* m_patients;
};

} // namespace app::pages
