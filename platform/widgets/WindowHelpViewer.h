// The help viewer's window.
#pragma once

#include "platform/HelpViewer.h"

#include <QPointer>
#include <QTextBrowser>

namespace platform {

// Shows the help text in a window of its own. The help file named without a folder is looked
// up beside the program first, then among the application's resources.
class WindowHelpViewer final : public HelpViewer {
public:
    ~WindowHelpViewer() override;
    void showContents(const QString& helpFile) override;
    void close() override;
    QTextBrowser* window() const { return m_window; }

private:
    QPointer<QTextBrowser> m_window;
};

} // namespace platform
