// The focus looks: an event filter that repaints a box's background and text on focus changes.
#include "controls/FocusLook.h"

#include "controls/Colors.h"

#include <QComboBox>
#include <QEvent>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace controls {

namespace {

// Gives a widget one look at rest and another while it holds the focus. A FocusLookFilter child
// object is installed as an event filter and applies the matching colours on FocusIn and FocusOut.
// apply writes the background into three palette roles and the text colour into three more,
// skipping invalid colours, sets the boldness, and gives a non-editable combo box a style sheet.
// setFocusLook finds an existing filter by its object name among the widget's direct children and
// replaces its look, so repeated calls do not stack filters. It then applies the look that matches
// the current focus at once.
void apply(QWidget* widget, const LookColors& colors)
{
    QPalette palette = widget->palette();
    for (QPalette::ColorRole role : {QPalette::Base, QPalette::Button, QPalette::Window})
        if (colors.background.isValid())
            palette.setColor(role, colors.background);
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
        if (colors.text.isValid())
            palette.setColor(role, colors.text);
    widget->setPalette(palette);
    // A list that cannot be typed into is drawn by the style as a shaded button, which hides its
    // colour: it gets a flat box of the look's colour instead.
    if (auto* combo = qobject_cast<QComboBox*>(widget); combo && !combo->isEditable() && colors.background.isValid())
        combo->setStyleSheet(
            u"QComboBox { background-color: %1; color: %2; border: 1px solid #8a8a8a;"
            " border-radius: 2px; padding: 1px 4px; }"_s.arg(
                colors.background.name(), (colors.text.isValid() ? colors.text : QColor(Qt::black)).name()));
    // Boldness is always written, so a look that is not bold undoes the bold of the other state.
    QFont font = widget->font();
    font.setBold(colors.bold);
    widget->setFont(font);
}

class FocusLookFilter : public QObject {
public:
    FocusLookFilter(QWidget* widget, const Look& look) : QObject(widget), look(look) { setObjectName(u"focusLook"_s); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The filter is only installed on the widget that owns it, so the watched object is always
        // that widget.
        auto* widget = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::FocusIn)
            apply(widget, look.focused);
        else if (event->type() == QEvent::FocusOut)
            apply(widget, look.rest);
        // Returning false lets the widget still handle its own focus events.
        return false;
    }

    Look look;
};

} // namespace

Look Look::name()
{
    // The same colours serve both states, so focus does not change this look.
    const LookColors colors{colorFromBgr(16767152), colorFromBgr(8404992), true};
    return {colors, colors};
}

Look Look::patientField()
{
    return {{colorFromBgr(12451839), Qt::black, false}, {colorFromBgr(65535), colorFromBgr(8388608), false}};
}

Look Look::whiteField()
{
    return {{colorFromBgr(16777215), colorFromBgr(8388608), false},
            {colorFromBgr(65535), colorFromBgr(8388608), false}};
}

void setFocusLook(QWidget* widget, const Look& look)
{
    // The cast guards against some other direct child that carries the same object name.
    auto* filter =
        dynamic_cast<FocusLookFilter*>(widget->findChild<QObject*>(u"focusLook"_s, Qt::FindDirectChildrenOnly));
    if (filter) {
        filter->look = look;
    } else {
        // The widget becomes the parent of the filter and deletes it along with itself.
        filter = new FocusLookFilter(widget, look);
        widget->installEventFilter(filter);
    }
    apply(widget, widget->hasFocus() ? look.focused : look.rest);
}

} // namespace controls
