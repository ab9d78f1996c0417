// Lays banded reports out into pages.
#pragma once

#include "printing/Document.h"

namespace printing {

// The reports one after the other as one job. Each report starts on a new page and numbers its
// pages from 1; a report whose source has no rows gives no page unless it prints when empty.
Document layOut(const QString& jobName, const QList<const Report*>& reports);

// The lines a text takes within a width (mm), broken at line breaks and between words.
QStringList wrapText(const QString& text, const QFont& font, double widthMm);
// Width of a line and distance between lines of a font, in mm.
double textWidth(const QString& text, const QFont& font);
double lineHeight(const QFont& font);
QFont reportFont(const QString& family, const TextStyle& style);

} // namespace printing
