// The legend of the chart pictures: a dot and a word for each mark colour, and the canal symbols.
#pragma once

#include <QImage>

namespace reports {

// 661 × 77 pixels on white.
QImage legendPicture();

} // namespace reports
