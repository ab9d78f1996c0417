// The points the whole-arch prosthesis commands press on each chart picture.
#pragma once

#include "chart/ChartTypes.h"

#include <QList>
#include <QPoint>

namespace chart {

// The points pressed for an arch on a view, in pressing order: for views 1 and 3 one pixel below the
// listed point (a hit circle does not accept its own centre), for views 2 and 6 the lateral layout at
// y = 63 (upper) or y = 136 (lower). Empty for the milk-teeth views and any other value.
QList<QPoint> archPoints(int view, Arch arch);

} // namespace chart
