// The reference-table windows: a navigator and a grid over the table, its rows saved as they are left,
// deletions asked first; "Exames" and "Convenções".
#include "settings/ReferenceTableEditor.h"

#include "controls/DBGrid.h"
#include "controls/DBNavigator.h"
#include "controls/DataSource.h"
#include "data/DataModule.h"
#include "data/ReferenceTables.h"
#include "engine/EngineError.h"
#include "platform/Dialogs.h"

#include <QCloseEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace settings {

namespace {

controls::GridColumn column(const QString& field, int width)
{
    controls::GridColumn c(field);
    c.width = width;
    return c;
}

} // namespace

ReferenceTableEditor::ReferenceTableEditor(data::DataModule& data, engine::Table& table, const QString& caption,
                                           const QList<controls::GridColumn>& columns, QWidget* parent)
    : QWidget(parent, Qt::Window), m_data(data), m_table(table)
{
    setWindowTitle(caption);

    m_recordsSource = new controls::DataSource(&table, this);
    m_recordsSource->setObjectName(u"recordsSource"_s);
    m_recordsSource->setErrorReporter([&data](const QString& message) { data.dialogs().message(message); });

    m_navigator = new controls::DBNavigator(this);
    m_navigator->setObjectName(u"navigator"_s);
    m_navigator->setDataSource(m_recordsSource);
    m_navigator->setHints({u"Primeiro registo"_s, u"Registo anterior"_s, u"Próximo registo"_s, u"Último registo"_s,
                           u"Novo registo"_s, u"Apagar registo"_s, u"Editar registo"_s, u"Gravar"_s,
                           u"Cancelar alterações"_s, u"Actualizar"_s});
    m_navigator->setDeleteConfirmation([this] { return confirmDeletion(); });

    m_recordsGrid = new controls::DBGrid(this);
    m_recordsGrid->setObjectName(u"recordsGrid"_s);
    m_recordsGrid->setDataSource(m_recordsSource);
    m_recordsGrid->setColumns(columns);
    m_recordsGrid->setDeleteConfirmation([this] { return confirmDeletion(); });

    m_layout = new QVBoxLayout(this);
    m_layout->addWidget(m_navigator, 0, Qt::AlignLeft);
    m_layout->addWidget(m_recordsGrid, 1);
}

ReferenceTableEditor::~ReferenceTableEditor()
{
    // The controls let go of the table while the window is whole, not while its children go one by one.
    m_recordsSource->setDataset(nullptr);
}

bool ReferenceTableEditor::referenceTablesReady(data::DataModule& data)
{
    const QStringList missing = data::missingReferenceTables(data.database());
    if (missing.isEmpty())
        return true;
    // Made empty, in the sibling product's shape, so that it finds them as it expects if installed later.
    if (!data.dialogs().confirm(
            data::missingReferenceTablesMessage(missing).section(u"\r\r"_s, 0, 1)
            + (missing.size() == 1 ? u"\r\rDeseja criá-la agora, vazia?"_s : u"\r\rDeseja criá-las agora, vazias?"_s)))
        return false;
    return data.makeReferenceTables();
}

void ReferenceTableEditor::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Rows the sibling product added meanwhile are seen at each showing.
    m_data.attempt([this] {
        if (!m_table.isActive())
            m_table.open();
        else if (!m_table.isEditing())
            m_table.refresh();
    });
}

void ReferenceTableEditor::closeEvent(QCloseEvent* event)
{
    if (m_table.isActive() && m_table.isEditing() && !m_data.attempt([this] { m_table.post(); })) {
        event->ignore(); // the row stays in edit mode, as the message said
        return;
    }
    QWidget::closeEvent(event);
}

bool ReferenceTableEditor::confirmDeletion()
{
    return m_data.dialogs().confirm(u"Deseja apagar este registo ?"_s);
}

// ---- "Exames" -----------------------------------------------------------------------------

ProceduresEditor::ProceduresEditor(data::DataModule& data, QWidget* parent)
    : ReferenceTableEditor(data, data.procedureRecords, u"Exames"_s,
                           {column(u"CODIGO"_s, 8), column(u"DESCRICAO"_s, 60)}, parent)
{
    setObjectName(u"ProceduresEditor"_s);
    resize(640, 420);
}

bool ProceduresEditor::confirmDeletion()
{
    return m_data.dialogs().confirm(u"Deseja apagar o exame «%1» ?"_s.arg(m_table.fieldByName(u"CODIGO"_s).asString()));
}

// ---- "Convenções" -------------------------------------------------------------------------

HealthSystemsEditor::HealthSystemsEditor(data::DataModule& data, QWidget* parent)
    : ReferenceTableEditor(data, data.healthSystemRecords, u"Convenções"_s,
                           {column(u"SIGLA"_s, 10), column(u"NOME"_s, 40), column(u"CODIGO"_s, 6)}, parent)
{
    setObjectName(u"HealthSystemsEditor"_s);
    resize(520, 420);
}

bool HealthSystemsEditor::confirmDeletion()
{
    return m_data.dialogs().confirm(
        u"Deseja apagar a convenção «%1» ?"_s.arg(m_table.fieldByName(u"SIGLA"_s).asString()));
}

} // namespace settings
