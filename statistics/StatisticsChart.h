// A small chart of a statistics node's count (bars) and sum (line) per period of the range.
#pragma once

#include "statistics/StatisticsFigures.h"

#include <QChartView>

class QBarCategoryAxis;
class QBarSet;
class QBarSeries;
class QLineSeries;
class QValueAxis;

namespace statistics {

class StatisticsChart : public QChartView {
    Q_OBJECT
public:
    explicit StatisticsChart(QWidget* parent = nullptr);

    void setFigures(const QList<PeriodFigures>& figures);
    const QList<PeriodFigures>& figures() const { return m_figures; }

private:
    QList<PeriodFigures> m_figures;
    QBarSeries* m_bars = nullptr;
    QBarSet* m_counts = nullptr;
    QLineSeries* m_sums = nullptr;
    QBarCategoryAxis* m_periods = nullptr;
    QValueAxis* m_countAxis = nullptr;
    QValueAxis* m_sumAxis = nullptr;
};

} // namespace statistics
