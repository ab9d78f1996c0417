// The permanent dentition picture of the "Próteses" page: a drawn dental chart with red dots on marked teeth.
#pragma once

#include <QImage>
#include <QPainterPath>
#include <QPoint>
#include <QWidget>
#include <optional>

namespace app::pages {

class DentitionPicture : public QWidget {
    Q_OBJECT
public:
    static constexpr int PictureWidth = 243;
    static constexpr int PictureHeight = 262;

    explicit DentitionPicture(QWidget* parent = nullptr);

    // The chart as drawn, without marks: both arches seen from above, the patient's right on the left.
    static const QImage& cleanPicture();
    // The (x, y) of a permanent tooth in the marks table; the dot fills the square from (x + 48, y + 33)
    // to (x + 58, y + 43). Nothing for other tooth numbers.
    static std::optional<QPoint> markPosition(int tooth);
    // The outline of a permanent tooth's crown as drawn, in picture pixels; empty for other numbers.
    static QPainterPath toothOutline(int tooth);
    // The centre of a tooth's dot in the picture.
    static std::optional<QPoint> dotCentre(int tooth);

    // The visible picture, with the dots drawn since the last restore.
    const QImage& image() const { return m_visible; }
    // Copies the clean picture over the visible one.
    void restoreClean();
    // Draws the red dot of a tooth; false for a tooth not in the table.
    bool markTooth(int tooth);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_visible;
};

} // namespace app::pages
