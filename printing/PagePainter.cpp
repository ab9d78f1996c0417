// Page painting in millimetres over device pixels, and the page-by-page loop of printers and PDF files.
#include "printing/PagePainter.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

namespace printing {

namespace {

QPageLayout layoutOf(const Page& page)
{
    // The page's own size in mm, kept exact rather than snapped to a standard size, with zero
    // margins so page coordinates start at the paper's corner.
    return QPageLayout(QPageSize(page.size, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                       QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

void paintFrame(QPainter& painter, const QRectF& r, const Frame& frame, double scale)
{
    if (!frame.any())
        return;
    // Frame width in mm scaled to device pixels, at least 1: a 0.2 mm frame at 600 dpi (23.62 per
    // mm) gives a pen of 4.72 pixels.
    QPen pen(Qt::black, std::max(1.0, frame.width * scale));
    // Square caps extend each line by half the pen, so sides meeting at a corner close it.
    pen.setCapStyle(Qt::SquareCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    if (frame.left)
        painter.drawLine(r.topLeft(), r.bottomLeft());
    if (frame.top)
        painter.drawLine(r.topLeft(), r.topRight());
    if (frame.right)
        painter.drawLine(r.topRight(), r.bottomRight());
    if (frame.bottom)
        painter.drawLine(r.bottomLeft(), r.bottomRight());
}

// Paints page after page on a paged device, each page in its own size.
template <typename Device>
bool paintPages(const Document& document, Device& device, int from, int to)
{
    QPainter painter;
    bool started = false;
    for (int i = from; i <= to && i < document.pages.size(); ++i) {
        const Page& page = document.pages[i];
        // The layout is set before begin or newPage, so each page takes its own size.
        device.setPageLayout(layoutOf(page));
        // begin opens the first page; each later page comes from newPage.
        if (!started) {
            if (!painter.begin(&device))
                return false;
            started = true;
        } else if (!device.newPage()) {
            return false;
        }
        // Pixels per mm from the logical dpi: 600 dpi gives 23.62.
        paintPage(painter, page, device.logicalDpiX() / 25.4);
    }
    // A range with no page in the document begins nothing and counts as success.
    return !started || painter.end();
}

} // namespace

void paintPage(QPainter& painter, const Page& page, double scale)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const PlacedItem& item : page.items) {
        // The item's mm rectangle in device pixels.
        const QRectF r(item.rect.left() * scale, item.rect.top() * scale, item.rect.width() * scale,
                       item.rect.height() * scale);
        switch (item.kind) {
        case PlacedItem::Kind::Shape:
            if (item.fill.isValid())
                painter.fillRect(r, item.fill);
            break;
        case PlacedItem::Kind::Picture:
            if (!item.picture.isNull())
                painter.drawImage(r, item.picture);
            break;
        case PlacedItem::Kind::Text: {
            painter.setFont(item.font);
            painter.setPen(Qt::black);
            // Measured on the painter's device, so alignment uses the widths as drawn there.
            const QFontMetricsF metrics(item.font, painter.device());
            for (int i = 0; i < item.lines.size(); ++i) {
                const QString& line = item.lines[i];
                double x = r.left();
                if (item.alignment & Qt::AlignRight)
                    x = r.right() - metrics.horizontalAdvance(line);
                else if (item.alignment & Qt::AlignHCenter)
                    x = r.left() + (r.width() - metrics.horizontalAdvance(line)) / 2;
                // Each line's baseline is its top plus the ascent; lines step by the layout's line
                // height in mm times scale.
                painter.drawText(QPointF(x, r.top() + i * item.lineHeight * scale + metrics.ascent()), line);
            }
            break;
        }
        }
        // Frames are drawn last, over fill, picture or text.
        paintFrame(painter, r, item.frame, scale);
    }
    painter.restore();
}

QImage pageImage(const Page& page, double dpi)
{
    const double scale = dpi / 25.4;
    // An A4 page 210 mm wide at 96 dpi: 210 × 3.78 = 793.7, rounded to 794 pixels.
    QImage image(qRound(page.size.width() * scale), qRound(page.size.height() * scale), QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    // A new QImage's pixels are undefined until filled.
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPage(painter, page, scale);
    return image;
}

bool writePdf(const Document& document, const QString& path, QString* error)
{
    {
        QFile probe(path); // the writer says nothing of a file it cannot create
        // Opening for writing creates or empties the file; it is closed again at the end of the
        // block, before the writer opens it.
        if (!probe.open(QIODevice::WriteOnly)) {
            if (error)
                *error = probe.errorString();
            return false;
        }
    }
    QPdfWriter writer(path);
    writer.setResolution(600);
    writer.setTitle(document.name);
    writer.setCreator(QStringLiteral("KLV"));
    // An empty document paints nothing and reports success.
    if (document.pages.isEmpty())
        return true;
    if (!paintPages(document, writer, 0, int(document.pages.size()) - 1)) {
        if (error)
            *error = QStringLiteral("PDF");
        return false;
    }
    return true;
}

bool printDocument(const Document& document, QPrinter& printer)
{
    // Full page puts the origin at the paper's corner, matching the zero-margin page layouts.
    printer.setFullPage(true);
    printer.setDocName(document.name);
    int from = 0;
    int to = int(document.pages.size()) - 1;
    // Page numbers are 1-based and 0 when unset: pages 2 to 3 paint indices 1 to 2, and the end is
    // clamped to the last page.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = printer.fromPage() - 1;
        to = std::min(to, printer.toPage() - 1);
    }
    return paintPages(document, printer, from, to);
}

} // namespace printing
