// TForm6 "Informação 1º Consulta": findings on the permanent teeth at the first consultation.
#pragma once

#include "chart/ChartWindow.h"

namespace chart {

class TForm6 : public ChartWindow {
    Q_OBJECT
public:
    explicit TForm6(ChartWindows& charts);
    // Shows the normal size pointer, sets the normal size and chooses "Vermelho - Cariado".
    void FormCreate() override;
};

} // namespace chart
