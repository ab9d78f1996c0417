// TForm4 "Dentição de Leite": the milk teeth from above and from the side.
#pragma once

#include "chart/ChartWindow.h"

namespace chart {

class TForm4 : public ChartWindow {
    Q_OBJECT
public:
    explicit TForm4(ChartWindows& charts);
};

} // namespace chart
