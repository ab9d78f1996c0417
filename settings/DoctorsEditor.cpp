// The doctors' window: grid, boxes of the current doctor, the masked password and the refusal to
// delete a doctor whom rows still name.
#include "settings/DoctorsEditor.h"

#include "controls/DBCheckBox.h"
#include "controls/DBEdit.h"
#include "controls/DBGrid.h"
#include "controls/DBMemo.h"
#include "controls/DataSource.h"
#include "data/DataModule.h"
#include "engine/EngineError.h"
#include "platform/Dialogs.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace settings {

namespace {

// Builds a grid column for one field with the given width; every call in this file passes a width.
controls::GridColumn column(const QString& field, int width = 0)
{
    controls::GridColumn c(field);
    c.width = width;
    return c;
}

} // namespace

// The base class gets the doctors' records and five grid columns. The boxes added below use the
// base's records source, so they follow the grid's current row.
DoctorsEditor::DoctorsEditor(data::DataModule& data, QWidget* parent)
    : ReferenceTableEditor(data, data.doctorRecords, u"Médicos"_s,
                           {column(u"CODIGO"_s, 6), column(u"NOME"_s, 30), column(u"SIGLA"_s, 6),
                            column(u"ESPECIALIDADE"_s, 20), column(u"ACTIVO"_s, 6)},
                           parent)
{
    setObjectName(u"DoctorsEditor"_s);
    // The grid lists; the boxes below edit (the password is never shown in the grid).
    m_recordsGrid->setReadOnly(true);
    m_recordsGrid->setRowSelect(true);

    // Each caption goes in column col and its box in col + 1, spanning span columns. For example,
    // the name box at row 0, col 0, span 3 fills columns 1–3, which leaves column 4 for the
    // short-name caption and column 5 for its box.
    auto* boxes = new QGridLayout;
    // Makes one box tied to a field of the records source, with a caption whose buddy is that box,
    // so the caption's & shortcut moves focus to it. Returns the box so that a caller can set more
    // on it.
    const auto edit = [&](const QString& name, const QString& field, const QString& label, int row, int col,
                          int span = 1) {
        auto* box = new controls::DBEdit(this);
        box->setObjectName(name);
        box->setDataSource(m_recordsSource);
        box->setDataField(field);
        auto* caption = new QLabel(label, this);
        caption->setBuddy(box);
        boxes->addWidget(caption, row, col);
        boxes->addWidget(box, row, col + 1, 1, span);
        return box;
    };
    edit(u"nameEdit"_s, u"NOME"_s, u"&Nome"_s, 0, 0, 3);
    edit(u"shortNameEdit"_s, u"SIGLA"_s, u"&Sigla"_s, 0, 4);
    edit(u"addressEdit"_s, u"MORADA"_s, u"&Morada"_s, 1, 0, 5);
    edit(u"postalCodeEdit"_s, u"CPOSTAL"_s, u"C.&P."_s, 2, 0);
    edit(u"townEdit"_s, u"CIDADE"_s, u"&Localidade"_s, 2, 2, 3);
    edit(u"phone1Edit"_s, u"TELEFONE1"_s, u"&Telefones"_s, 3, 0);
    // The second and third phones have no caption of their own; the first phone's caption,
    // "Telefones", names all three.
    edit(u"phone2Edit"_s, u"TELEFONE2"_s, QString(), 3, 2);
    edit(u"phone3Edit"_s, u"TELEFONE3"_s, QString(), 3, 4);
    edit(u"taxNumberEdit"_s, u"CONTRIB"_s, u"Nº. &Contrib."_s, 4, 0);
    // Unlike its neighbours, the birth-date caption has no & shortcut.
    edit(u"birthDateEdit"_s, u"DNASC"_s, u"Dt. Nasc."_s, 4, 2);
    edit(u"specialityEdit"_s, u"ESPECIALIDADE"_s, u"&Especialidade"_s, 5, 0, 3);
    edit(u"appointmentLengthEdit"_s, u"DURACAO"_s, u"&Duração (min.)"_s, 5, 4);
    // The password box is kept so its echo mode can be set, and typed characters are masked. The
    // grid's columns leave PASSWRD out.
    m_passwordEdit = edit(u"passwordEdit"_s, u"PASSWRD"_s, u"Pass&word"_s, 6, 0);
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_activeBox = new controls::DBCheckBox(u"&Activo"_s, this);
    m_activeBox->setObjectName(u"activeBox"_s);
    m_activeBox->setDataSource(m_recordsSource);
    m_activeBox->setDataField(u"ACTIVO"_s);
    boxes->addWidget(m_activeBox, 6, 2);
    // The notes memo spans columns 1–5 below the other boxes and is capped at 60 pixels high.
    m_notesMemo = new controls::DBMemo(this);
    m_notesMemo->setObjectName(u"notesMemo"_s);
    m_notesMemo->setDataSource(m_recordsSource);
    m_notesMemo->setDataField(u"NOTAS"_s);
    m_notesMemo->setMaximumHeight(60);
    auto* notesLabel = new QLabel(u"N&otas"_s, this);
    notesLabel->setBuddy(m_notesMemo);
    boxes->addWidget(notesLabel, 7, 0);
    boxes->addWidget(m_notesMemo, 7, 1, 1, 5);
    m_layout->addLayout(boxes);
    resize(680, 560);
}

// The name is read before the lookup of the rows that name this doctor's code. When attempt
// returns false, the deletion is refused. With no such rows, the plain question decides. Otherwise
// the deletion is always refused, and a yes only makes the doctor inactive.
bool DoctorsEditor::confirmDeletion()
{
    const QString name = m_table.fieldByName(u"NOME"_s).asString();
    data::DataModule::DoctorUse use;
    if (!m_data.attempt([&] { use = m_data.doctorUse(m_table.fieldByName(u"CODIGO"_s).value()); }))
        return false;
    if (!use.any())
        return m_data.dialogs().confirm(u"Deseja apagar o médico «%1» ?"_s.arg(name));
    // use.text() fills %2 with what still refers to the doctor, after the name in %1.
    if (m_data.dialogs().confirm(u"O médico «%1» não pode ser apagado: há %2 em seu nome.\r\r"
                                 u"Deseja torná-lo inactivo? Deixa de aparecer nas listas de médicos, "
                                 u"e o que está em seu nome fica como está."_s.arg(name, use.text())))
        makeInactive();
    // Returning false keeps the row, whether or not the doctor was just made inactive.
    return false;
}

// Enters edit mode only when the row is not already in it, so edits pending in the boxes are kept.
// It then clears ACTIVO and posts. Any failure is left to attempt, and its result is not used
// here.
void DoctorsEditor::makeInactive()
{
    m_data.attempt([this] {
        if (!m_table.isEditing())
            m_table.edit();
        m_table.fieldByName(u"ACTIVO"_s).setAsBoolean(false);
        m_table.post();
    });
}

} // namespace settings
