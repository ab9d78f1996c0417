// Where the main window and the tool windows open: within the screen's free area, clear of the tool bar.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <functional>
#include <optional>

class QWidget;

namespace data {
class DataModule;
}

namespace app {

// Places each tool window (charts, panoramic view, searches, agenda, tasks, printout) the first time it
// opens in a run: at its stored position when one is stored, otherwise where it covers neither the main
// window's tool bar nor another open tool window, beside the main window when there is room, over the main
// window's lower part when there is not, cascaded when nothing is free. Later openings keep where the user
// put it. A window that would lie off the screen (stored on a larger one) is brought back on it.
// Tool windows are ordinary windows: clicking the main window brings it over them, and bringing the
// application forward from another program brings them along, under the active window.
class WindowPlacement : public QObject {
    Q_OBJECT
public:
    WindowPlacement(QWidget& mainWindow, QWidget& toolBar, QObject* parent = nullptr);

    // The screen's area free for windows (without task bars); tests set a screen of their own.
    void setAvailableArea(std::function<QRect()> area) { m_area = std::move(area); }
    QRect availableArea() const;

    // The main window's size for the screen: wide enough for every column of the treatments grid when
    // the screen allows, leaving a column beside it for the chart windows on a wide screen.
    QSize mainWindowSize() const;
    // The main window at that size at the top-left of the free area.
    void fitMainWindow();

    // The windows placed here and avoided by each other.
    void addToolWindow(QWidget* window);
    // Whether a window was placed in this run already.
    bool isPlaced(const QWidget& window) const { return m_placed.contains(&window); }
    // Before a tool window is shown. `stored` tells that it took a stored position at its creation.
    void place(QWidget& window, bool stored = false);
    // After showing: a window that lies off the screen comes back on it.
    void keepOnScreen(QWidget& window) const;

    // A frame moved into area when less than a title bar's grip of it lies inside.
    static QRect onScreen(const QRect& frame, const QRect& area);

private:
    QMargins frameMargins() const;
    QRect frameOf(const QWidget& window) const;
    QRect toolBarBand() const;
    std::optional<QPoint> freePlace(QSize frame, const QWidget& window) const;
    void applicationStateChanged(Qt::ApplicationState state);

    QWidget& m_main;
    QWidget& m_toolBar;
    std::function<QRect()> m_area;
    QList<QPointer<QWidget>> m_toolWindows;
    QSet<const QWidget*> m_placed;
    Qt::ApplicationState m_state = Qt::ApplicationInactive;
};

} // namespace app
