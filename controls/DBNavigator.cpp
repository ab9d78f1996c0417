// The record navigator: painted button glyphs, enabled states from the dataset, actions and their callback.
#include "controls/DBNavigator.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace controls {

namespace {

using Button = DBNavigator::Button;

// A glyph in a 16 by 16 box, drawn in the text colour.
QIcon glyph(Button button, const QColor& colour)
{
    // The pixmap starts fully transparent, so only the shapes drawn below show on the button.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // Triangles are filled with the brush and have no outline, because the pen is off until a case
    // sets the stroke.
    auto triangle = [&p](QPointF a, QPointF b, QPointF c) { p.drawPolygon(QPolygonF{a, b, c}); };
    // The Post, Cancel and Refresh glyphs use this stroke; its round caps and joins keep their
    // 2.2-pixel lines soft at 16 pixels.
    const QPen stroke(colour, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    switch (button) {
    case Button::First:
        p.drawRect(QRectF(3, 3, 2, 10));
        triangle({12, 3}, {12, 13}, {6, 8});
        break;
    case Button::Prior: triangle({11, 3}, {11, 13}, {5, 8}); break;
    case Button::Next: triangle({5, 3}, {5, 13}, {11, 8}); break;
    case Button::Last:
        triangle({4, 3}, {4, 13}, {10, 8});
        p.drawRect(QRectF(11, 3, 2, 10));
        break;
    case Button::Insert:
        p.drawRect(QRectF(7, 3, 2, 10));
        p.drawRect(QRectF(3, 7, 10, 2));
        break;
    case Button::Delete: p.drawRect(QRectF(3, 7, 10, 2)); break;
    case Button::Edit: triangle({3, 11}, {13, 11}, {8, 5}); break;
    // The brush is cleared so that the tick's three points are only stroked; with the brush still
    // set, the polyline's area would be filled.
    case Button::Post:
        p.setPen(stroke);
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF{QPointF(3, 8.5), QPointF(6.5, 12), QPointF(13, 4)});
        break;
    case Button::Cancel:
        p.setPen(stroke);
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
        break;
    // The brush is cleared for the arc and then restored for the arrowhead; the triangle helper
    // draws with whatever pen and brush are current.
    case Button::Refresh: {
        p.setPen(stroke);
        p.setBrush(Qt::NoBrush);
        // QPainter angles are in sixteenths of a degree. The arc starts at 100 degrees and sweeps
        // 270 degrees counter-clockwise, which leaves a gap at the top right.
        p.drawArc(QRectF(3, 3, 10, 10), 100 * 16, 270 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        triangle({7, 0.5}, {7, 6}, {11.5, 3.2});
        break;
    }
    }
    return QIcon(pixmap);
}

} // namespace

// Zero margins and zero spacing put the ten tool buttons edge to edge.
DBNavigator::DBNavigator(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The glyph colour is read once here from the palette's button-text colour and is baked into
    // each icon's pixmap.
    const QColor colour = palette().color(QPalette::ButtonText);
    // Button(i) depends on the enum's order running 0 to 9. The position of each entry in
    // m_buttons equals its enum value, which button() relies on.
    for (int i = 0; i < buttonCount; ++i) {
        const auto which = Button(i);
        auto* toolButton = new QToolButton(this);
        toolButton->setIcon(glyph(which, colour));
        toolButton->setAutoRaise(true);
        // The buttons never take the focus, so a box being typed into keeps it and is written
        // by the post the button asks for.
        toolButton->setFocusPolicy(Qt::NoFocus);
        // `which` is captured by value, so each lambda keeps its own button.
        connect(toolButton, &QToolButton::clicked, this, [this, which] { doAction(which); });
        layout->addWidget(toolButton);
        m_buttons.append(toolButton);
    }
    // There is no source yet, so this call turns every button off.
    updateButtons();
}

void DBNavigator::setDataSource(DataSource* source)
{
    // The old source's connections are removed first, so it can no longer change the buttons after
    // re-binding.
    for (const QMetaObject::Connection& connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_source = source;
    if (source) {
        // Row moves go through updateSoon; every other change re-evaluates the buttons at once.
        // Destruction of the source also triggers a re-evaluation.
        m_connections << connect(source, &DataSource::datasetChanged, this, &DBNavigator::updateButtons)
                      << connect(source, &DataSource::stateChanged, this, &DBNavigator::updateButtons)
                      << connect(source, &DataSource::currentChanged, this, &DBNavigator::updateSoon)
                      << connect(source, &DataSource::rowsChanged, this, &DBNavigator::updateButtons)
                      << connect(source, &QObject::destroyed, this, &DBNavigator::updateButtons);
    }
    updateButtons();
}

// The enum value is used as the index into m_buttons, which was filled in enum order.
QToolButton* DBNavigator::button(Button which) const
{
    return m_buttons.at(int(which));
}

void DBNavigator::setHint(Button which, const QString& hint)
{
    button(which)->setToolTip(hint);
    button(which)->setStatusTip(hint);
}

QString DBNavigator::hint(Button which) const
{
    return button(which)->toolTip();
}

// Hints beyond the tenth are ignored. A shorter list leaves the remaining buttons' hints as they
// were.
void DBNavigator::setHints(const QStringList& hints)
{
    for (int i = 0; i < buttonCount && i < hints.size(); ++i)
        setHint(Button(i), hints[i]);
}

void DBNavigator::setButtonVisible(Button which, bool visible)
{
    button(which)->setVisible(visible);
}

// isHidden is used rather than isVisible, so a button counts as shown even while the navigator
// itself is hidden.
bool DBNavigator::isButtonVisible(Button which) const
{
    return !button(which)->isHidden();
}

bool DBNavigator::isButtonEnabled(Button which) const
{
    return button(which)->isEnabled();
}

// With autoRaise on, a button draws its frame only while the mouse is over it.
void DBNavigator::setFlat(bool flat)
{
    for (QToolButton* toolButton : std::as_const(m_buttons))
        toolButton->setAutoRaise(flat);
}

void DBNavigator::updateSoon()
{
    // The buttons are evaluated once now, and once more after the event loop has delivered what is
    // queued.
    updateButtons();
    // A move to the last row marks the end only after telling of the move: look again later.
    QMetaObject::invokeMethod(this, &DBNavigator::updateButtons, Qt::QueuedConnection);
}

// For example, on the first row bof is true, so First and Prior are off; on an empty dataset bof
// and eof are both true, so all four moves and Delete are off.
void DBNavigator::updateButtons()
{
    const bool active = m_source && m_source->isActive();
    // The dataset is fetched only when the source is active. Every dereference below is guarded by
    // active or canModify, and canModify implies active.
    const engine::Dataset* dataset = active ? m_source->dataset() : nullptr;
    const bool canModify = active && m_source->canModify();
    const bool editing = active && dataset->isEditing();
    const bool up = active && !dataset->bof();
    const bool down = active && !dataset->eof();
    button(Button::First)->setEnabled(up);
    button(Button::Prior)->setEnabled(up);
    button(Button::Next)->setEnabled(down);
    button(Button::Last)->setEnabled(down);
    button(Button::Insert)->setEnabled(canModify);
    // Delete needs a row to remove. When bof and eof are both true the dataset has no row.
    button(Button::Delete)->setEnabled(canModify && !(dataset->bof() && dataset->eof()));
    button(Button::Edit)->setEnabled(canModify && !editing);
    button(Button::Post)->setEnabled(canModify && editing);
    button(Button::Cancel)->setEnabled(canModify && editing);
    button(Button::Refresh)->setEnabled(active);
}

bool DBNavigator::doAction(Button which)
{
    if (!m_source || !m_source->isActive())
        return false;
    engine::Dataset* dataset = m_source->dataset();
    // Only Delete asks for confirmation, and only once the source is active. A refusal returns
    // false without running anything and without emitting.
    if (which == Button::Delete && m_confirmDelete && !m_confirmDelete())
        return false;
    // attempt returns false on an Abort or an EngineError, having reported the error itself, so
    // `done` is true only when the action completed.
    const bool done = m_source->attempt([dataset, which] {
        switch (which) {
        case Button::First: dataset->first(); break;
        case Button::Prior: dataset->prior(); break;
        case Button::Next: dataset->next(); break;
        case Button::Last: dataset->last(); break;
        case Button::Insert: dataset->insert(); break;
        case Button::Delete: dataset->remove(); break;
        case Button::Edit: dataset->edit(); break;
        case Button::Post: dataset->post(); break;
        case Button::Cancel: dataset->cancel(); break;
        case Button::Refresh: dataset->refresh(); break;
        }
    });
    // bof and eof change without a signal when a move stops at either end.
    updateButtons();
    // The signal follows the button refresh, so listeners already see the new enabled states.
    if (done)
        emit clicked(which);
    return done;
}

} // namespace controls
