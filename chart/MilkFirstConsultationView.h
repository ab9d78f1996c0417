// MilkFirstConsultationView "Primeira Consulta (Dentição de Leite)": findings on the milk teeth at the first
// consultation.
#pragma once

#include "chart/ChartWindow.h"

namespace chart {

class MilkFirstConsultationView : public ChartWindow {
    Q_OBJECT
public:
    explicit MilkFirstConsultationView(ChartWindows& charts);

protected:
    // Closing the window gives the findings palette its "Superior" and "Inferior" back.
    void hideEvent(QHideEvent* event) override;
};

} // namespace chart
