// Creates the chart windows in start-up order and runs the chart's shared steps: press, record, redraw.
#include "chart/ChartWindows.h"

#include "chart/ChartArtwork.h"
#include "chart/ChartPicture.h"
#include "chart/ChartTimeline.h"
#include "chart/ChartTypes.h"
#include "chart/FindingsPalette.h"
#include "chart/FirstConsultationView.h"
#include "chart/HitTables.h"
#include "chart/LateralView.h"
#include "chart/MarkPainter.h"
#include "chart/MarkRecorder.h"
#include "chart/MilkFirstConsultationView.h"
#include "chart/MilkTeethView.h"
#include "chart/PaletteMenus.h"
#include "chart/PanoramicView.h"
#include "chart/PatientMarks.h"
#include "chart/TopView.h"
#include "chart/View3D.h"
#include "data/DataModule.h"
#include "engine/EngineError.h"
#include "platform/Dialogs.h"
#include "platform/Sound.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>

namespace chart {

ChartWindows::ChartWindows(data::DataModule& dataModule, platform::Sound& sound, ChartHost host)
    : m_dm(dataModule), m_sound(sound), m_host(std::move(host)), m_artwork(std::make_unique<ChartArtwork>()),
      m_recorder(std::make_unique<MarkRecorder>(dataModule)),
      m_marks(std::make_unique<PatientMarks>(dataModule.treatments)),
      m_timeline(std::make_unique<ChartTimeline>(*m_marks, dataModule)),
      m_treatment(std::make_unique<TreatmentPalette>()), m_findings(std::make_unique<FindingsPalette>(*m_treatment)),
      m_treatmentMenu(std::make_unique<TreatmentPaletteMenu>(*m_treatment)),
      m_findingsMenu(std::make_unique<FindingsPaletteMenu>(*m_findings))
{
    // The arch prosthesis acts on the current view (treatment palette) or on view 6 (findings palette).
    connect(m_treatment.get(), &TreatmentPalette::archRequested, this,
            [this](Arch arch) { emit archRequested(currentView(), arch); });
    connect(m_findings.get(), &FindingsPalette::archRequested, this,
            [this](Arch arch) { emit archRequested(FirstChart, arch); });

    auto created = [this](ChartWindow& window) {
        window.prepare();
        if (m_host.windowCreated)
            m_host.windowCreated(window.view());
    };
    m_topView = std::make_unique<TopView>(*this);
    created(*m_topView);
    m_lateralView = std::make_unique<LateralView>(*this);
    created(*m_lateralView);
    m_view3D = std::make_unique<View3D>(*this);
    created(*m_view3D);
    m_milkTeethView = std::make_unique<MilkTeethView>(*this);
    created(*m_milkTeethView);
    m_milkFirstConsultationView = std::make_unique<MilkFirstConsultationView>(*this);
    created(*m_milkFirstConsultationView);
    m_firstConsultationView = std::make_unique<FirstConsultationView>(*this);
    created(*m_firstConsultationView);

    m_dm.hooks.treatmentDeleted = [this] {
        m_timeline->forgetDeleted();
        redrawAfterDelete();
    };
    // Another day: every open chart shows it at once.
    connect(m_timeline.get(), &ChartTimeline::dayChanged, this, [this] {
        for (int view = TopChart; view <= FirstChart; ++view)
            if (window(view).isVisible())
                guard([&] { redraw(view); });
    });
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

ChartWindows::~ChartWindows()
{
    // The windows go before this object does: stop watching the application's events first.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
    m_dm.hooks.treatmentDeleted = nullptr;
    PanoramicView::destroyAll(); // they draw from these charts
    m_firstConsultationView.reset();
    m_milkFirstConsultationView.reset();
    m_milkTeethView.reset();
    m_view3D.reset();
    m_lateralView.reset();
    m_topView.reset();
}

ChartWindow& ChartWindows::window(int view) const
{
    switch (view) {
    case TopChart: return *m_topView;
    case LateralChart: return *m_lateralView;
    case Chart3D: return *m_view3D;
    case MilkChart: return *m_milkTeethView;
    case MilkFirstChart: return *m_milkFirstConsultationView;
    case FirstChart: return *m_firstConsultationView;
    default: throw std::out_of_range("chart view");
    }
}

QList<QPair<int, QWidget*>> ChartWindows::positionedWindows() const
{
    return {{1, m_topView.get()},       {2, m_lateralView.get()},           {3, m_view3D.get()},
            {4, m_milkTeethView.get()}, {6, m_firstConsultationView.get()}, {11, m_milkFirstConsultationView.get()}};
}

int ChartWindows::currentView() const
{
    return m_treatment->currentView();
}

bool ChartWindows::restrictionOfData() const
{
    return m_host.restrictionOfData && m_host.restrictionOfData();
}

bool ChartWindows::gridRestriction() const
{
    return m_host.gridRestriction && m_host.gridRestriction();
}

void ChartWindows::redraw(int view)
{
    TreatmentPalette& palette = *m_treatment;
    if (isTreatmentView(view)) {
        // The first-consultation chart set the size pointer over the top view; a canal choice comes back.
        if (palette.currentView() == FirstChart)
            palette.restoreCanalPointer();
    } else if (view == FirstChart) {
        palette.chooseSize(NormalPointerSize);
    } else if (view == MilkFirstChart) {
        m_findings->setArchItemsEnabled(false);
    }
    palette.setCurrentView(view);

    ChartWindow& chartWindow = window(view);
    engine::Table& treatments = m_dm.treatments;
    if (!treatments.isActive()) {
        chartWindow.clearMarks();
        m_drawn[view] = {};
        emit redrawn(view);
        return;
    }
    treatments.checkBrowseMode();
    followGridRestriction(view);
    const bool ofData = restrictionOfData();
    const QList<MarkEntry>& entries = m_timeline->entries();
    const Drawn now{m_marks->generation(), ofData, m_timeline->day()};
    if (m_drawn[view] != now) {
        // The rows changed since this picture was drawn: the bare picture and every mark of the chart.
        chartWindow.clearMarks();
        QPainter painter(&chartWindow.surface());
        const MarkStyle style = isFindingsView(view) ? MarkStyle::Discs : MarkStyle::Chart;
        for (const MarkEntry& entry : entries)
            if (belongsTo(entry, view, ofData))
                drawMark(painter, entry.mark, *m_artwork, style);
        chartWindow.showMarks();
        m_drawn[view] = now;
    }
    emit redrawn(view);
}

void ChartWindows::followGridRestriction(int view)
{
    // The treatments grid lists the chart's rows only while the grid restriction is on; the charts read
    // their marks without the filter.
    engine::Table& treatments = m_dm.treatments;
    if (gridRestriction()) {
        treatments.setFilter(chartFilter(view, restrictionOfData()));
        treatments.setFiltered(true);
    } else {
        treatments.setFiltered(false);
    }
}

void ChartWindows::paintAddedMark(int view, int index)
{
    // The new mark over the picture of the others, then the later marks it may have covered, so that the
    // picture is what a full redraw paints.
    ChartWindow& chartWindow = window(view);
    const QList<MarkEntry>& entries = m_marks->entries();
    const bool ofData = m_drawn[view].restrictionOfData;
    const MarkStyle style = isFindingsView(view) ? MarkStyle::Discs : MarkStyle::Chart;
    const QRect bounds = markBounds(entries[index].mark, style);
    {
        QPainter painter(&chartWindow.surface());
        drawMark(painter, entries[index].mark, *m_artwork, style);
        for (qsizetype i = index + 1; i < entries.size(); ++i)
            if (belongsTo(entries[i], view, ofData) && markBounds(entries[i].mark, style).intersects(bounds))
                drawMark(painter, entries[i].mark, *m_artwork, style);
    }
    chartWindow.showMarks(bounds);
}

void ChartWindows::redrawAfterDelete()
{
    if (!gridRestriction())
        for (int view = TopChart; view <= FirstChart; ++view)
            if (window(view).isVisible())
                redraw(view);
    if (currentView() != NoView)
        redraw(currentView());
}

void ChartWindows::showChart(int view)
{
    ChartWindow& w = window(view);
    if (!w.isVisible() && m_host.placeWindow)
        m_host.placeWindow(w, w.windowId());
    w.show();
    w.raise();
    w.activateWindow();
    redraw(view);
}

void ChartWindows::showVisibleAgain(const QList<int>& views)
{
    for (int view : views)
        if (window(view).isVisible())
            showChart(view);
}

bool ChartWindows::press(int view, QPoint at)
{
    const auto tooth = hitTest(view, at.x(), at.y());
    if (!tooth)
        return false;
    return recordMark(view, *tooth, at);
}

bool ChartWindows::recordMark(int view, int tooth, QPoint at)
{
    if (m_timeline->isPast()) {
        emit writeRefused(view);
        return false;
    }
    const MarkRow row =
        isFindingsView(view) ? findingMark(*m_findings, view, tooth, at) : treatmentMark(*m_treatment, view, tooth, at);
    if (m_dm.treatments.isActive())
        m_marks->entries(); // read before the write, so that only the new row is read after it
    const quint64 before = m_marks->generation();
    m_marks->beginOwnRow();
    bool written = false;
    try {
        // The first-consultation chart of the permanent teeth inserts at the current row; the others append.
        written = m_recorder->write(row, view == FirstChart);
    } catch (...) {
        m_marks->endOwnRow(false);
        throw;
    }
    const int index = m_marks->endOwnRow(written);
    if (!written)
        return false;
    if (index >= 0) {
        // Pictures that were right before the write stay right: the new row is painted on its own chart
        // and belongs to no other.
        for (int other = TopChart; other <= FirstChart; ++other)
            if (m_drawn[other].generation == before) {
                m_drawn[other].generation = m_marks->generation();
                if (other == view)
                    paintAddedMark(view, index);
            }
    }
    redraw(view);
    m_sound.beep();
    return true;
}

const QImage& ChartWindows::surface(int view) const
{
    return window(view).surface();
}

void ChartWindows::guard(const std::function<void()>& command)
{
    try {
        command();
    } catch (const engine::Abort&) {
    } catch (const engine::EngineError& error) {
        m_dm.dialogs().detailedMessage(error.message(), error.details());
    }
}

bool ChartWindows::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Hide && watched == m_lastActive.data()) {
        m_lastActive = nullptr; // shown again later, it is activated anew
        return false;
    }
    if (event->type() != QEvent::WindowActivate || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (!widget->isWindow() || widget->windowType() == Qt::Popup || widget->windowType() == Qt::ToolTip)
        return false;
    const bool again = m_lastActive == widget;
    m_lastActive = widget;
    if (!again)
        for (int view = TopChart; view <= FirstChart; ++view)
            if (&window(view) == widget)
                window(view).redraw();
    return false;
}

} // namespace chart
