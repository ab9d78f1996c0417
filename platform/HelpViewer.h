// The help viewer: shows the contents of a help file and closes it again.
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>

#include <QTextBrowser>
class QWidget;

namespace platform {

class HelpViewer {
public:
    virtual ~HelpViewer() = default;
    virtual void showContents(const QString& helpFile) = 0;
    virtual void close() = 0;
};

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

class RecordingHelpViewer final : public HelpViewer {
public:
    QStringList shown;
    int closed = 0;
    void showContents(const QString& helpFile) override { shown.append(helpFile); }
    void close() override { ++closed; }
};

} // namespace platform
