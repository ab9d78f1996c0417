// A one-line box bound to a field: shows it, puts the row in edit mode when typed into, writes it when left.
#pragma once

#include "controls/DataSource.h"
#include "controls/FieldLink.h"

#include <QLineEdit>

namespace controls {

class DBEdit : public QLineEdit {
    Q_OBJECT
public:
    enum class CharCase { Normal, Upper, Lower };

    explicit DBEdit(QWidget* parent = nullptr);

    void setDataSource(DataSource* source) { m_link.setDataSource(source); }
    DataSource* dataSource() const { return m_link.dataSource(); }
    void setDataField(const QString& name) { m_link.setFieldName(name); }
    const QString& dataField() const { return m_link.fieldName(); }
    engine::Field* field() const { return m_link.field(); }

    // Letters typed are turned to capitals (or small letters) as they are typed.
    void setCharCase(CharCase charCase);
    CharCase charCase() const { return m_charCase; }
    // A read-only box never edits; the box is also read-only while the field or dataset is.
    void setReadOnly(bool readOnly);

    // Text typed and not yet written to the field.
    bool hasPendingEdit() const { return m_pending; }
    // Writes the typed text into the field. When the field refuses it, the error is reported,
    // the text stays in the box and false is returned.
    bool commit();
    // Drops the typed text and shows the field again.
    void reset();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();
    void present(const QString& value, const QString& mask, int maximumLength);
    void textWasEdited();
    void writeBeforePost();
    // Writes typed text into the field; a refusal is thrown as an error naming this box.
    void writeTyped(engine::Field& field, const QString& value) const;
    QString typedValue() const;
    QString inputMaskFor(const engine::Field& field) const;
    QString cased(const QString& text) const;
    bool editsText(QKeyEvent* event) const;

    FieldLink m_link;
    CharCase m_charCase = CharCase::Normal;
    bool m_readOnly = false;
    bool m_pending = false;
    bool m_committing = false;
};

} // namespace controls
