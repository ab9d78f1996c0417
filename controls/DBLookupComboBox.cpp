// The bound lookup list: items from the list dataset, the key of the pick written to the field.
#include "controls/DBLookupComboBox.h"

#include "controls/FieldText.h"
#include "engine/EngineError.h"

#include <QAbstractItemView>
#include <QScopedValueRollback>

namespace controls {

namespace {

bool sameKey(const QVariant& a, const QVariant& b)
{
    // Comparing as strings lets an integer 5 match the text "5". A null never matches, not even
    // another null.
    return !a.isNull() && !b.isNull() && a.toString() == b.toString();
}

} // namespace

DBLookupComboBox::DBLookupComboBox(QWidget* parent) : QComboBox(parent), m_link(this, [this] { refresh(); })
{
    setEditable(false);
    connect(this, &QComboBox::activated, this, &DBLookupComboBox::picked);
    // The internal source follows a lookup field's own dataset, so its row and dataset changes
    // reload the items too.
    connect(&m_lookupListSource, &DataSource::rowsChanged, this, &DBLookupComboBox::reloadList);
    connect(&m_lookupListSource, &DataSource::datasetChanged, this, &DBLookupComboBox::reloadList);
}

void DBLookupComboBox::setListSource(DataSource* source)
{
    // Drops every connection from the old list source to this box, so it no longer reloads the
    // list.
    if (m_listSource)
        disconnect(m_listSource, nullptr, this, nullptr);
    m_listSource = source;
    if (source) {
        connect(source, &DataSource::rowsChanged, this, &DBLookupComboBox::reloadList);
        connect(source, &DataSource::datasetChanged, this, &DBLookupComboBox::reloadList);
    }
    reloadList();
}

void DBLookupComboBox::setKeyField(const QString& name)
{
    m_keyField = name;
    reloadList();
}

void DBLookupComboBox::setListField(const QString& name)
{
    m_listField = name;
    reloadList();
}

DBLookupComboBox::Binding DBLookupComboBox::binding() const
{
    Binding result;
    engine::Field* field = m_link.field();
    // For a lookup field, the key goes to the dataset field named by the lookup's key field. A
    // list source, when set, overrides the lookup's list, key and result with the box's own
    // settings.
    if (field && field->isLookup()) {
        const engine::LookupSpec& lookup = field->lookup();
        result.target = field->dataset()->findField(lookup.keyField);
        if (!m_listSource) {
            result.list = lookup.dataset;
            result.listKey = lookup.lookupKeyField;
            result.listResult = lookup.resultField;
            return result;
        }
    } else {
        result.target = field;
    }
    // The list is used only while the list source is active; otherwise the list stays null and
    // nothing is listed.
    if (m_listSource && m_listSource->isActive()) {
        result.list = m_listSource->dataset();
        result.listKey = m_keyField;
        result.listResult = m_listField;
    }
    return result;
}

bool DBLookupComboBox::followList()
{
    // A lookup field's list is its lookup dataset; keep listening to it for new rows.
    engine::Field* field = m_link.field();
    // Only a lookup field without a list source is followed; in every other case the internal
    // source is set to no dataset.
    engine::Dataset* lookupList = field && field->isLookup() && !m_listSource ? field->lookup().dataset : nullptr;
    if (m_lookupListSource.dataset() == lookupList)
        return false;
    // m_loading is raised so that the datasetChanged signal from setDataset returns early from
    // reloadList instead of reloading mid-switch. The caller reloads when this returns true.
    const QScopedValueRollback loading(m_loading, true);
    m_lookupListSource.setDataset(lookupList);
    return true;
}

void DBLookupComboBox::reloadList()
{
    // Guard against re-entry from the list's signals or from refresh while the items are being
    // rebuilt.
    if (m_loading)
        return;
    {
        const QScopedValueRollback loading(m_loading, true);
        clear();
        const Binding bound = binding();
        // Remembered so that refresh can tell when the binding points at another list.
        m_loadedList = bound.list;
        // Until both list fields are named there is nothing to list yet.
        if (bound.list && bound.list->isActive() && !bound.listKey.isEmpty() && !bound.listResult.isEmpty()) {
            try {
                const engine::Field& key = bound.list->fieldByName(bound.listKey);
                const engine::Field& result = bound.list->fieldByName(bound.listResult);
                for (int row = 0; row < bound.list->recordCount(); ++row)
                    addItem(displayText(result, bound.list->valueAt(row, result)), bound.list->valueAt(row, key));
            } catch (const engine::EngineError& error) {
                // A read failure empties the whole list rather than leaving part of it, then
                // reports the error through the link.
                clear();
                m_link.reportError(error.message());
            }
        }
    }
    // Runs after m_loading is restored, so the item for the field's current value is selected.
    refresh();
}

void DBLookupComboBox::refresh()
{
    if (m_loading)
        return;
    const bool listMoved = followList();
    const Binding bound = binding();
    // reloadList calls refresh again. On that pass followList returns false and the list equals
    // m_loadedList, so this branch is not taken twice.
    if (listMoved || bound.list != m_loadedList) {
        reloadList(); // shows the field again when done
        return;
    }
    const QScopedValueRollback loading(m_loading, true);
    int index = -1;
    // An unbound box selects the item for its own stored choice. A bound box selects the item
    // whose key equals the target's value. A read error or no match leaves no item selected.
    if (isUnbound()) {
        for (int i = 0; i < count() && index < 0; ++i)
            if (sameKey(itemData(i), m_choice))
                index = i;
    } else if (bound.target) {
        try {
            const QVariant value = bound.target->value();
            for (int i = 0; i < count() && index < 0; ++i)
                if (sameKey(itemData(i), value))
                    index = i;
        } catch (const engine::EngineError&) {
            index = -1;
        }
    }
    setCurrentIndex(index);
}

void DBLookupComboBox::showPopup()
{
    emit dropDown();
    // Runs after dropDown, so the list is re-read, including any change a handler made to the
    // list's data.
    reloadList();
    QComboBox::showPopup();
}

void DBLookupComboBox::hidePopup()
{
    // Qt also calls this when the box itself is hidden (its window closed): only a list that was
    // open closes up.
    const bool wasOpen = view()->isVisible();
    QComboBox::hidePopup();
    // The pick that closed the list is announced after this returns; tell the close after it.
    if (wasOpen)
        QMetaObject::invokeMethod(this, &DBLookupComboBox::closeUp, Qt::QueuedConnection);
}

void DBLookupComboBox::picked(int index)
{
    // Activations caused while items are being loaded or selected are not user picks.
    if (m_loading)
        return;
    const Binding bound = binding();
    const QVariant key = itemData(index);
    if (isUnbound()) {
        // Without a data source, the choice is kept here and the list's current row moves to the
        // chosen key. A failed locate is reported, not thrown.
        m_choice = key;
        if (bound.list && bound.list->isActive()) {
            try {
                bound.list->locate(bound.listKey, key);
            } catch (const engine::EngineError& error) {
                m_link.reportError(error.message());
            }
        }
        return;
    }
    // Writes only when there is a target, the box is not read-only, the source allows changes and
    // the target is not read-only. For a lookup field, the key field is set rather than the linked
    // field.
    const bool writable = bound.target && !m_readOnly && m_link.dataSource() && m_link.dataSource()->canModify()
                          && !bound.target->isReadOnly();
    const bool written = writable && m_link.write([&](engine::Field&) { bound.target->setValue(key); });
    // When nothing was written, refresh puts the box back on the item for the field's value.
    if (!written)
        refresh();
}

} // namespace controls
