// The legend of the chart pictures: a dot and a word for each mark colour, and the canal symbols.
#pragma once

#include <QImage>

namespace printout {

// 661 × 77 pixels on white.
QImage legendPicture();

} // namespace printout
