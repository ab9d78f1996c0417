// A data grid: a table view over a dataset whose selected row is the dataset's current row.
#pragma once

#include "controls/DataSource.h"
#include "controls/DatasetTableModel.h"
#include "controls/GridColumn.h"

#include <QPointer>
#include <QTableView>
#include <functional>

namespace controls {

class DBGridDelegate;

// Selecting a row moves the dataset there (posting a pending edit first); moving the dataset
// selects its row. Editing a cell puts the dataset into edit mode and writes the field. Keys:
// Insert inserts a row, Down on the last row appends one, Escape cancels the row's edit,
// Ctrl+Delete deletes the current row. An inserted row left untouched is dropped when the focus
// leaves the grid.
class DBGrid : public QTableView {
    Q_OBJECT
public:
    explicit DBGrid(QWidget* parent = nullptr);

    void setDataSource(DataSource* source);
    DataSource* dataSource() const { return m_source; }
    // The columns shown; without any, one per visible field.
    void setColumns(const QList<GridColumn>& columns);
    DatasetTableModel* tableModel() const { return m_model; }
    // The field of a column ("" when none).
    QString fieldName(int column) const;

    // Options.
    void setRowSelect(bool on); // whole rows are selected, not cells
    bool rowSelect() const { return m_rowSelect; }
    void setRowLines(bool on);
    void setColumnLines(bool on);
    void setIndicator(bool on); // the row indicator at the left
    void setTitles(bool on);    // the title row
    void setReadOnly(bool on);  // no editing, inserting or deleting
    bool isReadOnly() const { return m_readOnly; }
    // Asked before Ctrl+Delete deletes; without it, the row is deleted without a question.
    void setDeleteConfirmation(std::function<bool()> confirm) { m_confirmDelete = std::move(confirm); }

    // Deletes the current row (as Ctrl+Delete); false when refused, abandoned or declined.
    bool deleteCurrentRow();
    // Pixel width of a column of the given width in characters (digits), in the grid's font.
    int columnWidthFor(int characters) const;

signals:
    void titleClicked(int column, const QString& fieldName);
    void columnEntered(int column);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    QWidget* openEditor() const;

private:
    void syncCurrent();
    void applyColumns();
    void applyEditing();
    void writeOpenEditor();

    DatasetTableModel* m_model;
    DBGridDelegate* m_delegate;
    QPointer<DataSource> m_source;
    QList<QMetaObject::Connection> m_connections;
    std::function<bool()> m_confirmDelete;
    bool m_rowSelect = false;
    bool m_readOnly = false;
    bool m_syncing = false;
    bool m_widthsFromFields = false; // the column widths were taken from an open dataset's fields
    bool m_committing = false;
    bool m_keepEditor = false;
};

} // namespace controls
