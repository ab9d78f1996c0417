// A read-only caption showing a field of the current row as its display format shows it.
#pragma once

#include "controls/DataSource.h"
#include "controls/FieldLink.h"

#include <QLabel>

namespace controls {

class DBText : public QLabel {
    Q_OBJECT
public:
    explicit DBText(QWidget* parent = nullptr);

    void setDataSource(DataSource* source) { m_link.setDataSource(source); }
    DataSource* dataSource() const { return m_link.dataSource(); }
    void setDataField(const QString& name) { m_link.setFieldName(name); }
    const QString& dataField() const { return m_link.fieldName(); }

private:
    void refresh();

    FieldLink m_link;
};

} // namespace controls
