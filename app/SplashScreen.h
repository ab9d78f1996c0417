// The splash window shown while the application starts: logo, names and a progress bar.
#pragma once

#include "platform/Dialogs.h"

#include <QPointer>
#include <QWidget>

class QProgressBar;

namespace app {

class SplashScreen : public QWidget {
    Q_OBJECT
public:
    explicit SplashScreen(QWidget* parent = nullptr);

    // Shows the window and returns once it is on the screen and painted, before the slow steps.
    void showAndPaint();
    void stepIt(); // advances the bar one step and paints at once
    void finish(); // the bar at its maximum

private:
    void paintNow();

    QProgressBar* m_progressBar;
};

// The application's dialogs, kept answerable while the splash is up: the splash, which stays on top
// of every window, steps aside while a message or question is shown and comes back after it.
class DialogsAboveSplash final : public platform::Dialogs {
public:
    explicit DialogsAboveSplash(platform::Dialogs& dialogs) : m_dialogs(dialogs) {}

    void setSplash(QWidget* splash) { m_splash = splash; }

    void message(const QString& text) override;
    void detailedMessage(const QString& text, const QString& details) override;
    using Dialogs::confirm;
    bool confirm(const QString& text, const QString& title) override;
    std::optional<QString> inputBox(const QString& caption, const QString& prompt, const QString& defaultText) override;
    std::optional<QString> passwordBox(const QString& caption, const QString& prompt) override;
    std::optional<QString> openFile(const platform::FileDialogOptions& options) override;
    std::optional<QString> saveFile(const platform::FileDialogOptions& options) override;

private:
    template <typename Ask>
    auto besideSplash(Ask ask);
    template <typename Show>
    void withOwnTitle(Show show);

    platform::Dialogs& m_dialogs;
    QPointer<QWidget> m_splash;
};

} // namespace app
