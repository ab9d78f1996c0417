// A group of exclusive choices bound to a field; each item stores its own value.
#pragma once

#include "controls/DataSource.h"
#include "controls/FieldLink.h"

#include <QGroupBox>

class QButtonGroup;
class QGridLayout;
class QRadioButton;

namespace controls {

// Choosing an item writes its value at once. A field holding none of the values shows no item chosen.
class DBRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit DBRadioGroup(QWidget* parent = nullptr);
    explicit DBRadioGroup(const QString& title, QWidget* parent = nullptr);

    void setDataSource(DataSource* source) { m_link.setDataSource(source); }
    DataSource* dataSource() const { return m_link.dataSource(); }
    void setDataField(const QString& name) { m_link.setFieldName(name); }
    const QString& dataField() const { return m_link.fieldName(); }

    // Captions and the values they store; without values, the captions are stored.
    void setItems(const QStringList& captions, const QStringList& values = {});
    const QStringList& values() const { return m_values; }
    void setColumns(int columns);
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

    // The item shown as chosen; -1 when none.
    int itemIndex() const;
    QRadioButton* button(int index) const;

private:
    void refresh();
    void layOut();
    void chosen(int index);

    FieldLink m_link;
    QButtonGroup* m_group;
    QGridLayout* m_layout;
    QList<QRadioButton*> m_buttons;
    QStringList m_values;
    int m_columns = 1;
    bool m_readOnly = false;
};

} // namespace controls
