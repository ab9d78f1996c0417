// The grid's model: lazy reads through the dataset, signals translated to row insertions, removals
// and changes, and cell writes that move the dataset and put it into edit mode.
#include "controls/DatasetTableModel.h"

#include "controls/EditMask.h"
#include "controls/FieldText.h"
#include "controls/TypedValueError.h"
#include "engine/EngineError.h"

#include <QBrush>
#include <QScopedValueRollback>

using namespace Qt::StringLiterals;
using engine::DatasetState;
using engine::FieldType;

namespace controls {

namespace {

bool sameKey(const QVariant& a, const QVariant& b)
{
    // A null matches only another null. Other values are compared as text, so the number 5 and the
    // string "5" count as the same key.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a.toString() == b.toString();
}

// Characters a field takes when nobody says otherwise.
int defaultWidth(const engine::Field& field)
{
    switch (field.type()) {
    // A string's declared size is clamped to between 1 and 64 characters. For example, a size of
    // 200 gives 64 and a size of 0 gives 1.
    case FieldType::String: return std::clamp(field.size(), 1, 64);
    case FieldType::SmallInt: return 6;
    case FieldType::Integer:
    case FieldType::AutoInc: return 11;
    case FieldType::Float: return 10;
    case FieldType::DateTime: return 18;
    case FieldType::Date:
    case FieldType::Time: return 10;
    case FieldType::Boolean: return 5;
    default: return 10;
    }
}

} // namespace

DatasetTableModel::DatasetTableModel(QObject* parent) : QAbstractTableModel(parent)
{
}

void DatasetTableModel::setDataSource(DataSource* source)
{
    for (const QMetaObject::Connection& connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_source = source;
    if (source) {
        // Every structural signal goes through sync. A field write only repaints the current row,
        // through fieldWritten.
        m_connections << connect(source, &DataSource::datasetChanged, this, &DatasetTableModel::sync)
                      << connect(source, &DataSource::stateChanged, this, &DatasetTableModel::sync)
                      << connect(source, &DataSource::rowsChanged, this, &DatasetTableModel::sync)
                      << connect(source, &DataSource::currentChanged, this, &DatasetTableModel::sync)
                      << connect(source, &DataSource::fieldChanged, this, &DatasetTableModel::fieldWritten)
                      << connect(source, &QObject::destroyed, this, &DatasetTableModel::sync);
    }
    sync();
}

engine::Dataset* DatasetTableModel::dataset() const
{
    // Every read below goes through this call, so an inactive or disabled source looks like an
    // empty model.
    return m_source && m_source->isActive() ? m_source->dataset() : nullptr;
}

void DatasetTableModel::setColumns(const QList<GridColumn>& columns)
{
    m_explicitColumns = columns;
    sync();
}

QList<GridColumn> DatasetTableModel::effectiveColumns() const
{
    // An explicit column list wins. Otherwise every field whose attributes mark it visible becomes
    // a column, in the dataset's field order.
    if (!m_explicitColumns.isEmpty())
        return m_explicitColumns;
    QList<GridColumn> columns;
    if (const engine::Dataset* ds = dataset())
        for (const engine::Field* field : ds->fields())
            if (field->attributes().visible)
                columns.append(GridColumn(field->name()));
    return columns;
}

engine::Field* DatasetTableModel::fieldAt(int column) const
{
    const engine::Dataset* ds = dataset();
    if (!ds || column < 0 || column >= m_columns.size())
        return nullptr;
    // Returns null when the column's field name is not in the dataset, and the cell then shows
    // nothing.
    return ds->findField(m_columns[column].fieldName);
}

QString DatasetTableModel::title(int column) const
{
    const GridColumn& columnDef = m_columns.at(column);
    // The title comes from the column's own title, then the field's display label, then the bare
    // field name.
    if (!columnDef.title.isEmpty())
        return columnDef.title;
    const engine::Field* field = fieldAt(column);
    return field ? field->displayLabel() : columnDef.fieldName;
}

int DatasetTableModel::widthInCharacters(int column) const
{
    const GridColumn& columnDef = m_columns.at(column);
    // The width comes from the column's width, then the field's display width, then the type
    // default. It is 10 when the field is missing.
    if (columnDef.width > 0)
        return columnDef.width;
    const engine::Field* field = fieldAt(column);
    if (!field)
        return 10;
    return field->attributes().displayWidth > 0 ? field->attributes().displayWidth : defaultWidth(*field);
}

// ---- rows ---------------------------------------------------------------------------------

DatasetTableModel::Shape DatasetTableModel::currentShape() const
{
    const engine::Dataset* ds = dataset();
    if (!ds)
        return {};
    const int rows = ds->recordCount();
    const int insertion = ds->insertionRow();
    // Without an insertion the model mirrors the dataset's rows. While a row is being inserted
    // there is one extra model row at the insertion point, clamped to 0..rows. For example, 5 rows
    // with insertion 7 gives {6, 5}.
    if (insertion < 0)
        return {rows, -1};
    return {rows + 1, std::clamp(insertion, 0, rows)};
}

int DatasetTableModel::datasetRow(int modelRow) const
{
    // With the insertion at model row 2, model rows 0 and 1 map to dataset rows 0 and 1, model row
    // 2 maps to -1 (the new row), and model row 3 maps to dataset row 2.
    if (m_shape.insertion < 0 || modelRow < m_shape.insertion)
        return modelRow;
    return modelRow == m_shape.insertion ? -1 : modelRow - 1;
}

int DatasetTableModel::currentModelRow() const
{
    const engine::Dataset* ds = dataset();
    if (!ds)
        return -1;
    if (ds->state() == DatasetState::Insert)
        return m_shape.insertion;
    const int row = ds->currentRow();
    // A current row at or beyond the model's row count has no model row, and -1 is returned.
    return row < m_shape.rows ? row : -1;
}

void DatasetTableModel::sync()
{
    const QScopedValueRollback following(m_following, true);
    // The lookup cache is dropped because the rows behind its keys may have changed.
    m_lookupCache.clear();
    const QList<GridColumn> columns = effectiveColumns();
    const Shape now = currentShape();
    // Changing the columns always resets the model, whatever the row shape did.
    if (columns != m_columns) {
        beginResetModel();
        m_columns = columns;
        m_shape = now;
        endResetModel();
        return;
    }
    if (now == m_shape) {
        allChanged();
        return;
    }
    // Going from no insertion to an insertion with exactly one more row is reported as a single
    // inserted row, so views keep their other rows and selection.
    if (m_shape.insertion < 0 && now.insertion >= 0 && now.rows == m_shape.rows + 1) {
        beginInsertRows(QModelIndex(), now.insertion, now.insertion);
        m_shape = now;
        endInsertRows();
        allChanged();
        return;
    }
    // An insertion that ended with one row fewer and no insertion row is reported as removing
    // exactly that row.
    if (m_shape.insertion >= 0 && now.insertion < 0 && now.rows == m_shape.rows - 1) {
        beginRemoveRows(QModelIndex(), m_shape.insertion, m_shape.insertion);
        m_shape = now;
        endRemoveRows();
        allChanged();
        return;
    }
    if (now.rows == m_shape.rows) {
        // Same number of rows (a posted insertion, a moved insertion row): the rows are read again.
        m_shape = now;
        allChanged();
        return;
    }
    // Any other change in shape, such as a refresh or a delete, falls back to a full reset.
    beginResetModel();
    m_shape = now;
    endResetModel();
}

void DatasetTableModel::allChanged()
{
    // With no rows there is no valid range to report, and index(-1, ...) would be invalid.
    if (m_shape.rows == 0)
        return;
    if (!m_columns.isEmpty())
        emit dataChanged(index(0, 0), index(m_shape.rows - 1, int(m_columns.size()) - 1));
    // The vertical header is included because its markers follow the current row and the dataset
    // state.
    emit headerDataChanged(Qt::Vertical, 0, m_shape.rows - 1);
}

void DatasetTableModel::fieldWritten(engine::Field*)
{
    // The written field may be a lookup key, so the cached lookup results are discarded.
    m_lookupCache.clear();
    const int row = currentModelRow();
    if (row >= 0 && !m_columns.isEmpty())
        emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
}

QVariant DatasetTableModel::value(int modelRow, engine::Field& field) const
{
    engine::Dataset* ds = dataset();
    if (!ds)
        return QVariant();
    // The insertion row and the current row are read from the field itself, which holds edits not
    // yet posted. Other rows are read from the dataset by row.
    if (isInsertionRow(modelRow))
        return field.value();
    const int row = datasetRow(modelRow);
    if (row == ds->currentRow() && ds->state() != DatasetState::Insert)
        return field.value();
    if (field.isLookup()) {
        const engine::LookupSpec& lookup = field.lookup();
        const engine::Field* key = ds->findField(lookup.keyField);
        if (!key || !lookup.dataset)
            return QVariant();
        // A lookup cell reads its key on that row, then asks the lookup dataset for the result.
        // Results are cached under the field name, a 0x1F separator and the key text.
        const QVariant keyValue = ds->valueAt(row, *key);
        if (keyValue.isNull())
            return QVariant();
        const QString cacheKey = field.name() + u'\x1f' + keyValue.toString();
        auto cached = m_lookupCache.constFind(cacheKey);
        if (cached != m_lookupCache.constEnd())
            return *cached;
        const QVariant result = lookup.dataset->lookupValue(lookup.lookupKeyField, keyValue, lookup.resultField);
        m_lookupCache.insert(cacheKey, result);
        return result;
    }
    return ds->valueAt(row, field);
}

QVariant DatasetTableModel::keyValue(int modelRow, engine::Field& field) const
{
    // For a lookup field, KeyRole gives the key field's value on the row rather than the looked-up
    // text.
    if (!field.isLookup())
        return value(modelRow, field);
    engine::Field* key = field.dataset()->findField(field.lookup().keyField);
    return key ? value(modelRow, *key) : QVariant();
}

// ---- moving and writing -------------------------------------------------------------------

bool DatasetTableModel::moveToRow(int modelRow)
{
    if (!dataset())
        return false;
    // This is wrapped in attempt because leaving edit mode in moveTo can post, and posting can
    // fail.
    return m_source->attempt([&] { moveTo(modelRow); });
}

void DatasetTableModel::moveTo(int modelRow)
{
    engine::Dataset* ds = dataset();
    if (!ds || modelRow == currentModelRow())
        return;
    int target = datasetRow(modelRow);
    // The insertion row maps to -1 and cannot be moved to.
    if (target < 0)
        return;
    const bool inserting = ds->state() == DatasetState::Insert;
    const int before = ds->currentRow();
    const int countBefore = ds->recordCount();
    ds->checkBrowseMode();
    // The post may have put a row in, or moved the edited row; the target follows its row.
    const int after = ds->currentRow();
    const int countAfter = ds->recordCount();
    // The row counts and positions are taken before and after checkBrowseMode. If a posted
    // insertion put a row at `after`, targets from that row on shift down one: with after 3,
    // target 5 becomes 6.
    if (inserting && countAfter == countBefore + 1) {
        if (target >= after)
            ++target;
    } else if (!inserting && countAfter == countBefore && before >= 0 && before != after) {
        // If the edited row moved from 2 to 6, the rows 3..6 each moved up one, so target 4
        // becomes 3. A move the other way shifts targets down one instead.
        if (before < after && target > before && target <= after)
            --target;
        else if (after < before && target >= after && target < before)
            ++target;
    }
    // setRecNo counts from 1, while target counts from 0.
    ds->setRecNo(target + 1);
}

void DatasetTableModel::writeCell(const QModelIndex& index, const QVariant& newValue, int role)
{
    engine::Dataset* ds = dataset();
    engine::Field* field = fieldAt(index.column());
    if (!ds || !field)
        return;
    // A cell visited and left as it was writes nothing (and starts no edit).
    if (role == KeyRole ? sameKey(newValue, data(index, KeyRole))
                        : newValue.toString() == data(index, Qt::EditRole).toString())
        return;
    // The dataset is moved to the cell's row before edit, because edit applies to the current row.
    moveTo(index.row());
    ds->edit();
    if (!field->isLookup()) {
        // A key arrives as a value and is stored unchanged; only text is parsed.
        if (role == KeyRole) {
            field->setValue(newValue);
            return;
        }
        try {
            // The text is parsed for the field's type. A parse error is rethrown with the column's
            // title, for attempt in setData to report.
            setTypedText(*field, newValue.toString());
        } catch (const engine::EngineError&) {
            // Told in the user's terms: the column's title and what it expects.
            throw engine::EngineError(typedValueError(*field, newValue.toString(), title(index.column()).trimmed()));
        }
        return;
    }
    // A lookup cell writes its key field. Empty text clears the key.
    engine::Field& key = ds->fieldByName(field->lookup().keyField);
    if (role == KeyRole) {
        key.setValue(newValue);
        return;
    }
    const QString text = newValue.toString();
    if (text.isEmpty()) {
        key.clear();
        return;
    }
    // The text is matched case-insensitively against the choices' texts, and the first match's key
    // is stored. For example, "lisboa" matches "Lisboa".
    for (const auto& [choiceKey, choiceText] : choices(index.column())) {
        if (choiceText.compare(text, Qt::CaseInsensitive) == 0) {
            key.setValue(choiceKey);
            return;
        }
    }
    // Text with no matching choice throws after edit has started; the throw is reported by attempt
    // in setData.
    throw engine::EngineError(u"«%1» não consta da lista do campo «%2»."_s.arg(text, field->displayLabel()));
}

bool DatasetTableModel::hasChoices(int column) const
{
    if (column < 0 || column >= m_columns.size())
        return false;
    // A pick list or a lookup field gives a column choices.
    if (!m_columns[column].pickList.isEmpty())
        return true;
    const engine::Field* field = fieldAt(column);
    return field && field->isLookup();
}

QList<std::pair<QVariant, QString>> DatasetTableModel::choices(int column) const
{
    QList<std::pair<QVariant, QString>> result;
    if (column < 0 || column >= m_columns.size())
        return result;
    // Pick-list items serve as both key and text, and a pick list takes precedence over a lookup.
    for (const QString& item : m_columns[column].pickList)
        result.append({item, item});
    const engine::Field* field = fieldAt(column);
    if (!result.isEmpty() || !field || !field->isLookup())
        return result;
    engine::Dataset* list = field->lookup().dataset;
    if (!list || !list->isActive())
        return result;
    const engine::Field& key = list->fieldByName(field->lookup().lookupKeyField);
    const engine::Field& text = list->fieldByName(field->lookup().resultField);
    // For a lookup, every row of the open lookup dataset gives its key value and the result
    // field's display text.
    for (int row = 0; row < list->recordCount(); ++row)
        result.append({list->valueAt(row, key), displayText(text, list->valueAt(row, text))});
    return result;
}

QString DatasetTableModel::inputMask(int column) const
{
    const engine::Field* field = fieldAt(column);
    // Only string fields carry an input mask; the mask comes from the field's edit-mask attribute.
    if (!field || field->type() != FieldType::String)
        return QString();
    return EditMask(field->attributes().editMask).inputMask();
}

// ---- model interface ----------------------------------------------------------------------

int DatasetTableModel::rowCount(const QModelIndex& parent) const
{
    // The model is flat: any valid parent has no rows.
    return parent.isValid() ? 0 : m_shape.rows;
}

int DatasetTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DatasetTableModel::data(const QModelIndex& index, int role) const
{
    // Bounds are checked against the last synced shape, not the live dataset.
    if (!index.isValid() || index.row() >= m_shape.rows || index.column() >= m_columns.size())
        return QVariant();
    const GridColumn& columnDef = m_columns[index.column()];
    engine::Field* field = fieldAt(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case KeyRole:
        if (!field)
            return QVariant();
        // A read that fails shows an empty cell instead of throwing into the view.
        try {
            if (role == KeyRole)
                return keyValue(index.row(), *field);
            const QVariant stored = value(index.row(), *field);
            return role == Qt::DisplayRole ? displayText(*field, stored) : editText(*field, stored);
        } catch (const engine::EngineError&) {
            return QVariant();
        }
    case Qt::TextAlignmentRole: {
        // The column's horizontal alignment overrides the field's, and the vertical alignment is
        // always centred.
        Qt::Alignment alignment = columnDef.alignment & Qt::AlignHorizontal_Mask;
        if (!alignment)
            alignment = field ? field->attributes().alignment & Qt::AlignHorizontal_Mask : Qt::AlignLeft;
        return int(alignment | Qt::AlignVCenter);
    }
    case Qt::BackgroundRole: return columnDef.color.isValid() ? QVariant(QBrush(columnDef.color)) : QVariant();
    case Qt::ForegroundRole: return columnDef.textColor.isValid() ? QVariant(QBrush(columnDef.textColor)) : QVariant();
    default: return QVariant();
    }
}

QVariant DatasetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        if (section < 0 || section >= m_shape.rows)
            return QVariant();
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        if (role != Qt::DisplayRole)
            return QVariant();
        // Only the current row's header shows a mark. currentModelRow returns a row only when
        // there is a dataset, so dataset() is not null below.
        if (section != currentModelRow())
            return QString();
        switch (dataset()->state()) {
        case DatasetState::Insert: return u"*"_s;
        case DatasetState::Edit: return u"I"_s;
        default: return u"\u25B6"_s; // a small right-pointing triangle
        }
    }
    if (section < 0 || section >= m_columns.size())
        return QVariant();
    const GridColumn& columnDef = m_columns[section];
    switch (role) {
    case Qt::DisplayRole: return title(section);
    case Qt::TextAlignmentRole: return int((columnDef.titleAlignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        return columnDef.titleColor.isValid() ? QVariant(QBrush(columnDef.titleColor)) : QVariant();
    case Qt::ForegroundRole:
        return columnDef.titleTextColor.isValid() ? QVariant(QBrush(columnDef.titleTextColor)) : QVariant();
    default: return QVariant();
    }
}

Qt::ItemFlags DatasetTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    const engine::Field* field = fieldAt(index.column());
    // A field found by fieldAt implies an active source, so m_source is not null here.
    if (m_readOnly || !field || m_columns[index.column()].readOnly || !m_source->canModify())
        return result;
    // Graphic and Blob fields cannot be edited as cell text.
    if (field->type() == FieldType::Graphic || field->type() == FieldType::Blob)
        return result;
    const engine::Field* written = field;
    // A lookup cell is editable only when its key field, which is the one written, exists and is
    // writable.
    if (field->isLookup())
        written = field->dataset()->findField(field->lookup().keyField);
    if (written && !written->isReadOnly())
        result |= Qt::ItemIsEditable;
    return result;
}

bool DatasetTableModel::setData(const QModelIndex& index, const QVariant& newValue, int role)
{
    // Only EditRole and KeyRole are written, and only in cells that flags marks as editable.
    // Failures are reported through the source, and false is returned.
    if (!index.isValid() || (role != Qt::EditRole && role != KeyRole) || !(flags(index) & Qt::ItemIsEditable))
        return false;
    return m_source->attempt([&] { writeCell(index, newValue, role); });
}

} // namespace controls
