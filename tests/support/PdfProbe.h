// Reads PDF files back for tests: their text (pdftotext) and page sizes (pdfinfo).
#pragma once

#include <QList>
#include <QSizeF>
#include <QString>

// The text of every page, laid out as printed; pages separated by form feeds.
QString pdfText(const QString& path);
// The size of each page in whole millimetres.
QList<QSizeF> pdfPageSizes(const QString& path);
// Renders one page (1-based) to a PNG file at a resolution; false when it fails.
bool pdfPageToPng(const QString& path, int page, const QString& pngPath, int dpi = 60);
