// A table model over a data source's dataset, reading rows lazily, with the row being inserted in place.
#pragma once

#include "controls/DataSource.h"
#include "controls/GridColumn.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>

namespace controls {

// Rows are the dataset's rows in its order; while a row is being inserted it shows at the
// dataset's insertion row and the rows below move down one. Values of the current row come from
// its fields (so edits show at once); other rows are read with Dataset::valueAt.
class DatasetTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role {
        KeyRole = Qt::UserRole + 1, // a lookup column: the key the row holds; written to choose a row
    };

    explicit DatasetTableModel(QObject* parent = nullptr);

    void setDataSource(DataSource* source);
    DataSource* dataSource() const { return m_source; }
    engine::Dataset* dataset() const;

    // The columns shown; without any, one per visible field of the dataset.
    void setColumns(const QList<GridColumn>& columns);
    const QList<GridColumn>& columns() const { return m_columns; }
    const GridColumn& column(int column) const { return m_columns.at(column); }
    engine::Field* fieldAt(int column) const;
    // The title shown for a column.
    QString title(int column) const;
    // The width the column asks for, in characters.
    int widthInCharacters(int column) const;

    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }

    // True while the model takes in a change of the dataset's rows: a view's current cell moved
    // meanwhile (rows going in or out under it) is not a move of the user's.
    bool isFollowingDataset() const { return m_following; }

    // Row mapping.
    int datasetRow(int modelRow) const; // -1 for the row being inserted
    int currentModelRow() const;        // -1 when the dataset has no current row
    bool isInsertionRow(int modelRow) const { return modelRow >= 0 && modelRow == m_shape.insertion; }
    // Makes the model row the dataset's current row; a pending edit is posted first and the target
    // row follows the rows that moved with that post. False when refused (reported) or abandoned.
    bool moveToRow(int modelRow);
    // Writes a cell (moving there first). Throws engine::EngineError or engine::Abort.
    void writeCell(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole);

    // The values a column offers while editing: a lookup's rows (key, text) or the pick list (text, text).
    bool hasChoices(int column) const;
    QList<std::pair<QVariant, QString>> choices(int column) const;
    // The input mask of the column's field, for the cell editor.
    QString inputMask(int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    struct Shape {
        int rows = 0;
        int insertion = -1;
        bool operator==(const Shape&) const = default;
    };
    Shape currentShape() const;
    QList<GridColumn> effectiveColumns() const;
    void sync();
    void fieldWritten(engine::Field* field);
    void allChanged();
    QVariant value(int modelRow, engine::Field& field) const;
    QVariant keyValue(int modelRow, engine::Field& field) const;
    void moveTo(int modelRow);

    QPointer<DataSource> m_source;
    QList<QMetaObject::Connection> m_connections;
    QList<GridColumn> m_explicitColumns;
    QList<GridColumn> m_columns;
    Shape m_shape;
    bool m_readOnly = false;
    bool m_following = false;
    // The current row's values while browsing: the only way to read that row once an insertion
    // stands on it (valueAt then answers with the new row).
    mutable QHash<QString, QVariant> m_lookupCache; // looked-up texts by field and key, until the rows change
};

} // namespace controls
