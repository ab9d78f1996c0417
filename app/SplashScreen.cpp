// Splash window: no border, on top, centred, with a progress bar from 0 to 18.
#include "app/SplashScreen.h"
#include "resources/ProductLogo.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QScopeGuard>
#include <QScreen>
#include <QThread>
#include <QVBoxLayout>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace app {

SplashScreen::SplashScreen(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(u"SplashScreen"_s);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    auto* picture = new QLabel(this);
    picture->setPixmap(QPixmap::fromImage(resources::productLogo(96)));
    picture->setAlignment(Qt::AlignCenter);
    layout->addWidget(picture);
    auto* name = new QLabel(u"<div style='font-size:22pt; font-weight:bold; color:#1f5fa8'>KLV</div>"
                            "<div style='font-size:11pt'>Kelvora - Gestão de Clínica Dentária</div>"
                            "<div style='font-size:8pt; color:#666'>LUMEDA · NCM</div>"_s,
                            this);
    name->setAlignment(Qt::AlignCenter);
    layout->addWidget(name);
    m_progressBar = new QProgressBar(this);
    m_progressBar->setObjectName(u"progressBar"_s);
    m_progressBar->setRange(0, 18);
    m_progressBar->setValue(0);
    m_progressBar->setTextVisible(false);
    layout->addWidget(m_progressBar);
    resize(360, 240);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void SplashScreen::showAndPaint()
{
    show();
    raise();
    // A window can be painted only once the window system has put it on the screen; until then a
    // repaint draws nothing and the slow steps that follow would leave it blank.
    QElapsedTimer waited;
    waited.start();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    while (!(windowHandle() && windowHandle()->isExposed()) && waited.elapsed() < 2000) {
        QThread::msleep(5);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    paintNow();
}

void SplashScreen::paintNow()
{
    repaint();
    // What the window system asked meanwhile (an uncovered part) is painted as well; the user's
    // input waits until the application is ready.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void SplashScreen::stepIt()
{
    m_progressBar->setValue(std::min(m_progressBar->value() + 1, m_progressBar->maximum()));
    paintNow();
}

void SplashScreen::finish()
{
    m_progressBar->setValue(m_progressBar->maximum());
    paintNow();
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

// A title a window gives its messages (the advanced search's "Mensagem de Aviso...") is carried to the
// dialogs that show them.
template <typename Show>
void DialogsAboveSplash::withOwnTitle(Show show)
{
    const QString title = m_dialogs.applicationTitle();
    const auto restore = qScopeGuard([&] { m_dialogs.setApplicationTitle(title); });
    m_dialogs.setApplicationTitle(applicationTitle());
    besideSplash(show);
}

void DialogsAboveSplash::message(const QString& text)
{
    withOwnTitle([&] { m_dialogs.message(text); });
}

void DialogsAboveSplash::detailedMessage(const QString& text, const QString& details)
{
    withOwnTitle([&] { m_dialogs.detailedMessage(text, details); });
}

bool DialogsAboveSplash::confirm(const QString& text, const QString& title)
{
    return besideSplash([&] { return m_dialogs.confirm(text, title); });
}

std::optional<QString> DialogsAboveSplash::inputBox(const QString& caption, const QString& prompt,
                                                    const QString& defaultText)
{
    return besideSplash([&] { return m_dialogs.inputBox(caption, prompt, defaultText); });
}

std::optional<QString> DialogsAboveSplash::passwordBox(const QString& caption, const QString& prompt)
{
    return besideSplash([&] { return m_dialogs.passwordBox(caption, prompt); });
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
