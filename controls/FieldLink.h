// The tie of a one-field control to a field of its data source's current row.
#pragma once

#include "controls/DataSource.h"

#include <QObject>
#include <QPointer>
#include <functional>

namespace controls {

// A control keeps one of these; it calls the control back to show the field again whenever the
// row, the state, the field or the binding changes, and to write pending input before a post.
class FieldLink : public QObject {
    Q_OBJECT
public:
    // refresh shows the field again; commit writes pending input and may throw engine::EngineError,
    // which then stops the post that asked for it.
    FieldLink(QObject* owner, std::function<void()> refresh, std::function<void()> commit = {});

    void setDataSource(DataSource* source);
    DataSource* dataSource() const { return m_source; }
    void setFieldName(const QString& name);
    const QString& fieldName() const { return m_fieldName; }

    // The field of the current row; null when the source is not active or has no such field.
    engine::Field* field() const;
    bool isActive() const { return field() != nullptr; }
    bool isEditing() const;
    // Active, the dataset writable and the field not read-only.
    bool canModify() const;

    // Puts the dataset into edit mode (no change when already editing); errors are reported.
    bool edit();
    // Edits, then runs writer on the field; false (and reported) when either step failed.
    bool write(const std::function<void(engine::Field&)>& writer);
    void reportError(const QString& message);

private:
    void fieldChanged(engine::Field* changed);

    QPointer<DataSource> m_source;
    QString m_fieldName;
    std::function<void()> m_refresh;
    std::function<void()> m_commit;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace controls
