// A dataset: one current row over the rows of a table or query, with states and events.
#pragma once

#include "engine/Field.h"

#include <QBitArray>
#include <QList>
#include <QObject>
#include <QVariant>
#include <QVector>
#include <functional>
#include <limits>
#include <memory>

namespace engine {

class Connection;
class RowChangedElsewhere;

enum class DatasetState { Inactive, Browse, Edit, Insert };

enum LocateOption { CaseInsensitive = 1, PartialKey = 2 };

class Dataset : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(Dataset&)>;
    // The rules that run around each operation. A "before" handler abandons the operation
    // silently by throwing Abort; the operation then leaves the dataset as it was.
    struct Events {
        Handler beforeOpen, afterOpen, beforeClose, afterClose;
        Handler beforeInsert, afterInsert, onNewRecord;
        Handler beforeEdit, afterEdit, beforePost, afterPost, beforeCancel, afterCancel;
        Handler beforeDelete, afterDelete, beforeScroll, afterScroll, afterRefresh;
        // Run when writing a deletion or a post failed, before the error goes on to the caller.
        Handler onDeleteError, onPostError;
        // A post found fields it writes changed by another connection since they were read: true
        // keeps this row's values over the others', false takes the others' for those fields; the
        // post then goes on. Without it (or when it throws) the post fails with the error.
        std::function<bool(Dataset&, const RowChangedElsewhere&)> onRowChangedElsewhere;
    };
    Events events;

    Dataset(Connection& connection, QString name, QObject* parent = nullptr);
    ~Dataset() override;

    Connection& connection() const { return *m_connection; }
    const QString& name() const { return m_name; } // the dataset's name, e.g. "patients"

    void open();
    void close();
    bool isActive() const { return m_state != DatasetState::Inactive; }
    void setActive(bool active) { active ? open() : close(); }
    DatasetState state() const { return m_state; }
    bool isEditing() const { return m_state == DatasetState::Edit || m_state == DatasetState::Insert; }

    // Cursor. Moving posts a pending edit first (or drops an untouched new row).
    void first();
    void last();
    void next();
    void prior();
    void moveBy(int distance);
    void setRecNo(int recNo); // 1-based
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    bool isEmpty() const;
    int recordCount() const; // rows visible, not counting a row being inserted
    int recNo() const;       // 1-based position of the current row; 0 when none or inserting
    int currentRow() const;
    // Re-reads the rows, keeping the current row when it is still there.
    void refresh();

    // Editing.
    void append();
    void insert();
    void edit();
    void post();
    void cancel();
    void remove();
    void checkBrowseMode(); // posts a modified pending edit, cancels an untouched one
    bool isModified() const { return m_modified; }
    // Where a row being inserted shows among the rows (for grids); -1 when not inserting.
    int insertionRow() const;

    // Fields; pointers stay valid for the dataset's life (a field vanishing at reopen reads null).
    const QList<Field*>& fields() const { return m_fieldList; }
    int fieldCount() const { return int(m_fieldList.size()); }
    Field* findField(const QString& name) const;
    Field& fieldByName(const QString& name) const;
    // Declared before opening: a read-only field looked up in another dataset.
    void addLookupField(const QString& name, int size, const LookupSpec& lookup);
    // Display attributes for a field, applied now and at every opening.
    void setFieldAttributes(const QString& name, const FieldAttributes& attributes);

    // Moves to the first row whose field matches; false (and no move) when none does.
    bool locate(const QString& fieldName, const QVariant& value, int options = 0);
    // The result field of the first visible row whose key field equals the value; null when none.
    virtual QVariant lookupValue(const QString& keyField, const QVariant& keyValue, const QString& resultField);

    // Filters: a condition text switched on and off without closing the dataset.
    void setFilter(const QString& text);
    const QString& filter() const { return m_filterText; }
    void setFiltered(bool filtered);
    bool isFiltered() const { return m_filtered; }

    // Reads a field of any stored visible row without moving the current row (for grids); a row
    // being inserted is not among them.
    QVariant valueAt(int row, const Field& field);

    // Master/detail: details follow this dataset's current row.
    void addDetail(Dataset* detail);
    void removeDetail(Dataset* detail);

    // Called by Field.
    QVariant storedValue(int bufferIndex);
    void setStoredValue(Field& field, const QVariant& stored);
    // Called by the connection when it is destroyed before the dataset.
    void connectionGone();

signals:
    void stateChanged();
    void currentChanged(); // another row became current, or the current row was re-read
    void rowsChanged();    // the set or order of rows changed
    void fieldChanged(engine::Field* field);
    void updateRecordRequested(); // bound controls write what they hold before a post

protected:
    struct ColumnSpec {
        QString name;
        FieldType type;
        int size;
        bool notNull;
    };
    // A row whose place among the rows is not known yet (a new row that went to the end of a table
    // whose rows were never counted); its place is asked for when someone needs it.
    static constexpr int unplacedRow = std::numeric_limits<int>::max();
    static constexpr int appendedRow = unplacedRow - 1; // where an appended row shows: after the last

    // Implemented by tables and queries.
    virtual QList<ColumnSpec> openCursor() = 0; // returns the stored columns; rows ready to read
    virtual void closeCursor() = 0;
    virtual int rowCount() const = 0;
    virtual bool hasRows() const { return rowCount() > 0; } // cheaper than counting them
    // Whether there is a row at that place; cheaper than counting the rows.
    virtual bool hasRow(int row) const { return row >= 0 && row < rowCount(); }
    virtual int placeOfUnplacedRow() const { return rowCount() - 1; }
    virtual QVector<QVariant> readRow(int row) = 0; // stored values; lazy ones invalid
    // The same into a buffer of null values, sized for the row.
    virtual void readRowInto(int row, QVector<QVariant>& buffer) { buffer = readRow(row); }
    // The columns a row read brings (null: all but the lazy ones).
    virtual const QBitArray* columnsReadWithRow() const { return nullptr; }
    virtual QVariant readLazyValue(int row, int bufferIndex); // large values fetched on use
    virtual bool isLazyColumn(int bufferIndex) const;
    virtual int writeInsert(QVector<QVariant>& buffer, const QBitArray& assigned); // returns the new row
    // Writes the changed columns; read holds each changed column's value as read before the change,
    // and the write is refused with RowChangedElsewhere when another connection changed it since.
    virtual int writeUpdate(int row, const QVector<QVariant>& buffer, const QBitArray& changed,
                            const QVector<QVariant>& read);
    virtual int writeDelete(int row);             // returns the row that becomes current
    virtual int reread(int row);                  // re-reads the rows; returns where the current row is now
    virtual QVector<QVariant> rereadRow(int row); // fresh values of one row before editing
    virtual int findRow(const QString& fieldName, const QVariant& value, int options);
    virtual void applyFilter(const QString& text, bool filtered); // throws when refused
    virtual void newRowDefaults(QVector<QVariant>& buffer, QBitArray& assigned);
    virtual void masterChanged(); // a master moved: follow it

    // Moves to row (clamped), with the scroll events around it; at an edge, bof or eof is set.
    enum class Edge { None, Begin, End };
    void scrollTo(int row, Edge edge = Edge::None);
    // Re-reads rows and current row and tells listeners; positions on row.
    void resync(int row);
    void loadCurrent();
    int rawRow() const { return m_row; } // may be unplacedRow
    // The table corrected the places of its rows (estimated ones, found out as the rows were reached):
    // the current, saved and insertion rows move with them, and listeners are told once control
    // returns to the event loop.
    void shiftPlaces(int delta) const;
    // The current row's place is no longer known (the rows about it were dropped): it becomes the
    // unplaced row, which the table reads by its identity.
    void currentPlaceLost() const;
    void markLoadedColumns();
    void notifyDetails();
    void fire(const Handler& handler);
    void checkActive() const;
    void checkEditing(const Field& field) const;
    QString stateError(const QString& action) const;

    QVector<QVariant> m_buffer; // stored values of the current (or new) row
    QBitArray m_changed;
    QVector<QVariant> m_read; // the stored value of each changed column as read before its change
    QBitArray m_lazyLoaded;

private:
    class PostTransaction;
    struct PostSnapshot {
        DatasetState state;
        int row, savedRow, insertionRow;
        QVector<QVariant> buffer;
        QBitArray changed, lazyLoaded;
    };
    void restoreUnposted(const PostSnapshot& before);
    void postOnce();
    void settle(const RowChangedElsewhere& conflict, bool keepOwn);
    void buildFields(const QList<ColumnSpec>& columns);
    void readCurrentRow();
    void clearBuffer();

    int placed(int row) const;
    void placeCurrentRow() const;

    Connection* m_connection;
    QString m_name;
    DatasetState m_state = DatasetState::Inactive;
    mutable int m_row = -1;
    mutable int m_savedRow = -1;
    mutable int m_insertionRow = -1;
    mutable int m_placeShifts = 0; // every correction of places added up
    bool m_bufferRead = true;      // the current row's values are in m_buffer (else read on first use)
    bool m_bof = true;
    bool m_eof = true;
    bool m_modified = false;
    QString m_filterText;
    bool m_filtered = false;
    QList<Field*> m_fieldList;
    std::vector<std::unique_ptr<Field>> m_ownedFields;
    struct LookupDeclaration {
        QString name;
        int size;
        LookupSpec spec;
    };
    QList<LookupDeclaration> m_lookups;
    QList<QPair<QString, FieldAttributes>> m_attributes;
    QList<Dataset*> m_details;
    QList<Dataset*> m_masters;
};

} // namespace engine
