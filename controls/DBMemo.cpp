// The bound memo: edit mode on the first change, the field written on leave or before a post.
#include "controls/DBMemo.h"

#include "controls/FieldText.h"
#include "controls/TypedText.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QScopedValueRollback>

namespace controls {

DBMemo::DBMemo(QWidget* parent)
    : QPlainTextEdit(parent), m_link(
                                  this, [this] { refresh(); }, [this] { writeBeforePost(); })
{
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_loading)
            m_pending = true;
    });
    refresh();
}

void DBMemo::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    refresh();
}

void DBMemo::refresh()
{
    const QScopedValueRollback loading(m_loading, true);
    m_pending = false;
    const engine::Field* current = m_link.field();
    QPlainTextEdit::setReadOnly(!current || m_readOnly || !m_link.canModify());
    const QString text = currentEditText(current);
    if (text != toPlainText())
        setPlainText(text);
}

bool DBMemo::startEditing()
{
    if (m_link.isEditing())
        return true;
    return m_link.edit();
}

void DBMemo::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && m_pending) {
        reset();
        event->accept();
        return;
    }
    // Keys that change the text put the row into edit mode first; moving, copying, undoing (there
    // is nothing to undo on a row not being edited) and other control keys do not.
    const QString text = event->text();
    const bool changesText =
        event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete || event->key() == Qt::Key_Return
        || event->key() == Qt::Key_Enter || (event->key() == Qt::Key_Tab && !tabChangesFocus())
        || event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut)
        || (!text.isEmpty() && text.at(0).isPrint() && !(event->modifiers() & Qt::ControlModifier));
    if (!isReadOnly() && changesText && !startEditing()) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void DBMemo::insertFromMimeData(const QMimeData* source)
{
    if (isReadOnly() || !startEditing())
        return;
    // Pasted or dropped text keeps its line breaks and loses its other control characters.
    QMimeData clean;
    clean.setText(withoutControlCharacters(source->text(), true));
    QPlainTextEdit::insertFromMimeData(source->hasText() ? &clean : source);
}

bool DBMemo::commit()
{
    if (!m_pending)
        return true;
    if (m_committing)
        return false;
    const QScopedValueRollback guard(m_committing, true);
    const QString text = toPlainText();
    if (!m_link.write([&text](engine::Field& field) { field.setAsString(text); }))
        return false;
    refresh();
    return true;
}

void DBMemo::writeBeforePost()
{
    engine::Field* current = m_link.field();
    if (!m_pending || m_committing || !current)
        return;
    const QScopedValueRollback guard(m_committing, true);
    current->setAsString(toPlainText());
    m_pending = false;
}

void DBMemo::reset()
{
    refresh();
}

void DBMemo::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        commit();
}

} // namespace controls
