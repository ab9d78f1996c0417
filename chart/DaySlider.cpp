// DaySlider: a slider over the days the chart changed, its caption and the "Hoje" button.
#include "chart/DaySlider.h"

#include "chart/ChartTimeline.h"
#include "chart/ChartWindows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace chart {

// Builds the caption, the bar and the "Hoje" button in one row, then connects them to the charts'
// timeline. The bar's positions 0 to n-1 are the change days in order, and position n is today.
DaySlider::DaySlider(ChartWindows& charts, bool compact, QWidget* parent)
    : QWidget(parent), m_charts(charts), m_compact(compact)
{
    setObjectName(u"daySlider"_s);
    dayLabel = new QLabel(this);
    dayLabel->setObjectName(u"dayLabel"_s);
    dayBar = new QSlider(Qt::Horizontal, this);
    dayBar->setObjectName(u"dayBar"_s);
    dayBar->setFocusPolicy(Qt::StrongFocus);
    // A page step of 1 makes Page Up and Page Down move one day at a time, the same as the arrows.
    dayBar->setPageStep(1);
    if (!compact)
        dayBar->setTickPosition(QSlider::TicksBelow);
    const QString hint =
        u"Ver a boca em: o fim de cada dia em que houve marcações ou apagamentos (setas, Home e End "
        u"para andar; End ou «Hoje» volta a hoje). Num dia passado nada se grava. As marcações antigas "
        u"sem data de registo contam como feitas desde o início."_s;
    dayBar->setToolTip(hint);
    dayBar->setStatusTip(hint);
    dayLabel->setToolTip(hint);
    todayButton = new QToolButton(this);
    todayButton->setObjectName(u"todayButton"_s);
    todayButton->setText(u"&Hoje"_s);
    todayButton->setToolTip(u"Voltar a hoje: todas as marcações, e marcar de novo"_s);
    todayButton->setAutoRaise(true);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 2, 0);
    layout->setSpacing(4);
    layout->addWidget(dayLabel);
    layout->addWidget(dayBar, 1);
    layout->addWidget(todayButton);
    ChartTimeline& timeline = charts.timeline();
    connect(dayBar, &QSlider::valueChanged, this, &DaySlider::moved);
    connect(todayButton, &QToolButton::clicked, this,
            [this] { m_charts.guard([&] { m_charts.timeline().showToday(); }); });
    // Both a new day and a new list of days move the bar and rewrite the caption.
    connect(&timeline, &ChartTimeline::dayChanged, this, &DaySlider::refresh);
    connect(&timeline, &ChartTimeline::daysChanged, this, &DaySlider::refresh);
    // While the widget is still hidden, this sets only the caption and the button. The bar is
    // filled by showEvent.
    refresh();
}

void DaySlider::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The days are read only while the widget is visible, so the bar is filled each time it is
    // shown.
    refresh();
}

void DaySlider::refresh()
{
    ChartTimeline& timeline = m_charts.timeline();
    // The days are read while it is shown; reading them may bring another patient, and so today.
    if (isVisible())
        m_charts.guard([&] {
            const QList<QDate>& days = timeline.days();
            const QDate day = timeline.day();
            // The step of the day shown: the last change on or before it; today is the last step.
            const auto after = day.isValid() ? std::upper_bound(days.cbegin(), days.cend(), day) : days.cend();
            // Without the blocker, setRange and setValue would emit valueChanged, and moved would
            // call setDay again.
            const QSignalBlocker quiet(dayBar);
            dayBar->setRange(0, int(days.size()));
            dayBar->setValue(std::max(0, int(after - days.cbegin()) - (day.isValid() ? 1 : 0)));
            // With no change days, only today exists, so the bar is disabled.
            dayBar->setEnabled(!days.isEmpty());
        });
    const QDate day = timeline.day();
    const QString shown = day.isValid() ? day.toString(u"dd-MM-yyyy"_s) : u"Hoje"_s;
    dayLabel->setText(m_compact ? shown : u"Ver a boca em: "_s + shown);
    // The "Hoje" button is enabled only on a past day.
    todayButton->setEnabled(day.isValid());
}

void DaySlider::moved(int position)
{
    m_charts.guard([&] {
        ChartTimeline& timeline = m_charts.timeline();
        const QList<QDate>& days = timeline.days();
        // A position past the last change day, that is position n, becomes an invalid date, which
        // stands for today.
        timeline.setDay(position < days.size() ? days[position] : QDate());
    });
}

} // namespace chart
