// Help text shown in a simple browser window.
#include "platform/widgets/WindowHelpViewer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextBrowser>

using namespace Qt::StringLiterals;

namespace platform {

// Closing deletes the window (WA_DeleteOnClose) and the QPointer turns null, so this delete then
// does nothing.
WindowHelpViewer::~WindowHelpViewer()
{
    delete m_window;
}

void WindowHelpViewer::showContents(const QString& helpFile)
{
    // Built on the first call, and again after a close deleted it.
    if (!m_window) {
        m_window = new QTextBrowser;
        m_window->setAttribute(Qt::WA_DeleteOnClose);
        m_window->setOpenExternalLinks(true);
        m_window->resize(640, 560);
    }
    QString text;
    // The first path that opens wins, even when its file is empty.
    for (const QString& path :
         {QDir(QCoreApplication::applicationDirPath()).filePath(helpFile), u":/help/"_s + helpFile}) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            text = QString::fromUtf8(file.readAll());
            break;
        }
    }
    m_window->setWindowTitle(u"Ajuda - "_s + helpFile);
    // An empty file is reported as not found too.
    if (text.isEmpty())
        m_window->setPlainText(u"Não foi encontrado o ficheiro de ajuda «%1»."_s.arg(helpFile));
    else
        m_window->setHtml(text);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void WindowHelpViewer::close()
{
    if (m_window)
        m_window->close();
}

} // namespace platform
