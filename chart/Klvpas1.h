// TForm2 "Vista Lateral": the permanent teeth seen from the side, crowns and roots.
#pragma once

#include "chart/ChartWindow.h"

namespace chart {

class TForm2 : public ChartWindow {
    Q_OBJECT
public:
    explicit TForm2(ChartWindows& charts);
};

} // namespace chart
