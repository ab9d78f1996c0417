// Choosing who an appointment is for: the patient list located as the quick search does, or a typed name.
#include "appointments/widgets/BookingDialog.h"

#include "controls/DBGrid.h"
#include "controls/DataSource.h"
#include "data/DataModule.h"
#include "engine/EngineError.h"
#include "platform/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace appointments {

// Builds the widgets and fills the procedure list from EXAME. It then wires the search boxes and
// the grid, and opens the patient list last. The grid, both locate methods and chosenPatient all
// read that list's current row, and chosen() later takes that row as the appointment's patient.
BookingDialog::BookingDialog(data::DataModule& data, const QString& when, QWidget* parent)
    : QDialog(parent), m_data(data), m_patientList(data.database(), u"bookingPatientList"_s, u"Klvid"_s)
{
    setObjectName(u"BookingDialog"_s);
    setWindowTitle(u"Nova marcação"_s);
    resize(460, 430);

    // The index is set while the table is still closed; it is opened only at the end of the
    // constructor.
    m_patientList.setIndexName(u"KLVIDEX_NO"_s);
    m_patientListSource = new controls::DataSource(&m_patientList, this);
    m_patientListSource->setObjectName(u"patientListSource"_s);
    // Errors the data source meets while the grid reads rows are shown through the data module's
    // dialogs rather than thrown out of the grid.
    m_patientListSource->setErrorReporter([&data](const QString& message) { data.dialogs().message(message); });

    m_whenLabel = new QLabel(when, this);
    m_whenLabel->setObjectName(u"whenLabel"_s);
    QFont bold = m_whenLabel->font();
    bold.setBold(true);
    m_whenLabel->setFont(bold);

    m_nameBox = new QLineEdit(this);
    m_nameBox->setObjectName(u"nameBox"_s);
    // 50 characters, the same limit the generator keeps patient names to.
    m_nameBox->setMaxLength(50);
    m_nameBox->setToolTip(u"pesquisa por nome de paciente"_s);
    m_fileNumberBox = new QLineEdit(this);
    m_fileNumberBox->setObjectName(u"fileNumberBox"_s);
    m_fileNumberBox->setToolTip(u"pesquisa por número de ficha"_s);
    m_fileNumberBox->setMaximumWidth(90);

    m_patientsGrid = new controls::DBGrid(this);
    m_patientsGrid->setObjectName(u"patientsGrid"_s);
    m_patientsGrid->setDataSource(m_patientListSource);
    controls::GridColumn number(u"NF"_s);
    number.alignment = Qt::AlignCenter;
    number.width = 7;
    controls::GridColumn name(u"NOME"_s);
    name.width = 50;
    // These are the same two fields that the locate methods search and that chosenPatient and
    // takeListedPatient read.
    m_patientsGrid->setColumns({number, name});
    m_patientsGrid->setTitles(false);
    m_patientsGrid->setIndicator(false);
    m_patientsGrid->setRowSelect(true);
    m_patientsGrid->setReadOnly(true);
    m_patientsGrid->horizontalHeader()->setStretchLastSection(true);
    m_patientsGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    m_newPersonBox = new QCheckBox(u"Ainda não é paciente"_s, this);
    m_newPersonBox->setObjectName(u"newPersonBox"_s);

    m_procedureBox = new QComboBox(this);
    m_procedureBox->setObjectName(u"procedureBox"_s);
    // Each item shows "CODE - DESCRIPTION" and carries the trimmed code as its data, which
    // chosen() stores. On a database error the message is shown and the combo may stay partly or
    // wholly empty, which accept() lets through.
    try {
        for (const QVariantList& row : data.database().select(u"select CODIGO, DESCRICAO from EXAME order by CODIGO"_s))
            m_procedureBox->addItem(row.at(0).toString().trimmed() + u" - "_s + row.at(1).toString().trimmed(),
                                    row.at(0).toString().trimmed());
    } catch (const engine::EngineError& error) {
        data.dialogs().message(error.message());
    }
    m_notesBox = new QLineEdit(this);
    m_notesBox->setObjectName(u"notesBox"_s);
    m_notesBox->setMaxLength(239);

    m_bookButton = new QPushButton(u"&Marcar"_s, this);
    m_bookButton->setObjectName(u"bookButton"_s);
    m_bookButton->setDefault(true);
    m_cancelButton = new QPushButton(u"Cancelar"_s, this);
    m_cancelButton->setObjectName(u"cancelButton"_s);
    m_cancelButton->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_whenLabel);
    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(u"Paciente"_s, this));
    search->addWidget(m_nameBox, 1);
    search->addWidget(new QLabel(u"Nº Ficha"_s, this));
    search->addWidget(m_fileNumberBox);
    layout->addLayout(search);
    layout->addWidget(m_patientsGrid, 1);
    layout->addWidget(m_newPersonBox);
    auto* form = new QFormLayout;
    form->addRow(u"Procedimento"_s, m_procedureBox);
    form->addRow(u"Notas"_s, m_notesBox);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_bookButton);
    buttons->addWidget(m_cancelButton);
    layout->addLayout(buttons);

    // textEdited fires only when the user types, not on setText. So the name that
    // takeListedPatient or locateByFileNumber writes into the box does not start a new name search
    // that would move the current row.
    connect(m_nameBox, &QLineEdit::textEdited, this, &BookingDialog::locateByName);
    connect(m_fileNumberBox, &QLineEdit::textEdited, this, &BookingDialog::locateByFileNumber);
    connect(m_patientsGrid, &QAbstractItemView::clicked, this, &BookingDialog::takeListedPatient);
    // accept is the override below, so the book button, which is also the default button for
    // Enter, always goes through its checks.
    connect(m_bookButton, &QPushButton::clicked, this, &BookingDialog::accept);
    connect(m_cancelButton, &QPushButton::clicked, this, &BookingDialog::reject);

    // If opening fails the list stays inactive, and then both locate methods do nothing and
    // chosenPatient returns 0.
    data.attempt([this] { m_patientList.open(); });
    m_nameBox->setFocus();
}

void BookingDialog::locateByName()
{
    // A blank box does not move the list, so clearing the name leaves the last located row
    // current.
    if (m_patientList.isActive() && !m_nameBox->text().trimmed().isEmpty())
        m_data.attempt([this] {
            // This is a case-insensitive partial match: typing "mar" moves to a row whose NOME
            // begins with "MAR".
            m_patientList.locate(u"NOME"_s, m_nameBox->text().trimmed(), engine::CaseInsensitive | engine::PartialKey);
        });
}

void BookingDialog::locateByFileNumber()
{
    bool isNumber = false;
    // toLongLong fails on empty text or on text that is not all digits, such as "12a", so those
    // edits do nothing.
    const qlonglong number = m_fileNumberBox->text().trimmed().toLongLong(&isNumber);
    if (!m_patientList.isActive() || !isNumber)
        return;
    try {
        // Only an exact NF match moves the row. The name box then receives the full name, so
        // chosenPatient's prefix test accepts this row.
        if (m_patientList.locate(u"NF"_s, number)) {
            m_nameBox->setText(m_patientList.fieldByName(u"NOME"_s).asString().trimmed());
            m_newPersonBox->setChecked(false);
        }
    } catch (const engine::EngineError&) {
        // A number no file can have: nothing to find.
    } catch (const engine::Abort&) {
    }
}

void BookingDialog::takeListedPatient()
{
    if (!m_patientList.isActive() || m_patientList.isEmpty())
        return;
    // Copies the current row into both boxes and unticks the new-person box, so that chosenPatient
    // returns this row's NF.
    m_nameBox->setText(m_patientList.fieldByName(u"NOME"_s).asString().trimmed());
    m_fileNumberBox->setText(m_patientList.fieldByName(u"NF"_s).asString());
    m_newPersonBox->setChecked(false);
}

int BookingDialog::chosenPatient() const
{
    auto& list = m_patientList;
    const QString typed = m_nameBox->text().trimmed();
    // A result of 0 means no existing patient, and chosen() then stores the typed name as it is.
    if (m_newPersonBox->isChecked() || typed.isEmpty() || !list.isActive() || list.isEmpty())
        return 0;
    // The current row counts only while its name still starts with the typed text, case ignored.
    // For example, "ana r" keeps the row "ANA RITA MARQUES", but "ana x" gives 0.
    if (!list.fieldByName(u"NOME"_s).asString().trimmed().startsWith(typed, Qt::CaseInsensitive))
        return 0;
    return int(list.fieldByName(u"NF"_s).asInteger());
}

Appointment BookingDialog::chosen(Appointment base) const
{
    base.patient = chosenPatient();
    // With a patient, the stored name is the list's full name, not the prefix that was typed:
    // "maria s" located on "MARIA SILVA" is saved as "MARIA SILVA".
    base.name =
        base.patient > 0 ? m_patientList.fieldByName(u"NOME"_s).asString().trimmed() : m_nameBox->text().trimmed();
    base.procedure = m_procedureBox->currentData().toString();
    base.notes = m_notesBox->text().trimmed();
    return base;
}

void BookingDialog::accept()
{
    // A blank name is refused, and focus goes back to the name box.
    if (m_nameBox->text().trimmed().isEmpty()) {
        m_data.dialogs().message(u"Escreva o nome do paciente ou escolha-o na lista."_s);
        m_nameBox->setFocus();
        return;
    }
    // The doctor's agenda lists only appointments with a procedure of the table.
    if (m_procedureBox->count() > 0 && m_procedureBox->currentIndex() < 0) {
        m_data.dialogs().message(u"Escolha o procedimento da marcação."_s);
        return;
    }
    QDialog::accept();
}

} // namespace appointments
