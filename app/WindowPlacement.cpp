// Finds free places for the tool windows and keeps every window on the screen.
#include "app/WindowPlacement.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <tuple>

namespace app {

namespace {

constexpr int CascadeStep = 24;
constexpr QSize DesignSize{980, 660}; // every column of the treatments grid in full
constexpr int ChartColumns = 880;     // beside the main window on a wide screen: two of the widest chart windows
constexpr QSize Grip{120, 24};        // what must stay on the screen for a window to be moved by its title

} // namespace

WindowPlacement::WindowPlacement(QWidget& mainWindow, QWidget& toolBar, QObject* parent)
    : QObject(parent), m_main(mainWindow), m_toolBar(toolBar)
{
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &WindowPlacement::applicationStateChanged);
}

QRect WindowPlacement::availableArea() const
{
    if (m_area)
        return m_area();
    QScreen* screen = m_main.screen() ? m_main.screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(QPoint(0, 0), DesignSize);
}

QMargins WindowPlacement::frameMargins() const
{
    // A window not shown yet has no frame: the main window's tells what the window system adds.
    const QRect frame = m_main.frameGeometry();
    const QRect client = m_main.geometry();
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

QRect WindowPlacement::frameOf(const QWidget& window) const
{
    // A window's position is its frame's; a window never shown is given the main window's frame.
    if (window.frameGeometry() != window.geometry())
        return window.frameGeometry();
    return QRect(window.pos(), window.size().grownBy(frameMargins()));
}

QSize WindowPlacement::mainWindowSize() const
{
    const QRect area = availableArea().marginsRemoved(frameMargins());
    const int width = std::min(area.width(), std::max(DesignSize.width(), area.width() - ChartColumns));
    const int height = std::min(area.height(), std::max(DesignSize.height(), area.height() * 9 / 10));
    return {width, height};
}

void WindowPlacement::fitMainWindow()
{
    m_main.resize(mainWindowSize());
    m_main.move(availableArea().topLeft());
}

QRect WindowPlacement::toolBarBand() const
{
    // The tool bar across the main window's whole width, menu bar and title included above it.
    const QRect frame = frameOf(m_main);
    const QPoint bottom = m_toolBar.mapToGlobal(QPoint(0, m_toolBar.height() - 1));
    return QRect(frame.left(), frame.top(), frame.width(), std::max(0, bottom.y() - frame.top() + 1));
}

void WindowPlacement::addToolWindow(QWidget* window)
{
    if (window && !m_toolWindows.contains(window))
        m_toolWindows.append(window);
}

QRect WindowPlacement::onScreen(const QRect& frame, const QRect& area)
{
    const QRect inside = frame.intersected(area);
    if (inside.width() >= std::min(Grip.width(), frame.width())
        && inside.height() >= std::min(Grip.height(), frame.height()) && frame.top() >= area.top())
        return frame; // partly off the screen by the user's choice, still within reach
    QRect moved = frame;
    moved.moveLeft(std::max(area.left(), std::min(frame.left(), area.right() - frame.width() + 1)));
    moved.moveTop(std::max(area.top(), std::min(frame.top(), area.bottom() - frame.height() + 1)));
    return moved;
}

std::optional<QPoint> WindowPlacement::freePlace(QSize frame, const QWidget& window) const
{
    const QRect area = availableArea();
    const QRect main = frameOf(m_main);
    QList<QRect> taken{toolBarBand()};
    for (const QPointer<QWidget>& other : m_toolWindows)
        if (other && other != &window && other->isVisible())
            taken.append(frameOf(*other));
    // Candidate corners: the area's and the main window's edges, and the edges of what is taken.
    QList<int> xs{area.left(), main.right() + 1, area.right() - frame.width() + 1};
    QList<int> ys{area.top(), toolBarBand().bottom() + 1};
    for (const QRect& r : taken) {
        xs << r.right() + 1 << r.left() - frame.width();
        ys << r.bottom() + 1;
    }
    std::optional<QPoint> best;
    std::tuple<bool, int, int> bestKey;
    for (int x : xs)
        for (int y : ys) {
            const QRect r(QPoint(x, y), frame);
            if (!area.contains(r)
                || std::any_of(taken.begin(), taken.end(), [&](const QRect& t) { return t.intersects(r); }))
                continue;
            // Beside the main window first, then highest, then nearest the main window's right edge.
            const bool overMain = r.intersects(main);
            const std::tuple<bool, int, int> key{overMain, y, x};
            if (!best || key < bestKey) {
                best = r.topLeft();
                bestKey = key;
            }
        }
    return best;
}

void WindowPlacement::place(QWidget& window, bool stored)
{
    const bool first = !m_placed.contains(&window);
    m_placed.insert(&window);
    const QRect frame = frameOf(window);
    if (!first || stored) {
        keepOnScreen(window);
        return;
    }
    QPoint at;
    if (const auto free = freePlace(frame.size(), window)) {
        at = *free;
    } else {
        // Nothing free: cascaded from below the tool bar, within the screen.
        int open = 0;
        for (const QPointer<QWidget>& other : m_toolWindows)
            open += other && other != &window && other->isVisible();
        const QRect area = availableArea();
        const QPoint start(frameOf(m_main).left(), toolBarBand().bottom() + 1);
        const QPoint cascaded = start + QPoint(open, open) * CascadeStep;
        // Wholly within the screen, and below the tool bar when the screen is tall enough for it.
        at.setX(std::max(area.left(), std::min(cascaded.x(), area.right() - frame.width() + 1)));
        at.setY(std::max(std::min(start.y(), area.bottom() - frame.height() + 1),
                         std::min(cascaded.y(), area.bottom() - frame.height() + 1)));
    }
    window.move(at);
}

void WindowPlacement::keepOnScreen(QWidget& window) const
{
    const QRect frame = frameOf(window);
    const QRect moved = onScreen(frame, availableArea());
    if (moved != frame)
        window.move(moved.topLeft());
}

void WindowPlacement::applicationStateChanged(Qt::ApplicationState state)
{
    const bool cameForward = state == Qt::ApplicationActive && m_state != Qt::ApplicationActive;
    m_state = state;
    if (!cameForward)
        return;
    // Back from another program: the open tool windows come over it too, under the window clicked.
    QWidget* active = QApplication::activeWindow();
    for (const QPointer<QWidget>& window : m_toolWindows)
        if (window && window->isVisible() && window != active)
            window->raise();
    if (active)
        active->raise();
}

} // namespace app
