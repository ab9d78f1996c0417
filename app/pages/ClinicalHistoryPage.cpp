// Page 1 "Hist. Clínica": medical treatment, anaesthesia, blood pressure, last dentist, and the questionnaire.
#include "app/pages/ClinicalHistoryPage.h"

#include "app/pages/PageWidgets.h"
#include "controls/DBCheckBox.h"
#include "controls/DBComboBox.h"
#include "controls/DataSource.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace app::pages {

namespace {

// Builds a check box bound to one patient field. The object name "DBCheckBox_" plus the field (for
// R1, "DBCheckBox_R1") lets each box be found by name, and setHint puts the hint in both the tool
// tip and the status bar.
controls::DBCheckBox* checkBox(controls::DataSource* source, const QString& field, const QString& caption,
                               const QString& hint, QWidget* parent)
{
    auto* box = new controls::DBCheckBox(caption, parent);
    box->setObjectName(u"DBCheckBox_"_s + field);
    box->setDataSource(source);
    box->setDataField(field);
    setHint(box, hint);
    return box;
}

// The raised, styled frame that holds each of the page's two panels; the caller gives it its
// layout.
QFrame* panel(QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    return frame;
}

} // namespace

ClinicalHistoryPage::ClinicalHistoryPage(data::DataModule&, controls::DataSource* patientSource, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(u"ClinicalHistoryPage"_s);
    const controls::Look look = controls::Look::patientField();
    // Every text box of the page is made through this lambda. It is bound to patientSource, forced
    // to upper case (the true in the BoxField) and given the same focus look as the blood pressure
    // box.
    auto edit = [&](QWidget* owner, const QString& name, const QString& hint) {
        return boundEdit(patientSource, {name, hint, true}, look, owner);
    };
    auto* page = new QVBoxLayout(this);

    // Upper panel: the clinical history.
    QFrame* upper = panel(this);
    // The grid has four columns: column 0 holds the check boxes and captions, and columns 1 to 3
    // hold the fields. Rows with a single field span it over columns 1 to 3.
    auto* grid = new QGridLayout(upper);
    controls::DBCheckBox* tratamento =
        checkBox(patientSource, u"TRMED"_s, u"Tratamento Médico"_s, u"Está em fase de tratamento médico ?"_s, upper);
    PageEdit* medicamentos = edit(upper, u"MEDIC"_s, u"Medicamentos em uso actual..."_s);
    grid->addWidget(tratamento, 0, 0);
    grid->addWidget(medicamentos, 0, 1, 1, 3);

    PageEdit* medico = edit(upper, u"NOMEMU"_s, u"Nome do Médico da Última Consulta"_s);
    auto* medicoLabel = new QLabel(u"Médico da Última Consulta"_s, upper);
    medicoLabel->setBuddy(medico);
    grid->addWidget(medicoLabel, 1, 0);
    grid->addWidget(medico, 1, 1, 1, 3);

    controls::DBCheckBox* operado = checkBox(patientSource, u"OPERADO"_s, u"Anestesia Geral"_s,
                                             u"Já esteve sob eseito de anestesia geral ?"_s, upper);
    PageEdit* operacoes = edit(upper, u"OPERADOQ"_s, u"Operações com Anestesia Geral"_s);
    auto* operacoesLabel = new QLabel(u"A quê"_s, upper);
    operacoesLabel->setBuddy(operacoes);
    grid->addWidget(operado, 2, 0);
    // The caption "A quê" and its box share one cell spanning columns 1 to 3, so the box starts
    // right after the caption rather than at a column edge.
    auto* operacoesRow = new QHBoxLayout;
    operacoesRow->addWidget(operacoesLabel);
    operacoesRow->addWidget(operacoes, 1);
    grid->addLayout(operacoesRow, 2, 1, 1, 3);

    m_bloodPressureBox = new controls::DBComboBox(upper);
    m_bloodPressureBox->setObjectName(u"bloodPressureBox"_s);
    m_bloodPressureBox->setDataSource(patientSource);
    m_bloodPressureBox->setDataField(u"PA"_s);
    // The three fixed choices offered for PA.
    m_bloodPressureBox->setItems({u"NORMAL"_s, u"BAIXA"_s, u"ALTA"_s});
    setHint(m_bloodPressureBox, u"Pressão Arterial"_s);
    // Given the same focus look as the text boxes; the hepatitis box further down is left without
    // it.
    controls::setFocusLook(m_bloodPressureBox, look);
    auto* pressaoLabel = new QLabel(u"Tipo de Pressão Arterial"_s, upper);
    pressaoLabel->setBuddy(m_bloodPressureBox);
    controls::DBCheckBox* cospe = checkBox(patientSource, u"COSPE"_s, u"Cospe Sangue ?"_s,
                                           u"Na Expectoração alguma vez cuspiu sangue =?"_s, upper);
    controls::DBCheckBox* medo = checkBox(patientSource, u"MEDO"_s, u"Tem medo de vir ao dentista ?"_s,
                                          u"Receia idas ao dentista ? Sim ou Não"_s, upper);
    grid->addWidget(pressaoLabel, 3, 0);
    // The pressure box, the two check boxes and a closing stretch share one row, 20 pixels apart,
    // so they keep to the left of the span instead of being spread across it.
    auto* pressaoRow = new QHBoxLayout;
    pressaoRow->addWidget(m_bloodPressureBox);
    pressaoRow->addSpacing(20);
    pressaoRow->addWidget(cospe);
    pressaoRow->addSpacing(20);
    pressaoRow->addWidget(medo);
    pressaoRow->addStretch(1);
    grid->addLayout(pressaoRow, 3, 1, 1, 3);

    PageEdit* ultimaIda = edit(upper, u"ULTVD"_s, u"Entidade com a qual foi estabelecida Convenção"_s);
    PageEdit* ultimoMedico = edit(upper, u"ULTVDM"_s, u"Nome do Médico da última ida ao Zuvazezo"_s);
    auto* ultimaLabel = new QLabel(u"Última ida ao dentista : "_s, upper);
    ultimaLabel->setBuddy(ultimaIda);
    auto* ultimoMedicoLabel = new QLabel(u"Médico"_s, upper);
    ultimoMedicoLabel->setBuddy(ultimoMedico);
    grid->addWidget(ultimaLabel, 4, 0);
    grid->addWidget(ultimaIda, 4, 1);
    grid->addWidget(ultimoMedicoLabel, 4, 2);
    grid->addWidget(ultimoMedico, 4, 3);
    // Spare width goes to the field columns only, with column 3 taking twice the share of column
    // 1. The caption columns keep their natural width.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 2);
    page->addWidget(upper);

    // Lower panel: the questionnaire in three columns, read row by row.
    QFrame* lower = panel(this);
    auto* questions = new QGridLayout(lower);
    questions->setVerticalSpacing(10);
    const QList<QPair<QString, QString>> items{{u"R1"_s, u"Anticoagulantes"_s},
                                               {u"R2"_s, u"Penicilina"_s},
                                               {u"R3"_s, u"Alérgico a outro Medicamento"_s},
                                               {u"R4"_s, u"Dificuldade em respirar"_s},
                                               {u"R5"_s, u"Desmaia com frequência"_s},
                                               {u"R6"_s, u"Já teve febre Reumática"_s},
                                               {u"R7"_s, u"Sangra ao extraír um dente "_s},
                                               {u"R8"_s, u"Sangra quando se fere"_s},
                                               {u"R9"_s, u"Diabetes"_s},
                                               {u"R10"_s, u"Epilepsia"_s},
                                               {u"R11"_s, u"Sofre do Coração"_s},
                                               {u"R12"_s, u"Sofre do Fígado"_s},
                                               {u"R13"_s, u"Sofre do Estômago"_s},
                                               {u"R14"_s, u"Sofre dos Rins"_s},
                                               {u"R18"_s, u"Toxicodependente"_s},
                                               {u"R16"_s, u"SIDA"_s},
                                               {u"R17"_s, u"Glaucoma"_s}};
    // Boxes are placed row by row, three to a row: index i goes to row i / 3, column i % 3. The 17
    // items fill rows 0 to 4 and the first two places of row 5; for example, i = 16 lands at row
    // 5, column 1.
    for (int i = 0; i < items.size(); ++i) {
        controls::DBCheckBox* box = checkBox(patientSource, items[i].first, items[i].second, u"Sim ou Não"_s, lower);
        // Kept in m_questions in the order of items; questionBox searches this list.
        m_questions.append(box);
        questions->addWidget(box, i / 3, i % 3);
    }
    // The last place of the last row: the hepatitis type, a choice box that keeps the plain look.
    m_hepatitisBox = new controls::DBComboBox(lower);
    m_hepatitisBox->setObjectName(u"hepatitisBox"_s);
    m_hepatitisBox->setDataSource(patientSource);
    m_hepatitisBox->setDataField(u"R15"_s);
    m_hepatitisBox->setItems({u"A"_s, u"B"_s, u"C"_s});
    m_hepatitisBox->setMinimumContentsLength(3);
    setHint(m_hepatitisBox, u"Tipo de hepatite"_s);
    auto* hepatiteLabel = new QLabel(u"Hepatite"_s, lower);
    hepatiteLabel->setBuddy(m_hepatitisBox);
    auto* hepatiteRow = new QHBoxLayout;
    hepatiteRow->setSpacing(8); // the caption clear of its box
    hepatiteRow->addWidget(hepatiteLabel);
    hepatiteRow->addWidget(m_hepatitisBox);
    hepatiteRow->addStretch(1);
    // Row 5, column 2 is the one place the 17 check boxes leave free.
    questions->addLayout(hepatiteRow, 5, 2);
    // Equal stretch makes the three columns share the width evenly, whatever the caption lengths.
    for (int column = 0; column < 3; ++column)
        questions->setColumnStretch(column, 1);
    // Stretch 1 here and none on the upper panel: the upper panel keeps its natural height and the
    // questionnaire takes any extra height.
    page->addWidget(lower, 1);
}

// Linear search by bound field name, returning the first match. R15 is bound to the hepatitis
// combo box rather than a check box, so it gives null like any field not in the list.
controls::DBCheckBox* ClinicalHistoryPage::questionBox(const QString& field) const
{
    for (controls::DBCheckBox* box : m_questions)
        if (box->dataField() == field)
            return box;
    return nullptr;
}

} // namespace app::pages
