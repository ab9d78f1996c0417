// The appointment book's tool-bar picture: a calendar page with a clock.
#pragma once

#include <QIcon>

namespace resources {

QIcon appointmentBookIcon();

} // namespace resources
