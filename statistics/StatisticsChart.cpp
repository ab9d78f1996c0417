// The statistics chart: bars of counts on the left axis, the line of sums on the right axis.
#include "statistics/StatisticsChart.h"

#include "controls/Colors.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QLineSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace statistics {

namespace {

// A round upper bound for an axis of three ticks, so that the middle tick is a whole number too.
double niceCeiling(double value)
{
    if (value <= 1)
        return 2;
    const double step = std::pow(10.0, std::floor(std::log10(value)));
    for (double factor : {1.0, 2.0, 4.0, 6.0, 8.0})
        if (value <= factor * step && factor * step >= 2)
            return factor * step;
    return 10 * step;
}

} // namespace

StatisticsChart::StatisticsChart(QWidget* parent) : QChartView(parent)
{
    setObjectName(u"ChartBordo"_s);
    setRenderHint(QPainter::Antialiasing);
    setMinimumSize(220, 150);

    auto* chart = new QChart;
    chart->setMargins(QMargins(2, 2, 2, 2));
    chart->setBackgroundRoundness(0);
    chart->legend()->setAlignment(Qt::AlignBottom);
    QFont small = font();
    small.setPointSizeF(std::max(6.0, small.pointSizeF() - 1.5));
    chart->legend()->setFont(small);

    m_counts = new QBarSet(u"Quantidade"_s);
    m_counts->setColor(controls::colorFromBgr(12180735));
    m_counts->setBorderColor(controls::colorFromBgr(4227327));
    m_bars = new QBarSeries;
    m_bars->append(m_counts);
    m_sums = new QLineSeries;
    m_sums->setName(u"Valor"_s);
    m_sums->setPen(QPen(QColor(0x20, 0x40, 0x90), 2));
    m_sums->setPointsVisible(true);
    chart->addSeries(m_bars);
    chart->addSeries(m_sums);

    m_periods = new QBarCategoryAxis;
    m_countAxis = new QValueAxis;
    m_sumAxis = new QValueAxis;
    for (QAbstractAxis* axis : std::initializer_list<QAbstractAxis*>{m_periods, m_countAxis, m_sumAxis})
        axis->setLabelsFont(small);
    m_countAxis->setLabelFormat(u"%d"_s);
    m_sumAxis->setLabelFormat(u"%.0f"_s);
    m_countAxis->setTickCount(3);
    m_sumAxis->setTickCount(3);
    m_sumAxis->setLabelsColor(QColor(0x20, 0x40, 0x90));
    chart->addAxis(m_periods, Qt::AlignBottom);
    chart->addAxis(m_countAxis, Qt::AlignLeft);
    chart->addAxis(m_sumAxis, Qt::AlignRight);
    m_bars->attachAxis(m_periods);
    m_bars->attachAxis(m_countAxis);
    // The line's points stand at the centres of the bars: x is the period's index.
    m_sums->attachAxis(m_periods);
    m_sums->attachAxis(m_sumAxis);
    setChart(chart);
    setFigures({});
}

void StatisticsChart::setFigures(const QList<PeriodFigures>& figures)
{
    m_figures = figures;
    QStringList labels;
    QList<qreal> counts;
    QList<QPointF> sums;
    double highestCount = 0;
    double highestSum = 0;
    double lowestSum = 0; // refunds may make a month's sum negative
    for (const PeriodFigures& period : figures) {
        labels.append(period.label);
        counts.append(qreal(period.count));
        sums.append(QPointF(qreal(sums.size()), period.sum));
        highestCount = std::max(highestCount, double(period.count));
        highestSum = std::max(highestSum, period.sum);
        lowestSum = std::min(lowestSum, period.sum);
    }
    m_counts->remove(0, m_counts->count());
    m_counts->append(counts);
    m_periods->setCategories(labels);
    m_sums->replace(sums);
    m_countAxis->setRange(0, niceCeiling(highestCount));
    m_sumAxis->setRange(lowestSum < 0 ? -niceCeiling(-lowestSum) : 0, niceCeiling(highestSum));
    // Month labels stand upright once they no longer fit side by side.
    m_periods->setLabelsAngle(labels.size() > 4 ? -90 : 0);
    m_periods->setLabelsVisible(labels.size() <= 24);
}

} // namespace statistics
