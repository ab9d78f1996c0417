// Page 3 "Adicional": the upper panel on the patient row, the lower panel's strips and the materials editor.
#include "app/pages/AdditionalPage.h"

#include "app/pages/PageWidgets.h"
#include "controls/DBComboBox.h"
#include "controls/DBMemo.h"
#include "controls/DataSource.h"
#include "data/DataModule.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace app::pages {

namespace {

// A combo box on one field of the source with a fixed list of items, a hint and a focus look; its
// object name "DBComboBox_" plus the field may be replaced by the caller.
controls::DBComboBox* choiceBox(controls::DataSource* source, const QString& field, const QStringList& items,
                                const QString& hint, const controls::Look& look, QWidget* parent)
{
    auto* box = new controls::DBComboBox(parent);
    box->setObjectName(u"DBComboBox_"_s + field);
    box->setDataSource(source);
    box->setDataField(field);
    box->setItems(items);
    setHint(box, hint);
    controls::setFocusLook(box, look);
    return box;
}

// The buddy ties the caption to its field, so the caption's shortcut moves focus to that field.
QLabel* caption(const QString& text, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

// A column of the lower panel: its strip and what stands under it.
QWidget* stripped(QLabel* strip, QWidget* content, QWidget* parent)
{
    // No margins or spacing, so the strip sits flush on its content, which takes all extra height.
    auto* column = new QWidget(parent);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(strip);
    layout->addWidget(content, 1);
    return column;
}

} // namespace

AdditionalPage::AdditionalPage(data::DataModule& data, controls::DataSource* patientSource,
                               controls::DataSource* materialsSource, QWidget* parent)
    : QWidget(parent), m_data(data), m_materials(materialsSource)
{
    setObjectName(u"AdditionalPage"_s);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(4);

    // Upper panel, on the patient row.
    auto* upper = new QFrame(this);
    upper->setFrameShape(QFrame::StyledPanel);
    auto* top = new QGridLayout(upper);
    // The upper panel's fields take the patient look, the materials editor below the white look.
    const controls::Look patientLook = controls::Look::patientField();
    PageEdit* rx =
        boundEdit(patientSource, {u"RXPN"_s, u"Identificação dos Raio X catalogados"_s, true}, patientLook, upper);
    PageEdit* moldes =
        boundEdit(patientSource, {u"MN"_s, u"Identificação dos Moldes catalogados"_s, true}, patientLook, upper);
    m_prosthesisTypeBox = choiceBox(patientSource, u"PROTESE"_s, {u"Fixa"_s, u"Esqueléctica"_s, u"Acrílica"_s},
                                    u"Tipo de Prótese"_s, patientLook, upper);
    m_applianceTypeBox = choiceBox(patientSource, u"APARELHOS"_s, {u"Superior"_s, u"Inferior"_s, u"Ambos"_s},
                                   u"Tipo de Aparelho"_s, patientLook, upper);
    // These names replace the "DBComboBox_" names choiceBox gave.
    m_prosthesisTypeBox->setObjectName(u"prosthesisTypeBox"_s);
    m_applianceTypeBox->setObjectName(u"applianceTypeBox"_s);
    top->addWidget(caption(u"Rx Panorâmico Nº"_s, rx, upper), 0, 0);
    top->addWidget(rx, 0, 1);
    top->addWidget(caption(u"Moldes Nº"_s, moldes, upper), 0, 2);
    top->addWidget(moldes, 0, 3);
    top->addWidget(caption(u"Prótese"_s, m_prosthesisTypeBox, upper), 1, 0);
    top->addWidget(m_prosthesisTypeBox, 1, 1);
    top->addWidget(caption(u"Aparelho"_s, m_applianceTypeBox, upper), 1, 2);
    top->addWidget(m_applianceTypeBox, 1, 3);
    // Columns 1 and 3 hold the fields and share extra width equally; the caption columns keep
    // their natural width.
    top->setColumnStretch(1, 1);
    top->setColumnStretch(3, 1);
    page->addWidget(upper);

    // Lower panel: the statistics items on the left; the actions (materials editor) and the voice note on the right.
    auto* lower = new QWidget(this);
    auto* columns = new QHBoxLayout(lower);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(6);

    // An empty place filled later by hostStatistics; constructing the QVBoxLayout on it installs
    // it, which is what lets hostStatistics reach it through layout().
    m_statisticsPlace = new QWidget(lower);
    m_statisticsPlace->setObjectName(u"statisticsPlace"_s);
    m_statisticsPlace->setMinimumWidth(220);
    new QVBoxLayout(m_statisticsPlace);
    // The left column gets 2 of every 5 pixels of extra width, the right column 3.
    columns->addWidget(stripped(headerStrip(u" Escolha o Item pretendido."_s, lower), m_statisticsPlace, lower), 2);

    auto* right = new QWidget(lower);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(4);
    m_actionsStack = new QStackedWidget(right);
    m_actionsStack->setObjectName(u"actionsStack"_s);
    rightLayout->addWidget(stripped(headerStrip(u" Acções sobre o Item da árvore..."_s, right), m_actionsStack, right),
                           1);
    // Filled later by hostVoicePlayer through the QHBoxLayout installed on it.
    m_voicePlace = new QWidget(right);
    m_voicePlace->setObjectName(u"voicePlace"_s);
    m_voicePlace->setMinimumHeight(36);
    new QHBoxLayout(m_voicePlace);
    rightLayout->addWidget(
        stripped(headerStrip(u" Registo de Voz para o Paciente selecionado...."_s, right), m_voicePlace, right));
    columns->addWidget(right, 3);
    page->addWidget(lower, 1);

    // The materials editor, on the materials table.
    m_materialsPanel = new QWidget(m_actionsStack);
    m_materialsPanel->setObjectName(u"materialsPanel"_s);
    auto* grid = new QGridLayout(m_materialsPanel);
    const controls::Look white = controls::Look::whiteField();
    m_materialNameBox = boundEdit(materialsSource, {u"NOME"_s, u"Nome do Material"_s, false}, white, m_materialsPanel);
    m_materialNameBox->setObjectName(u"materialNameBox"_s);
    PageEdit* ref = boundEdit(materialsSource, {u"REF"_s, u"Referência do Material (do Fabricante)"_s, false}, white,
                              m_materialsPanel);
    auto* descricao = new controls::DBMemo(m_materialsPanel);
    descricao->setObjectName(u"materialDescriptionMemo"_s);
    descricao->setDataSource(materialsSource);
    descricao->setDataField(u"DESCRICAO"_s);
    descricao->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHint(descricao, u"Anotações ( Fornecedor, Delegado, ...)"_s);
    controls::setFocusLook(descricao, white);
    PageEdit* custo = boundEdit(materialsSource, {u"CUSTO"_s, u"Custo do Material"_s, false}, white, m_materialsPanel);
    controls::DBComboBox* custoUnid =
        choiceBox(materialsSource, u"CUSTO_UNID"_s, {u"Unitário"_s, u"Embalagem"_s, u"Quilograma"_s, u"Litro"_s},
                  u"Unidades de Aquisição"_s, white, m_materialsPanel);
    custoUnid->setMaxVisibleItems(6);
    // The same periods serve both the ordered quantity and the consumption.
    const QStringList periods{u"Consulta"_s, u"Semana"_s, u"Mês"_s, u"Trimestre"_s, u"Semestre"_s, u"Ano"_s};
    PageEdit* qme =
        boundEdit(materialsSource, {u"QME"_s, u"Quantidade normalmente Encomendada"_s, false}, white, m_materialsPanel);
    controls::DBComboBox* qmeUnid = choiceBox(materialsSource, u"QME_UNID"_s, periods,
                                              u"Unidade (Temporal, Quant., ...)"_s, white, m_materialsPanel);
    PageEdit* cons =
        boundEdit(materialsSource, {u"CONS"_s, u"Consumo Médio do Material "_s, false}, white, m_materialsPanel);
    controls::DBComboBox* consUnid = choiceBox(materialsSource, u"CONS_UNID"_s, periods,
                                               u"Unidade (Temporal, Quant., ...)"_s, white, m_materialsPanel);
    PageEdit* exames =
        boundEdit(materialsSource, {u"EXAMES"_s, u"Exames em que é utilisado frequentemente..."_s, false}, white,
                  m_materialsPanel);

    // Captions stand in column 0 and fields in columns 1 to 4; the unit captions in column 2 are
    // right-aligned against their boxes.
    grid->addWidget(caption(u"Nome"_s, m_materialNameBox, m_materialsPanel), 0, 0);
    grid->addWidget(m_materialNameBox, 0, 1, 1, 2);
    grid->addWidget(caption(u"Ref."_s, ref, m_materialsPanel), 0, 3);
    grid->addWidget(ref, 0, 4);
    auto* descricaoLabel = caption(u"Descrição"_s, descricao, m_materialsPanel);
    // The description memo is tall, so its caption stays at the top instead of centring beside it.
    descricaoLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(descricaoLabel, 1, 0);
    grid->addWidget(descricao, 1, 1, 1, 4);
    grid->addWidget(caption(u"Custo do material"_s, custo, m_materialsPanel), 2, 0);
    grid->addWidget(custo, 2, 1);
    grid->addWidget(caption(u"Unid."_s, custoUnid, m_materialsPanel), 2, 2, Qt::AlignRight);
    grid->addWidget(custoUnid, 2, 3, 1, 2);
    grid->addWidget(caption(u"Qt. Média Encomendada"_s, qme, m_materialsPanel), 3, 0);
    grid->addWidget(qme, 3, 1);
    grid->addWidget(caption(u"por"_s, qmeUnid, m_materialsPanel), 3, 2, Qt::AlignRight);
    grid->addWidget(qmeUnid, 3, 3, 1, 2);
    grid->addWidget(caption(u"Consumo Médio"_s, cons, m_materialsPanel), 4, 0);
    grid->addWidget(cons, 4, 1);
    grid->addWidget(caption(u"por"_s, consUnid, m_materialsPanel), 4, 2, Qt::AlignRight);
    grid->addWidget(consUnid, 4, 3, 1, 2);
    grid->addWidget(caption(u"Exames em  que é usado"_s, exames, m_materialsPanel), 5, 0);
    grid->addWidget(exames, 5, 1, 1, 4);
    // The description row takes all extra height; columns 1 and 4 take the extra width.
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(4, 1);
    m_actionsStack->addWidget(m_materialsPanel);
}

void AdditionalPage::materialInserted()
{
    // Acts only while the materials dataset is being edited; without a dataset, or outside
    // editing, nothing is set.
    engine::Dataset* materials = m_materials->dataset();
    if (!materials || !materials->isEditing())
        return;
    // NUMMAT is the record count plus one: with 4 records it gets 5.
    m_materials->attempt(
        [materials] { materials->fieldByName(u"NUMMAT"_s).setAsInteger(materials->recordCount() + 1); });
    // The cursor goes to the name so typing starts at the first field of the material.
    m_materialNameBox->setFocus();
}

void AdditionalPage::hostStatistics(QWidget* chooser, QWidget* panel)
{
    // The chooser goes into the left column with no margins, the panel becomes another page of the
    // actions stack.
    m_statisticsPlace->layout()->setContentsMargins(0, 0, 0, 0);
    m_statisticsPlace->layout()->addWidget(chooser);
    m_actionsStack->addWidget(panel);
    // Kept so that showStatisticsPanel can select it.
    m_statisticsPanel = panel;
}

void AdditionalPage::hostVoicePlayer(QWidget* player)
{
    m_voicePlace->layout()->addWidget(player);
}

void AdditionalPage::showStatisticsPanel(bool shown)
{
    // The materials editor comes back when shown is false or when no statistics panel has been
    // hosted.
    m_actionsStack->setCurrentWidget(shown && m_statisticsPanel ? m_statisticsPanel : m_materialsPanel);
}

} // namespace app::pages
