// The bound picture box: decodes the field's bytes once per row and paints them.
#include "controls/DBImage.h"

#include "engine/EngineError.h"

#include <QPainter>

namespace controls {

// The link's callback rebuilds the shown picture through refresh.
DBImage::DBImage(QWidget* parent) : QFrame(parent), m_link(this, [this] { refresh(); })
{
}

void DBImage::setStretch(bool stretch)
{
    m_stretch = stretch;
    update();
}

void DBImage::setCentered(bool centered)
{
    m_centered = centered;
    update();
}

void DBImage::refresh()
{
    // Cleared first, so a missing field, an empty field or an unreadable one all leave a null
    // picture.
    m_picture = QImage();
    if (const engine::Field* current = m_link.field()) {
        try {
            m_picture = readPicture(current->asBytes());
        } catch (const engine::EngineError&) {
            m_picture = QImage();
        }
    }
    // sizeHint depends on the picture's size, so the layout is told the hint changed.
    updateGeometry();
    update();
}

QImage DBImage::readPicture(const QByteArray& bytes)
{
    return bytes.isEmpty() ? QImage() : QImage::fromData(bytes);
}

bool DBImage::loadPicture(const QByteArray& data)
{
    return m_link.write([&data](engine::Field& field) { field.setValue(data); });
}

bool DBImage::clearPicture()
{
    return m_link.write([](engine::Field& field) { field.clear(); });
}

QSize DBImage::sizeHint() const
{
    // The picture's size plus the frame on both sides: a 100x50 picture in a frame of width 2
    // gives 104x54.
    return m_picture.isNull() ? QFrame::sizeHint() : m_picture.size() + QSize(2 * frameWidth(), 2 * frameWidth());
}

void DBImage::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    const QRect area = contentsRect();
    if (m_stretch) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(area, m_picture);
        return;
    }
    // Unscaled at the top left, or centred. The clip keeps a picture larger than the box inside
    // the contents area.
    QRect target(area.topLeft(), m_picture.size());
    if (m_centered)
        target.moveCenter(area.center());
    painter.setClipRect(area);
    painter.drawImage(target, m_picture);
}

} // namespace controls
