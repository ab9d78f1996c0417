// A check box bound to a yes/no field: a boolean, or a text field holding "True" or "False".
#pragma once

#include "controls/DataSource.h"
#include "controls/FieldLink.h"

#include <QCheckBox>

namespace controls {

// Ticking or clearing writes the field at once. An empty field (not answered) shows unchecked,
// as does any text other than the checked value.
class DBCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit DBCheckBox(QWidget* parent = nullptr);
    explicit DBCheckBox(const QString& text, QWidget* parent = nullptr);

    void setDataSource(DataSource* source) { m_link.setDataSource(source); }
    DataSource* dataSource() const { return m_link.dataSource(); }
    void setDataField(const QString& name) { m_link.setFieldName(name); }
    const QString& dataField() const { return m_link.fieldName(); }
    engine::Field* field() const { return m_link.field(); }

    // The texts written into a text field; "True" and "False" unless told otherwise.
    void setValueChecked(const QString& text);
    void setValueUnchecked(const QString& text);
    const QString& valueChecked() const { return m_valueChecked; }
    const QString& valueUnchecked() const { return m_valueUnchecked; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }
    // The field holds nothing (or no value of this box).
    bool isFieldEmpty() const;

protected:
    void nextCheckState() override;

private:
    void refresh();

    FieldLink m_link;
    QString m_valueChecked;
    QString m_valueUnchecked;
    bool m_readOnly = false;
};

} // namespace controls
