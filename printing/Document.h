// Laid-out pages: what is drawn where, in millimetres from each page's top-left corner.
#pragma once

#include "printing/Report.h"

#include <QFont>
#include <QSizeF>
#include <QStringList>

namespace printing {

struct PlacedItem {
    enum class Kind { Text, Shape, Picture };
    Kind kind = Kind::Text;
    QRectF rect;           // mm on the page
    QStringList lines;     // text, one entry per printed line
    QFont font;            // point size as printed
    double lineHeight = 0; // mm between lines
    Qt::Alignment alignment = Qt::AlignLeft;
    Frame frame;
    QColor fill;
    QImage picture;
};

struct Page {
    QSizeF size; // mm
    QList<PlacedItem> items;
};

// One print job: the pages of its reports, one after the other.
struct Document {
    QString name;
    QList<Page> pages;
    bool isEmpty() const { return pages.isEmpty(); }
};

} // namespace printing
