// The mailing export window: choosing fields and their order, range conditions, and writing the file.
#include "mailing/MailingExport.h"

#include "data/DataModule.h"
#include "engine/EngineError.h"
#include "engine/TableReader.h"
#include "mailing/MailingFields.h"
#include "mailing/MailingFile.h"
#include "mailing/MailingFilter.h"
#include "platform/Dialogs.h"

#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableWidget>

using namespace Qt::StringLiterals;

namespace mailing {

namespace {

// The window keeps this height in both widths; the examples box reaches down to 8 pixels above its
// bottom.
constexpr int windowHeight = 352;
// One condition row for each of the 37 mailing labels, so every chosen entry, even with all of
// them chosen, has a row level with it.
constexpr int conditionRows = 37;

QPushButton* button(const QString& name, const QString& caption, const QString& hint, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setStatusTip(hint);
    b->setAutoDefault(false);
    return b;
}

// The hint text shown under the conditions grid in the wide window; it is read-only and nothing in
// the code parses it.
const QStringList examples{
    u"Exemplos:"_s,
    u"- selec. só por sexo Feminino : entre 'F' e 'F'"_s,
    u" selec. Nomes entre A... e C... inclusivé : "_s,
    u"  entre 'A' e 'D'"_s,
    u"- selec. Nomes entre A... e C... exclusivé : "_s,
    u"  entre 'A' e 'C'"_s,
    u"- selec. Nomes entre Ana e Carla exclusivé "_s,
    u":"_s,
    u"  entre 'Ana' e 'Carlos'"_s,
    u"- selec. Data de 1ª Cons. a partir de "_s,
    u"  14-2-1955 : entre '14-2-1955'"_s,
};

} // namespace

MailingExport::MailingExport(data::DataModule& data, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint),
      mailingPatients(data.database(), u"mailingPatients"_s, u"Klvid"_s), m_data(data)
{
    setObjectName(u"MailingExport"_s);
    // Each window deletes itself on closing, so every opening starts with fresh lists and
    // conditions.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(u"Dados para o Ficheiro de Exportação"_s);
    buildWidgets();

    // Created narrow, on every patient in name order.
    setWide(false);
    // Order and filter are set before openDataset, so the view opens already in name order and
    // unfiltered.
    mailingPatients.setIndexFieldNames(u"NOME"_s);
    mailingPatients.setFiltered(false);
    mailingPatients.setFilter(QString());
    m_data.openDataset(mailingPatients);
    // With every label available and none chosen, this enables ">" and ">>" and disables "<" and
    // "<<".
    updateMoveButtons();
}

MailingExport::~MailingExport() = default;

void MailingExport::buildWidgets()
{
    // One row height for list items and grid rows, so the n-th chosen entry and grid row n stay
    // level on screen.
    const int rowHeight = fontMetrics().height() + 4;
    // Both lists share size and top, and each label is the list's buddy for keyboard focus.
    auto list = [this, rowHeight](const QString& name, const QString& caption, int x) {
        auto* label = new QLabel(caption, this);
        label->setGeometry(x, 4, 144, 18);
        auto* l = new QListWidget(this);
        l->setObjectName(name);
        l->setSelectionMode(QAbstractItemView::ExtendedSelection);
        l->setUniformItemSizes(true);
        l->setGeometry(x, 24, 144, 284);
        label->setBuddy(l);
        return l;
    };
    availableFieldsList = list(u"availableFieldsList"_s, u"Campos disponíveis:"_s, 8);
    chosenFieldsList = list(u"chosenFieldsList"_s, u"Campos selecionados..."_s, 200);
    // The available list is filled in table order; the chosen list starts empty.
    for (const QString& label : mailingLabels()) {
        auto* item = new QListWidgetItem(label, availableFieldsList);
        item->setSizeHint(QSize(0, rowHeight));
    }

    includeButton = button(u"includeButton"_s, u">"_s, u"Adicionar campo"_s, this);
    includeAllButton = button(u"includeAllButton"_s, u">>"_s, u"Adicionar todos"_s, this);
    excludeButton = button(u"excludeButton"_s, u"<"_s, u"Remover campo"_s, this);
    excludeAllButton = button(u"excludeAllButton"_s, u"<<"_s, u"Remover todos"_s, this);
    includeButton->setGeometry(158, 64, 36, 26);
    includeAllButton->setGeometry(158, 96, 36, 26);
    excludeButton->setGeometry(158, 140, 36, 26);
    excludeAllButton->setGeometry(158, 172, 36, 26);
    // Nothing is chosen yet, so removing is not offered.
    excludeButton->setEnabled(false);
    excludeAllButton->setEnabled(false);

    conditionsButton = button(u"conditionsButton"_s, u"Em que... >>"_s, u"Inserir condições"_s, this);
    createButton = button(u"createButton"_s, u"Criar..."_s, u"Criar o Ficheiro de Exportação"_s, this);
    cancelButton = button(u"cancelButton"_s, u"Cancelar"_s, u"Cancelar..."_s, this);
    conditionsButton->setGeometry(8, 318, 104, 26);
    createButton->setGeometry(180, 318, 78, 26);
    cancelButton->setGeometry(266, 318, 78, 26);
    // Escape presses Cancel, which closes the window.
    cancelButton->setShortcut(QKeySequence(Qt::Key_Escape));

    // The conditions: their rows stand level with the chosen entries.
    conditionsGrid = new QTableWidget(conditionRows, 2, this);
    conditionsGrid->setObjectName(u"conditionsGrid"_s);
    conditionsGrid->setToolTip(u"Condições de selecção"_s);
    conditionsGrid->setStatusTip(u"Condições de selecção"_s);
    conditionsGrid->setHorizontalHeaderLabels({u"entre..."_s, u"e..."_s});
    conditionsGrid->verticalHeader()->hide();
    conditionsGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    conditionsGrid->verticalHeader()->setDefaultSectionSize(rowHeight);
    conditionsGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    conditionsGrid->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // Typing into a cell edits it, as double-clicking or F2 does.
    conditionsGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                    | QAbstractItemView::AnyKeyPressed);
    conditionsGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    const int headerHeight = conditionsGrid->horizontalHeader()->sizeHint().height();
    // The grid starts at the narrow width, so it lies outside the narrow window and shows only
    // when widened; its top is raised by the header height so its first data row starts at y 24,
    // level with the list's first entry, and eight rows are visible.
    conditionsGrid->setGeometry(narrowWidth, 24 - headerHeight, wideWidth - narrowWidth - 8,
                                headerHeight + 8 * rowHeight + 2);

    examplesText = new QPlainTextEdit(this);
    examplesText->setObjectName(u"examplesText"_s);
    examplesText->setReadOnly(true);
    examplesText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // long example lines wrap
    examplesText->setPlainText(examples.join(u'\n'));
    // The examples box starts 8 pixels under the grid and fills the rest of the wide part.
    const int examplesTop = conditionsGrid->geometry().bottom() + 8;
    examplesText->setGeometry(narrowWidth, examplesTop, wideWidth - narrowWidth - 8, windowHeight - 8 - examplesTop);

    connect(includeButton, &QPushButton::clicked, this, [this] { includeSelected(); });
    connect(includeAllButton, &QPushButton::clicked, this, [this] { includeAll(); });
    connect(excludeButton, &QPushButton::clicked, this, [this] { excludeSelected(); });
    connect(excludeAllButton, &QPushButton::clicked, this, [this] { excludeAll(); });
    connect(conditionsButton, &QPushButton::clicked, this, [this] { toggleConditions(); });
    connect(createButton, &QPushButton::clicked, this, [this] { createFile(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { cancel(); });
    // Both widgets scroll per item with equal row heights, so either scrollbar's value is the
    // first visible row index in both.
    connect(conditionsGrid->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int row) { followGridScroll(row); });
    connect(chosenFieldsList->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { followListScroll(); });
}

void MailingExport::setWide(bool wide)
{
    // Width alone records the mode; isWide reads it back, so no separate flag can disagree with
    // what is shown.
    setFixedSize(wide ? wideWidth : narrowWidth, windowHeight);
    conditionsButton->setText(wide ? u"Em que... <<"_s : u"Em que... >>"_s);
}

// ---- the two lists ------------------------------------------------------------------------

void MailingExport::moveSelected(QListWidget* from, QListWidget* to)
{
    // Walking from the last row keeps takeItem from shifting rows still to be visited; the
    // destination receives them reversed, so selected rows 1 and 3 arrive as 3 then 1.
    for (int row = from->count() - 1; row >= 0; --row)
        if (from->item(row)->isSelected())
            to->addItem(from->takeItem(row));
}

int MailingExport::firstSelectedRow(const QListWidget* list)
{
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->isSelected())
            return row;
    // -1 when nothing is selected, which selectEntry turns into the first entry.
    return -1;
}

void MailingExport::selectEntry(QListWidget* list, int index)
{
    list->setFocus();
    list->clearSelection();
    if (list->count() > 0) {
        // Example: an old first selection at row 4 in a list now holding 3 entries selects row 2;
        // -1 selects row 0. The entry that moved into the vacated row gets selected, so repeated
        // presses walk down the list.
        const int row = index < 0 ? 0 : std::min(index, list->count() - 1);
        list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    }
    // Called after every move, so the buttons always follow the two lists' counts.
    updateMoveButtons();
}

void MailingExport::updateMoveButtons()
{
    const bool available = availableFieldsList->count() > 0;
    const bool chosen = chosenFieldsList->count() > 0;
    includeButton->setEnabled(available);
    includeAllButton->setEnabled(available);
    excludeButton->setEnabled(chosen);
    excludeAllButton->setEnabled(chosen);
}

void MailingExport::includeSelected()
{
    const int index = firstSelectedRow(availableFieldsList);
    moveSelected(availableFieldsList, chosenFieldsList);
    // Moved entries lose their selection, so a following "<" does not send them straight back.
    chosenFieldsList->clearSelection();
    selectEntry(availableFieldsList, index);
}

void MailingExport::excludeSelected()
{
    const int index = firstSelectedRow(chosenFieldsList);
    moveSelected(chosenFieldsList, availableFieldsList);
    availableFieldsList->clearSelection();
    selectEntry(chosenFieldsList, index);
}

void MailingExport::includeAll()
{
    // Taking row 0 each time keeps the original order, unlike moveSelected.
    while (availableFieldsList->count() > 0)
        chosenFieldsList->addItem(availableFieldsList->takeItem(0));
    chosenFieldsList->clearSelection();
    selectEntry(availableFieldsList, 0);
}

void MailingExport::excludeAll()
{
    while (chosenFieldsList->count() > 0)
        availableFieldsList->addItem(chosenFieldsList->takeItem(0));
    availableFieldsList->clearSelection();
    selectEntry(chosenFieldsList, 0);
}

// ---- conditions ---------------------------------------------------------------------------

void MailingExport::toggleConditions()
{
    setWide(!isWide());
}

void MailingExport::followGridScroll(int firstRow)
{
    // The blocker stops the list's valueChanged from calling followListScroll back, which would
    // otherwise bounce between the two scrollbars.
    const QSignalBlocker block(chosenFieldsList->verticalScrollBar());
    chosenFieldsList->verticalScrollBar()->setValue(firstRow);
}

void MailingExport::followListScroll()
{
    const QSignalBlocker block(conditionsGrid->verticalScrollBar());
    conditionsGrid->verticalScrollBar()->setValue(chosenFieldsList->verticalScrollBar()->value());
}

bool MailingExport::setConditions()
{
    QList<MailingCondition> conditions;
    // Chosen entry n is paired with grid row n; empty rows are passed on too and left to
    // checkMailingConditions.
    for (int row = 0; row < chosenFieldsList->count() && row < conditionRows; ++row) {
        auto cell = [this, row](int column) {
            // A cell never edited has no item and reads as an empty string.
            return conditionsGrid->item(row, column) ? conditionsGrid->item(row, column)->text() : QString();
        };
        const QString label = chosenFieldsList->item(row)->text();
        conditions.append({label, mailingFieldOf(label), cell(0), cell(1)});
    }
    try {
        checkMailingConditions(conditions, mailingPatients.info());
        const QString filter = mailingFilterText(conditions);
        // Only a non-empty filter is applied; otherwise the view stays unfiltered, as exportTo
        // left it.
        if (!filter.isEmpty()) {
            mailingPatients.setFilter(filter);
            mailingPatients.setFiltered(true);
        }
        return true;
    } catch (const engine::EngineError& error) {
        // The error is shown with its details and false makes exportTo discard the file, leaving
        // the window open for corrections.
        m_data.dialogs().detailedMessage(error.message(), error.details());
        return false;
    }
}

// ---- export -------------------------------------------------------------------------------

void MailingExport::cancel()
{
    close();
}

void MailingExport::createFile()
{
    platform::FileDialogOptions options;
    options.fileName = u"Dados"_s;
    options.filter = u"*.txt|*.txt"_s;
    options.defaultExtension = u".txt"_s;
    options.confirmOverwrite = true;
    // A dismissed dialog closes the window without exporting anything.
    const std::optional<QString> path = m_data.dialogs().saveFile(options);
    if (!path) {
        close();
        return;
    }
    // On success the completion message is shown and the window closes.
    if (!exportTo(*path))
        return; // the user may correct the conditions and try again
    m_data.dialogs().message(u"Exportação concluída.\rPode tratar os Dados no Word/Excell/Access/..."_s);
    close();
}

bool MailingExport::exportTo(const QString& path)
{
    MailingFile file(path);
    // Every write failure shows the path and the file's error, discards the partial file and
    // returns false.
    auto failed = [this, &file, &path] {
        m_data.dialogs().message(u"Erro ao escrever o ficheiro «%1»:\r%2"_s.arg(path, file.errorString()));
        file.discard();
        return false;
    };
    if (!file.create())
        return failed();

    QStringList labels;
    QStringList fields;
    for (int row = 0; row < chosenFieldsList->count(); ++row) {
        labels.append(chosenFieldsList->item(row)->text());
        fields.append(mailingFieldOf(labels.last()));
    }
    // The first line names each column with its label, in the chosen order.
    if (!file.writeLine(labels))
        return failed();

    try {
        // The filter is cleared first, so one from an earlier failed attempt does not carry over;
        // a narrow window exports every patient and ignores the grid.
        mailingPatients.setFiltered(false);
        mailingPatients.setFilter(QString());
        if (isWide() && !setConditions()) {
            file.discard();
            return false;
        }
        // Counted apart from the walk, so that a walk that stops short or strays cannot pass for a whole export.
        const int selected = mailingPatients.recordCount();
        // The rows are read once, in one pass of their own: the window's table keeps no page of them.
        engine::TableReader rows(m_data.database(), mailingPatients.info(), fields, mailingPatients.indexFieldNames(),
                                 mailingPatients.isFiltered() ? mailingPatients.filter() : QString());
        // Counts data lines only; the header line is not included.
        int written = 0;
        QStringList values;
        while (rows.next()) {
            values.clear();
            for (int i = 0; i < fields.size(); ++i)
                values.append(rows.text(i));
            if (!file.writeLine(values))
                return failed();
            ++written;
        }
        // Example: 120 records selected but 118 read, so the file is discarded and the message
        // reports 118 of 120.
        if (written != selected) {
            file.discard();
            m_data.dialogs().message(u"A exportação não ficou completa: foram lidos %1 dos %2 registos seleccionados.\r"
                                     "O ficheiro «%3» não foi gravado."_s.arg(written)
                                         .arg(selected)
                                         .arg(path));
            return false;
        }
    } catch (const engine::EngineError& error) {
        file.discard();
        m_data.dialogs().detailedMessage(error.message(), error.details());
        return false;
    }
    // The file is finished only after the count check passes, so an incomplete walk never produces
    // a finished file.
    if (!file.finish())
        return failed();
    // Replaced characters only bring a warning; the export still counts as done.
    if (file.lostCharacters())
        m_data.dialogs().message(u"Alguns caracteres dos dados não existem no conjunto de caracteres Windows-1252 "
                                 "e foram escritos como «?»."_s);
    return true;
}

} // namespace mailing
