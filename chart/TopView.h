// TopView "Vista de Topo": the permanent teeth seen from above; its pointer is set by the treatment palette.
#pragma once

#include "chart/ChartWindow.h"

namespace chart {

class TopView : public ChartWindow {
    Q_OBJECT
public:
    explicit TopView(ChartWindows& charts);
    // Shows the normal size pointer (the pointer shapes come with the artwork), sets the normal size
    // and chooses "Classe I", which starts the treatment palette.
    void prepare() override;

private:
    // The top-view picture shows the pointer the treatment palette sets; nothing to copy.
    void copyTopViewPointer() override {}
};

} // namespace chart
