// The product's logo: a white tooth in a blue circle, drawn at any size (splash, window and menu icons).
#pragma once

#include <QImage>

namespace resources {

// The logo on a transparent square of size × size pixels.
QImage productLogo(int size);

} // namespace resources
