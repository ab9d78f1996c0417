// The shared behaviour of the chart windows, forwarding to ChartWindows.
#include "chart/ChartWindow.h"

#include "chart/ChartArtwork.h"
#include "chart/ChartPicture.h"
#include "chart/ChartTimeline.h"
#include "chart/ChartTypes.h"
#include "chart/ChartWindows.h"
#include "chart/DaySlider.h"
#include "chart/HitTables.h"
#include "chart/PaletteMenus.h"
#include "chart/PanoramicView.h"
#include "chart/TopView.h"
#include "chart/TreatmentPalette.h"
#include "data/DataModule.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>

#include <algorithm>

namespace chart {

namespace {
constexpr int AlertGap = 8;             // between the status line's text and the alerts
constexpr int MinimumStatusWidth = 150; // beside the day slider: the tooth and the start of the alerts
} // namespace

ChartWindow::ChartWindow(ChartWindows& charts, const ChartWindowSetup& setup)
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      m_charts(charts), m_setup(setup)
{
    setWindowTitle(setup.caption);
    // Wide enough for the whole caption in the title bar beside the window system's buttons; the picture
    // stays at the top-left corner, the window colour beside it.
    QFont titleFont = font();
    titleFont.setBold(true);
    const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(setup.caption) + TitleBarButtons;
    const int windowWidth = std::max(setup.client.width(), titleWidth);
    // The day slider: at the right of the status line where the window is wide enough, otherwise on a row of
    // its own between the picture and the status line.
    const bool ownRow = windowWidth < DaySlider::InLineWidth + MinimumStatusWidth;
    const int sliderRow = ownRow ? DaySlider::Height : 0;
    setFixedSize(windowWidth, setup.client.height() + sliderRow + StatusLineHeight);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, toQColor(setup.colour));
    setPalette(pal);
    setAutoFillBackground(true);

    // Painted at first show: six windows are built at start-up, few of them are opened.
    m_picture = new ChartPicture(
        ChartArtwork::pictureSize(setup.view),
        [artwork = &charts.artwork(), view = setup.view, colour = toQColor(setup.colour)] {
            return artwork->windowPicture(view, colour);
        },
        this);
    m_picture->setObjectName(QStringLiteral("picture"));
    m_picture->move(0, 0);
    connect(m_picture, &ChartPicture::pressed, this, &ChartWindow::pressPicture);
    connect(m_picture, &ChartPicture::moved, this, &ChartWindow::copyTopViewPointer);
    // Under the picture, the day the chart shows.
    m_daySlider = new DaySlider(charts, true, this);
    const int statusTop = setup.client.height() + sliderRow;
    const int statusWidth = ownRow ? width() : width() - DaySlider::InLineWidth;
    if (ownRow)
        m_daySlider->setGeometry(0, setup.client.height(), width(), DaySlider::Height);
    else
        m_daySlider->setGeometry(statusWidth, statusTop, DaySlider::InLineWidth, StatusLineHeight);
    m_statusLine = new QLabel(this);
    m_statusLine->setObjectName(QStringLiteral("statusLine"));
    m_statusLine->setGeometry(0, statusTop, statusWidth, StatusLineHeight);
    m_statusLine->setFrameShape(QFrame::StyledPanel);
    m_statusLine->setFrameShadow(QFrame::Sunken);
    m_statusLine->setIndent(4);
    connect(m_picture, &ChartPicture::pointerAt, this, &ChartWindow::showToothAt);
    connect(m_picture, &ChartPicture::pointerLeft, this, [this] { showStatus({}); });
    // On a past day the status line says that clicks record nothing, and says it again after a refused one.
    connect(&charts.timeline(), &ChartTimeline::dayChanged, this, [this] {
        m_refused = false;
        showStatus({});
    });
    connect(&charts.timeline(), &ChartTimeline::daysChanged, this, [this] { showStatus({}); });
    connect(&charts, &ChartWindows::writeRefused, this, [this](int refusedView) {
        if (refusedView != view())
            return;
        m_refused = true;
        showStatus({});
    });
    m_alertLine = new QLabel(m_statusLine);
    m_alertLine->setObjectName(QStringLiteral("alertLine"));
    QPalette red = m_alertLine->palette();
    red.setColor(QPalette::Window, QColor(200, 0, 0));
    red.setColor(QPalette::WindowText, Qt::white);
    m_alertLine->setPalette(red);
    m_alertLine->setAutoFillBackground(true);
    QFont bold = m_alertLine->font();
    bold.setBold(true);
    m_alertLine->setFont(bold);
    m_alertLine->setIndent(3);
    data::PatientAlerts& alerts = charts.dataModule().patientAlerts;
    connect(&alerts, &data::PatientAlerts::changed, this, &ChartWindow::showAlerts);
    showAlerts(alerts.alerts());
    move(setup.position);
}

ChartWindow::~ChartWindow() = default;

void ChartWindow::prepare()
{
    m_picture->setCursor(m_charts.artwork().cursor(sizePointer(NormalPointerSize)));
    m_charts.treatmentPalette().setPointerSize(NormalPointerSize);
    takeStoredPosition();
}

void ChartWindow::takeStoredPosition()
{
    if (const auto stored = m_charts.dataModule().readWindowPosition(m_setup.windowId))
        move(stored->left, stored->top);
}

void ChartWindow::redraw()
{
    m_charts.guard([&] { m_charts.redraw(view()); });
}

void ChartWindow::pressPicture(Qt::MouseButton button, QPoint at)
{
    if (button != Qt::LeftButton)
        return;
    m_charts.guard([&] { m_charts.press(view(), at); });
}

void ChartWindow::copyTopViewPointer()
{
    m_picture->setCursor(m_charts.topView().pointer());
}

QImage& ChartWindow::surface()
{
    return m_picture->surface();
}

const QImage& ChartWindow::surface() const
{
    return m_picture->surface();
}

void ChartWindow::clearMarks()
{
    m_picture->clearMarks();
}

void ChartWindow::showMarks()
{
    m_picture->update();
}

void ChartWindow::showMarks(const QRect& area)
{
    m_picture->update(area);
}

QCursor ChartWindow::pointer() const
{
    return m_picture->cursor();
}

void ChartWindow::showToothAt(QPoint at)
{
    const auto tooth = hitTest(view(), at.x(), at.y());
    showStatus(tooth ? QStringLiteral("Dente %1").arg(*tooth) : QString());
}

void ChartWindow::showStatus(const QString& tooth)
{
    QStringList parts;
    if (!tooth.isEmpty())
        parts.append(tooth);
    if (m_charts.timeline().isPast())
        parts.append(m_refused ? QStringLiteral("Não gravado (dia passado)")
                               : QStringLiteral("Dia passado: não grava"));
    m_statusLine->setText(parts.join(QStringLiteral(" · ")));
    placeAlertLine();
}

// The alerts take the whole status line, and move right of its text while there is one.
void ChartWindow::placeAlertLine()
{
    const QString text = m_statusLine->text();
    const int left = text.isEmpty() ? 1 : m_statusLine->fontMetrics().horizontalAdvance(text) + AlertGap;
    m_alertLine->setGeometry(left, 1, std::max(0, m_statusLine->width() - left - 1), StatusLineHeight - 2);
    m_alertLine->setText(
        m_alertLine->fontMetrics().elidedText(data::alertLine(m_alerts), Qt::ElideRight, m_alertLine->width() - 6));
}

void ChartWindow::showAlerts(const QStringList& alerts)
{
    m_alerts = alerts;
    placeAlertLine();
    m_alertLine->setToolTip(alerts.join(u'\n'));
    m_alertLine->setVisible(!alerts.isEmpty());
}

void ChartWindow::closeEvent(QCloseEvent* event)
{
    if (event->spontaneous())
        event->ignore();
    else
        event->accept();
}

void ChartWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        PanoramicView::leaveAll();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ChartWindow::contextMenuEvent(QContextMenuEvent* event)
{
    // The treatment charts open the palette anywhere on the window; the first-consultation charts
    // only over their picture, which handles it before it gets here.
    if (isTreatmentView(view())) {
        m_charts.treatmentMenu().popup(event->globalPos());
        event->accept();
        return;
    }
    event->ignore();
}

} // namespace chart
