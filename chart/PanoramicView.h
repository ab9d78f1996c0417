// PanoramicView "visão panorãmica": every chart of the current patient side by side in one window.
#pragma once

#include <QImage>
#include <QWidget>

class QGroupBox;
class QLabel;
class QToolButton;

namespace chart {

class ChartPicture;
class ChartWindows;
class DaySlider;

// A new window is made at every opening and destroyed when it is left (Esc or "saír..."), so each
// opening starts from the bare pictures.
class PanoramicView : public QWidget {
    Q_OBJECT
public:
    // Creation: milkTeeth is the state of "Dentição de Leite (visão pan.)"; it shows the two milk-teeth
    // boxes instead of "Vista a 3D" and "1ª. Consulta". Takes the stored position of window id 10.
    PanoramicView(ChartWindows& charts, bool milkTeeth, QWidget* parent = nullptr);

    static constexpr int WindowId = 10;

    // Creates a window, places and shows it at its design size and activates it; it deletes itself when left.
    static PanoramicView* open(ChartWindows& charts, bool milkTeeth);
    // Leaves every panoramic window that is open (Esc pressed in a chart window).
    static void leaveAll();
    // Destroys every panoramic window at once, open or left (the charts they draw from are going).
    static void destroyAll();

    // The picture of a view (1..6) with the marks of the last activation.
    const QImage& picture(int view) const;
    // The box holding the picture of a view.
    QGroupBox* box(int view) const;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Activation: the patient's name in the status strip, then the marks of views 1 to 6 drawn into the
    // pictures (the hidden ones too), each view through the filter CF = view alone, the filter removed
    // afterwards. Engine errors are shown and end it.
    void drawCharts();

    ChartPicture* pictureOf(int view) const;
    void drawView(int view);

    ChartWindows& m_charts;
    QGroupBox* m_boxes[7] = {};
    QLabel* m_titleLabel = nullptr;       // "visão panorãmica"
    QToolButton* m_leaveButton = nullptr; // "saír..."
    QLabel* m_statusLabel = nullptr;      // ":: " and the patient's name
    DaySlider* m_daySlider = nullptr;     // beside it: the day the pictures show
    ChartPicture* m_topViewPicture = nullptr;
    ChartPicture* m_lateralViewPicture = nullptr;
    ChartPicture* m_view3DPicture = nullptr;
    ChartPicture* m_milkTeethPicture = nullptr;
    ChartPicture* m_milkFirstConsultationPicture = nullptr;
    ChartPicture* m_firstConsultationPicture = nullptr;
};

} // namespace chart
