// Building blocks of the patient record pages: strips, hints and the bound box with enter and exit signals.
#include "app/pages/PageWidgets.h"

#include "controls/Colors.h"
#include "controls/DBGrid.h"
#include "controls/DBMemo.h"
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
    // Focus lost to a pop-up, or returning when the window is reactivated, is not the user moving
    // between boxes, so entered and exited are not emitted for it.
    return event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason;
}

} // namespace

QColor storedColour(quint32 bgr)
{
    // Colours are kept as packed BGR values; controls::colorFromBgr turns them into a QColor.
    return controls::colorFromBgr(bgr);
}

QLabel* headerStrip(const QString& text, QWidget* parent)
{
    auto* strip = new QLabel(text, parent);
    // A QLabel paints its Window colour only with auto fill on; without it, the strip colour would
    // not show.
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

controls::DBMemo* headerMemo(controls::DataSource* source, const QString& field, const QString& hint, QWidget* parent)
{
    auto* memo = new controls::DBMemo(parent);
    memo->setDataSource(source);
    memo->setDataField(field);
    QPalette white = memo->palette();
    white.setColor(QPalette::Base, Qt::white);
    memo->setPalette(white);
    // The memo keeps a fixed height of 56 pixels, whatever room the layout offers.
    memo->setFixedHeight(56);
    setHint(memo, hint);
    return memo;
}

void setUpEditGrid(controls::DBGrid* grid, const QString& hint)
{
    QPalette white = grid->palette();
    white.setColor(QPalette::Base, Qt::white);
    grid->setPalette(white);
    grid->setTitles(true);
    grid->setIndicator(true);
    grid->setRowLines(true);
    grid->setColumnLines(true);
    grid->setTabKeyNavigation(true);
    setHint(grid, hint);
}

void PageEdit::focusInEvent(QFocusEvent* event)
{
    DBEdit::focusInEvent(event);
    // The base handler runs first, so the box is already in its focused state when listeners of
    // entered react.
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
    // The object name is "DBEdit_" plus the field, for example "DBEdit_MEDIC", so each box can be
    // found by its field.
    edit->setObjectName(u"DBEdit_"_s + box.field);
    edit->setDataSource(source);
    edit->setDataField(box.field);
    // Upper case is forced only when the BoxField asks for it; the clinical history page always
    // asks.
    if (box.upper)
        edit->setCharCase(controls::DBEdit::CharCase::Upper);
    setHint(edit, box.hint);
    controls::setFocusLook(edit, look);
    return edit;
}

} // namespace app::pages
