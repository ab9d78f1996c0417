// The help viewer: shows the contents of a help file and closes it again.
#pragma once

#include <QString>
#include <QStringList>

namespace platform {

class HelpViewer {
public:
    virtual ~HelpViewer() = default;
    virtual void showContents(const QString& helpFile) = 0;
    virtual void close() = 0;
};

class RecordingHelpViewer final : public HelpViewer {
public:
    QStringList shown;
    int closed = 0;
    void showContents(const QString& helpFile) override { shown.append(helpFile); }
    void close() override { ++closed; }
};

} // namespace platform
