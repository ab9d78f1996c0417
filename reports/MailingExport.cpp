// The mailing export window: choosing fields and their order, range conditions, and writing the file.
#include "reports/MailingExport.h"

#include "data/DataModule.h"
#include "engine/EngineError.h"
#include "platform/Dialogs.h"
#include "reports/MailingFields.h"
#include "reports/MailingFile.h"
#include "reports/MailingFilter.h"

#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableWidget>

using namespace Qt::StringLiterals;

namespace reports {

namespace {

// Fixed window height for both widths; the examples memo is sized to end 8 pixels above it.
constexpr int windowHeight = 352;
// Number of condition rows in the grid; setConditions reads no more chosen entries than this, so
// any entry past the 37th gets no condition but is still exported as a column.
constexpr int conditionRows = 37;

// The hint serves as both tool tip and status tip. Auto-default is off, so a button that takes
// focus does not become the button Enter presses.
QPushButton* button(const QString& name, const QString& caption, const QString& hint, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setStatusTip(hint);
    b->setAutoDefault(false);
    return b;
}

// Shown read-only in Memo1, one string per line.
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
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint)
    , TableMail(data.database(), u"TableMail"_s, u"Klvid"_s)
    , m_data(data)
{
    setObjectName(u"MailingExport"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(u"Dados para o Ficheiro de Exportação"_s);
    // The widgets must exist first: setWide changes Button1's text and SetButtons reads both
    // lists.
    buildWidgets();

    // Created narrow, on every patient in name order.
    setWide(false);
    TableMail.setIndexFieldNames(u"NOME"_s);
    TableMail.setFiltered(false);
    TableMail.setFilter(QString());
    // The dataset opens only after its index and filter are set, so it starts unrestricted.
    m_data.openDataset(TableMail);
    // Origem is full and Destino empty here, so only ">" and ">>" are enabled.
    SetButtons();
}

MailingExport::~MailingExport() = default;

void MailingExport::buildWidgets()
{
    // List entries and grid rows share this pitch, so grid row n stays level with Destino entry n
    // and the two scroll bars can be matched value for value.
    const int rowHeight = fontMetrics().height() + 4;
    // Makes a labelled list at column x: the label at y 4, the list 144 wide from y 24 down to
    // 308. Extended selection lets several entries be chosen for one move, and the buddy lets the
    // label's shortcut focus the list.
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
    Origem = list(u"Origem"_s, u"Campos disponíveis:"_s, 8);
    Destino = list(u"Destino"_s, u"Campos selecionados..."_s, 200);
    // Every label from mailingLabels() starts as available, in that order.
    for (const QString& label : mailingLabels()) {
        auto* item = new QListWidgetItem(label, Origem);
        item->setSizeHint(QSize(0, rowHeight));
    }

    IncludeBtn = button(u"IncludeBtn"_s, u">"_s, u"Adicionar campo"_s, this);
    IncAllBtn = button(u"IncAllBtn"_s, u">>"_s, u"Adicionar todos"_s, this);
    ExcludeBtn = button(u"ExcludeBtn"_s, u"<"_s, u"Remover campo"_s, this);
    ExAllBtn = button(u"ExAllBtn"_s, u"<<"_s, u"Remover todos"_s, this);
    IncludeBtn->setGeometry(158, 64, 36, 26);
    IncAllBtn->setGeometry(158, 96, 36, 26);
    ExcludeBtn->setGeometry(158, 140, 36, 26);
    ExAllBtn->setGeometry(158, 172, 36, 26);
    ExcludeBtn->setEnabled(false);
    ExAllBtn->setEnabled(false);

    Button1 = button(u"Button1"_s, u"Em que... >>"_s, u"Inserir condições"_s, this);
    OKBtn = button(u"OKBtn"_s, u"Criar..."_s, u"Criar o Ficheiro de Exportação"_s, this);
    CancelBtn = button(u"CancelBtn"_s, u"Cancelar"_s, u"Cancelar..."_s, this);
    Button1->setGeometry(8, 318, 104, 26);
    OKBtn->setGeometry(180, 318, 78, 26);
    CancelBtn->setGeometry(266, 318, 78, 26);
    CancelBtn->setShortcut(QKeySequence(Qt::Key_Escape));

    // The conditions: their rows stand level with the chosen entries.
    Grelha = new QTableWidget(conditionRows, 2, this);
    Grelha->setObjectName(u"Grelha"_s);
    Grelha->setToolTip(u"Condições de selecção"_s);
    Grelha->setStatusTip(u"Condições de selecção"_s);
    Grelha->setHorizontalHeaderLabels({u"entre..."_s, u"e..."_s});
    Grelha->verticalHeader()->hide();
    // Fixed sections keep every grid row at rowHeight whatever the user drags.
    Grelha->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Grelha->verticalHeader()->setDefaultSectionSize(rowHeight);
    Grelha->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Per-item scrolling makes the bar's value a row index, which is the unit followGridScroll
    // hands to Destino's bar.
    Grelha->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // Typing into a cell edits it, as double-clicking or F2 does.
    Grelha->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    Grelha->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The grid starts at narrowWidth, so it is cut off while the window is narrow.
    const int headerHeight = Grelha->horizontalHeader()->sizeHint().height();
    // The top is raised by the header height so the first data row lines up with the lists' top at
    // y 24. Example: header 20 and rows 17 give y 4 and height 20+136+2 = 158, with width
    // 594-352-8 = 234.
    Grelha->setGeometry(narrowWidth, 24 - headerHeight, wideWidth - narrowWidth - 8, headerHeight + 8 * rowHeight + 2);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(u"Memo1"_s);
    Memo1->setReadOnly(true);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // long example lines wrap
    Memo1->setPlainText(examples.join(u'\n'));
    // The memo runs from 8 below the grid to 8 above the window's bottom. For example, with the
    // grid's bottom at 161, memoTop is 169 and the height is 352-8-169 = 175.
    const int memoTop = Grelha->geometry().bottom() + 8;
    Memo1->setGeometry(narrowWidth, memoTop, wideWidth - narrowWidth - 8, windowHeight - 8 - memoTop);

    connect(IncludeBtn, &QPushButton::clicked, this, [this] { IncludeBtnClick(); });
    connect(IncAllBtn, &QPushButton::clicked, this, [this] { IncAllBtnClick(); });
    connect(ExcludeBtn, &QPushButton::clicked, this, [this] { ExcludeBtnClick(); });
    connect(ExAllBtn, &QPushButton::clicked, this, [this] { ExcAllBtnClick(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
    // The two links below keep the grid's rows and Destino's entries scrolled together.
    connect(Grelha->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int row) { followGridScroll(row); });
    connect(Destino->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { followListScroll(); });
}

void MailingExport::setWide(bool wide)
{
    // The height stays fixed. The arrow on Button1 shows which way the next click resizes.
    setFixedSize(wide ? wideWidth : narrowWidth, windowHeight);
    Button1->setText(wide ? u"Em que... <<"_s : u"Em que... >>"_s);
}

// ---- the two lists ------------------------------------------------------------------------

void MailingExport::MoveSelected(QListWidget* from, QListWidget* to)
{
    // Visiting from the last row keeps takeItem from shifting rows not yet visited. As a result
    // the moved entries arrive in reverse order: taking B and D from A, B, C, D appends D, then B.
    for (int row = from->count() - 1; row >= 0; --row)
        if (from->item(row)->isSelected())
            to->addItem(from->takeItem(row));
}

int MailingExport::GetFirstSelection(const QListWidget* list)
{
    // -1 when nothing is selected, including on an empty list.
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->isSelected())
            return row;
    return -1;
}

void MailingExport::SetItem(QListWidget* list, int index)
{
    list->setFocus();
    list->clearSelection();
    if (list->count() > 0) {
        // Clamps the index: -1 gives 0, and 7 in a 5-entry list gives 4. After a move, the old
        // first-selected row now holds the entry that followed the moved ones.
        const int row = index < 0 ? 0 : std::min(index, list->count() - 1);
        list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    }
    // The move changed the counts, so the buttons are refreshed.
    SetButtons();
}

void MailingExport::SetButtons()
{
    const bool available = Origem->count() > 0;
    const bool chosen = Destino->count() > 0;
    IncludeBtn->setEnabled(available);
    IncAllBtn->setEnabled(available);
    ExcludeBtn->setEnabled(chosen);
    ExAllBtn->setEnabled(chosen);
}

void MailingExport::IncludeBtnClick()
{
    // Taken before the move, so the selection lands where the first moved entry was.
    const int index = GetFirstSelection(Origem);
    MoveSelected(Origem, Destino);
    // Only the source list is left showing a selection.
    Destino->clearSelection();
    SetItem(Origem, index);
}

void MailingExport::ExcludeBtnClick()
{
    const int index = GetFirstSelection(Destino);
    MoveSelected(Destino, Origem);
    Origem->clearSelection();
    SetItem(Destino, index);
}

void MailingExport::IncAllBtnClick()
{
    // Taking from the front and appending keeps the entries in their order, unlike MoveSelected.
    while (Origem->count() > 0)
        Destino->addItem(Origem->takeItem(0));
    Destino->clearSelection();
    // Origem is now empty, so SetItem only focuses it and refreshes the buttons.
    SetItem(Origem, 0);
}

void MailingExport::ExcAllBtnClick()
{
    while (Destino->count() > 0)
        Origem->addItem(Destino->takeItem(0));
    Origem->clearSelection();
    SetItem(Destino, 0);
}

// ---- conditions ---------------------------------------------------------------------------

void MailingExport::Button1Click()
{
    // isWide compares the current width with wideWidth.
    setWide(!isWide());
}

void MailingExport::followGridScroll(int firstRow)
{
    // The blocker stops Destino's valueChanged from calling followListScroll and echoing the value
    // back to the grid.
    const QSignalBlocker block(Destino->verticalScrollBar());
    Destino->verticalScrollBar()->setValue(firstRow);
}

void MailingExport::followListScroll()
{
    const QSignalBlocker block(Grelha->verticalScrollBar());
    // Blocked for the same reason, in the other direction.
    Grelha->verticalScrollBar()->setValue(Destino->verticalScrollBar()->value());
}

bool MailingExport::setConditions()
{
    QList<MailingCondition> conditions;
    // Grid row n is the condition for the n-th chosen entry.
    for (int row = 0; row < Destino->count() && row < conditionRows; ++row) {
        // A cell that was never edited has no item and reads as an empty string.
        auto cell = [this, row](int column) { return Grelha->item(row, column) ? Grelha->item(row, column)->text() : QString(); };
        const QString label = Destino->item(row)->text();
        conditions.append({label, mailingFieldOf(label), cell(0), cell(1)});
    }
    // Any EngineError from checking the conditions or building the filter is shown, and false
    // stops the export.
    try {
        checkMailingConditions(conditions, TableMail.info());
        const QString filter = mailingFilterText(conditions);
        // An empty filter text leaves the table unfiltered, as exportTo left it.
        if (!filter.isEmpty()) {
            TableMail.setFilter(filter);
            TableMail.setFiltered(true);
        }
        return true;
    } catch (const engine::EngineError& error) {
        m_data.dialogs().message(error.message());
        return false;
    }
}

// ---- export -------------------------------------------------------------------------------

void MailingExport::CancelBtnClick()
{
    // The window was created with WA_DeleteOnClose, so closing it also destroys it.
    close();
}

void MailingExport::OKBtnClick()
{
    platform::FileDialogOptions options;
    options.fileName = u"Dados"_s;
    options.filter = u"*.txt|*.txt"_s;
    options.defaultExtension = u".txt"_s;
    options.confirmOverwrite = true;
    const std::optional<QString> path = m_data.dialogs().saveFile(options);
    // Without a path the window closes and nothing is written.
    if (!path) {
        close();
        return;
    }
    if (!exportTo(*path))
        return; // the user may correct the conditions and try again
    m_data.dialogs().message(u"Exportação concluída.\rPode tratar os Dados no Word/Excell/Access/..."_s);
    close();
}

bool MailingExport::exportTo(const QString& path)
{
    MailingFile file(path);
    // Shows the path and the file's error, discards the partial file and yields false, so each
    // failure can end with return failed().
    auto failed = [this, &file, &path] {
        m_data.dialogs().message(u"Erro ao escrever o ficheiro «%1»:\r%2"_s.arg(path, file.errorString()));
        file.discard();
        return false;
    };
    if (!file.create())
        return failed();

    QStringList labels;
    QList<engine::Field*> fields;
    // The header line and the fields follow Destino's order. A label whose field is not found
    // leaves a null entry, which is written as an empty value on every line.
    for (int row = 0; row < Destino->count(); ++row) {
        labels.append(Destino->item(row)->text());
        fields.append(TableMail.findField(mailingFieldOf(labels.last())));
    }
    if (!file.writeLine(labels))
        return failed();

    try {
        // Clears any filter left by an earlier attempt before the conditions are applied again.
        TableMail.setFiltered(false);
        TableMail.setFilter(QString());
        // Conditions apply only while the window is wide; when it is narrow, every record is
        // exported even if the grid holds text.
        if (isWide() && !setConditions()) {
            file.discard();
            return false;
        }
        // Counted apart from the walk, so that a walk that stops short or strays cannot pass for a whole export.
        const int selected = TableMail.recordCount();
        int written = 0;
        QStringList values;
        // One line per record, with its values in the header's column order.
        for (TableMail.first(); !TableMail.eof(); TableMail.next()) {
            values.clear();
            for (const engine::Field* field : std::as_const(fields))
                values.append(field ? field->asString() : QString());
            if (!file.writeLine(values))
                return failed();
            ++written;
        }
        // On a mismatch the file is discarded and both counts are reported.
        if (written != selected) {
            file.discard();
            m_data.dialogs().message(u"A exportação não ficou completa: foram lidos %1 dos %2 registos seleccionados.\r"
                                     "O ficheiro «%3» não foi gravado."_s.arg(written).arg(selected).arg(path));
            return false;
        }
    } catch (const engine::EngineError& error) {
        file.discard();
        m_data.dialogs().message(error.message());
        return false;
    }
    // A failure at this last step still discards the file through failed.
    if (!file.finish())
        return failed();
    // Reported after a successful finish; the export still counts as done.
    if (file.lostCharacters())
        m_data.dialogs().message(u"Alguns caracteres dos dados não existem no conjunto de caracteres Windows-1252 "
                                 "e foram escritos como «?»."_s);
    return true;
}

} // namespace reports
