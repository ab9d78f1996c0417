// Colours as the tables and window descriptions number them: 0x00BBGGRR, red in the low byte.
#pragma once

#include <QColor>

namespace controls {

constexpr QRgb rgbFromBgr(quint32 bgr)
{
    return qRgb(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

inline QColor colorFromBgr(quint32 bgr)
{
    return QColor(rgbFromBgr(bgr));
}

} // namespace controls
