// The date slider of the charts: "Ver a boca em:" a past day on which the chart changed, or "Hoje".
#pragma once

#include <QWidget>

class QLabel;
class QSlider;
class QToolButton;

namespace chart {

class ChartWindows;

// Steps through the days on which the patient's chart changed, today last, and sets the charts' day.
// Arrows, Page Up/Down, Home and End drive it from the keyboard; "Hoje" (or End) comes back to today.
class DaySlider : public QWidget {
    Q_OBJECT
public:
    // twoRows: the caption above the slider, for the narrow windows.
    DaySlider(ChartWindows& charts, bool twoRows, QWidget* parent = nullptr);

    static int heightFor(bool twoRows) { return twoRows ? 46 : 26; }
    // Whether a window this wide needs the two rows.
    static bool needsTwoRows(int width) { return width < 330; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The steps from the charts' days, the position and caption from their day.
    void refresh();
    void moved(int position);

    ChartWindows& m_charts;
    QLabel* dayLabel = nullptr;
    QSlider* dayBar = nullptr;
    QToolButton* todayButton = nullptr;
};

} // namespace chart
