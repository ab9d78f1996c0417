// What the six chart windows share: a fixed picture at the top-left, presses, pointer copying, activation.
#pragma once

#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

class QCursor;
class QImage;
class QLabel;

namespace chart {

class ChartPicture;
class ChartWindows;
class DaySlider;

// The fixed look and place of one chart window.
struct ChartWindowSetup {
    int view;
    QString caption;
    qint32 colour; // 0x00BBGGRR
    QSize client;
    QPoint position; // default left, top
    int windowId;    // for the stored positions
};

// A chart window: dialog border without border icons, holding its picture at the top-left corner. It is
// an ordinary window, so that a click on the main window brings that one over it. The logic lives in ChartWindows and
// the palettes.
class ChartWindow : public QWidget {
    Q_OBJECT
public:
    ChartWindow(ChartWindows& charts, const ChartWindowSetup& setup);
    ~ChartWindow() override;

    int view() const { return m_setup.view; }
    int windowId() const { return m_setup.windowId; }
    const ChartWindowSetup& setup() const { return m_setup; }

    static constexpr int StatusLineHeight = 18;
    // What a title bar takes besides the caption: the window's icon and buttons, margins.
    static constexpr int TitleBarButtons = 130;

    // Creation: the normal size pointer over the picture, the shared size normal, the stored place.
    virtual void prepare();
    // Activation: redraws the chart; an engine error is shown and ends it.
    void redraw();

    // The drawing surface of the picture: paint marks into it, then call showMarks().
    QImage& surface();
    const QImage& surface() const;
    // Back to the bare picture, shown at once.
    void clearMarks();
    // Shows what was painted into the surface, all of it or an area of the picture.
    void showMarks();
    void showMarks(const QRect& area);
    // The pointer shown over the picture.
    QCursor pointer() const;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    // Esc leaves the panoramic view from here too ("F8 abre, ESC sai").
    void keyPressEvent(QKeyEvent* event) override;
    // The windows have no close button: the window system's request to close is refused, so that
    // only the main window opens and closes them.
    void closeEvent(QCloseEvent* event) override;
    void takeStoredPosition();
    ChartPicture& picture() const { return *m_picture; }

    ChartWindows& m_charts;

private:
    // A press on the picture: the left button hit-tests and records a mark; others do nothing.
    void pressPicture(Qt::MouseButton button, QPoint at);
    // The pointer over the picture becomes the one shown over the top-view picture.
    virtual void copyTopViewPointer();
    // The status line names the tooth under the pointer (FDI number), found as a press would find it.
    void showToothAt(QPoint at);
    // The status line: the tooth (may be empty), and on a past day that nothing is recorded.
    void showStatus(const QString& tooth);
    // The status line names the current patient's medical alerts too, in red, after the tooth.
    void showAlerts(const QStringList& alerts);
    void placeAlertLine();

    ChartWindowSetup m_setup;
    ChartPicture* m_picture = nullptr;
    DaySlider* m_daySlider = nullptr; // under the picture: the day the chart shows
    // Under the picture: the number of the tooth under the pointer.
    QLabel* m_statusLine = nullptr;
    QLabel* m_alertLine = nullptr; // on the status line, right of the tooth: the medical alerts
    QStringList m_alerts;
    bool m_refused = false; // a click on this past day was not recorded
};

} // namespace chart
