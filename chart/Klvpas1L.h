// TForm1L "Primeira Consulta (Dentição de Leite)": findings on the milk teeth at the first consultation.
#pragma once

#include "chart/ChartWindow.h"

namespace chart {

class TForm1L : public ChartWindow {
    Q_OBJECT
public:
    explicit TForm1L(ChartWindows& charts);

protected:
    // Closing the window gives the findings palette its "Superior" and "Inferior" back.
    void hideEvent(QHideEvent* event) override;
};

} // namespace chart
