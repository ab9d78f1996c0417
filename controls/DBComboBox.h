// A choice box bound to a text field: a fixed list to pick from, free text allowed when editable.
#pragma once

#include "controls/DataSource.h"
#include "controls/FieldLink.h"

#include <QComboBox>

namespace controls {

// Picking an item writes the field at once; typed text is written when the box is left, on Enter,
// or before a post.
class DBComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DBComboBox(QWidget* parent = nullptr);

    void setDataSource(DataSource* source) { m_link.setDataSource(source); }
    DataSource* dataSource() const { return m_link.dataSource(); }
    void setDataField(const QString& name) { m_link.setFieldName(name); }
    const QString& dataField() const { return m_link.fieldName(); }
    engine::Field* field() const { return m_link.field(); }

    void setItems(const QStringList& items);
    // Free text (the default) or only the list's items.
    void setFreeText(bool freeText);
    void setReadOnly(bool readOnly);
    bool hasPendingEdit() const { return m_pending; }
    bool commit();
    void reset();

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();
    void picked(int index);
    void textWasEdited();
    void writeBeforePost();
    bool write(const QString& text);

    FieldLink m_link;
    bool m_readOnly = false;
    bool m_pending = false;
    bool m_loading = false;
    bool m_committing = false;
};

} // namespace controls
