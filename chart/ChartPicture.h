// The picture of a chart window: the bare drawing of teeth plus the marks painted on its surface.
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

class QMenu;

namespace chart {

// Shows its surface: the chart picture as the window shows it, with the marks of the last redraw.
// The marks live in the surface, so repaints made by the window system keep them.
class ChartPicture : public QWidget {
    Q_OBJECT
public:
    explicit ChartPicture(const QImage& bare, QWidget* parent = nullptr);
    // The bare picture is painted by paintBare when first needed: shown, drawn on or read.
    ChartPicture(QSize size, std::function<QImage()> paintBare, QWidget* parent = nullptr);

    // The drawing surface: paint marks into it, then call update().
    QImage& surface()
    {
        paintBareIfNeeded();
        return m_surface;
    }
    const QImage& surface() const
    {
        paintBareIfNeeded();
        return m_surface;
    }
    const QImage& bare() const
    {
        paintBareIfNeeded();
        return m_bare;
    }
    // Back to the bare picture, shown at once.
    void clearMarks();
    // The pop-up menu opened by the right button over the picture itself; none leaves it to the window.
    void setPopupMenu(QMenu* menu) { m_menu = menu; }
    QMenu* popupMenu() const { return m_menu; }

signals:
    void pressed(Qt::MouseButton button, QPoint at);
    void moved();
    void pointerAt(QPoint at); // the pointer rests or moves over the picture at this point
    void pointerLeft();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void paintBareIfNeeded() const;

    mutable std::function<QImage()> m_paintBare;
    mutable QImage m_bare;
    mutable QImage m_surface;
    QMenu* m_menu = nullptr;
};

} // namespace chart
