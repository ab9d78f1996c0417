// The upper-case box: typed letters become capitals before they reach the text, pasted text after.
#include "search/UpperCaseEdit.h"

#include <QKeyEvent>

namespace search {

UpperCaseEdit::UpperCaseEdit(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textEdited, this, &UpperCaseEdit::capitalise);
}

void UpperCaseEdit::keyPressEvent(QKeyEvent* event)
{
    const QString upper = event->text().toUpper();
    if (upper != event->text()) {
        QKeyEvent changed(event->type(), event->key(), event->modifiers(), upper, event->isAutoRepeat(),
                          ushort(event->count()));
        QLineEdit::keyPressEvent(&changed);
        event->setAccepted(changed.isAccepted());
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void UpperCaseEdit::capitalise()
{
    // Text that arrived without a key (pasted, dropped).
    const QString upper = text().toUpper();
    if (upper == text())
        return;
    const int cursor = cursorPosition();
    setText(upper);
    setCursorPosition(cursor);
}

} // namespace search
