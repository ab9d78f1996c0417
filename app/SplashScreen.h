// The splash window shown while the application starts: logo, names and a progress bar.
#pragma once

#include <QWidget>

class QProgressBar;

namespace app {

class SplashScreen : public QWidget {
    Q_OBJECT
public:
    explicit SplashScreen(QWidget* parent = nullptr);

    QProgressBar* ProgressBar1;
    // Shows the window and returns once it is on the screen and painted, before the slow steps.
    void showAndPaint();
    void stepIt();          // advances the bar one step and paints at once
    void finish();          // the bar at its maximum

private:
    void paintNow();
};

} // namespace app
