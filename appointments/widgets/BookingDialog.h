// The dialog "Nova marcação": the patient by name or file number (or a name not yet a patient), procedure, notes.
#pragma once

#include "appointments/Appointment.h"
#include "engine/Table.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace controls {
class DataSource;
class DBGrid;
} // namespace controls

namespace data {
class DataModule;
}

namespace appointments {

class BookingDialog : public QDialog {
    Q_OBJECT
public:
    // when describes the appointment (doctor, day and times) in the dialog's heading.
    BookingDialog(data::DataModule& data, const QString& when, QWidget* parent = nullptr);

    // The appointment's patient, procedure and notes as chosen; the rest from base.
    Appointment chosen(Appointment base) const;

    void accept() override;

private:
    void locateByName();
    void locateByFileNumber();
    void takeListedPatient(); // a click on the list
    // The patient list's current row when it is the one the name box names; 0 otherwise.
    int chosenPatient() const;

    data::DataModule& m_data;
    engine::Table m_patientList;
    controls::DataSource* m_patientListSource = nullptr;
    QLabel* m_whenLabel = nullptr;
    QLineEdit* m_nameBox = nullptr;
    QLineEdit* m_fileNumberBox = nullptr;
    controls::DBGrid* m_patientsGrid = nullptr;
    QCheckBox* m_newPersonBox = nullptr; // "Ainda não é paciente"
    QComboBox* m_procedureBox = nullptr;
    QLineEdit* m_notesBox = nullptr;
    QPushButton* m_bookButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};

} // namespace appointments
