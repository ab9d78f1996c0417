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

RadiographZoom::RadiographZoom(data::DataModule& data, QWidget* parent) : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setObjectName(u"RadiographZoom"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(u"Ampliação de Imagem..."_s);
    QPalette background = palette();
    background.setColor(QPalette::Window, controls::colorFromBgr(16773849));
    setPalette(background);
    setAutoFillBackground(true);
    resize(394, 354);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(u"Panel1"_s);
    Panel1->setFixedHeight(41);
    Panel1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed); // the window may be narrower than its buttons
    Panel1->setAutoFillBackground(true);
    QPalette panelColour = Panel1->palette();
    panelColour.setColor(QPalette::Window, controls::colorFromBgr(15507200));
    Panel1->setPalette(panelColour);
    auto* tools = new QHBoxLayout(Panel1);
    tools->setContentsMargins(4, 4, 4, 4);
    tools->setSpacing(3);
    // The resizing buttons show which way the edge goes.
    auto button = [this, tools](const QString& name, const QString& caption, const QString& hint,
                                std::optional<QStyle::StandardPixmap> arrow = std::nullopt) {
        auto* b = new QPushButton(caption, Panel1);
        b->setObjectName(name);
        b->setToolTip(hint);
        b->setStatusTip(hint);
        if (arrow)
            b->setIcon(style()->standardIcon(*arrow));
        tools->addWidget(b);
        return b;
    };
    BitBtn1 = button(u"BitBtn1"_s, u"Máximo"_s, {});
    BitBtn2 = button(u"BitBtn2"_s, u"Mínimo"_s, {});
    tools->addSpacing(6);
    BitBtn3 = button(u"BitBtn3"_s, u"larg."_s, u"Aumentar em Largura"_s, QStyle::SP_ArrowLeft);
    BitBtn5 = button(u"BitBtn5"_s, u"larg."_s, u"Diminuir em Largura"_s, QStyle::SP_ArrowRight);
    BitBtn4 = button(u"BitBtn4"_s, u"alt."_s, u"Aumentar em Altura"_s, QStyle::SP_ArrowUp);
    BitBtn6 = button(u"BitBtn6"_s, u"alt."_s, u"Diminuir em Altura."_s, QStyle::SP_ArrowDown);
    tools->addStretch(1);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    for (QPushButton* resizing : {BitBtn3, BitBtn5, BitBtn4, BitBtn6})
        resizing->installEventFilter(this);
    layout->addWidget(Panel1);

    ScrollBox = new QScrollArea(this);
    ScrollBox->setObjectName(u"ScrollBox"_s);
    ScrollBox->setFrameShape(QFrame::NoFrame);
    ScrollBox->setBackgroundRole(QPalette::Window);
    ScrollBox->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1 = new QLabel;
    Image1->setObjectName(u"Image1"_s);
    Image1->setAlignment(Qt::AlignCenter);
    ScrollBox->setWidget(Image1);
    layout->addWidget(ScrollBox, 1);
    setPicture({}, false);

    if (const auto stored = data.readWindowPosition(WindowId)) {
        move(stored->left, stored->top);
        resize(stored->width, stored->height);
    }
}

void RadiographZoom::setPicture(const QImage& picture, bool naturalSize)
{
    m_picture = picture.copy();
    m_naturalSize = naturalSize;
    Image1->setPixmap(QPixmap::fromImage(m_picture));
    Image1->setScaledContents(!naturalSize);
    ScrollBox->setWidgetResizable(!naturalSize);
    if (naturalSize)
        Image1->adjustSize();
}

void RadiographZoom::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_centred)
        return;
    m_centred = true;
    if (const QScreen* shownOn = screen()) {
        QRect placed = frameGeometry();
        placed.moveCenter(shownOn->availableGeometry().center());
        move(placed.topLeft());
    }
}

bool RadiographZoom::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == BitBtn3)
            BitBtn3MouseDown();
        else if (watched == BitBtn5)
            BitBtn5MouseDown();
        else if (watched == BitBtn4)
            BitBtn4MouseDown();
        else if (watched == BitBtn6)
            BitBtn6MouseDown();
    }
    return QWidget::eventFilter(watched, event);
}

void RadiographZoom::BitBtn1Click()
{
    showMaximized();
}

void RadiographZoom::BitBtn2Click()
{
    showNormal();
}

void RadiographZoom::moveEdge(int dx, int dy)
{
    move(x() + dx, y() + dy);
    resize(width() - dx, height() - dy);
}

void RadiographZoom::BitBtn3MouseDown()
{
    moveEdge(-1, 0);
}

void RadiographZoom::BitBtn5MouseDown()
{
    moveEdge(1, 0);
}

void RadiographZoom::BitBtn4MouseDown()
{
    moveEdge(0, -1);
}

void RadiographZoom::BitBtn6MouseDown()
{
    moveEdge(0, 1);
}

} // namespace imaging
