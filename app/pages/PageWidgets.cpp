// Building blocks of the patient record pages: strips, hints and the bound box with enter and exit signals.
#include "app/pages/PageWidgets.h"

#include "controls/Colors.h"
#include "controls/DataSource.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace app::pages {

namespace {

// Focus moves that are not the user entering or leaving the box.
bool passing(const QFocusEvent* event)
{
    return event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason;
}

// True when the key types the mask literal that the box has just stepped over (the dash of "1000-100"
// typed after "1000"): the literal is already there, and a "#" place after it would take the dash as a sign.
bool typesSteppedLiteral(const QLineEdit& edit, const QKeyEvent& event)
{
    const QString mask = edit.inputMask().section(u';', 0, 0);
    if (mask.isEmpty() || event.text().size() != 1 || edit.hasSelectedText() || edit.cursorPosition() == 0)
        return false;
    static const QString places = u"AaNnXx90DdHhBb#"_s;
    QList<QChar> literals; // per shown position: the literal, or a null character for a place
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        if (c == u'<' || c == u'>' || c == u'!')
            continue;
        if (c == u'\\' && i + 1 < mask.size())
            literals.append(mask.at(++i));
        else
            literals.append(places.contains(c) ? QChar() : c);
    }
    const int before = edit.cursorPosition() - 1;
    return before < literals.size() && !literals.at(before).isNull() && literals.at(before) == event.text().at(0);
}

} // namespace

QColor storedColour(quint32 bgr)
{
    return controls::colorFromBgr(bgr);
}

QLabel* headerStrip(const QString& text, QWidget* parent)
{
    auto* strip = new QLabel(text, parent);
    strip->setAutoFillBackground(true);
    QPalette palette = strip->palette();
    palette.setColor(QPalette::Window, storedColour(StripColour));
    palette.setColor(QPalette::WindowText, Qt::white);
    strip->setPalette(palette);
    QFont font = strip->font();
    font.setBold(true);
    strip->setFont(font);
    strip->setMinimumHeight(22);
    strip->setMargin(2);
    return strip;
}

void setHint(QWidget* widget, const QString& hint)
{
    widget->setToolTip(hint);
    widget->setStatusTip(hint);
}

void PageEdit::keyPressEvent(QKeyEvent* event)
{
    if (typesSteppedLiteral(*this, *event)) {
        event->accept();
        return;
    }
    DBEdit::keyPressEvent(event);
}

void PageEdit::focusInEvent(QFocusEvent* event)
{
    DBEdit::focusInEvent(event);
    if (!passing(event))
        emit entered();
}

void PageEdit::focusOutEvent(QFocusEvent* event)
{
    // The box writes what was typed first, so that handlers see the field as the user left it.
    DBEdit::focusOutEvent(event);
    if (!passing(event))
        emit exited();
}

PageEdit* boundEdit(controls::DataSource* source, const BoxField& box, const controls::Look& look, QWidget* parent)
{
    auto* edit = new PageEdit(parent);
    edit->setObjectName(u"DBEdit_"_s + box.field);
    edit->setDataSource(source);
    edit->setDataField(box.field);
    if (box.upper)
        edit->setCharCase(controls::DBEdit::CharCase::Upper);
    setHint(edit, box.hint);
    controls::setFocusLook(edit, look);
    return edit;
}

} // namespace app::pages
