// Splash window: no border, on top, centred, with a progress bar from 0 to 18.
#include "app/SplashScreen.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace app {

namespace {

// The product's logo: a tooth outline in a circle, drawn here.
QPixmap logo()
{
    QPixmap picture(96, 96);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x1f, 0x5f, 0xa8));
    p.setPen(Qt::NoPen);
    p.drawEllipse(2, 2, 92, 92);
    QPainterPath tooth;
    tooth.moveTo(28, 30);
    tooth.cubicTo(28, 18, 44, 18, 48, 26);
    tooth.cubicTo(52, 18, 68, 18, 68, 30);
    tooth.cubicTo(68, 44, 64, 50, 62, 62);
    tooth.cubicTo(60, 76, 54, 78, 52, 64);
    tooth.cubicTo(51, 56, 45, 56, 44, 64);
    tooth.cubicTo(42, 78, 36, 76, 34, 62);
    tooth.cubicTo(32, 50, 28, 44, 28, 30);
    p.setBrush(Qt::white);
    p.drawPath(tooth);
    return picture;
}

} // namespace

SplashScreen::SplashScreen(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(u"SplashScreen"_s);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    auto* picture = new QLabel(this);
    picture->setPixmap(logo());
    picture->setAlignment(Qt::AlignCenter);
    layout->addWidget(picture);
    auto* name = new QLabel(u"<div style='font-size:22pt; font-weight:bold; color:#1f5fa8'>KLV</div>"
                            "<div style='font-size:11pt'>Kelvora - Gestão de Clínica Dentária</div>"
                            "<div style='font-size:8pt; color:#666'>LUMEDA · NCM</div>"_s, this);
    name->setAlignment(Qt::AlignCenter);
    layout->addWidget(name);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setRange(0, 18);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    layout->addWidget(ProgressBar1);
    resize(360, 240);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void SplashScreen::stepIt()
{
    ProgressBar1->setValue(std::min(ProgressBar1->value() + 1, ProgressBar1->maximum()));
    repaint();
}

void SplashScreen::finish()
{
    ProgressBar1->setValue(ProgressBar1->maximum());
    repaint();
}

template <typename Ask>
auto DialogsAboveSplash::besideSplash(Ask ask)
{
    const bool covering = m_splash && m_splash->isVisible();
    if (covering)
        m_splash->hide();
    struct Back {
        QPointer<QWidget> splash;
        bool show;
        ~Back()
        {
            if (show && splash) {
                splash->show();
                splash->repaint();
            }
        }
    } back{m_splash, covering};
    return ask();
}

void DialogsAboveSplash::message(const QString& text)
{
    besideSplash([&] { m_dialogs.message(text); });
}

bool DialogsAboveSplash::confirm(const QString& text, const QString& title)
{
    return besideSplash([&] { return m_dialogs.confirm(text, title); });
}

std::optional<QString> DialogsAboveSplash::inputBox(const QString& caption, const QString& prompt, const QString& defaultText)
{
    return besideSplash([&] { return m_dialogs.inputBox(caption, prompt, defaultText); });
}

std::optional<QString> DialogsAboveSplash::openFile(const platform::FileDialogOptions& options)
{
    return besideSplash([&] { return m_dialogs.openFile(options); });
}

std::optional<QString> DialogsAboveSplash::saveFile(const platform::FileDialogOptions& options)
{
    return besideSplash([&] { return m_dialogs.saveFile(options); });
}

} // namespace app
