// The bound choice box: shows the field's text, writes picks at once and typed text on leave.
#include "controls/DBComboBox.h"

#include "controls/FieldText.h"
#include "controls/TypedText.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QScopedValueRollback>

namespace controls {

// The link calls refresh when the field changes and writeBeforePost just before the row is posted.
DBComboBox::DBComboBox(QWidget* parent)
    : QComboBox(parent), m_link(
                             this, [this] { refresh(); }, [this] { writeBeforePost(); })
{
    setFreeText(true);
    // activated is emitted only for user picks, so setCurrentIndex in refresh never writes.
    connect(this, &QComboBox::activated, this, &DBComboBox::picked);
}

void DBComboBox::setItems(const QStringList& items)
{
    // m_loading keeps picked and textWasEdited quiet during these programmatic changes; the
    // rollback restores the earlier value, so nesting is harmless.
    const QScopedValueRollback loading(m_loading, true);
    clear();
    addItems(items);
    refresh();
}

void DBComboBox::setFreeText(bool freeText)
{
    setEditable(freeText);
    if (freeText) {
        setInsertPolicy(QComboBox::NoInsert);
        QLineEdit* box = lineEdit();
        connect(box, &QLineEdit::textEdited, this, [box] { dropControlCharacters(box); });
        // UniqueConnection stops a repeated setFreeText(true) from calling textWasEdited twice for
        // one edit.
        connect(box, &QLineEdit::textEdited, this, &DBComboBox::textWasEdited, Qt::UniqueConnection);
    }
    refresh();
}

void DBComboBox::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    refresh();
}

void DBComboBox::refresh()
{
    const QScopedValueRollback loading(m_loading, true);
    // Reading the field drops any typed text that has not been written.
    m_pending = false;
    const engine::Field* current = m_link.field();
    const bool writable = current && !m_readOnly && m_link.canModify();
    if (lineEdit())
        lineEdit()->setReadOnly(!writable);
    const QString text = currentEditText(current);
    // MatchFixedString ignores case, so the field text "abc" selects an item "ABC" and shows the
    // item's spelling; with no match, the field's own text shows.
    const int index = findText(text, Qt::MatchFixedString);
    setCurrentIndex(index);
    if (isEditable())
        setEditText(index >= 0 ? itemText(index) : text);
}

bool DBComboBox::write(const QString& text)
{
    // While the write runs, writeBeforePost and commit do nothing, so the text is not written a
    // second time.
    const QScopedValueRollback guard(m_committing, true);
    if (!m_link.write([&text](engine::Field& field) { field.setAsString(text); }))
        return false;
    refresh();
    return true;
}

void DBComboBox::picked(int index)
{
    if (m_loading)
        return;
    // A refused or forbidden pick puts the field's text back.
    if (m_readOnly || !m_link.canModify() || !write(itemText(index)))
        refresh();
}

void DBComboBox::textWasEdited()
{
    if (m_loading)
        return;
    // Putting the row into edit mode can reload the box, so the typed text and cursor are saved
    // and restored under m_loading.
    if (!m_link.isEditing()) {
        const QString typed = currentText();
        const int cursor = lineEdit()->cursorPosition();
        if (!m_link.edit()) {
            refresh();
            return;
        }
        const QScopedValueRollback loading(m_loading, true);
        setEditText(typed);
        lineEdit()->setCursorPosition(cursor);
    }
    m_pending = true;
}

bool DBComboBox::commit()
{
    if (!m_pending)
        return true;
    if (m_committing)
        return false;
    return write(currentText());
}

void DBComboBox::writeBeforePost()
{
    engine::Field* current = m_link.field();
    // The row is already being posted, so the text goes straight into the field, with no refresh.
    if (!m_pending || m_committing || !current)
        return;
    const QScopedValueRollback guard(m_committing, true);
    current->setAsString(currentText());
    m_pending = false;
}

void DBComboBox::reset()
{
    refresh();
}

void DBComboBox::keyPressEvent(QKeyEvent* event)
{
    // Enter and Escape are taken only while typed text is pending; otherwise the combo box handles
    // them.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_pending) {
        commit();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape && m_pending) {
        reset();
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void DBComboBox::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    // A popup or another window taking the focus does not count as leaving the box.
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        commit();
}

} // namespace controls
