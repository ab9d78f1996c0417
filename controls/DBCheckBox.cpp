// The bound check box: reads and writes boolean fields and the "True"/"False" texts.
#include "controls/DBCheckBox.h"

#include "engine/EngineError.h"

using namespace Qt::StringLiterals;

namespace controls {

DBCheckBox::DBCheckBox(QWidget* parent) : DBCheckBox(QString(), parent)
{
}

// The link calls refresh whenever its field changes. A text field is read against the two texts,
// which default to "True" and "False".
DBCheckBox::DBCheckBox(const QString& text, QWidget* parent)
    : QCheckBox(text, parent), m_link(this, [this] { refresh(); }), m_valueChecked(u"True"_s),
      m_valueUnchecked(u"False"_s)
{
    // With no field linked yet, refresh shows the box unchecked.
    refresh();
}

void DBCheckBox::setValueChecked(const QString& text)
{
    m_valueChecked = text;
    // A new text can make the stored value match or stop matching, so the box is read again.
    refresh();
}

void DBCheckBox::setValueUnchecked(const QString& text)
{
    m_valueUnchecked = text;
    refresh();
}

bool DBCheckBox::isFieldEmpty() const
{
    const engine::Field* current = m_link.field();
    if (!current)
        return true;
    try {
        if (current->isNull())
            return true;
        // A non-null boolean always counts as answered; a text field counts only if it matches one
        // of the two texts, ignoring case, so "Yes" counts as empty.
        if (current->type() == engine::FieldType::Boolean)
            return false;
        const QString text = current->asString();
        return text.compare(m_valueChecked, Qt::CaseInsensitive) != 0
               && text.compare(m_valueUnchecked, Qt::CaseInsensitive) != 0;
    } catch (const engine::EngineError&) {
        // A field that cannot be read counts as empty.
        return true;
    }
}

void DBCheckBox::refresh()
{
    const engine::Field* current = m_link.field();
    bool checked = false;
    if (current) {
        try {
            // A null boolean shows unchecked. In a text field, only the checked text, ignoring
            // case, shows checked; any other text shows unchecked.
            checked = current->type() == engine::FieldType::Boolean
                          ? !current->isNull() && current->asBoolean()
                          : current->asString().compare(m_valueChecked, Qt::CaseInsensitive) == 0;
        } catch (const engine::EngineError&) {
            checked = false;
        }
    }
    setChecked(checked);
}

void DBCheckBox::nextCheckState()
{
    if (m_readOnly || !m_link.canModify())
        return;
    const bool checked = !isChecked();
    // The box's state is not flipped here: the new value goes into the field. If the write fails,
    // refresh shows the field's value again.
    const bool written = m_link.write([&](engine::Field& field) {
        if (field.type() == engine::FieldType::Boolean)
            field.setAsBoolean(checked);
        else
            field.setAsString(checked ? m_valueChecked : m_valueUnchecked);
    });
    if (!written)
        refresh();
}

} // namespace controls
