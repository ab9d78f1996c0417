// Cell painting and editing of the data grid: row and column lines, masked editors, lookup drop-downs.
#pragma once

#include <QStyledItemDelegate>

namespace controls {

class DatasetTableModel;

class DBGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit DBGridDelegate(QObject* parent = nullptr);

    void setRowLines(bool on) { m_rowLines = on; }
    void setColumnLines(bool on) { m_columnLines = on; }
    bool rowLines() const { return m_rowLines; }
    bool columnLines() const { return m_columnLines; }

    // Whether the last write from an editor was refused.
    bool lastWriteFailed() const { return m_lastWriteFailed; }
    // What an editor holds, as (value, role) for DatasetTableModel::writeCell.
    std::pair<QVariant, int> editorValue(QWidget* editor, const QModelIndex& index) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    static const DatasetTableModel* tableModel(const QModelIndex& index);

    bool m_rowLines = true;
    bool m_columnLines = true;
    mutable bool m_lastWriteFailed = false;
};

} // namespace controls
