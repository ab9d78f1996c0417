// The state machine shared by tables and queries: cursor, editing, events, detail links.
#include "engine/Dataset.h"

#include "engine/Connection.h"
#include "engine/EngineError.h"

using namespace Qt::StringLiterals;

namespace engine {

// A transaction begun for one post when none is open; undone unless committed.
class Dataset::PostTransaction {
public:
    // Only a transaction it begins is its own: inside one the caller opened, commit and rollback
    // do nothing and the caller decides.
    explicit PostTransaction(Connection& connection) : m_connection(connection)
    {
        if (!connection.inTransaction()) {
            connection.startTransaction();
            m_own = true;
        }
    }
    // Any way out of postOnce that skipped commit, an exception included, undoes the transaction.
    ~PostTransaction() { rollback(); }
    void commit()
    {
        if (m_own) {
            m_connection.commit();
            m_own = false;
        }
    }
    // True when there was a transaction of its own to undo.
    bool rollback()
    {
        if (!m_own)
            return false;
        // Cleared first so a second call reports false; the rollback's own error is swallowed,
        // since this runs in a destructor and in handlers that are already rethrowing.
        m_own = false;
        try {
            m_connection.rollback();
        } catch (const EngineError&) {
        }
        return true;
    }

private:
    Connection& m_connection;
    bool m_own = false;
};

Dataset::Dataset(Connection& connection, QString name, QObject* parent)
    : QObject(parent), m_connection(&connection), m_name(std::move(name))
{
    m_connection->attach(this);
}

Dataset::~Dataset()
{
    // Links are undone on both sides so no master or detail keeps a pointer to this one; after
    // connectionGone there is no connection to detach from.
    for (Dataset* detail : std::as_const(m_details))
        detail->m_masters.removeAll(this);
    for (Dataset* master : std::as_const(m_masters))
        master->m_details.removeAll(this);
    if (m_connection)
        m_connection->detach(this);
}

void Dataset::connectionGone()
{
    // Called from the connection's destructor: no events fire and the cursor is left alone, only
    // the state and the pointer change.
    m_state = DatasetState::Inactive;
    m_connection = nullptr;
}

// ---- opening ------------------------------------------------------------------------------

void Dataset::open()
{
    if (isActive())
        return;
    if (!m_connection || !m_connection->isOpen())
        throw EngineError(u"Não é possível abrir «%1»: a base de dados não está ligada."_s.arg(m_name));
    fire(events.beforeOpen);
    const QList<ColumnSpec> columns = openCursor();
    buildFields(columns);
    m_state = DatasetState::Browse;
    // Row 0 when there are rows, -1 otherwise; BOF is always set at opening and EOF only when
    // empty.
    m_row = hasRows() ? 0 : -1;
    m_bof = true;
    m_eof = m_row < 0;
    m_modified = false;
    loadCurrent();
    emit stateChanged();
    emit rowsChanged();
    emit currentChanged();
    notifyDetails();
    fire(events.afterOpen);
    // AfterScroll follows only when there is a current row to have scrolled to.
    if (m_row >= 0)
        fire(events.afterScroll);
}

void Dataset::close()
{
    if (!isActive())
        return;
    fire(events.beforeClose);
    m_state = DatasetState::Inactive;
    closeCursor();
    m_row = -1;
    m_bof = m_eof = true;
    m_modified = false;
    m_buffer.fill(QVariant());
    // With the buffer marked read and the row at -1, a field read on the closed dataset returns
    // null without touching the cursor.
    m_bufferRead = true;
    emit stateChanged();
    emit rowsChanged();
    emit currentChanged();
    notifyDetails();
    fire(events.afterClose);
}

void Dataset::buildFields(const QList<ColumnSpec>& columns)
{
    QList<Field*> fields;
    // Field objects are reused by case-insensitive name, so pointers callers hold stay valid
    // across reopening and keep their attributes and lookup; each is taken once, so two columns of
    // one name get two fields.
    auto reuse = [&](const QString& name, int index, FieldType type, int size) {
        for (auto& owned : m_ownedFields) {
            if (owned->name().compare(name, Qt::CaseInsensitive) == 0 && !fields.contains(owned.get())) {
                const FieldAttributes attributes = owned->attributes();
                const LookupSpec lookup = owned->lookup();
                *owned = Field(this, index, name, type, size);
                owned->attributes() = attributes;
                owned->setLookup(lookup);
                return owned.get();
            }
        }
        m_ownedFields.push_back(std::make_unique<Field>(this, index, name, type, size));
        return m_ownedFields.back().get();
    };
    for (int i = 0; i < columns.size(); ++i) {
        Field* field = reuse(columns[i].name, i, columns[i].type, columns[i].size);
        // AutoInc columns are never required here, whatever the column declares.
        field->setNotNull(columns[i].notNull && columns[i].type != FieldType::AutoInc);
        fields.append(field);
    }
    for (const LookupDeclaration& lookup : std::as_const(m_lookups)) {
        // Lookup fields get index -1: they have no buffer slot and their value is computed in
        // valueAt.
        Field* field = reuse(lookup.name, -1, FieldType::String, lookup.size);
        field->setLookup(lookup.spec);
        fields.append(field);
    }
    // Attributes given by setFieldAttributes are applied after the reuse, in the order given, so
    // the last for a name wins over those carried over.
    for (const auto& [name, attributes] : std::as_const(m_attributes))
        for (Field* field : std::as_const(fields))
            if (field->name().compare(name, Qt::CaseInsensitive) == 0)
                field->attributes() = attributes;
    // Fields that vanished read null from now on.
    for (auto& owned : m_ownedFields)
        if (!fields.contains(owned.get()))
            *owned = Field(this, -2, owned->name(), owned->type(), owned->size());
    m_fieldList = fields;
    // Buffers are sized by the real columns only; lookup and vanished fields have no slot.
    m_buffer = QVector<QVariant>(columns.size());
    m_changed = QBitArray(int(columns.size()));
    m_read = QVector<QVariant>(columns.size());
    m_lazyLoaded = QBitArray(int(columns.size()));
}

void Dataset::addLookupField(const QString& name, int size, const LookupSpec& lookup)
{
    if (isActive())
        throw EngineError(u"O campo «%1» só pode ser acrescentado a «%2» fechado."_s.arg(name, m_name));
    // Remembered, and turned into a field at the next open.
    m_lookups.append({name, size, lookup});
}

void Dataset::setFieldAttributes(const QString& name, const FieldAttributes& attributes)
{
    // Kept so the next open applies it again; applied now too when the field exists.
    m_attributes.append({name, attributes});
    if (Field* field = findField(name))
        field->attributes() = attributes;
}

Field* Dataset::findField(const QString& name) const
{
    for (Field* field : m_fieldList)
        if (field->name().compare(name, Qt::CaseInsensitive) == 0)
            return field;
    return nullptr;
}

Field& Dataset::fieldByName(const QString& name) const
{
    Field* field = findField(name);
    if (!field)
        throw EngineError(u"«%1»: campo «%2» não encontrado."_s.arg(m_name, name));
    return *field;
}

// ---- cursor -------------------------------------------------------------------------------

bool Dataset::isEmpty() const
{
    // An empty dataset being inserted into is not empty: the new row counts.
    return !isActive() || (m_state != DatasetState::Insert && !hasRows());
}

int Dataset::recordCount() const
{
    return isActive() ? rowCount() : 0;
}

int Dataset::recNo() const
{
    // One-based; 0 while inserting, when closed or when there is no row.
    return (m_state == DatasetState::Browse || m_state == DatasetState::Edit) && m_row >= 0 ? currentRow() + 1 : 0;
}

int Dataset::currentRow() const
{
    placeCurrentRow();
    return m_row;
}

int Dataset::placed(int row) const
{
    // The appended row sits after the last stored row; a row whose place was lost has it worked
    // out again.
    if (row == appendedRow)
        return rowCount();
    if (row == unplacedRow)
        return placeOfUnplacedRow();
    return row;
}

void Dataset::placeCurrentRow() const
{
    if (m_row == unplacedRow)
        m_row = placeOfUnplacedRow();
}

int Dataset::insertionRow() const
{
    return m_state == DatasetState::Insert ? placed(m_insertionRow) : -1;
}

void Dataset::first()
{
    scrollTo(0, Edge::Begin);
}

void Dataset::last()
{
    // On an empty dataset this asks for row -1, which scrollTo turns into no current row.
    scrollTo(rowCount() - 1, Edge::End);
}

void Dataset::next()
{
    moveBy(1);
}

void Dataset::prior()
{
    moveBy(-1);
}

void Dataset::moveBy(int distance)
{
    checkActive();
    checkBrowseMode();
    placeCurrentRow();
    // Reading the rows about the target may correct the places; the target follows its row.
    const int before = m_row;
    // hasRow may read rows and shift places; the current row is placed again, and the target is
    // checked again only if it moved.
    bool held = hasRow(m_row + distance);
    placeCurrentRow();
    const int target = m_row + distance;
    if (m_row != before)
        held = hasRow(target);
    if (distance > 0 && !held) {
        const int count = rowCount();
        // Past the end: the last row stays current and the end is reached.
        if (m_row != count - 1) {
            scrollTo(count - 1, Edge::End);
        } else if (!m_eof) {
            m_eof = true;
            emit currentChanged();
        }
        return;
    }
    if (distance < 0 && target < 0) {
        // The same at the start: prior on row 0 only sets BOF.
        if (m_row != 0) {
            scrollTo(0, Edge::Begin);
        } else if (!m_bof) {
            m_bof = true;
            emit currentChanged();
        }
        return;
    }
    scrollTo(target);
}

void Dataset::setRecNo(int recNo)
{
    checkActive();
    checkBrowseMode();
    // recNo is one-based; scrollTo clamps one out of range.
    scrollTo(recNo - 1);
}

void Dataset::scrollTo(int row, Edge edge)
{
    checkActive();
    checkBrowseMode();
    // BeforeScroll fires even when the row does not change.
    fire(events.beforeScroll);
    const int shifts = m_placeShifts;
    const bool held = hasRow(row);
    row += m_placeShifts - shifts; // places corrected while reading: the same row
    if (held) {                    // no count needed
        m_row = row;
        m_bof = edge == Edge::Begin;
        m_eof = edge == Edge::End;
    } else {
        const int count = rowCount();
        // An unheld row is clamped without marking an edge unless one was asked for: with 5 rows,
        // scrollTo(9) makes row 4 current with EOF clear, and scrollTo(-3) makes row 0 current.
        m_row = count == 0 ? -1 : std::clamp(row, 0, count - 1);
        m_bof = edge == Edge::Begin || count == 0;
        m_eof = edge == Edge::End || count == 0;
    }
    loadCurrent();
    emit currentChanged();
    notifyDetails();
    fire(events.afterScroll);
}

void Dataset::refresh()
{
    checkActive();
    checkBrowseMode();
    // reread gives the row's place after reading again; resync clamps it when that place is out of
    // range.
    resync(reread(m_row));
    notifyDetails();
    fire(events.afterRefresh);
}

void Dataset::shiftPlaces(int delta) const
{
    if (delta == 0)
        return;
    m_placeShifts += delta;
    // Only real places move, clamped at 0; negatives and markers at or above appendedRow are left
    // as they are.
    for (int* row : {&m_row, &m_savedRow, &m_insertionRow})
        if (*row >= 0 && *row < appendedRow)
            *row = std::max(*row + delta, 0);
    // Not now: the rows may be being drawn.
    QMetaObject::invokeMethod(const_cast<Dataset*>(this), &Dataset::rowsChanged, Qt::QueuedConnection);
}

void Dataset::currentPlaceLost() const
{
    // Nothing to lose when there is no row or it is already a marker.
    if (m_row < 0 || m_row >= appendedRow)
        return;
    if (m_savedRow == m_row) // inserting: the row a cancel goes back to
        m_savedRow = unplacedRow;
    m_row = unplacedRow;
}

void Dataset::resync(int row)
{
    // A row with no known place keeps neither edge set.
    if (row == unplacedRow) {
        m_row = row;
        m_bof = m_eof = false;
    } else if (hasRow(row)) {
        m_row = row;
        m_bof = m_row <= 0;
        m_eof = false;
    } else {
        const int count = rowCount();
        m_row = count == 0 ? -1 : std::clamp(row, 0, count - 1);
        m_bof = m_row <= 0;
        m_eof = count == 0;
    }
    loadCurrent();
    emit rowsChanged();
    emit currentChanged();
}

void Dataset::loadCurrent()
{
    // The row's values are read when a field first asks for them: a walk that reads no field, or an
    // opening nobody looks at, reads no rows.
    m_changed.fill(false);
    clearBuffer();
    // With no row there is nothing to read, so the buffer counts as read at once.
    m_bufferRead = m_row < 0;
    if (m_bufferRead)
        markLoadedColumns();
    else
        m_lazyLoaded.fill(false);
}

// Empties the row buffer in place: only the columns marked loaded can hold a value, and most of a
// wide row's columns are never read.
void Dataset::clearBuffer()
{
    // Eight columns at a time: a walk clears the row buffer at every row.
    QVariant* values = m_buffer.data();
    const qsizetype n = std::min(m_buffer.size(), m_lazyLoaded.size());
    // Bit i of a QBitArray sits in byte i/8 at bit i%8: column 10 is byte 1, mask 4. Bytes with no
    // loaded column are skipped whole.
    const auto* bytes = reinterpret_cast<const uchar*>(m_lazyLoaded.bits());
    for (qsizetype byte = 0; byte * 8 < n; ++byte) {
        if (!bytes[byte])
            continue;
        for (qsizetype i = byte * 8; i < std::min(n, byte * 8 + 8); ++i)
            if (bytes[byte] & (1u << (i % 8)))
                values[i] = QVariant();
    }
}

void Dataset::readCurrentRow()
{
    readRowInto(m_row, m_buffer);
    m_bufferRead = true;
    markLoadedColumns();
}

void Dataset::markLoadedColumns()
{
    // The buffer holds what the row read brought; columns read on use come later.
    if (const QBitArray* read = columnsReadWithRow(); read && read->size() == m_lazyLoaded.size()) {
        m_lazyLoaded.fill(false); // in place: sharing the table's bits would copy them at the next row
        m_lazyLoaded |= *read;
        return;
    }
    // Without the table's own set, every column that is not read lazily counts as brought by the
    // row read.
    for (int i = 0; i < m_lazyLoaded.size(); ++i)
        m_lazyLoaded.setBit(i, !isLazyColumn(i));
}

QVariant Dataset::storedValue(int bufferIndex)
{
    // An index outside the buffer, as lookup (-1) and vanished (-2) fields have, reads null.
    if (bufferIndex < 0 || bufferIndex >= m_buffer.size())
        return QVariant();
    // While inserting, the buffer holds every value there is; otherwise the first access to an
    // unloaded column reads the whole row, and only a column that read did not bring is then read
    // singly.
    if (!m_lazyLoaded.testBit(bufferIndex) && m_state != DatasetState::Insert) {
        if (!m_bufferRead) {
            readCurrentRow();
            if (m_lazyLoaded.testBit(bufferIndex))
                return m_buffer.at(bufferIndex);
        }
        m_lazyLoaded.setBit(bufferIndex);
        // A changed column keeps the value typed into it.
        if (!m_changed.testBit(bufferIndex) && m_row >= 0) {
            // Read on use, or brought by row reads only since this row became current.
            m_buffer[bufferIndex] =
                isLazyColumn(bufferIndex) ? readLazyValue(m_row, bufferIndex) : readRow(m_row).value(bufferIndex);
        }
    }
    return m_buffer.at(bufferIndex);
}

QVariant Dataset::valueAt(int row, const Field& field)
{
    // Rows are stored rows; while inserting, the new row is read through the fields.
    if (m_state != DatasetState::Insert && row == currentRow())
        return field.value();
    if (row < 0 || row >= rowCount())
        return QVariant();
    if (field.isLookup()) {
        // Computed from that row's key, as the current row's lookup is.
        const LookupSpec& lookup = field.lookup();
        const Field* key = findField(lookup.keyField);
        const QVariant keyValue = key ? valueAt(row, *key) : QVariant();
        if (keyValue.isNull())
            return QVariant();
        // The lookup dataset is searched for the key value this row holds; a null key gives null
        // without a search.
        return lookup.dataset->lookupValue(lookup.lookupKeyField, keyValue, lookup.resultField);
    }
    if (field.bufferIndex() < 0)
        return QVariant();
    // The whole row is read even for a lazy column; the stored value is decoded by the field's
    // type, as Connection::select decodes columns.
    const QVector<QVariant> values = readRow(row);
    const QVariant stored =
        isLazyColumn(field.bufferIndex()) ? readLazyValue(row, field.bufferIndex()) : values.value(field.bufferIndex());
    return connection().backend().decode(stored, field.type());
}

// ---- editing ------------------------------------------------------------------------------

void Dataset::checkActive() const
{
    if (!isActive())
        throw EngineError(u"«%1» não está aberto."_s.arg(m_name));
}

QString Dataset::stateError(const QString& action) const
{
    return u"Não é possível %1 em «%2»."_s.arg(action, m_name);
}

void Dataset::checkEditing(const Field& field) const
{
    checkActive();
    if (!isEditing())
        throw EngineError(
            u"«%1» não está em modo de edição: o campo «%2» não pode ser alterado."_s.arg(m_name, field.name()));
}

void Dataset::setStoredValue(Field& field, const QVariant& stored)
{
    checkEditing(field);
    if (field.isReadOnly())
        throw EngineError(u"O campo «%1» de «%2» não pode ser alterado."_s.arg(field.name(), m_name));
    const int index = field.bufferIndex();
    // Fields without a slot take no value and raise no signal.
    if (index < 0)
        return;
    // What the row held before its first change, to find out at the post whether others changed it.
    if (m_state == DatasetState::Edit && !m_changed.testBit(index))
        m_read[index] = storedValue(index);
    m_buffer[index] = stored;
    m_changed.setBit(index);
    m_lazyLoaded.setBit(index);
    m_modified = true;
    emit fieldChanged(&field);
}

void Dataset::append()
{
    insert();
    // insert leaves another state only when a handler it fires has already posted or cancelled;
    // then nothing is appended.
    if (m_state == DatasetState::Insert) {
        m_insertionRow = appendedRow;
        emit rowsChanged();
    }
}

void Dataset::insert()
{
    checkActive();
    checkBrowseMode();
    fire(events.beforeInsert);
    fire(events.beforeScroll);
    // The row a cancel returns to; the new row takes the current place, or 0 when there is none.
    m_savedRow = m_row;
    m_insertionRow = std::max(m_row, 0);
    m_buffer.fill(QVariant());
    m_changed.fill(false);
    // Every column counts as loaded, so nothing is read from a stored row while inserting.
    m_lazyLoaded.fill(true);
    m_bufferRead = true;
    m_state = DatasetState::Insert;
    try {
        newRowDefaults(m_buffer, m_changed);
        fire(events.onNewRecord);
    } catch (...) {
        m_state = DatasetState::Browse;
        m_row = m_savedRow;
        loadCurrent();
        throw;
    }
    m_modified = false;
    m_bof = m_eof = false;
    emit stateChanged();
    emit rowsChanged();
    emit currentChanged();
    notifyDetails();
    fire(events.afterInsert);
    fire(events.afterScroll);
}

void Dataset::edit()
{
    checkActive();
    if (isEditing())
        return;
    // Editing an empty dataset starts an insert instead.
    if (!hasRows()) {
        insert();
        return;
    }
    fire(events.beforeEdit);
    // The row is read afresh through rereadRow, not taken from the buffer, and every column that
    // read brought counts as loaded.
    m_buffer = rereadRow(m_row);
    m_bufferRead = true;
    m_changed.fill(false);
    markLoadedColumns();
    m_modified = false;
    m_state = DatasetState::Edit;
    emit stateChanged();
    emit currentChanged();
    fire(events.afterEdit);
}

void Dataset::post()
{
    checkActive();
    if (!isEditing())
        return;
    // Emitted once, before the first try, not before each retry.
    emit updateRecordRequested();
    // Each conflict is settled by the handler and the post tried again in a fresh postOnce;
    // without a handler the conflict reaches the caller.
    for (;;) {
        try {
            postOnce();
            return;
        } catch (const RowChangedElsewhere& conflict) {
            // Asked with nothing held open: the post's transaction is undone by now.
            if (!events.onRowChangedElsewhere)
                throw;
            settle(conflict, events.onRowChangedElsewhere(*this, conflict));
        }
    }
}

// The fields others changed become the others' values as read; kept, the own values are written over
// them; taken, the fields hold the others' values and are no longer written.
void Dataset::settle(const RowChangedElsewhere& conflict, bool keepOwn)
{
    for (const RowChangedElsewhere::Change& change : conflict.changes()) {
        // Either way the others' value becomes the value read for that column, which writeUpdate
        // is given as m_read.
        m_read[change.bufferIndex] = change.stored;
        if (keepOwn)
            continue;
        m_buffer[change.bufferIndex] = change.stored;
        m_changed.clearBit(change.bufferIndex);
        for (Field* field : std::as_const(m_fieldList))
            if (field->bufferIndex() == change.bufferIndex)
                emit fieldChanged(field);
    }
}

void Dataset::postOnce()
{
    // The rules before the post, the write and the rules after it (the audit log) are one transaction
    // of their own, unless the caller has one open: either all of it is stored or none of it is.
    PostTransaction transaction(*m_connection);
    // Taken before beforePost, so a rollback restores the row as typed, before any rule changed
    // it.
    const PostSnapshot before{m_state, m_row, m_savedRow, m_insertionRow, m_buffer, m_changed, m_lazyLoaded};
    fire(events.beforePost);
    for (Field* field : std::as_const(m_fieldList)) {
        // AutoInc fields and fields without a slot are exempt; storedValue may read the row to
        // check.
        if (field->isRequired() && field->bufferIndex() >= 0 && field->type() != FieldType::AutoInc
            && storedValue(field->bufferIndex()).isNull())
            throw EngineError(u"É necessário um valor no campo «%1» de «%2»."_s.arg(field->displayLabel(), m_name));
    }
    const bool inserting = m_state == DatasetState::Insert;
    int row = -1;
    try {
        // writeInsert may fill the buffer, which it takes by reference; both writes return the
        // row's new place.
        row = inserting ? writeInsert(m_buffer, m_changed) : writeUpdate(m_row, m_buffer, m_changed, m_read);
    } catch (...) {
        // Undone before onPostError runs; the dataset stays in insert or edit with its values, for
        // the user to correct.
        transaction.rollback();
        fire(events.onPostError);
        throw;
    }
    m_state = DatasetState::Browse;
    m_modified = false;
    m_insertionRow = -1;
    // The dataset is in browse on the written row before afterPost runs, so that handler sees the
    // posted row.
    resync(row);
    emit stateChanged();
    notifyDetails();
    try {
        fire(events.afterPost);
        transaction.commit();
    } catch (...) {
        // Restored only when the transaction was this post's own; inside a caller's transaction
        // the rows stay as posted until the caller rolls back.
        if (transaction.rollback())
            restoreUnposted(before);
        throw;
    }
}

// After a post rolled back: the rows are read again and the row is back in edit, as typed.
void Dataset::restoreUnposted(const PostSnapshot& before)
{
    const int current = reread(m_row);
    for (Dataset* other : m_connection->datasets())
        if (other != this && !m_masters.contains(other) && other->isActive() && !other->isEditing()) {
            try {
                other->refresh(); // rows the rules wrote (the log) are gone
            } catch (const EngineError&) {
            }
        }
    // An insertion goes back to its old place, clamped to the rows now there; an edit goes to
    // where reread puts its row.
    m_row = before.state == DatasetState::Insert ? std::clamp(before.row, -1, rowCount() - 1) : current;
    m_savedRow = before.savedRow;
    m_insertionRow = before.insertionRow;
    m_buffer = before.buffer;
    m_changed = before.changed;
    m_lazyLoaded = before.lazyLoaded;
    m_state = before.state;
    // Marked modified so the next checkBrowseMode posts it again instead of cancelling.
    m_modified = true;
    m_bof = m_eof = false;
    emit stateChanged();
    emit rowsChanged();
    emit currentChanged();
    notifyDetails();
}

void Dataset::cancel()
{
    checkActive();
    if (!isEditing())
        return;
    fire(events.beforeCancel);
    const bool inserting = m_state == DatasetState::Insert;
    m_state = DatasetState::Browse;
    m_modified = false;
    m_insertionRow = -1;
    // An insertion returns to the row current before it; only then do the details change row.
    if (inserting)
        m_row = m_savedRow;
    resync(m_row);
    emit stateChanged();
    if (inserting)
        notifyDetails();
    fire(events.afterCancel);
}

void Dataset::remove()
{
    checkActive();
    if (m_state == DatasetState::Insert) {
        cancel();
        return;
    }
    if (!hasRows())
        throw EngineError(u"Não há registos a apagar em «%1»."_s.arg(m_name));
    placeCurrentRow();
    // Pending detail edits are posted or cancelled before the master row goes.
    for (Dataset* detail : std::as_const(m_details))
        detail->checkBrowseMode();
    fire(events.beforeDelete);
    // Whatever fails between the rule before the deletion and the one after it is reported to
    // onDeleteError, so that work the first rule began (a transaction) can be undone.
    try {
        fire(events.beforeScroll);
        // An edit in progress is dropped without cancel events; its changes are lost with the row.
        if (m_state == DatasetState::Edit) {
            m_state = DatasetState::Browse;
            m_modified = false;
            emit stateChanged();
        }
        resync(writeDelete(m_row));
        notifyDetails();
    } catch (...) {
        fire(events.onDeleteError);
        throw;
    }
    fire(events.afterDelete);
    fire(events.afterScroll);
}

void Dataset::checkBrowseMode()
{
    if (!isActive())
        return;
    // Details first, depth first, so a master never posts while a detail below it is still
    // editing.
    for (Dataset* detail : std::as_const(m_details))
        detail->checkBrowseMode();
    if (!isEditing())
        return;
    emit updateRecordRequested();
    // Unmodified edits are cancelled rather than written.
    if (m_modified)
        post();
    else
        cancel();
}

// ---- search and filters -------------------------------------------------------------------

bool Dataset::locate(const QString& fieldName, const QVariant& value, int options)
{
    checkActive();
    checkBrowseMode();
    // Throws for an unknown field before any row is read.
    fieldByName(fieldName);
    const int row = findRow(fieldName, value, options);
    if (row < 0)
        return false;
    scrollTo(row);
    return true;
}

QVariant Dataset::lookupValue(const QString& keyField, const QVariant& keyValue, const QString& resultField)
{
    if (!isActive() || keyValue.isNull())
        return QVariant();
    Field& key = fieldByName(keyField);
    Field& result = fieldByName(resultField);
    // A linear scan in row order; the first row whose key equals the fitted key value wins.
    const QVariant wanted = key.fitted(keyValue);
    for (int row = 0; row < rowCount(); ++row)
        if (valueAt(row, key) == wanted)
            return valueAt(row, result);
    return QVariant();
}

void Dataset::setFilter(const QString& text)
{
    if (text == m_filterText)
        return;
    // Only an active, filtered dataset applies the new text now, going back to row 0; otherwise
    // the text waits.
    if (isActive() && m_filtered) {
        checkBrowseMode();
        applyFilter(text, true);
        m_filterText = text;
        resync(0);
        notifyDetails();
    } else {
        m_filterText = text;
    }
}

void Dataset::setFiltered(bool filtered)
{
    if (filtered == m_filtered)
        return;
    // Turning filtering on or off on an open dataset reapplies it and goes back to row 0.
    if (isActive()) {
        checkBrowseMode();
        applyFilter(m_filterText, filtered);
        m_filtered = filtered;
        resync(0);
        notifyDetails();
    } else {
        m_filtered = filtered;
    }
}

// ---- details ------------------------------------------------------------------------------

void Dataset::addDetail(Dataset* detail)
{
    // Linked both ways, once.
    if (!m_details.contains(detail)) {
        m_details.append(detail);
        detail->m_masters.append(this);
    }
}

void Dataset::removeDetail(Dataset* detail)
{
    m_details.removeAll(detail);
    detail->m_masters.removeAll(this);
}

void Dataset::notifyDetails()
{
    for (Dataset* detail : std::as_const(m_details))
        detail->masterChanged();
}

void Dataset::fire(const Handler& handler)
{
    if (handler)
        handler(*this);
}

// ---- defaults for datasets that cannot write ----------------------------------------------

QVariant Dataset::readLazyValue(int, int)
{
    // Datasets that read nothing lazily and cannot write keep these defaults: a null lazy value,
    // no lazy columns, and every write refused with an EngineError naming the action.
    return QVariant();
}

bool Dataset::isLazyColumn(int) const
{
    return false;
}

int Dataset::writeInsert(QVector<QVariant>&, const QBitArray&)
{
    throw EngineError(stateError(u"acrescentar registos"_s));
}

int Dataset::writeUpdate(int, const QVector<QVariant>&, const QBitArray&, const QVector<QVariant>&)
{
    throw EngineError(stateError(u"alterar registos"_s));
}

int Dataset::writeDelete(int)
{
    throw EngineError(stateError(u"apagar registos"_s));
}

int Dataset::reread(int row)
{
    // Nothing to reread: the row keeps its place.
    return row;
}

QVector<QVariant> Dataset::rereadRow(int row)
{
    return readRow(row);
}

int Dataset::findRow(const QString& fieldName, const QVariant& value, int options)
{
    Field& field = fieldByName(fieldName);
    const QString wantedText = value.toString();
    for (int row = 0; row < rowCount(); ++row) {
        const QVariant current = valueAt(row, field);
        // With CaseInsensitive or PartialKey the values are compared as text, PartialKey as a
        // prefix; otherwise as the fitted value. Example: "ab" with PartialKey finds "abc", and
        // finds "Abc" only with CaseInsensitive too.
        if (options & (CaseInsensitive | PartialKey)) {
            const QString text = field.type() == FieldType::String || field.type() == FieldType::Memo
                                     ? current.toString()
                                     : current.toString();
            const Qt::CaseSensitivity cs = (options & CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
            if ((options & PartialKey) ? text.startsWith(wantedText, cs) : text.compare(wantedText, cs) == 0)
                return row;
        } else if (current == field.fitted(value)) {
            return row;
        }
    }
    return -1;
}

void Dataset::applyFilter(const QString&, bool filtered)
{
    // Turning filtering off is always accepted; turning it on throws.
    if (filtered)
        throw EngineError(u"«%1» não aceita filtros."_s.arg(m_name));
}

void Dataset::newRowDefaults(QVector<QVariant>&, QBitArray&)
{
}

void Dataset::masterChanged()
{
}

} // namespace engine
