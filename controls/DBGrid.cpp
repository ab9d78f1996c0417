// The data grid: keeps the view's current row and the dataset's current row together.
#include "controls/DBGrid.h"

#include "controls/DBGridDelegate.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScopedValueRollback>

namespace controls {

namespace {
constexpr int cellPadding = 6;
}

DBGrid::DBGrid(QWidget* parent)
    : QTableView(parent), m_model(new DatasetTableModel(this)), m_delegate(new DBGridDelegate(this))
{
    setModel(m_model);
    setItemDelegate(m_delegate);
    setShowGrid(false); // lines are drawn by the delegate, each kind on its own
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setTabKeyNavigation(true);
    setWordWrap(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    verticalHeader()->setFixedWidth(fontMetrics().averageCharWidth() * 2 + cellPadding);
    verticalHeader()->setHighlightSections(false);
    verticalHeader()->setSectionsClickable(false);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { emit titleClicked(column, fieldName(column)); });
    // Rows that went in or out move the view's current cell; it is put back on the dataset's row.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        applyColumns();
        syncCurrent();
    });
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &DBGrid::syncCurrent);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &DBGrid::syncCurrent);
    applyEditing();
}

void DBGrid::setDataSource(DataSource* source)
{
    for (const QMetaObject::Connection& connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_source = source;
    m_model->setDataSource(source);
    if (source) {
        // Connected after the model, so the model has the new rows when the grid follows.
        m_connections << connect(source, &DataSource::currentChanged, this, &DBGrid::syncCurrent)
                      << connect(source, &DataSource::stateChanged, this, &DBGrid::syncCurrent)
                      << connect(source, &DataSource::rowsChanged, this, &DBGrid::syncCurrent)
                      << connect(source, &DataSource::datasetChanged, this, &DBGrid::syncCurrent)
                      << connect(source, &DataSource::updateRecordRequested, this, &DBGrid::writeOpenEditor);
    }
    applyEditing();
    syncCurrent();
}

void DBGrid::setColumns(const QList<GridColumn>& columns)
{
    m_model->setColumns(columns);
    applyColumns();
}

QString DBGrid::fieldName(int column) const
{
    return column >= 0 && column < m_model->columnCount() ? m_model->column(column).fieldName : QString();
}

int DBGrid::columnWidthFor(int characters) const
{
    // Character widths count digits: a date or an amount of that many characters fits.
    const int character = std::max(fontMetrics().averageCharWidth(), fontMetrics().horizontalAdvance(u'0'));
    return characters * character + cellPadding;
}

void DBGrid::applyColumns()
{
    m_widthsFromFields = m_source && m_source->isActive();
    for (int column = 0; column < m_model->columnCount(); ++column) {
        const GridColumn& columnDef = m_model->column(column);
        int width = columnWidthFor(m_model->widthInCharacters(column));
        if (columnDef.width <= 0) // a width of its own is kept; one from the field makes room for the title
            width = std::max(width, fontMetrics().horizontalAdvance(m_model->title(column)) + cellPadding);
        setColumnWidth(column, width);
        setColumnHidden(column, !columnDef.visible);
    }
}

void DBGrid::applyEditing()
{
    setEditTriggers(m_readOnly ? QAbstractItemView::NoEditTriggers
                               : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                     | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    m_model->setReadOnly(m_readOnly);
}

void DBGrid::setRowSelect(bool on)
{
    m_rowSelect = on;
    setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    syncCurrent();
}

void DBGrid::setRowLines(bool on)
{
    m_delegate->setRowLines(on);
    viewport()->update();
}

void DBGrid::setColumnLines(bool on)
{
    m_delegate->setColumnLines(on);
    viewport()->update();
}

void DBGrid::setIndicator(bool on)
{
    verticalHeader()->setVisible(on);
}

void DBGrid::setTitles(bool on)
{
    horizontalHeader()->setVisible(on);
}

void DBGrid::setReadOnly(bool on)
{
    m_readOnly = on;
    applyEditing();
}

QWidget* DBGrid::openEditor() const
{
    const QModelIndex index = currentIndex();
    if (!index.isValid() || state() != QAbstractItemView::EditingState)
        return nullptr;
    QWidget* focus = QApplication::focusWidget();
    for (QWidget* w = focus; w; w = w->parentWidget())
        if (w->parentWidget() == viewport())
            return w;
    // The editor may not hold the focus (a dialog is up): the editor is the viewport's child that
    // covers the current cell.
    const QRect cell = visualRect(index);
    for (QObject* child : viewport()->children())
        if (auto* widget = qobject_cast<QWidget*>(child);
            widget && widget->isVisible() && widget->geometry().intersects(cell))
            return widget;
    return nullptr;
}

void DBGrid::syncCurrent()
{
    if (m_syncing)
        return;
    const QScopedValueRollback guard(m_syncing, true);
    // Opened without a change of rows (none before, none now): the widths its fields give, once.
    if (!m_widthsFromFields && m_source && m_source->isActive())
        applyColumns();
    const int row = m_model->currentModelRow();
    if (row < 0) {
        selectionModel()->clearCurrentIndex();
        selectionModel()->clearSelection();
        return;
    }
    int column = currentIndex().isValid() ? currentIndex().column() : 0;
    while (column < m_model->columnCount() - 1 && isColumnHidden(column))
        ++column;
    const QModelIndex target = m_model->index(row, column);
    if (target.row() != currentIndex().row()) {
        // An editor of another row was written before the dataset moved; it is not written again.
        if (QWidget* editor = openEditor())
            QAbstractItemView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
    QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::ClearAndSelect;
    if (m_rowSelect)
        flags |= QItemSelectionModel::Rows;
    selectionModel()->setCurrentIndex(target, flags);
    scrollTo(target);
}

void DBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous); // writes an editor left open on previous
    if (m_syncing || m_model->isFollowingDataset())
        return;
    if (m_keepEditor) {
        // The cell's value was refused: stay on the row being edited.
        m_keepEditor = false;
        syncCurrent();
        return;
    }
    if (current.isValid() && current.row() != previous.row())
        m_model->moveToRow(current.row());
    syncCurrent();
    if (current.isValid() && current.column() != previous.column())
        emit columnEntered(current.column());
}

void DBGrid::commitData(QWidget* editor)
{
    // While rows go in or out under it (an insertion cancelled, rows re-read), an open editor's text
    // belongs to a row that is going: it is dropped, never written into the row that takes its place.
    if (m_committing || m_model->isFollowingDataset())
        return;
    const QScopedValueRollback guard(m_committing, true);
    QTableView::commitData(editor);
    m_keepEditor = m_delegate->lastWriteFailed();
}

void DBGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // While a write is under way (its error may be on screen) and after a refused one, the
    // editor stays open with what was typed.
    if (m_committing)
        return;
    if (m_keepEditor && hint != QAbstractItemDelegate::RevertModelCache) {
        editor->setFocus();
        return;
    }
    m_keepEditor = false;
    QTableView::closeEditor(editor, hint);
}

void DBGrid::writeOpenEditor()
{
    // A post or a move of the dataset asks for what the open cell holds; a refusal stops it.
    QWidget* editor = openEditor();
    if (!editor || m_committing)
        return;
    const QScopedValueRollback guard(m_committing, true);
    const auto [value, role] = m_delegate->editorValue(editor, currentIndex());
    m_model->writeCell(currentIndex(), value, role);
}

bool DBGrid::deleteCurrentRow()
{
    if (m_readOnly || !m_source || !m_source->canModify())
        return false;
    if (m_confirmDelete && !m_confirmDelete())
        return false;
    engine::Dataset* dataset = m_source->dataset();
    return m_source->attempt([dataset] { dataset->remove(); });
}

void DBGrid::keyPressEvent(QKeyEvent* event)
{
    const bool editable = !m_readOnly && m_source && m_source->canModify();
    engine::Dataset* dataset = m_source && m_source->isActive() ? m_source->dataset() : nullptr;
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::ControlModifier) {
        deleteCurrentRow();
        event->accept();
        return;
    }
    if (dataset && editable && event->key() == Qt::Key_Insert && event->modifiers() == Qt::NoModifier) {
        m_source->attempt([dataset] { dataset->insert(); });
        event->accept();
        return;
    }
    if (dataset && editable && event->key() == Qt::Key_Down && event->modifiers() == Qt::NoModifier
        && currentIndex().row() == m_model->rowCount() - 1
        && !(dataset->state() == engine::DatasetState::Insert && !dataset->isModified())) {
        m_source->attempt([dataset] { dataset->append(); });
        event->accept();
        return;
    }
    if (dataset && event->key() == Qt::Key_Escape && dataset->isEditing()) {
        m_source->attempt([dataset] { dataset->cancel(); });
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void DBGrid::focusOutEvent(QFocusEvent* event)
{
    QTableView::focusOutEvent(event);
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    if (QWidget* focus = QApplication::focusWidget(); focus && isAncestorOf(focus))
        return; // into a cell editor
    if (m_source && m_source->state() == engine::DatasetState::Insert && !m_source->dataset()->isModified()) {
        engine::Dataset* dataset = m_source->dataset();
        m_source->attempt([dataset] { dataset->cancel(); });
    }
}

} // namespace controls
