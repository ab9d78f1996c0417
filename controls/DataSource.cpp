// Binding, signal forwarding and error reporting of a data source.
#include "controls/DataSource.h"

#include "engine/EngineError.h"
#include "engine/Query.h"

#include <QDebug>

using namespace Qt::StringLiterals;

namespace controls {

DataSource::DataSource(QObject* parent) : QObject(parent)
{
}

DataSource::DataSource(engine::Dataset* dataset, QObject* parent) : QObject(parent)
{
    setDataset(dataset);
}

void DataSource::setDataset(engine::Dataset* dataset)
{
    if (dataset == m_dataset)
        return;
    m_dataset = dataset;
    connectDataset();
    emit datasetChanged();
}

void DataSource::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    connectDataset();
    emit datasetChanged();
}

void DataSource::connectDataset()
{
    for (const QMetaObject::Connection& connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    if (!m_dataset)
        return;
    // The dataset's end is watched even while disabled.
    m_connections << connect(m_dataset, &QObject::destroyed, this, [this] {
        m_dataset = nullptr;
        connectDataset();
        emit datasetChanged();
    });
    if (!m_enabled)
        return;
    engine::Dataset* dataset = m_dataset;
    m_connections << connect(dataset, &engine::Dataset::stateChanged, this, &DataSource::stateChanged)
                  << connect(dataset, &engine::Dataset::currentChanged, this, &DataSource::currentChanged)
                  << connect(dataset, &engine::Dataset::rowsChanged, this, &DataSource::rowsChanged)
                  << connect(dataset, &engine::Dataset::fieldChanged, this, &DataSource::fieldChanged)
                  << connect(dataset, &engine::Dataset::updateRecordRequested, this,
                             &DataSource::updateRecordRequested);
}

QString DataSource::userMessage(const engine::EngineError& error) const
{
    // A row the engine refused to save for a value it needs is told in the user's words (the
    // engine names its table).
    const engine::Dataset* dataset = m_dataset;
    if (dataset && dataset->isEditing()) {
        for (const engine::Field* field : dataset->fields())
            if (field->isRequired() && field->bufferIndex() >= 0 && field->type() != engine::FieldType::AutoInc
                && field->isNull() && error.message().contains(u'«' + field->displayLabel() + u'»'))
                return u"É necessário preencher «%1»."_s.arg(field->displayLabel());
    }
    return error.message();
}

bool DataSource::isActive() const
{
    return m_enabled && m_dataset && m_dataset->isActive();
}

engine::DatasetState DataSource::state() const
{
    return isActive() ? m_dataset->state() : engine::DatasetState::Inactive;
}

bool DataSource::isEditing() const
{
    return isActive() && m_dataset->isEditing();
}

bool DataSource::canModify() const
{
    // The engine has no query that writes; every other dataset can.
    return isActive() && !qobject_cast<engine::Query*>(m_dataset.data());
}

void DataSource::reportError(const QString& message)
{
    m_lastError = message;
    emit errorReported(message);
    if (m_reporter)
        m_reporter(message);
}

bool DataSource::attempt(const std::function<void()>& operation)
{
    try {
        operation();
        return true;
    } catch (const engine::Abort&) {
        return false;
    } catch (const engine::EngineError& error) {
        // The user reads the message; the database's own words go to the log.
        if (!error.details().isEmpty())
            qWarning().noquote() << error.message().section(u'\n', 0, 0) << u"\nDetalhes:"_s << error.details();
        reportError(userMessage(error));
        return false;
    }
}

} // namespace controls
