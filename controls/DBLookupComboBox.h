// A drop-down list of another dataset's values that stores the chosen row's key in the bound field.
#pragma once

#include "controls/DataSource.h"
#include "controls/FieldLink.h"

#include <QComboBox>

namespace controls {

// Bound either to the key field itself (with a list source, key field and list field), or to a
// lookup field, whose lookup gives all three and whose key field receives the choice. Without a data
// source the box holds the choice itself, and a pick makes the chosen row the list's current row.
// The list is read again whenever it is dropped down.
class DBLookupComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DBLookupComboBox(QWidget* parent = nullptr);

    void setDataSource(DataSource* source) { m_link.setDataSource(source); }
    DataSource* dataSource() const { return m_link.dataSource(); }
    void setDataField(const QString& name) { m_link.setFieldName(name); }
    const QString& dataField() const { return m_link.fieldName(); }

    void setListSource(DataSource* source);
    DataSource* listSource() const { return m_listSource; }
    void setKeyField(const QString& name);  // in the list, e.g. "CODIGO"
    void setListField(const QString& name); // in the list, e.g. "NOME"
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

    // The key of the item shown; null when none.
    QVariant keyValue() const { return currentData(); }
    // Reads the list's rows again.
    void reloadList();

    void showPopup() override;
    void hidePopup() override;

signals:
    void dropDown(); // the list is about to open
    void closeUp();  // the list has closed, after the pick (if any) was taken

private:
    struct Binding {
        engine::Field* target = nullptr; // receives the key
        engine::Dataset* list = nullptr;
        QString listKey;
        QString listResult;
    };
    Binding binding() const;
    void refresh();
    void picked(int index);
    bool followList();
    bool isUnbound() const { return !m_link.dataSource(); }

    FieldLink m_link;
    QPointer<DataSource> m_listSource;
    DataSource m_lookupListSource; // the lookup's own dataset, when bound to a lookup field
    QString m_keyField;
    QString m_listField;
    QPointer<engine::Dataset> m_loadedList; // the list the items were read from
    bool m_readOnly = false;
    bool m_loading = false;
    QVariant m_choice; // the key chosen in an unbound box
};

} // namespace controls
