// FirstConsultationView "Informação 1º Consulta": findings on the permanent teeth at the first consultation.
#pragma once

#include "chart/ChartWindow.h"

namespace chart {

class FirstConsultationView : public ChartWindow {
    Q_OBJECT
public:
    explicit FirstConsultationView(ChartWindows& charts);
    // Shows the normal size pointer, sets the normal size and chooses "Vermelho - Cariado".
    void prepare() override;
};

} // namespace chart
