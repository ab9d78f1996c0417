// "Ampliação de Imagem...": tool panel, picture area, stored geometry and the one-pixel resizing buttons.
#include "imaging/RadiographZoom.h"

#include "controls/Colors.h"
#include "data/DataModule.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <optional>

using namespace Qt::StringLiterals;

namespace imaging {

// A separate top-level window that stays above other windows. As a child of parent, it is deleted
// with the parent, and also on its own close.
RadiographZoom::RadiographZoom(data::DataModule& data, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setObjectName(u"RadiographZoom"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(u"Ampliação de Imagem..."_s);
    QPalette background = palette();
    // Both colours come from controls::colorFromBgr; autoFillBackground is what makes the
    // palette's Window colour paint.
    background.setColor(QPalette::Window, controls::colorFromBgr(16773849));
    setPalette(background);
    setAutoFillBackground(true);
    resize(394, 354);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_toolPanel = new QWidget(this);
    m_toolPanel->setObjectName(u"toolPanel"_s);
    m_toolPanel->setFixedHeight(41);
    m_toolPanel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed); // the window may be narrower than its buttons
    m_toolPanel->setAutoFillBackground(true);
    QPalette panelColour = m_toolPanel->palette();
    panelColour.setColor(QPalette::Window, controls::colorFromBgr(15507200));
    m_toolPanel->setPalette(panelColour);
    auto* tools = new QHBoxLayout(m_toolPanel);
    tools->setContentsMargins(4, 4, 4, 4);
    tools->setSpacing(3);
    // The resizing buttons show which way the edge goes.
    auto button = [this, tools](const QString& name, const QString& caption, const QString& hint,
                                std::optional<QStyle::StandardPixmap> arrow = std::nullopt) {
        // The caption is always set; the arrow icon is added only when one is given.
        auto* b = new QPushButton(caption, m_toolPanel);
        b->setObjectName(name);
        b->setToolTip(hint);
        b->setStatusTip(hint);
        if (arrow)
            b->setIcon(style()->standardIcon(*arrow));
        tools->addWidget(b);
        return b;
    };
    // The empty braces give an empty hint and no arrow.
    m_maximiseButton = button(u"maximiseButton"_s, u"Máximo"_s, {});
    m_restoreButton = button(u"restoreButton"_s, u"Mínimo"_s, {});
    tools->addSpacing(6);
    m_widerButton = button(u"widerButton"_s, u"larg."_s, u"Aumentar em Largura"_s, QStyle::SP_ArrowLeft);
    m_narrowerButton = button(u"narrowerButton"_s, u"larg."_s, u"Diminuir em Largura"_s, QStyle::SP_ArrowRight);
    m_tallerButton = button(u"tallerButton"_s, u"alt."_s, u"Aumentar em Altura"_s, QStyle::SP_ArrowUp);
    m_shorterButton = button(u"shorterButton"_s, u"alt."_s, u"Diminuir em Altura."_s, QStyle::SP_ArrowDown);
    tools->addStretch(1);
    connect(m_maximiseButton, &QPushButton::clicked, this, [this] { maximise(); });
    connect(m_restoreButton, &QPushButton::clicked, this, [this] { restoreNormal(); });
    // The four resizing buttons act in eventFilter on mouse press, not on clicked, so each press
    // moves the edge by one pixel as soon as the button goes down.
    for (QPushButton* resizing : {m_widerButton, m_narrowerButton, m_tallerButton, m_shorterButton})
        resizing->installEventFilter(this);
    layout->addWidget(m_toolPanel);

    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setObjectName(u"scrollArea"_s);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setBackgroundRole(QPalette::Window);
    m_scrollArea->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pictureLabel = new QLabel;
    m_pictureLabel->setObjectName(u"pictureLabel"_s);
    m_pictureLabel->setAlignment(Qt::AlignCenter);
    m_scrollArea->setWidget(m_pictureLabel);
    layout->addWidget(m_scrollArea, 1);
    // An empty picture in fitted mode sets up the label and scroll area before any real picture
    // arrives.
    setPicture({}, false);

    // The stored left and top apply only until the first showEvent centres the window; the stored
    // width and height remain.
    if (const auto stored = data.readWindowPosition(WindowId)) {
        move(stored->left, stored->top);
        resize(stored->width, stored->height);
    }
}

void RadiographZoom::setPicture(const QImage& picture, bool naturalSize)
{
    // copy() makes a deep copy, so later changes to the source image do not alter what this window
    // shows.
    m_picture = picture.copy();
    m_naturalSize = naturalSize;
    m_pictureLabel->setPixmap(QPixmap::fromImage(m_picture));
    // Fitted mode stretches the pixmap over the label, and the resizable scroll area makes the
    // label follow the viewport. At natural size, adjustSize gives the label the picture's size,
    // and scroll bars appear when it is bigger than the area.
    m_pictureLabel->setScaledContents(!naturalSize);
    // Fitted, the picture takes the size of the area whatever its own; at natural size it keeps its own.
    m_pictureLabel->setSizePolicy(naturalSize ? QSizePolicy::Preferred : QSizePolicy::Ignored,
                                  naturalSize ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    m_scrollArea->setWidgetResizable(!naturalSize);
    if (naturalSize)
        m_pictureLabel->adjustSize();
}

void RadiographZoom::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Centring happens only on the first show; later shows keep the window where it is.
    if (m_centred)
        return;
    m_centred = true;
    if (const QScreen* shownOn = screen()) {
        // frameGeometry includes the title bar, so the whole frame is centred in the screen's
        // available area.
        QRect placed = frameGeometry();
        placed.moveCenter(shownOn->availableGeometry().center());
        move(placed.topLeft());
    }
}

bool RadiographZoom::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == m_widerButton)
            widen();
        else if (watched == m_narrowerButton)
            narrow();
        else if (watched == m_tallerButton)
            heighten();
        else if (watched == m_shorterButton)
            shorten();
    }
    // The press is passed on, so the button still draws its pressed state.
    return QWidget::eventFilter(watched, event);
}

void RadiographZoom::maximise()
{
    showMaximized();
}

void RadiographZoom::restoreNormal()
{
    showNormal();
}

// The top-left corner moves by dx and dy and the size shrinks by the same amounts, so the right
// and bottom edges stay put. For example, widen at x 100 with width 394 gives x 99 and width 395,
// and the right edge stays at 494.
void RadiographZoom::moveEdge(int dx, int dy)
{
    move(x() + dx, y() + dy);
    resize(width() - dx, height() - dy);
}

void RadiographZoom::widen()
{
    moveEdge(-1, 0);
}

void RadiographZoom::narrow()
{
    moveEdge(1, 0);
}

void RadiographZoom::heighten()
{
    moveEdge(0, -1);
}

void RadiographZoom::shorten()
{
    moveEdge(0, 1);
}

} // namespace imaging
