// TForm3 "Vista a 3D": the permanent teeth drawn in perspective.
#pragma once

#include "chart/ChartWindow.h"

namespace chart {

class TForm3 : public ChartWindow {
    Q_OBJECT
public:
    explicit TForm3(ChartWindows& charts);
};

} // namespace chart
