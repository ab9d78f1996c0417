// Page layout: bands stacked from the top of each page, the footer at its bottom, stretching texts
// grown to their lines and carried over to the next page when they do not fit.
#include "printing/Layout.h"

#include <QFontMetricsF>
#include <QImage>
#include <QMap>
#include <QRegularExpression>

namespace printing {

namespace {

// Text is measured on a fine grid so that the printed lines fit on any device.
constexpr double MeasureDpi = 1200;
// A value too wide for its place is printed this many points smaller, never below the minimum.
constexpr double FitStep = 2;
constexpr double MinimumFitSize = 6;

const QImage& measureDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(qRound(MeasureDpi / 0.0254));
        image.setDotsPerMeterY(qRound(MeasureDpi / 0.0254));
        return image;
    }();
    return device;
}

double toMm(double devicePixels)
{
    return devicePixels * 25.4 / MeasureDpi;
}

// One band with its values read: what it will place, and how tall it is.
struct ResolvedBand {
    QList<PlacedItem> items; // rects relative to the band's top-left
    double height = 0;
    int stretchIndex = -1; // the first stretching text, which may go on over pages
};

class Builder {
public:
    Builder(Document& document, const Report& report) : m_doc(document), m_report(report) {}

    void run()
    {
        const int rows = m_report.source ? m_report.source->count() : 1;
        if (rows == 0 && !m_report.printIfEmpty)
            return;
        startPage();
        place(resolve(m_report.titleBand, -1));
        place(resolve(m_report.columnHeader, -1));
        for (int row = 0; row < rows; ++row) {
            QList<ResolvedBand> bands{resolve(m_report.detail, row)};
            for (const Band& child : m_report.children)
                bands.append(resolve(child, row));
            // A record's bands stay together on one page when they can.
            double height = 0;
            for (const ResolvedBand& band : bands)
                height += band.height;
            if (!m_fresh && m_y + height > bottom() + 1e-6 && height <= bottom() - m_pageTop)
                newPage();
            for (const ResolvedBand& band : bands)
                place(band);
        }
        finishPage();
    }

private:
    double bottom() const { return m_report.pageSize.height() - m_report.margins.bottom() - m_footerHeight; }

    void startPage()
    {
        m_doc.pages.append(Page{m_report.pageSize, {}});
        ++m_pageNumber;
        m_y = m_report.margins.top();
        m_footerHeight = resolve(m_report.pageFooter, -1).height;
        put(resolve(m_report.pageHeader, -1));
        m_fresh = true;
        if (m_pageNumber > 1)
            put(resolve(m_report.columnHeader, -1));
        m_pageTop = m_y;
    }

    void finishPage()
    {
        ResolvedBand footer = resolve(m_report.pageFooter, -1);
        const double y = m_y;
        m_y = bottom();
        put(footer);
        m_y = y;
    }

    void newPage()
    {
        finishPage();
        startPage();
    }

    // Places a band at the current height and moves below it.
    void put(const ResolvedBand& band)
    {
        Page& page = m_doc.pages.last();
        for (PlacedItem item : band.items) {
            item.rect.translate(m_report.margins.left(), m_y);
            page.items.append(item);
        }
        m_y += band.height;
    }

    void place(ResolvedBand band)
    {
        if (band.items.isEmpty() && band.height <= 0)
            return;
        for (;;) {
            if (m_y + band.height <= bottom() + 1e-6) {
                put(band);
                m_fresh = false;
                return;
            }
            const int fitting = band.stretchIndex < 0 ? 0 : linesThatFit(band);
            if (!m_fresh && fitting < 1) {
                newPage();
                continue;
            }
            if (band.stretchIndex < 0 || fitting < 1) { // taller than a page: printed as it is
                put(band);
                m_fresh = false;
                return;
            }
            // The stretching text goes on on the next page with its remaining lines.
            ResolvedBand rest;
            PlacedItem& text = band.items[band.stretchIndex];
            PlacedItem carried = text;
            carried.lines = text.lines.mid(fitting);
            carried.rect.moveTop(0);
            carried.rect.setHeight(carried.lines.size() * carried.lineHeight);
            rest.items = {carried};
            rest.height = carried.rect.height();
            rest.stretchIndex = 0;
            text.lines = text.lines.mid(0, fitting);
            text.rect.setHeight(fitting * text.lineHeight);
            band.height = bottom() - m_y;
            put(band);
            newPage();
            band = rest;
        }
    }

    int linesThatFit(const ResolvedBand& band) const
    {
        const PlacedItem& text = band.items[band.stretchIndex];
        const double room = bottom() - m_y - text.rect.top();
        return room <= 0 ? 0 : int(room / text.lineHeight + 1e-6);
    }

    QString textOf(const Item& item, int row) const
    {
        switch (item.kind) {
        case ItemKind::Label: return item.text;
        case ItemKind::Field:
            return item.display(row >= 0 && m_report.source ? m_report.source->value(row, item.text) : QVariant());
        case ItemKind::PageNumber: return item.text + QString::number(m_pageNumber);
        case ItemKind::PrintDate: return item.display(m_report.printDate);
        default: return {};
        }
    }

    ResolvedBand resolve(const Band& band, int row) const
    {
        ResolvedBand resolved;
        // How much the texts ending at each height grew: what stands below them moves down as much.
        QMap<double, double> growthAt;
        for (const Item& item : band.items) {
            PlacedItem placed;
            placed.rect = item.rect;
            placed.frame = item.frame;
            placed.fill = item.fill;
            placed.alignment = item.alignment;
            if (item.kind == ItemKind::Shape) {
                placed.kind = PlacedItem::Kind::Shape;
            } else if (item.kind == ItemKind::Picture) {
                placed.kind = PlacedItem::Kind::Picture;
                placed.picture = item.picture;
            } else {
                placed.font = reportFont(m_report.fontFamily, item.style);
                placed.lineHeight = lineHeight(placed.font);
                const QString text = textOf(item, row);
                const bool tooWide = item.fit && textWidth(text, placed.font) > item.rect.width();
                if (tooWide) {
                    TextStyle smaller = item.style;
                    smaller.pointSize = std::max(MinimumFitSize, item.style.pointSize - FitStep);
                    placed.font = reportFont(m_report.fontFamily, smaller);
                    placed.lineHeight = lineHeight(placed.font);
                }
                if (item.stretch || (tooWide && textWidth(text, placed.font) > item.rect.width())) {
                    placed.lines = wrapText(text, placed.font, item.rect.width());
                    const double needed = placed.lines.size() * placed.lineHeight;
                    if (needed > placed.rect.height()) {
                        double& growth = growthAt[item.rect.bottom()];
                        growth = std::max(growth, needed - placed.rect.height());
                        placed.rect.setHeight(needed);
                    }
                    if (item.stretch && resolved.stretchIndex < 0)
                        resolved.stretchIndex = int(resolved.items.size());
                } else {
                    placed.lines = {text};
                }
            }
            resolved.items.append(placed);
        }
        double grown = 0;
        for (const double growth : std::as_const(growthAt))
            grown += growth;
        for (int i = 0; i < resolved.items.size(); ++i) {
            double below = 0;
            for (auto at = growthAt.cbegin(); at != growthAt.cend(); ++at)
                if (band.items[i].rect.top() >= at.key() - 1e-6)
                    below += at.value();
            resolved.items[i].rect.translate(0, below);
        }
        resolved.height = band.height + grown;
        return resolved;
    }

    Document& m_doc;
    const Report& m_report;
    int m_pageNumber = 0;
    double m_y = 0;
    double m_footerHeight = 0;
    double m_pageTop = 0; // below the header bands of a continued page
    bool m_fresh = true;  // nothing but the page's header bands on it yet
};

} // namespace

QFont reportFont(const QString& family, const TextStyle& style)
{
    QFont font(family);
    font.setPointSizeF(style.pointSize);
    font.setBold(style.bold);
    font.setItalic(style.italic);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    return font;
}

double textWidth(const QString& text, const QFont& font)
{
    return toMm(QFontMetricsF(font, &measureDevice()).horizontalAdvance(text));
}

double lineHeight(const QFont& font)
{
    return toMm(QFontMetricsF(font, &measureDevice()).lineSpacing());
}

QStringList wrapText(const QString& text, const QFont& font, double widthMm)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines;
    for (const QString& paragraph : text.split(lineBreak)) {
        QString line;
        for (const QString& word : paragraph.split(u' ', Qt::SkipEmptyParts)) {
            const QString candidate = line.isEmpty() ? word : line + u' ' + word;
            if (textWidth(candidate, font) <= widthMm) {
                line = candidate;
                continue;
            }
            if (!line.isEmpty())
                lines.append(line);
            line = word;
            // A word wider than the line is cut where it must be.
            while (line.size() > 1 && textWidth(line, font) > widthMm) {
                qsizetype cut = line.size() - 1;
                while (cut > 1 && textWidth(line.left(cut), font) > widthMm)
                    --cut;
                lines.append(line.left(cut));
                line = line.mid(cut);
            }
        }
        lines.append(line);
    }
    while (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

Document layOut(const QString& jobName, const QList<const Report*>& reports)
{
    Document document;
    document.name = jobName;
    for (const Report* report : reports)
        Builder(document, *report).run();
    return document;
}

} // namespace printing
