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
    // compact: the caption shows the day alone ("Ver a boca em:" goes to its hint) and the bar has no ticks,
    // for the chart windows.
    DaySlider(ChartWindows& charts, bool compact, QWidget* parent = nullptr);

    static constexpr int Height = 24;       // on a row of its own
    static constexpr int InLineWidth = 220; // compact, at the right of a status line

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The steps from the charts' days, the position and caption from their day.
    void refresh();
    void moved(int position);

    ChartWindows& m_charts;
    bool m_compact = false;
    QLabel* dayLabel = nullptr;
    QSlider* dayBar = nullptr;
    QToolButton* todayButton = nullptr;
};

} // namespace chart
