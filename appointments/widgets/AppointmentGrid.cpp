// Drawing the book and turning presses, drags and double clicks into bookings, moves and resizes.
#include "appointments/widgets/AppointmentGrid.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStaticText>
#include <QToolTip>

using namespace Qt::StringLiterals;

namespace appointments {

namespace {

// Both the press handler and the hover cursor use this, so the vertical-resize cursor shows
// exactly where a press would start a resize instead of a move.
constexpr int EdgeGrip = 5; // pixels above an appointment's lower edge that resize it

// Minutes since midnight, with seconds dropped: 09:30 gives 570.
int minuteOfDay(const QTime& t)
{
    return t.hour() * 60 + t.minute();
}

// Only "C" and "F" get their own colours; any other state, including an empty one, is drawn in the
// default blue.
QColor stateColour(const QString& state)
{
    if (state == u"C")
        return QColor(0xb9, 0xe6, 0xb0); // attended
    if (state == u"F")
        return QColor(0xe6, 0xc2, 0xc2); // missed
    return QColor(0xc6, 0xdc, 0xf5);
}

} // namespace

AppointmentGrid::AppointmentGrid(QWidget* parent) : QWidget(parent)
{
    setObjectName(u"appointmentGrid"_s);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Used by paintAppointment to decide whether a box is tall enough for a second line with the
    // notes.
    m_lineHeight = fontMetrics().height();
}

void AppointmentGrid::setFrame(const QList<BookColumn>& columns, const OpeningHours& hours, int stepMinutes)
{
    m_columns = columns;
    m_hours = hours;
    // A step of zero or less falls back to 15, because rowCount, minuteY and cellRect all divide
    // by it.
    m_step = stepMinutes > 0 ? stepMinutes : 15;
    // A drag under way refers to rows and columns of the old frame, so it is dropped.
    m_drag = Drag::None;
    updateGeometry();
    // expandedTo keeps the larger value of each dimension, so a grid already stretched wider than
    // its hint is never shrunk.
    resize(sizeHint().expandedTo(size()));
    update();
}

void AppointmentGrid::setAppointments(const QList<Appointment>& appointments)
{
    m_appointments = appointments;
    m_drag = Drag::None;
    // m_dragged points into m_appointments, and replacing the list leaves it dangling, so it is
    // cleared here.
    m_dragged = nullptr;
    update();
}

void AppointmentGrid::select(qint64 row)
{
    // An unchanged row returns early, so selectionChanged is emitted only on a real change.
    if (m_selected == row)
        return;
    m_selected = row;
    update();
    emit selectionChanged(row);
}

int AppointmentGrid::rowCount() const
{
    // Rounds up, so a partial last step still gets a row: 08:00 to 12:10 with 15-minute steps is
    // 250 minutes, (250+14)/15 = 17 rows. There is always at least one row, even when closing is
    // not after opening.
    const int minutes = minuteOfDay(m_hours.closing) - minuteOfDay(m_hours.opening);
    return std::max(1, (minutes + m_step - 1) / m_step);
}

int AppointmentGrid::columnWidth() const
{
    if (m_columns.isEmpty())
        return MinimumColumnWidth;
    // The columns share whatever width is left after the hour column, never less than the minimum:
    // a width of 700 with 4 columns gives (700-48)/4 = 163.
    return std::max(MinimumColumnWidth, (width() - HourWidth) / int(m_columns.size()));
}

QSize AppointmentGrid::sizeHint() const
{
    // Counts at least one column even when there are none. The extra pixel holds the bottom line
    // that paintEvent draws at the last row's edge.
    return {HourWidth + int(std::max<qsizetype>(1, m_columns.size())) * MinimumColumnWidth,
            HeaderHeight + rowCount() * RowHeight + 1};
}

int AppointmentGrid::columnAt(int x) const
{
    if (x < HourWidth)
        return -1;
    const int column = (x - HourWidth) / columnWidth();
    // Pixels to the right of the last column, such as the remainder of the integer division, count
    // as outside.
    return column < m_columns.size() ? column : -1;
}

int AppointmentGrid::rowAt(int y) const
{
    // A press in the header falls on row 0, and a press below the grid falls on the last row.
    return std::clamp((y - HeaderHeight) / RowHeight, 0, rowCount() - 1);
}

QTime AppointmentGrid::rowTime(int row) const
{
    // Row 5 with an 08:00 opening and 15-minute steps is 09:15.
    return m_hours.opening.addSecs(row * m_step * 60);
}

int AppointmentGrid::minuteY(int minute) const
{
    // The multiplication comes before the division, so times inside a step land in proportion:
    // 09:30 with an 08:00 opening and 15-minute steps gives 34 + 90*22/15 = 166.
    return HeaderHeight + (minute - minuteOfDay(m_hours.opening)) * RowHeight / m_step;
}

QRect AppointmentGrid::cellRect(int column, const QTime& start) const
{
    // A start that falls between rows is rounded down to the row that contains it.
    const int row = (minuteOfDay(start) - minuteOfDay(m_hours.opening)) / m_step;
    return {HourWidth + column * columnWidth(), HeaderHeight + row * RowHeight, columnWidth(), RowHeight};
}

QRect AppointmentGrid::appointmentRect(const Appointment& a) const
{
    // The first column with the same doctor and day is used. An appointment with no such column
    // gets a null rectangle, which paintEvent skips and appointmentAt never matches.
    for (int column = 0; column < m_columns.size(); ++column) {
        if (m_columns[column].doctor != a.doctor || m_columns[column].day != a.day)
            continue;
        const int top = minuteY(a.startMinute());
        const int bottom = minuteY(a.endMinute());
        // The box is inset 3 pixels on the left, 4 on the right and 1 at the top. It keeps at
        // least half a row of height, so a very short appointment can still be seen and grabbed.
        return QRect(HourWidth + column * columnWidth() + 3, top + 1, columnWidth() - 7,
                     std::max(RowHeight / 2, bottom - top - 2));
    }
    return {};
}

const Appointment* AppointmentGrid::appointmentAt(const QPoint& point) const
{
    // The extra pixel at the bottom counts the drawn lower border as part of the box. Where boxes
    // overlap, the earliest appointment in the list wins. The pointer stays valid only until the
    // next setAppointments.
    for (const Appointment& a : m_appointments)
        if (appointmentRect(a).adjusted(0, 0, 0, 1).contains(point))
            return &a;
    return nullptr;
}

bool AppointmentGrid::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const Appointment* a = appointmentAt(help->pos());
    // Away from any appointment, a tip left over from the previous one is hidden.
    if (!a) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    QString text = u"%1 - %2  %3"_s.arg(hourText(a->start), hourText(a->end()), a->name);
    // The record number is added only for a positive patient.
    if (a->patient > 0)
        text += u" (ficha %1)"_s.arg(a->patient);
    if (!a->procedure.isEmpty())
        text += u"\n"_s + m_procedureNames.value(a->procedure, a->procedure);
    if (a->state == u"C")
        text += u"\nCompareceu"_s;
    else if (a->state == u"F")
        text += u"\nFaltou"_s;
    if (!a->notes.isEmpty())
        text += u"\n"_s + a->notes;
    QToolTip::showText(help->globalPos(), text, this);
    return true;
}

// ---- drawing ------------------------------------------------------------------------------

void AppointmentGrid::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    const QRect dirty = event->rect();
    // WA_OpaquePaintEvent stops Qt from clearing the background, so the dirty area must be filled
    // here before anything is drawn.
    p.fillRect(dirty, palette().base());
    const int width = columnWidth();
    const int rows = rowCount();
    const int bottom = HeaderHeight + rows * RowHeight;

    // Rows: whole hours darker; the hour text at each hour and half hour that starts a row.
    for (int row = 0; row < rows; ++row) {
        const int y = HeaderHeight + row * RowHeight;
        // Rows that lie wholly outside the dirty area are skipped.
        if (y > dirty.bottom() || y + RowHeight < dirty.top())
            continue;
        const QTime time = rowTime(row);
        // Odd rows get a light band to keep the rows apart.
        if ((row & 1) == 1)
            p.fillRect(HourWidth, y, width * int(m_columns.size()), RowHeight, QColor(0xf6, 0xf8, 0xfb));
        p.setPen(time.minute() == 0 ? QColor(0xa0, 0xa8, 0xb8) : QColor(0xdd, 0xe1, 0xe8));
        p.drawLine(0, y, HourWidth + width * int(m_columns.size()), y);
        p.setPen(time.minute() == 0 ? palette().color(QPalette::Text) : QColor(0x80, 0x88, 0x96));
        p.drawText(QRect(0, y, HourWidth - 6, RowHeight), Qt::AlignRight | Qt::AlignVCenter, hourText(time));
    }
    p.setPen(QColor(0xa0, 0xa8, 0xb8));
    // The less-or-equal draws one more line than there are columns, closing the right edge of the
    // last column.
    for (int column = 0; column <= m_columns.size(); ++column)
        p.drawLine(HourWidth + column * width, 0, HourWidth + column * width, bottom);
    p.drawLine(0, bottom, HourWidth + width * int(m_columns.size()), bottom);

    // Column titles.
    p.fillRect(0, 0, HourWidth + width * int(m_columns.size()), HeaderHeight, QColor(0xff, 0x80, 0x00));
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(Qt::white);
    for (int column = 0; column < m_columns.size(); ++column)
        p.drawText(QRect(HourWidth + column * width + 4, 0, width - 8, HeaderHeight),
                   Qt::AlignCenter | Qt::TextWordWrap, m_columns[column].title);
    // The plain font is restored so appointment text matches the font the cached static texts were
    // laid out in.
    p.setFont(font());

    for (const Appointment& a : m_appointments) {
        const QRect box = appointmentRect(a);
        if (!box.isNull() && box.intersects(dirty))
            paintAppointment(p, a, box);
    }
    // The preview is drawn last, so it lies on top of the appointments.
    paintDragPreview(p);
}

// One line of text (two when the box has room for the notes), drawn without layout: the fast path.
void AppointmentGrid::paintAppointment(QPainter& p, const Appointment& a, const QRect& box) const
{
    // The selected appointment gets a thicker, darker border.
    p.setPen(a.row == m_selected ? QPen(QColor(0x10, 0x30, 0x70), 2) : QPen(QColor(0x50, 0x70, 0xa0)));
    p.setBrush(stateColour(a.state));
    p.drawRect(box);
    p.setPen(palette().color(QPalette::Text));
    QString text = hourText(a.start) + u' ' + a.name;
    if (!a.procedure.isEmpty())
        text += u" - "_s + m_procedureNames.value(a.procedure, a.procedure);
    if (a.state == u"C")
        text += u"  ✔"_s;
    else if (a.state == u"F")
        text += u"  (faltou)"_s;
    const QRect inside = box.adjusted(4, 1, -3, -1);
    // Clipping keeps a long name or note from spilling into the neighbouring column or the next
    // appointment.
    p.setClipRect(inside);
    p.drawStaticText(inside.topLeft() + QPoint(0, 1), staticText(text));
    // The notes get a second line only when the inside height holds two lines of text.
    if (!a.notes.isEmpty() && inside.height() >= 2 * m_lineHeight)
        p.drawStaticText(inside.topLeft() + QPoint(0, 1 + m_lineHeight), staticText(a.notes));
    // Clipping is switched off again so the drag preview and the next appointment are not cut.
    p.setClipping(false);
}

// Texts laid out once and drawn from their glyph positions afterwards: redrawing a full week stays cheap.
const QStaticText& AppointmentGrid::staticText(const QString& text) const
{
    auto found = m_texts.find(text);
    if (found == m_texts.end()) {
        // The whole cache is dropped once it passes 4000 texts, which bounds its memory; the next
        // paints lay the texts out again.
        if (m_texts.size() > 4000)
            m_texts.clear();
        QStaticText laidOut(text);
        laidOut.setTextFormat(Qt::PlainText);
        laidOut.setPerformanceHint(QStaticText::AggressiveCaching);
        laidOut.prepare(QTransform(), font());
        found = m_texts.insert(text, laidOut);
    }
    // The reference can be invalidated by the next insert or clear, so each caller draws it before
    // calling again.
    return *found;
}

void AppointmentGrid::paintDragPreview(QPainter& p) const
{
    QRect preview;
    // The preview follows the same rule as the release: same column as the press, and more than
    // one row.
    if (m_drag == Drag::Book && m_currentColumn == m_pressColumn && m_currentRow != m_pressRow) {
        const int first = std::min(m_pressRow, m_currentRow);
        const int last = std::max(m_pressRow, m_currentRow);
        preview = QRect(HourWidth + m_pressColumn * columnWidth() + 3, HeaderHeight + first * RowHeight + 1,
                        columnWidth() - 7, (last - first + 1) * RowHeight - 2);
    } else if (m_drag == Drag::Move && m_dragged && m_currentColumn >= 0) {
        // Subtracting the grab offset keeps the appointment in the same place under the cursor:
        // grabbed one row below its start and dragged to row 10, it is previewed from row 9.
        const int row = std::max(0, m_currentRow - m_grabOffsetRows);
        preview = QRect(HourWidth + m_currentColumn * columnWidth() + 3, HeaderHeight + row * RowHeight + 1,
                        columnWidth() - 7, std::max(RowHeight / 2, m_dragged->minutes * RowHeight / m_step - 2));
    } else if (m_drag == Drag::Resize && m_dragged) {
        const QRect box = appointmentRect(*m_dragged);
        // The preview follows the mouse pixel by pixel; the release snaps the end to a row
        // boundary.
        preview = QRect(box.left(), box.top(), box.width(), std::max(RowHeight / 2, m_currentY - box.top()));
    }
    if (preview.isNull())
        return;
    p.setPen(QPen(QColor(0x10, 0x30, 0x70), 1, Qt::DashLine));
    p.setBrush(QColor(0x30, 0x60, 0xc0, 60));
    p.drawRect(preview);
}

// ---- the mouse ----------------------------------------------------------------------------

void AppointmentGrid::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const QPoint at = event->position().toPoint();
    m_pressColumn = columnAt(at.x());
    m_pressRow = rowAt(at.y());
    m_currentColumn = m_pressColumn;
    m_currentRow = m_pressRow;
    m_currentY = at.y();
    m_dragged = appointmentAt(at);
    if (m_dragged) {
        select(m_dragged->row);
        const QRect box = appointmentRect(*m_dragged);
        m_drag = at.y() >= box.bottom() - EdgeGrip ? Drag::Resize : Drag::Move;
        // With an 08:00 opening and 15-minute steps, an appointment starting at 09:00 begins on
        // row 4, so a press on row 5 gives an offset of 1. An appointment starting before opening
        // counts as row 0.
        m_grabOffsetRows = m_pressRow - std::max(0, (m_dragged->startMinute() - minuteOfDay(m_hours.opening)) / m_step);
    } else {
        m_drag = m_pressColumn >= 0 ? Drag::Book : Drag::None;
    }
}

void AppointmentGrid::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // With no drag under way, moving only updates the cursor shape for hovering.
    if (m_drag == Drag::None) {
        const Appointment* under = appointmentAt(at);
        setCursor(under && at.y() >= appointmentRect(*under).bottom() - EdgeGrip ? Qt::SizeVerCursor : Qt::ArrowCursor);
        return;
    }
    const int column = columnAt(at.x());
    // Outside the columns, the last column the pointer crossed is kept.
    if (column >= 0)
        m_currentColumn = column;
    m_currentRow = rowAt(at.y());
    m_currentY = at.y();
    update();
}

void AppointmentGrid::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_drag == Drag::None)
        return QWidget::mouseReleaseEvent(event);
    const Drag drag = m_drag;
    // The drag is reset before any signal, so a handler that reloads the grid starts from a state
    // with no drag.
    m_drag = Drag::None;
    update();
    const QPoint at = event->position().toPoint();
    // A release outside the columns falls back to the last column crossed.
    const int column = columnAt(at.x()) >= 0 ? columnAt(at.x()) : m_currentColumn;
    const int row = rowAt(at.y());
    if (drag == Drag::Book) {
        // A click on one row is no booking; a drag over several books them all.
        if (column != m_pressColumn || row == m_pressRow)
            return;
        const int first = std::min(m_pressRow, row);
        // A press on row 6 and a release on row 3 with 15-minute steps books from row 3 for
        // (3+1)*15 = 60 minutes.
        emit bookRequested(column, rowTime(first), (std::abs(row - m_pressRow) + 1) * m_step);
    } else if (drag == Drag::Move && m_dragged) {
        const qint64 moved = m_dragged->row;
        const QTime start = rowTime(std::max(0, row - m_grabOffsetRows));
        // A release on the press cell moves nothing, and neither does one whose fallback column is
        // still -1.
        if (column >= 0 && (column != m_pressColumn || row != m_pressRow))
            emit moveRequested(moved, column, start);
    } else if (drag == Drag::Resize && m_dragged) {
        // The new end is the row boundary nearest the release.
        const int boundary = std::max(1, (at.y() - HeaderHeight + RowHeight / 2) / RowHeight);
        // A release at y=150 gives (150-34+11)/22 = 5 boundaries, so the end is 08:00 + 75 minutes
        // = 09:15 with an 08:00 opening.
        const int endMinute = minuteOfDay(m_hours.opening) + boundary * m_step;
        // The length is never less than one step, even when the release lies above the start.
        const int minutes = std::max(m_step, endMinute - m_dragged->startMinute());
        // An unchanged length emits nothing.
        if (minutes != m_dragged->minutes)
            emit resizeRequested(m_dragged->row, minutes);
    }
    // Cleared only here, after the last use of the pointer.
    m_dragged = nullptr;
}

void AppointmentGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Cancels the drag begun by the press just before, so the release that follows reaches the
    // base class.
    m_drag = Drag::None;
    const QPoint at = event->position().toPoint();
    if (const Appointment* a = appointmentAt(at)) {
        emit openRequested(a->row);
        return;
    }
    const int column = columnAt(at.x());
    if (column >= 0)
        emit bookRequested(column, rowTime(rowAt(at.y())), 0); // the doctor's own length
}

} // namespace appointments
