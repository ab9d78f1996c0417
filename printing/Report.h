// A banded report as data: page, bands and the items placed on them in millimetres.
#pragma once

#include <QColor>
#include <QDate>
#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QString>
#include <QVariant>
#include <optional>

namespace printing {

struct TextStyle {
    double pointSize = 10;
    bool bold = false;
    bool italic = false;
};

// The sides of an item's rectangle that are drawn.
struct Frame {
    bool left = false, top = false, right = false, bottom = false;
    double width = 0.25; // mm
    static Frame all() { return {true, true, true, true}; }
    bool any() const { return left || top || right || bottom; }
};

// A stored value printed as another text ("True" printed as "Sim").
struct ValueChoice {
    QString when;
    QString then;
};

enum class ItemKind {
    Label,      // fixed text
    Field,      // a value of the report's record source
    Shape,      // a filled and/or framed rectangle
    Picture,    // an image stretched into the rectangle
    PageNumber, // text followed by the page number within the report
    PrintDate,  // the report's print date in the regional short format
};

struct Item {
    ItemKind kind = ItemKind::Label;
    QRectF rect;  // mm, from the top-left of the band
    QString text; // label text, field name, or the page number's leading text
    TextStyle style;
    Qt::Alignment alignment = Qt::AlignLeft; // left, right or centred within the rectangle
    bool stretch = false;                    // text wraps within the width and grows downward, and the band with it
    bool fit = false;                 // text wider than the rectangle: a step smaller, then wrapped as stretch does
    QString mask;                     // display format of numbers and dates ("€ ###,###,##0.00", "dd-mm-yyyy")
    bool blankWhenZero = false;       // a number 0 prints nothing
    QString whenEmpty;                // printed in place of an empty value
    QList<ValueChoice> choices;       // checked first, in order
    std::optional<QString> otherwise; // printed when no choice matches
    Frame frame;
    QColor fill; // shapes: filled when valid
    QImage picture;

    static Item label(const QRectF& rect, const QString& text, TextStyle style = {},
                      Qt::Alignment alignment = Qt::AlignLeft);
    static Item field(const QRectF& rect, const QString& fieldName, TextStyle style = {},
                      Qt::Alignment alignment = Qt::AlignLeft);
    static Item bar(const QRectF& rect, const QColor& fill);
    static Item image(const QRectF& rect, const QImage& picture, Frame frame = Frame::all());

    // The text this item prints for a stored value (choices, empty text, blank zero, mask).
    QString display(const QVariant& value) const;
};

struct Band {
    double height = 0; // mm, before any stretching
    QList<Item> items;
    bool isEmpty() const { return height <= 0 && items.isEmpty(); }
};

// The rows a report's detail band runs over.
class RecordSource {
public:
    virtual ~RecordSource() = default;
    virtual int count() = 0;
    virtual QVariant value(int row, const QString& field) = 0;
};

struct Report {
    QString name;
    QSizeF pageSize{210, 297};         // mm
    QMarginsF margins{10, 10, 10, 15}; // mm: left, top, right, bottom
    QString fontFamily = QStringLiteral("Arial");
    QDate printDate;

    Band pageHeader;      // top of every page
    Band titleBand;       // once, at the start
    Band columnHeader;    // every page, under the header (and the title)
    Band detail;          // once per record (once in all without a record source)
    QList<Band> children; // after each detail band, in order
    Band pageFooter;      // bottom of every page

    RecordSource* source = nullptr;
    bool printIfEmpty = false; // pages with their frame even when the source has no rows

    double printableWidth() const { return pageSize.width() - margins.left() - margins.right(); }
};

} // namespace printing
