// The bound one-line box: display and edit presentations, masks, letter case, writing on leave.
#include "controls/DBEdit.h"

#include "controls/EditMask.h"
#include "controls/FieldText.h"
#include "controls/TypedText.h"
#include "controls/TypedValueError.h"
#include "engine/EngineError.h"

#include <QKeyEvent>
#include <QScopedValueRollback>

namespace controls {

namespace {
constexpr int unlimitedLength = 32767;
}

DBEdit::DBEdit(QWidget* parent)
    : QLineEdit(parent), m_link(
                             this, [this] { refresh(); }, [this] { writeBeforePost(); })
{
    connect(this, &QLineEdit::textEdited, this, [this] { dropControlCharacters(this); });
    connect(this, &QLineEdit::textEdited, this, &DBEdit::textWasEdited);
    refresh();
}

void DBEdit::setCharCase(CharCase charCase)
{
    m_charCase = charCase;
    refresh();
}

void DBEdit::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    refresh();
}

QString DBEdit::inputMaskFor(const engine::Field& field) const
{
    if (field.type() != engine::FieldType::String)
        return QString();
    const QString mask = EditMask(field.attributes().editMask).inputMask();
    if (mask.isEmpty() || m_charCase == CharCase::Normal)
        return mask;
    return (m_charCase == CharCase::Upper ? u'>' : u'<') + mask;
}

QString DBEdit::cased(const QString& text) const
{
    switch (m_charCase) {
    case CharCase::Upper: return text.toUpper();
    case CharCase::Lower: return text.toLower();
    case CharCase::Normal: break;
    }
    return text;
}

void DBEdit::refresh()
{
    m_pending = false;
    const engine::Field* current = m_link.field();
    if (!current) {
        present(QString(), QString(), unlimitedLength);
        QLineEdit::setReadOnly(true);
        return;
    }
    QLineEdit::setReadOnly(m_readOnly || !m_link.canModify());
    setAlignment((current->attributes().alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
    if (hasFocus()) {
        // Edit presentation: the raw value, under the mask, within the field's size.
        const QString mask = inputMaskFor(*current);
        const bool limited = mask.isEmpty() && current->type() == engine::FieldType::String && current->size() > 0;
        present(currentEditText(current), mask, limited ? current->size() : unlimitedLength);
    } else {
        present(currentDisplayText(current), QString(), unlimitedLength);
        setCursorPosition(0);
    }
}

void DBEdit::present(const QString& value, const QString& mask, int maximumLength)
{
    // Unchanged text keeps the cursor and selection where the user left them.
    if (mask != inputMask())
        setInputMask(mask);
    if (maximumLength != maxLength())
        setMaxLength(maximumLength);
    const QString shown = mask.isEmpty() ? text() : typedValue();
    if (value != shown)
        setText(value);
}

QString DBEdit::typedValue() const
{
    const engine::Field* current = m_link.field();
    if (!current || inputMask().isEmpty())
        return text();
    return EditMask(current->attributes().editMask).stored(displayText());
}

bool DBEdit::editsText(QKeyEvent* event) const
{
    // Undo and redo are not among them: they only take back what was typed in this edit, and on a
    // row that is not being edited there is nothing to take back.
    static const QKeySequence::StandardKey editing[] = {
        QKeySequence::Paste,           QKeySequence::Cut,
        QKeySequence::DeleteEndOfWord, QKeySequence::DeleteStartOfWord,
        QKeySequence::DeleteEndOfLine, QKeySequence::DeleteCompleteLine};
    for (QKeySequence::StandardKey key : editing)
        if (event->matches(key))
            return true;
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete)
        return true;
    const QString text = event->text();
    return !text.isEmpty() && text.at(0).isPrint() && !(event->modifiers() & Qt::ControlModifier);
}

void DBEdit::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        commit();
        QLineEdit::keyPressEvent(event);
        return;
    case Qt::Key_Escape:
        if (m_pending) {
            reset();
            selectAll();
            event->accept();
            return;
        }
        QLineEdit::keyPressEvent(event);
        return;
    default: break;
    }
    if (!isReadOnly() && editsText(event) && !m_link.isEditing()) {
        // The row goes into edit mode (and shows its fresh values) before the key changes the text;
        // the cursor and selection stay where they were.
        const int cursor = cursorPosition();
        const int selection = selectionStart();
        const int selected = int(selectedText().size());
        if (!m_link.edit()) {
            event->accept();
            return;
        }
        if (selection >= 0)
            setSelection(selection, selected);
        else
            setCursorPosition(cursor);
    }
    if (m_charCase != CharCase::Normal && cased(event->text()) != event->text()) {
        QKeyEvent changed(event->type(), event->key(), event->modifiers(), cased(event->text()), event->isAutoRepeat(),
                          ushort(event->count()));
        QLineEdit::keyPressEvent(&changed);
        event->setAccepted(changed.isAccepted());
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void DBEdit::textWasEdited()
{
    if (!m_link.isEditing()) {
        // Text arrived without a key (pasted from the menu, dropped): keep it across the edit.
        const QString typed = typedValue();
        if (!m_link.edit()) {
            refresh();
            return;
        }
        setText(typed);
    }
    if (inputMask().isEmpty() && cased(text()) != text()) {
        const int cursor = cursorPosition();
        setText(cased(text()));
        setCursorPosition(cursor);
    }
    m_pending = true;
}

bool DBEdit::commit()
{
    if (!m_pending)
        return true;
    if (m_committing)
        return false;
    const QScopedValueRollback guard(m_committing, true);
    const QString value = typedValue();
    if (!m_link.write([this, &value](engine::Field& field) { writeTyped(field, value); }))
        return false;
    refresh();
    return true;
}

void DBEdit::writeTyped(engine::Field& field, const QString& value) const
{
    try {
        setTypedText(field, value);
    } catch (const engine::EngineError&) {
        // Told in the user's terms: the box's caption and what it expects.
        throw engine::EngineError(typedValueError(field, value, controlCaption(*this, &field)));
    }
}

void DBEdit::writeBeforePost()
{
    if (!m_pending || m_committing)
        return;
    engine::Field* current = m_link.field();
    if (!current)
        return;
    const QScopedValueRollback guard(m_committing, true);
    writeTyped(*current, typedValue()); // a refusal stops the post
    m_pending = false;
}

void DBEdit::reset()
{
    refresh();
}

void DBEdit::focusInEvent(QFocusEvent* event)
{
    if (!m_pending)
        refresh();
    QLineEdit::focusInEvent(event);
    if (!inputMask().isEmpty() && typedValue().isEmpty())
        setCursorPosition(0);
}

void DBEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // A menu or another window taking the focus is not leaving the box.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    if (commit())
        refresh();
}

} // namespace controls
