// The product's logo drawn with vector paths, so every size is sharp.
#include "resources/ProductLogo.h"

#include <QPainter>
#include <QPainterPath>

namespace resources {

QImage productLogo(int size)
{
    QImage picture(size, size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 96.0, size / 96.0); // drawn on a 96 × 96 grid
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1f, 0x5f, 0xa8));
    p.drawEllipse(QRectF(2, 2, 92, 92));
    QPainterPath tooth;
    tooth.moveTo(28, 30);
    tooth.cubicTo(28, 18, 44, 18, 48, 26);
    tooth.cubicTo(52, 18, 68, 18, 68, 30);
    tooth.cubicTo(68, 44, 64, 50, 62, 62);
    tooth.cubicTo(60, 76, 54, 78, 52, 64);
    tooth.cubicTo(51, 56, 45, 56, 44, 64);
    tooth.cubicTo(42, 78, 36, 76, 34, 62);
    tooth.cubicTo(32, 50, 28, 44, 28, 30);
    p.setBrush(Qt::white);
    p.drawPath(tooth);
    return picture;
}

} // namespace resources
