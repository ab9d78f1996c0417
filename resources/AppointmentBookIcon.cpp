// Drawing the appointment book's tool-bar picture in the tool bar's colours (26 × 26).
#include "resources/AppointmentBookIcon.h"

#include <QPainter>
#include <QPixmap>

namespace resources {

QIcon appointmentBookIcon()
{
    QPixmap picture(26, 26);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0x30, 0x50, 0x90);
    // The page, its coloured top and the two rings.
    p.setPen(QPen(ink, 1.2));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(3.5, 5.5, 18, 17), 2, 2);
    p.setBrush(QColor(0xff, 0x80, 0x00));
    p.drawRect(QRectF(3.5, 5.5, 18, 4.5));
    p.setPen(QPen(ink, 1.6));
    p.drawLine(QPointF(8, 3.5), QPointF(8, 7.5));
    p.drawLine(QPointF(17, 3.5), QPointF(17, 7.5));
    // Booked rows.
    p.setPen(QPen(QColor(0x70, 0x90, 0xc0), 1.4));
    for (double y : {13.0, 16.5, 20.0})
        p.drawLine(QPointF(6, y), QPointF(12, y));
    // The clock over the lower right corner.
    p.setPen(QPen(ink, 1.2));
    p.setBrush(QColor(0xe8, 0xf0, 0xff));
    p.drawEllipse(QPointF(18.5, 18.5), 6, 6);
    p.setPen(QPen(QColor(0x10, 0x30, 0x70), 1.4));
    p.drawLine(QPointF(18.5, 18.5), QPointF(18.5, 14.5));
    p.drawLine(QPointF(18.5, 18.5), QPointF(21.5, 19.5));
    return QIcon(picture);
}

} // namespace resources
