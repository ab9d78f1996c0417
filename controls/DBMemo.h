// A many-line text box bound to a memo or text field, written when left.
#pragma once

#include "controls/DataSource.h"
#include "controls/FieldLink.h"

#include <QPlainTextEdit>

namespace controls {

class DBMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit DBMemo(QWidget* parent = nullptr);

    void setDataSource(DataSource* source) { m_link.setDataSource(source); }
    DataSource* dataSource() const { return m_link.dataSource(); }
    void setDataField(const QString& name) { m_link.setFieldName(name); }
    const QString& dataField() const { return m_link.fieldName(); }
    engine::Field* field() const { return m_link.field(); }

    void setReadOnly(bool readOnly);
    bool hasPendingEdit() const { return m_pending; }
    // Writes the text into the field; false (reported, text kept) when refused.
    bool commit();
    void reset();

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    void refresh();
    void writeBeforePost();
    bool startEditing();

    FieldLink m_link;
    bool m_readOnly = false;
    bool m_pending = false;
    bool m_loading = false;
    bool m_committing = false;
};

} // namespace controls
