// The link between data-aware controls and a dataset: re-bindable, switchable, and where errors are told.
#pragma once

#include "engine/Dataset.h"
#include "engine/EngineError.h"

#include <QObject>
#include <QPointer>
#include <functional>

namespace controls {

// Controls bind to a data source, never to a dataset directly, so that the dataset behind them can
// change at run time (the navigator follows the notebook page) and so that they share one error
// reporter. The source forwards the dataset's signals while it is enabled and bound.
class DataSource : public QObject {
    Q_OBJECT
public:
    using ErrorReporter = std::function<void(const QString& message)>;

    explicit DataSource(QObject* parent = nullptr);
    explicit DataSource(engine::Dataset* dataset, QObject* parent = nullptr);

    void setDataset(engine::Dataset* dataset);
    engine::Dataset* dataset() const { return m_dataset; }
    // A disabled source shows nothing to its controls, as if no dataset were bound.
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }

    // Bound, enabled and the dataset open.
    bool isActive() const;
    // The dataset's state; Inactive when the source is not active.
    engine::DatasetState state() const;
    bool isEditing() const;
    // Active and able to write rows: a query's rows are read-only.
    bool canModify() const;

    // Errors of the bound controls go to the reporter (the application shows them); without one
    // they are only kept and signalled.
    void setErrorReporter(ErrorReporter reporter) { m_reporter = std::move(reporter); }
    void reportError(const QString& message);
    const QString& lastError() const { return m_lastError; }
    void clearLastError() { m_lastError.clear(); }

    // Runs an operation on the dataset: true when it went through. A rule's engine::Abort is
    // swallowed silently; an engine::EngineError is reported. Both return false.
    bool attempt(const std::function<void()>& operation);

signals:
    void datasetChanged(); // re-bound, enabled or disabled, or the dataset was destroyed
    void stateChanged();
    void currentChanged();
    void rowsChanged();
    void fieldChanged(engine::Field* field);
    void updateRecordRequested(); // handlers write what they hold; they may throw EngineError
    void errorReported(const QString& message);

private:
    void connectDataset();
    // The message an operation's error shows: the engine's, or for a row refused for want of a
    // value, which value is wanted.
    QString userMessage(const engine::EngineError& error) const;

    QPointer<engine::Dataset> m_dataset;
    bool m_enabled = true;
    QList<QMetaObject::Connection> m_connections;
    ErrorReporter m_reporter;
    QString m_lastError;
};

} // namespace controls
