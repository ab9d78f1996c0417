// View3D "Vista a 3D": the permanent teeth drawn in perspective.
#pragma once

#include "chart/ChartWindow.h"

namespace chart {

class View3D : public ChartWindow {
    Q_OBJECT
public:
    explicit View3D(ChartWindows& charts);
};

} // namespace chart
