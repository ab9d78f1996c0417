// LateralView "Vista Lateral": the permanent teeth seen from the side, crowns and roots.
#pragma once

#include "chart/ChartWindow.h"

namespace chart {

class LateralView : public ChartWindow {
    Q_OBJECT
public:
    explicit LateralView(ChartWindows& charts);
};

} // namespace chart
