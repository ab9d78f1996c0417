// MilkTeethView "Dentição de Leite": the milk teeth from above and from the side.
#pragma once

#include "chart/ChartWindow.h"

namespace chart {

class MilkTeethView : public ChartWindow {
    Q_OBJECT
public:
    explicit MilkTeethView(ChartWindows& charts);
};

} // namespace chart
