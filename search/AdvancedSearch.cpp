// The advanced search window: part-of-name search with its match list and "Próximo", and file-number search.
#include "search/AdvancedSearch.h"

#include "controls/Colors.h"
#include "data/DataModule.h"
#include "engine/EngineError.h"
#include "platform/Dialogs.h"
#include "search/QuickSearch.h"
#include "search/UpperCaseEdit.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>

using namespace Qt::StringLiterals;

namespace search {

namespace {

// Shown as the application title while a not-found message is up; notFound puts the earlier title
// back afterwards.
const QString MessageTitle = u"Mensagem de Aviso..."_s;

// Return is the main keyboard's key and Enter the keypad's; both start a search.
bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Sets the box's base colour and keeps its text black. fieldEntered and fieldLeft switch between
// the two backgrounds, and the constructor starts both boxes with the one fieldLeft uses.
void paint(QLineEdit* field, quint32 background)
{
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, controls::colorFromBgr(background));
    palette.setColor(QPalette::Text, Qt::black);
    field->setPalette(palette);
}

} // namespace

// The match list gets MaxMatches + 1 slots, all 0: 5,000 file numbers fit, and the 0 that ends the
// list still fits after them.
AdvancedSearch::AdvancedSearch(data::DataModule& data, std::function<void()> refreshCurrentPatient, QWidget* parent)
    : QWidget(parent, Qt::Window), m_data(data), m_refreshCurrentPatient(std::move(refreshCurrentPatient)),
      m_matches(MaxMatches + 1, 0)
{
    setObjectName(u"AdvancedSearch"_s);
    setWindowTitle(u"Pesquisa de Paciente (n.º de ficha ou parte do nome)"_s);
    setToolTip(u"Enter para Pesquisar, Esc para Saír"_s);
    setStatusTip(toolTip());
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, controls::colorFromBgr(16767152));
    setPalette(background);
    resize(460, 110);

    m_nameBox = new UpperCaseEdit(this);
    m_nameBox->setObjectName(u"nameBox"_s);
    m_nameBox->setToolTip(u"Qualquer parte do Apelido/Nome"_s);
    m_nameBox->setStatusTip(m_nameBox->toolTip());
    m_fileNumberBox = new QLineEdit(this);
    m_fileNumberBox->setObjectName(u"fileNumberBox"_s);
    m_fileNumberBox->setToolTip(u"Pesquisa por Nº. de Ficha"_s);
    m_fileNumberBox->setStatusTip(m_fileNumberBox->toolTip());
    m_fileNumberBox->setMaximumWidth(110);
    m_nameLabel = new QLabel(u"Parte do Nome"_s, this);
    m_nameLabel->setObjectName(u"nameLabel"_s);
    m_nameLabel->setBuddy(m_nameBox);
    m_fileNumberLabel = new QLabel(u"Nº de Ficha"_s, this);
    m_fileNumberLabel->setObjectName(u"fileNumberLabel"_s);
    m_fileNumberLabel->setBuddy(m_fileNumberBox);
    m_nextButton = new QPushButton(style()->standardIcon(QStyle::SP_ArrowRight), u"Próximo"_s, this);
    m_nextButton->setObjectName(u"nextButton"_s);
    m_nextButton->setToolTip(u"Continuar a procurar"_s);
    m_nextButton->setStatusTip(m_nextButton->toolTip());
    m_nextButton->setAutoDefault(false);
    m_nextButton->setEnabled(false);
    for (QLineEdit* field : {static_cast<QLineEdit*>(m_nameBox), m_fileNumberBox})
        paint(field, 16777215);

    auto* layout = new QGridLayout(this);
    layout->addWidget(m_nameLabel, 0, 0);
    layout->addWidget(m_fileNumberLabel, 0, 1);
    layout->addWidget(m_nameBox, 1, 0);
    layout->addWidget(m_fileNumberBox, 1, 1);
    layout->addWidget(m_nextButton, 1, 2);
    layout->setColumnStretch(0, 1);
    layout->setRowStretch(2, 1);

    connect(m_nextButton, &QPushButton::clicked, this, &AdvancedSearch::showNextMatch);
    for (QWidget* widget : std::initializer_list<QWidget*>{m_nameBox, m_fileNumberBox, m_nextButton})
        widget->installEventFilter(this);

    // The stored position and size of window 33.
    if (const std::optional<data::WindowPosition> position = data.readWindowPosition(WindowId)) {
        move(position->left, position->top);
        resize(position->width, position->height);
    }
}

// The boxes lose the focus while they are destroyed: the filter goes first, so that it never treats a
// half-destroyed box as a line edit.
AdvancedSearch::~AdvancedSearch()
{
    for (QWidget* widget : std::initializer_list<QWidget*>{m_nameBox, m_fileNumberBox, m_nextButton})
        widget->removeEventFilter(this);
}

void AdvancedSearch::notFound(const QString& text)
{
    // The application title is swapped for MessageTitle only while the message shows; the scope
    // guard restores it even when the message call throws.
    platform::Dialogs& dialogs = m_data.dialogs();
    const QString title = dialogs.applicationTitle();
    const auto restore = qScopeGuard([&] { dialogs.setApplicationTitle(title); });
    dialogs.setApplicationTitle(MessageTitle);
    dialogs.message(text);
}

void AdvancedSearch::clearMatches()
{
    // Emptying the first slot is enough, because the list ends at its first 0: showNextMatch then
    // finds nothing, stays on slot 0 and disables Próximo.
    m_cursor = 0;
    m_matches[0] = 0;
}

void AdvancedSearch::searchByName()
{
    const QString text = m_nameBox->text();
    m_cursor = 0;
    QList<QVariantList> rows;
    // The patients whose name holds the text as a run of characters, case included, in file-number
    // order, at most 5,000 of them. Filtering in the statement keeps the search fast on large tables.
    const bool read = text.isEmpty() || m_data.attempt([&] {
        engine::Connection& database = m_data.database();
        const engine::Backend& backend = database.backend();
        const engine::BoundSql holds = backend.contains(backend.quoteIdentifier(u"NOME"_s), text);
        engine::BackendStatement& statement = database.prepared(
            engine::plainSql(u"SELECT "_s + backend.quoteIdentifier(u"NF"_s) + u" FROM "_s
                             + backend.quoteIdentifier(u"KLVID"_s) + u" WHERE "_s)
            + holds
            + engine::plainSql(u" ORDER BY "_s + backend.quoteIdentifier(u"NF"_s) + backend.limitClause(MaxMatches)));
        // Rows are only gathered here. The match list is written after the read has succeeded, so
        // a failing statement leaves the list as it was.
        while (statement.next())
            rows.append({statement.value(0)});
    });
    if (!read)
        return;
    // A file number of 0 is skipped, since 0 ends the list. Example: rows 12, 0, 40 give slots 12,
    // 40, 0 and m_cursor 2, which enables Próximo.
    for (const QVariantList& row : std::as_const(rows))
        if (const qint64 number = row.value(0).toLongLong(); number != 0)
            m_matches[m_cursor++] = number;
    // With the statement limited to MaxMatches rows, this terminator lands at slot MaxMatches at
    // the furthest.
    m_matches[m_cursor] = 0;
    // Only two or more matches turn Próximo on; fewer leave its state unchanged.
    if (m_cursor >= 2)
        m_nextButton->setEnabled(true);
    m_cursor = 0;

    if (m_matches[0] != 0) {
        engine::Table& patients = m_data.patients;
        m_data.attempt([&] {
            // The patients are put in file-number order unless they already are, by the NF field
            // names with no index name set. Then the first match becomes the current patient.
            if (patients.indexFieldNames() != u"NF" || !patients.indexName().isEmpty())
                patients.setIndexFieldNames(u"NF"_s);
            patients.locate(u"NF"_s, m_matches[0]);
        });
        return;
    }
    // Nothing matched: the message shows, and Próximo goes off only when the patient table is open
    // and empty.
    notFound(u"Paciente Não Encontrado !"_s);
    if (m_data.patients.isActive() && m_data.patients.isEmpty())
        m_nextButton->setEnabled(false);
}

void AdvancedSearch::showNextMatch()
{
    // The cursor moves past the current match unless it already sits on the ending 0. Example:
    // with list 12, 40, 77, 0 and cursor 0, two clicks locate 40 and then 77; the second click
    // disables Próximo because slot 3 holds 0.
    if (m_matches[m_cursor] != 0)
        ++m_cursor;
    const qint64 number = m_matches[m_cursor];
    if (number != 0)
        m_data.attempt([&] { m_data.patients.locate(u"NF"_s, number); });
    // When number is 0 the test stops there, so slot m_cursor + 1 is never read past the
    // terminator. At slot MaxMatches that slot would lie outside the list.
    if (number == 0 || m_matches[m_cursor + 1] == 0)
        m_nextButton->setEnabled(false);
    if (m_refreshCurrentPatient)
        m_refreshCurrentPatient();
}

void AdvancedSearch::searchByFileNumber()
{
    // A file-number search abandons any name search: the name box is emptied and Próximo is turned
    // off.
    m_nameBox->clear();
    m_nextButton->setEnabled(false);
    engine::Table& patients = m_data.patients;
    // The current order, by field names or by index name, is saved so that it can be restored
    // afterwards.
    const QString orderFields = patients.indexFieldNames();
    const QString orderIndex = patients.indexName();
    bool found = false;
    const bool searched = m_data.attempt([&] {
        // findKey is given one value, looked up with the order set to NF.
        patients.setIndexFieldNames(u"NF"_s);
        // Text that is not a whole number is refused by the field with its invalid-value error.
        found = patients.findKey({m_fileNumberBox->text().trimmed()});
    });
    // Only a search that ran and missed shows the not-found message. When attempt fails, found
    // stays false, but searched is false too.
    if (searched && !found) {
        notFound(u"PACIENTE NÃO ENCONTRADO !"_s);
        m_nextButton->setEnabled(false);
    }
    // The order comes back, on the same row, whether or not the number was found or accepted.
    m_data.attempt([&] {
        if (!orderIndex.isEmpty())
            patients.setIndexName(orderIndex);
        else
            patients.setIndexFieldNames(orderFields);
    });
}

void AdvancedSearch::clearSearch()
{
    // Called on every hide made by the program. The quick search window is reached through a
    // QPointer, which is null once that window is destroyed.
    m_nextButton->setEnabled(false);
    m_nameBox->clear();
    m_fileNumberBox->clear();
    if (m_quick)
        m_quick->hide();
}

void AdvancedSearch::fieldEntered(QLineEdit* field)
{
    paint(field, 65535);
}

void AdvancedSearch::fieldLeft(QLineEdit* field)
{
    paint(field, 16777215);
    // Leaving either box empties the file-number box, so a number never stays behind after the
    // focus moves on.
    m_fileNumberBox->clear();
}

void AdvancedSearch::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Spontaneous hides come from the window system, such as minimising. Only hides made by the
    // program, through hide() or close(), reset the search.
    if (!event->spontaneous())
        clearSearch();
}

bool AdvancedSearch::eventFilter(QObject* watched, QEvent* event)
{
    const bool field = watched == m_nameBox || watched == m_fileNumberBox;
    // Focus events of the two boxes are only watched: returning false lets each box handle them as
    // well.
    if (field && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // A message box or another window taking the focus for a while is not leaving the field.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Entering always recolours the box. Leaving counts only for other reasons, so the field
        // keeps its colour and content across a message box.
        if (event->type() == QEvent::FocusIn)
            fieldEntered(static_cast<QLineEdit*>(watched));
        else if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            fieldLeft(static_cast<QLineEdit*>(watched));
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (watched == m_nameBox) {
        // Any key typed here empties the match list.
        if (!key->text().isEmpty())
            clearMatches();
        if (key->key() == Qt::Key_Escape) {
            hide();
            return true;
        }
        // Enter with text in the box searches and refreshes the main window on the first match. On
        // an empty box it moves the focus to the file-number box with the tab reason, so fieldLeft
        // runs for the name box.
        if (isEnter(key->key())) {
            if (!m_nameBox->text().isEmpty()) {
                searchByName();
                if (m_refreshCurrentPatient)
                    m_refreshCurrentPatient();
            } else {
                m_fileNumberBox->setFocus(Qt::TabFocusReason);
            }
            return true;
        }
    } else if (watched == m_fileNumberBox) {
        if (key->key() == Qt::Key_Escape) {
            hide();
            return true;
        }
        // Enter in the file-number box searches by number; the main window is not refreshed from
        // here.
        if (isEnter(key->key())) {
            searchByFileNumber();
            return true;
        }
    } else if (watched == m_nextButton && key->key() == Qt::Key_Escape) {
        hide();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace search
