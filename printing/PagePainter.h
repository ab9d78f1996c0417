// Paints laid-out pages on any device: printers, PDF files, pictures for the preview.
#pragma once

#include "printing/Document.h"

class QPainter;
class QPrinter;

namespace printing {

// Paints a page with its top-left corner at the painter's origin, at the given scale.
void paintPage(QPainter& painter, const Page& page, double devicePixelsPerMm);
// The page as a picture at a resolution, white paper.
QImage pageImage(const Page& page, double dotsPerInch);

// Writes every page, each with its own size, to a PDF file. False with the reason when it fails.
bool writePdf(const Document& document, const QString& path, QString* error = nullptr);
// Sends the pages to a printer set up beforehand (its page range is kept).
bool printDocument(const Document& document, QPrinter& printer);

} // namespace printing
