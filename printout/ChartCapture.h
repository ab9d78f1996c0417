// The six chart pictures of the current patient, drawn off screen and saved as bitmap files.
#pragma once

#include <QDate>
#include <QSize>
#include <QString>
#include <optional>

namespace chart {
class ChartWindows;
}

namespace printout {

// "Odontograma Topo.bmp" and the others, by chart view code 1..6.
QString chartPictureFile(int view);
// The part of the chart window that is copied, and the picture it is copied into (top-left).
QSize captureSize(int view);
QSize chartPictureSize(int view);

// Redraws each chart view for the current patient, in the order top, lateral, 3D, first consultation,
// milk teeth, milk-teeth first consultation, copies the window as it draws itself into a white
// picture and saves it in folder, replacing a file of that name. The error of the first picture
// that cannot be saved, if any; the chart windows are neither shown nor closed here. With a day, the
// charts as they stood at its end; the charts show their own day again afterwards.
std::optional<QString> captureChartPictures(chart::ChartWindows& charts, const QString& folder, const QDate& day = {});

} // namespace printout
