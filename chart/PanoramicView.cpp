// PanoramicView, the panoramic view: title and status strips, six framed pictures, marks drawn into them.
#include "chart/PanoramicView.h"

#include "chart/ChartArtwork.h"
#include "chart/ChartPicture.h"
#include "chart/ChartTimeline.h"
#include "chart/ChartTypes.h"
#include "chart/ChartWindows.h"
#include "chart/DaySlider.h"
#include "chart/MarkPainter.h"
#include "chart/PatientMarks.h"
#include "data/DataModule.h"
#include "engine/Dataset.h"

#include <QApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace chart {

namespace {

// The window's background colour; the bare pictures are also filled with it at 143, so any margin
// around a chart's artwork matches the window.
constexpr qint32 WindowColour = 16768443; // 0xFFDEBB
constexpr qint32 TitleColour = 16744448;  // 0xFF8000
constexpr qint32 TitleText = 16760962;    // 0xFFC182
constexpr qint32 StatusColour = 16764831; // 0xFFD09F
constexpr qint32 StatusText = 16775660;   // 0xFFF9EC
// The design geometries below are measured in the whole client area, so the design widget is
// shorter by both strip heights and each box is shifted up by TitleHeight.
constexpr int TitleHeight = 32;
constexpr int StatusHeight = 26;
const QSize DesignClient(808, 585);

// One box of the view: the chart it holds, the picture widget's object name, the caption, its
// place and the picture size inside it.
struct BoxSetup {
    int view;
    const char16_t* name; // of the picture
    const char16_t* caption;
    QRect geometry; // in the design client area
    QSize picture;
    bool milk; // shown when the milk-teeth choice is checked (otherwise when it is not)
    // A box with always set is shown whatever the milk-teeth choice; otherwise it is shown only
    // when milk equals that choice.
    bool always;
};

// Two pairs share the same place: 3D with milk teeth, and first consultation with milk first
// consultation. With milkTeeth false, lateral, top, 3D and first consultation show. With it true,
// lateral, top, milk teeth and milk first consultation show.
const BoxSetup Boxes[] = {
    {LateralChart, u"lateralViewPicture", u"Vista Lateral", {5, 60, 409, 220}, {400, 200}, false, true},
    {TopChart, u"topViewPicture", u"Vista de Topo", {415, 60, 186, 321}, {180, 297}, false, true},
    {Chart3D, u"view3DPicture", u"Vista a 3D", {601, 60, 203, 403}, {201, 385}, false, false},
    {FirstChart, u"firstConsultationPicture", u"1ª. Consulta", {5, 304, 409, 220}, {400, 200}, false, false},
    {MilkChart, u"milkTeethPicture", u"Dentição de Leite", {615, 60, 175, 381}, {168, 360}, true, false},
    {MilkFirstChart,
     u"milkFirstConsultationPicture",
     u"1ª. Consulta da Dentição de Leite",
     {23, 324, 367, 189},
     {360, 168},
     true,
     false},
};

// Takes the palette by value and returns the changed copy. Button gets the background colour too,
// so buttons on a strip take the strip's colour.
QPalette coloured(QPalette palette, qint32 back, qint32 text)
{
    palette.setColor(QPalette::Window, toQColor(back));
    palette.setColor(QPalette::WindowText, toQColor(text));
    palette.setColor(QPalette::Button, toQColor(back));
    return palette;
}

// A strip across the window in its colours.
QWidget* strip(QWidget* parent, qint32 back, qint32 text, int height)
{
    auto* strip = new QWidget(parent);
    // Without auto-fill, Qt would not paint the palette's Window colour behind the strip.
    strip->setAutoFillBackground(true);
    strip->setPalette(coloured(strip->palette(), back, text));
    strip->setFixedHeight(height);
    return strip;
}

} // namespace

// Builds a vertical stack of the title strip, the centred design area and the status strip. The
// title and window-type flags request a title bar without the default system buttons, so the
// window is left through its own X button or Esc.
PanoramicView::PanoramicView(ChartWindows& charts, bool milkTeeth, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_charts(charts)
{
    setObjectName(u"PanoramicView"_s);
    setWindowTitle(u" "_s);
    // The X button calls close(), and this attribute makes that delete the window, as Esc does
    // through deleteLater.
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    setPalette(coloured(palette(), WindowColour, 0));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Title strip, with the leave button at its right end.
    auto* title = strip(this, TitleColour, TitleText, TitleHeight);
    auto* titleLayout = new QHBoxLayout(title);
    titleLayout->setContentsMargins(4, 0, 4, 0);
    m_titleLabel = new QLabel(u"visão panorãmica"_s, title);
    m_titleLabel->setObjectName(u"titleLabel"_s);
    QFont verdana(u"Verdana"_s);
    verdana.setBold(true);
    verdana.setPointSize(12);
    m_titleLabel->setFont(verdana);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_leaveButton = new QToolButton(title);
    m_leaveButton->setObjectName(u"leaveButton"_s);
    m_leaveButton->setAutoRaise(true);
    m_leaveButton->setText(u"X"_s);
    m_leaveButton->setToolTip(u"saír..."_s);
    m_leaveButton->setStatusTip(u"saír..."_s);
    connect(m_leaveButton, &QToolButton::clicked, this, &QWidget::close);
    // Without a space as wide as the button on the left, the stretched label would be centred only
    // in the room left of the button, not across the whole strip.
    titleLayout->addSpacing(m_leaveButton->sizeHint().width());
    titleLayout->addWidget(m_titleLabel, 1);
    titleLayout->addWidget(m_leaveButton);
    layout->addWidget(title);

    // The boxes at their design places, the whole centred in the window.
    auto* middle = new QWidget(this);
    auto* middleLayout = new QHBoxLayout(middle);
    middleLayout->setContentsMargins(0, 0, 0, 0);
    auto* design = new QWidget(middle);
    // For example, 808 × (585 − 32 − 26) = 808 × 527. The fixed size keeps the absolute box
    // geometries valid however large the window is, and AlignCenter centres the block.
    design->setFixedSize(DesignClient.width(), DesignClient.height() - TitleHeight - StatusHeight);
    middleLayout->addWidget(design, 0, Qt::AlignCenter);
    layout->addWidget(middle, 1);
    // The picture lambdas keep a pointer to this artwork. The ChartWindows must therefore outlive
    // the window, as m_charts must.
    const ChartArtwork& artwork = charts.artwork();
    for (const BoxSetup& setup : Boxes) {
        auto* box = new QGroupBox(QString::fromUtf16(setup.caption), design);
        QFont bold = box->font();
        bold.setBold(true);
        box->setFont(bold);
        box->setStyleSheet(u"QGroupBox { color: navy; font-weight: bold; }"_s);
        // For example, the lateral box at (5, 60) in the client area lands at (5, 28) in the
        // design widget.
        box->setGeometry(setup.geometry.translated(0, -TitleHeight));
        // The chart's drawing in full colour on a picture of the box's size, painted at first show.
        auto* picture = new ChartPicture(
            setup.picture,
            [artwork = &artwork, size = setup.picture, view = setup.view] {
                // Builds the bare picture: window colour, then the view's artwork at the top-left.
                // MilkChart uses the turned milk drawing, which matches the Turned mark style in
                // drawView.
                QImage bare(size, QImage::Format_RGB32);
                bare.fill(toQColor(WindowColour));
                QPainter p(&bare);
                p.drawImage(0, 0, view == MilkChart ? artwork->turnedMilkPicture() : artwork->picture(view));
                return bare;
            },
            box);
        picture->setObjectName(QString::fromUtf16(setup.name));
        // Centres the picture across the box with integer division, 16 pixels down below the
        // caption. For the top view this gives (186 − 180) / 2 = 3.
        picture->move((setup.geometry.width() - setup.picture.width()) / 2, 16);
        // Hidden boxes still hold a picture, and drawCharts draws into them too.
        box->setVisible(setup.always || setup.milk == milkTeeth);
        // m_boxes is indexed directly by the view value. Any new view must fit within its bounds.
        m_boxes[setup.view] = box;
        switch (setup.view) {
        case TopChart: m_topViewPicture = picture; break;
        case LateralChart: m_lateralViewPicture = picture; break;
        case Chart3D: m_view3DPicture = picture; break;
        case MilkChart: m_milkTeethPicture = picture; break;
        case MilkFirstChart: m_milkFirstConsultationPicture = picture; break;
        case FirstChart: m_firstConsultationPicture = picture; break;
        default: break;
        }
    }

    // Status strip: the patient's name, and the day the pictures show.
    auto* status = strip(this, StatusColour, StatusText, StatusHeight);
    auto* statusLayout = new QHBoxLayout(status);
    statusLayout->setContentsMargins(0, 0, 4, 0);
    m_statusLabel = new QLabel(u":: "_s, status);
    m_statusLabel->setObjectName(u"statusLabel"_s);
    QFont bold = m_statusLabel->font();
    bold.setBold(true);
    m_statusLabel->setFont(bold);
    m_statusLabel->setIndent(8);
    statusLayout->addWidget(m_statusLabel, 1);
    m_daySlider = new DaySlider(charts, false, status);
    m_daySlider->setFixedWidth(420);
    statusLayout->addWidget(m_daySlider);
    layout->addWidget(status);
    // Whenever the timeline's day changes, all views are redrawn. The connection ends with the
    // window, because the window is the receiver.
    connect(&charts.timeline(), &ChartTimeline::dayChanged, this, &PanoramicView::drawCharts);

    // Centred on the screen at its design size; a stored position wins, and the host may place it.
    resize(DesignClient);
    // The order matters: the screen centre comes first, then a stored position overrides it.
    // open() may then let the host place the window, which overrides both. The null check covers
    // the case where no primary screen exists.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    if (const auto stored = charts.dataModule().readWindowPosition(WindowId))
        move(stored->left, stored->top);
}

// The returned pointer is only valid until the window is left, because the window deletes itself.
// drawCharts runs here after show() even though activation may also run it. drawView clears marks
// first, so drawing twice gives the same picture.
PanoramicView* PanoramicView::open(ChartWindows& charts, bool milkTeeth)
{
    auto* window = new PanoramicView(charts, milkTeeth);
    // At its design size, placed beside the other windows rather than over them.
    if (charts.host().placeWindow)
        charts.host().placeWindow(*window, WindowId);
    window->show();
    window->raise();
    window->activateWindow();
    window->drawCharts();
    return window;
}

void PanoramicView::leaveAll()
{
    // topLevelWidgets returns a list; deleteLater only removes each window once control is back in
    // the event loop. Windows already hidden, having been left, are skipped.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* panoramic = qobject_cast<PanoramicView*>(window); panoramic && panoramic->isVisible()) {
            panoramic->hide();
            panoramic->deleteLater();
        }
    }
}

void PanoramicView::destroyAll()
{
    // Deletes at once, visible or not, including windows already waiting for a deleteLater.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* panoramic = qobject_cast<PanoramicView*>(window))
            delete panoramic;
}

// Returns nullptr for any value other than the six views.
ChartPicture* PanoramicView::pictureOf(int view) const
{
    switch (view) {
    case TopChart: return m_topViewPicture;
    case LateralChart: return m_lateralViewPicture;
    case Chart3D: return m_view3DPicture;
    case MilkChart: return m_milkTeethPicture;
    case MilkFirstChart: return m_milkFirstConsultationPicture;
    case FirstChart: return m_firstConsultationPicture;
    default: return nullptr;
    }
}

const QImage& PanoramicView::picture(int view) const
{
    return pictureOf(view)->surface();
}

QGroupBox* PanoramicView::box(int view) const
{
    // Returns nullptr outside TopChart..FirstChart, and also for a value in that range that has no
    // Boxes entry, since m_boxes starts zeroed.
    return view >= TopChart && view <= FirstChart ? m_boxes[view] : nullptr;
}

void PanoramicView::drawCharts()
{
    data::DataModule& dm = m_charts.dataModule();
    m_charts.guard([&] {
        // With no active patients dataset, the label reads ":: " alone.
        const QString name = dm.patients.isActive() ? dm.patients.fieldByName(u"NOME"_s).asString() : QString();
        m_statusLabel->setText(u":: "_s + name);
        // Every view is drawn, including those whose box is hidden.
        for (int view = TopChart; view <= FirstChart; ++view)
            drawView(view);
    });
}

void PanoramicView::drawView(int view)
{
    ChartPicture& picture = *pictureOf(view);
    // Each activation draws from the bare picture, so activating twice does not draw a mark twice over.
    picture.clearMarks();
    engine::Table& treatments = m_charts.dataModule().treatments;
    // With the treatments inactive, the picture stays bare, because the marks were already
    // cleared.
    if (!treatments.isActive())
        return;
    treatments.checkBrowseMode();
    // Only the rows of this view; the treatments are left unfiltered, whatever the grid restriction.
    treatments.setFiltered(false);
    {
        // The painter lives in its own block so that painting on the surface ends before update()
        // schedules the repaint.
        QPainter painter(&picture.surface());
        // Milk-teeth marks are turned, to match the turned milk artwork.
        const MarkStyle style = view == MilkChart ? MarkStyle::Turned : MarkStyle::Chart;
        // The marks come from the timeline's entries, not from the table rows. Only entries made
        // on this view are drawn.
        for (const MarkEntry& entry : m_charts.timeline().entries())
            if (entry.view == view)
                drawMark(painter, entry.mark, m_charts.artwork(), style);
    }
    picture.update();
}

bool PanoramicView::event(QEvent* event)
{
    // Each activation redraws, so changes made in other windows show on return. The base handler
    // still runs.
    if (event->type() == QEvent::WindowActivate)
        drawCharts();
    return QWidget::event(event);
}

void PanoramicView::keyPressEvent(QKeyEvent* event)
{
    // Esc leaves only this window: hidden now, deleted when control is back in the event loop. The
    // event is accepted so the base handler does not see it.
    if (event->key() == Qt::Key_Escape) {
        hide();
        deleteLater();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace chart
