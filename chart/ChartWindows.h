// The dental chart of one run: the six chart windows, their palettes and artwork, recording and redrawing.
#pragma once

#include "chart/TreatmentPalette.h"

#include <QDate>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <functional>
#include <memory>

namespace data {
class DataModule;
}
namespace platform {
class Sound;
}

namespace chart {

class ChartArtwork;
class ChartWindow;
class FindingsPalette;
class FindingsPaletteMenu;
class ChartTimeline;
class MarkRecorder;
class PatientMarks;
class TopView;
class MilkFirstConsultationView;
class LateralView;
class View3D;
class MilkTeethView;
class FirstConsultationView;
class TreatmentPaletteMenu;

// What the chart asks of the main window; each may be left empty.
struct ChartHost {
    std::function<bool()> restrictionOfData; // "Restrição de Dados" is checked (false when empty)
    std::function<bool()> gridRestriction;   // the grid restriction button is down (false when empty)
    // Called after each chart window is created, with its view code, in the start-up order
    // 1, 2, 3, 4, 5, 6 (the panoramic window comes between 4 and 5; the splash bar advances).
    std::function<void(int view)> windowCreated;
    // Called before a chart window or a panoramic view is shown, with its window id: where it opens.
    std::function<void(QWidget& window, int windowId)> placeWindow;
};

// Created once at start-up, after the data module. Owns the six chart windows (created hidden, each
// taking back its stored position), the two palettes with their menus, the pictures and pointer shapes.
// Installs the data module's after-delete hook of the treatments, and removes it when destroyed.
class ChartWindows : public QObject {
    Q_OBJECT
public:
    ChartWindows(data::DataModule& dataModule, platform::Sound& sound, ChartHost host = {});
    ~ChartWindows() override;

    // The windows, by class and by view code 1..6.
    TopView& topView() const { return *m_topView; }
    LateralView& lateralView() const { return *m_lateralView; }
    View3D& view3D() const { return *m_view3D; }
    MilkTeethView& milkTeethView() const { return *m_milkTeethView; }
    MilkFirstConsultationView& milkFirstConsultationView() const { return *m_milkFirstConsultationView; }
    FirstConsultationView& firstConsultationView() const { return *m_firstConsultationView; }
    ChartWindow& window(int view) const;
    // (window id, window) for the stored-positions command: ids 1, 2, 3, 4, 6, 11.
    QList<QPair<int, QWidget*>> positionedWindows() const;

    TreatmentPalette& treatmentPalette() const { return *m_treatment; }
    FindingsPalette& findingsPalette() const { return *m_findings; }
    TreatmentPaletteMenu& treatmentMenu() const { return *m_treatmentMenu; }
    FindingsPaletteMenu& findingsMenu() const { return *m_findingsMenu; }
    const ChartArtwork& artwork() const { return *m_artwork; }
    data::DataModule& dataModule() const { return m_dm; }
    ChartHost& host() { return m_host; }

    // The chart view code of the chart window activated last; 0 until the first activation.
    int currentView() const;

    // Redraws chart view 1..6 as its activation does: the picture with every mark of the view (painted
    // again only when the rows changed since it was drawn), and the treatments filtered for the view while
    // the grid restriction is on, unfiltered otherwise. Engine errors go on to the caller.
    void redraw(int view);
    // After a treatment row was deleted: with the grid restriction off every visible chart in the order
    // 1 to 6, then in every case the current view once more.
    void redrawAfterDelete();
    // Shows a chart window, brings it to the front and activates it, and redraws it.
    void showChart(int view);
    // Shows again each of these views whose window is visible, in this order, so that each redraws.
    void showVisibleAgain(const QList<int>& views);

    // The picture's press handler with the left button at a point of view 1..6: hit test, then record a
    // mark or a finding for the tooth, redraw and beep. False when no tooth was hit or there is no
    // current patient. Engine errors go on to the caller.
    bool press(int view, QPoint at);
    // Records a mark (views 1..4) or a finding (views 5, 6) for a tooth, then redraws and beeps. While the
    // charts show a past day nothing is written: writeRefused tells it instead.
    bool recordMark(int view, int tooth, QPoint at);

    // The marks of the current patient's rows, kept until the rows change.
    PatientMarks& marks() const { return *m_marks; }
    // The day every chart shows: today, or a past day on which nothing is recorded.
    ChartTimeline& timeline() const { return *m_timeline; }

    // The drawing surface of a chart window: its picture with the marks of its last redraw.
    const QImage& surface(int view) const;

    // Runs a command of a window's handler: an engine error shows its message, an abandoned
    // operation shows nothing.
    void guard(const std::function<void()>& command);

signals:
    // A chart was redrawn (its activation, a recorded mark, a deletion, a direct call).
    void redrawn(int view);
    // A mark was not recorded on that view because the charts show a past day.
    void writeRefused(int view);
    // "Superior" or "Inferior" of a palette was chosen: the arch prosthesis on that view.
    void archRequested(int view, chart::Arch arch);

protected:
    // Watches which window of the application becomes active: a chart window runs its activation
    // when it takes over from another window, not when the application merely gets the focus back.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool restrictionOfData() const;
    bool gridRestriction() const;
    void followGridRestriction(int view);
    void paintAddedMark(int view, int index);

    // What a chart's picture was drawn from: the generation of the marks, "Restrição de Dados" and the day.
    struct Drawn {
        quint64 generation = 0;
        bool restrictionOfData = false;
        QDate day;
        bool operator==(const Drawn&) const = default;
    };

    data::DataModule& m_dm;
    platform::Sound& m_sound;
    ChartHost m_host;
    std::unique_ptr<ChartArtwork> m_artwork;
    std::unique_ptr<MarkRecorder> m_recorder;
    std::unique_ptr<PatientMarks> m_marks;
    std::unique_ptr<ChartTimeline> m_timeline;
    Drawn m_drawn[FirstChart + 1];
    std::unique_ptr<TreatmentPalette> m_treatment;
    std::unique_ptr<FindingsPalette> m_findings;
    std::unique_ptr<TreatmentPaletteMenu> m_treatmentMenu;
    std::unique_ptr<FindingsPaletteMenu> m_findingsMenu;
    std::unique_ptr<TopView> m_topView;
    std::unique_ptr<LateralView> m_lateralView;
    std::unique_ptr<View3D> m_view3D;
    std::unique_ptr<MilkTeethView> m_milkTeethView;
    std::unique_ptr<MilkFirstConsultationView> m_milkFirstConsultationView;
    std::unique_ptr<FirstConsultationView> m_firstConsultationView;
    QPointer<QWidget> m_lastActive;
};

} // namespace chart
