// The chart picture widget: paints its surface, reports presses and pointer moves.
#include "chart/ChartPicture.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace chart {

// The surface starts as a copy of the bare picture. The widget is fixed to the picture's size, so
// widget points and image pixels are the same.
ChartPicture::ChartPicture(const QImage& bare, QWidget* parent) : QWidget(parent), m_bare(bare), m_surface(bare)
{
    setFixedSize(bare.size());
    // paintEvent covers every pixel with the surface, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Tracking reports moves with no button held, so pointerAt follows the pointer all the time.
    setMouseTracking(true);
}

// The bare picture and the surface stay null until paintBareIfNeeded runs. The size is given now,
// so the window can be laid out without painting.
ChartPicture::ChartPicture(QSize size, std::function<QImage()> paintBare, QWidget* parent)
    : QWidget(parent), m_paintBare(std::move(paintBare))
{
    setFixedSize(size);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
}

// Clearing m_paintBare after one run makes every later call return at once, so the bare picture is
// painted at most once.
void ChartPicture::paintBareIfNeeded() const
{
    if (!m_paintBare)
        return;
    m_bare = m_paintBare();
    m_surface = m_bare;
    m_paintBare = nullptr;
}

void ChartPicture::clearMarks()
{
    // The bare picture is painted first, so there is a picture to copy back onto the surface.
    paintBareIfNeeded();
    m_surface = m_bare;
    update();
}

void ChartPicture::paintEvent(QPaintEvent* event)
{
    paintBareIfNeeded();
    QPainter painter(this);
    painter.drawImage(0, 0, m_surface);
}

void ChartPicture::mousePressEvent(QMouseEvent* event)
{
    // The press is accepted so that it does not also reach the parent window.
    emit pressed(event->button(), event->position().toPoint());
    event->accept();
}

void ChartPicture::mouseMoveEvent(QMouseEvent* event)
{
    emit moved();
    emit pointerAt(event->position().toPoint());
    QWidget::mouseMoveEvent(event);
}

void ChartPicture::enterEvent(QEnterEvent* event)
{
    emit moved();
    emit pointerAt(event->position().toPoint());
    QWidget::enterEvent(event);
}

void ChartPicture::leaveEvent(QEvent* event)
{
    emit pointerLeft();
    QWidget::leaveEvent(event);
}

void ChartPicture::contextMenuEvent(QContextMenuEvent* event)
{
    // With no menu of its own, the ignored event goes on to the window's contextMenuEvent.
    if (!m_menu) {
        event->ignore(); // the window's menu
        return;
    }
    m_menu->popup(event->globalPos());
    event->accept();
}

} // namespace chart
