// Chart pictures: each window rendered off screen after its redraw, saved as a Windows bitmap.
#include "printout/ChartCapture.h"

#include "chart/ChartTimeline.h"
#include "chart/ChartWindow.h"
#include "chart/ChartWindows.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace printout {

QString chartPictureFile(int view)
{
    // Unknown view codes give an empty name.
    switch (view) {
    case 1: return u"Odontograma Topo.bmp"_s;
    case 2: return u"Odontograma Lateral.bmp"_s;
    case 3: return u"Odontograma 3D.bmp"_s;
    case 4: return u"Odontograma Denticao Leite.bmp"_s;
    case 5: return u"Odontograma Primeira Consulta de Leite.bmp"_s;
    case 6: return u"Odontograma Primeira Consulta.bmp"_s;
    default: return {};
    }
}

QSize captureSize(int view)
{
    // Pixel sizes of the window area that is copied; unknown codes give an empty size.
    switch (view) {
    case 1: return {180, 297};
    case 2:
    case 6: return {400, 200};
    case 3: return {201, 385};
    case 4:
    case 5: return {360, 168};
    default: return {};
    }
}

QSize chartPictureSize(int view)
{
    // Views 4 and 5 copy 360 × 168 pixels into a 384 × 179 picture, leaving white on the right and
    // at the bottom; every other view's picture is the size of the copied area.
    return view == 4 || view == 5 ? QSize(384, 179) : captureSize(view);
}

namespace {

std::optional<QString> capture(chart::ChartWindows& charts, const QString& folder)
{
    // The first picture that fails stops the loop, so later views are not written.
    for (int view : {1, 2, 3, 6, 4, 5}) {
        // Redrawn first so the copy shows the current patient at the timeline's day.
        charts.redraw(view);
        QImage picture(chartPictureSize(view), QImage::Format_RGB32);
        picture.fill(Qt::white); // what lies outside the window's client area
        {
            // The painter is scoped so it has ended before the picture is saved.
            QPainter painter(&picture);
            chart::ChartWindow& window = charts.window(view);
            // Clipped to the capture size at the window's top-left corner.
            window.render(&painter, QPoint(), QRegion(QRect(QPoint(), captureSize(view))));
        }
        // Written aside first: a failed save must not leave a cut file under the name.
        const QString path = QDir(folder).filePath(chartPictureFile(view));
        QSaveFile file(path);
        // A failure at any step skips commit, so QSaveFile discards its temporary file and an
        // existing file under that name is left untouched.
        if (!file.open(QIODevice::WriteOnly) || !picture.save(&file, "BMP") || !file.commit())
            return u"Não foi possível gravar «%1»: %2"_s.arg(path, file.errorString());
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> captureChartPictures(chart::ChartWindows& charts, const QString& folder, const QDate& day)
{
    chart::ChartTimeline& timeline = charts.timeline();
    // The day shown before is restored on both paths: after capture returns, and before an
    // exception is rethrown.
    const QDate shown = timeline.day();
    timeline.setDay(day);
    std::optional<QString> error;
    try {
        error = capture(charts, folder);
    } catch (...) {
        timeline.setDay(shown);
        throw;
    }
    timeline.setDay(shown);
    return error;
}

} // namespace printout
