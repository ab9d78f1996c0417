// Following a field of the current row and writing it for a control.
#include "controls/FieldLink.h"

namespace controls {

// Ties a control to one named field of a data source's current row. Connecting to the source's
// dataset, state, current-row and field signals, and to its destruction, calls the control's
// refresh back; when a commit callback is given, an update-record request also calls commit.
// field() looks the name up again on every call, so it follows a dataset that was swapped or
// reopened. Writing goes edit() then write(): edit mode is entered through the source's attempt,
// which reports failures, before the writer runs on the freshly looked-up field.
FieldLink::FieldLink(QObject* owner, std::function<void()> refresh, std::function<void()> commit)
    : QObject(owner), m_refresh(std::move(refresh)), m_commit(std::move(commit))
{
}

void FieldLink::setDataSource(DataSource* source)
{
    // Setting the same source again keeps its connections and skips the refresh.
    if (source == m_source)
        return;
    // Connections to the previous source are dropped first, so it can no longer call this link
    // back.
    for (const QMetaObject::Connection& connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_source = source;
    if (source) {
        m_connections << connect(source, &DataSource::datasetChanged, this, [this] { m_refresh(); })
                      << connect(source, &DataSource::stateChanged, this, [this] { m_refresh(); })
                      << connect(source, &DataSource::currentChanged, this, [this] { m_refresh(); })
                      << connect(source, &DataSource::fieldChanged, this, &FieldLink::fieldChanged)
                      << connect(source, &QObject::destroyed, this, [this] { m_refresh(); });
        // Without a commit callback there is nothing to write before a post, so no connection is
        // made for update requests.
        if (m_commit)
            m_connections << connect(source, &DataSource::updateRecordRequested, this, [this] { m_commit(); });
    }
    // The control is refreshed even when the source became null, so it shows the unbound state.
    m_refresh();
}

void FieldLink::setFieldName(const QString& name)
{
    m_fieldName = name;
    m_refresh();
}

engine::Field* FieldLink::field() const
{
    if (!m_source || !m_source->isActive() || m_fieldName.isEmpty())
        return nullptr;
    return m_source->dataset()->findField(m_fieldName);
}

bool FieldLink::isEditing() const
{
    return isActive() && m_source->isEditing();
}

bool FieldLink::canModify() const
{
    const engine::Field* current = field();
    return current && m_source->canModify() && !current->isReadOnly();
}

bool FieldLink::edit()
{
    if (!isActive())
        return false;
    if (m_source->isEditing())
        return true;
    engine::Dataset* dataset = m_source->dataset();
    // Success also requires the source to be editing afterwards: a call that raises no error but
    // leaves the dataset browsing counts as a failure.
    return m_source->attempt([dataset] { dataset->edit(); }) && isEditing();
}

bool FieldLink::write(const std::function<void(engine::Field&)>& writer)
{
    if (!edit())
        return false;
    engine::Field* target = field();
    // The field is looked up after edit(), since entering edit mode may change what field()
    // returns.
    return target && m_source->attempt([&] { writer(*target); });
}

void FieldLink::reportError(const QString& message)
{
    if (m_source)
        m_source->reportError(message);
}

void FieldLink::fieldChanged(engine::Field* changed)
{
    const engine::Field* own = field();
    if (!own)
        return;
    // A lookup field shows a value that follows its key field.
    if (changed == own
        || (own->isLookup() && changed->name().compare(own->lookup().keyField, Qt::CaseInsensitive) == 0))
        m_refresh();
}

} // namespace controls
