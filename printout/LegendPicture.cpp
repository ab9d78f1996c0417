// Draws the legend of the chart pictures with the chart's own colours and canal pictures.
#include "printout/LegendPicture.h"

#include "chart/ChartArtwork.h"
#include "chart/ChartTypes.h"

#include <QFontMetricsF>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace printout {

QImage legendPicture()
{
    // Built once, on the first call, and returned afterwards; QImage is implicitly shared, so each
    // return only shares the stored picture.
    static const QImage legend = [] {
        QImage image(661, 77, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(128, 128, 128), 1));
        // The half-pixel offset centres the 1-pixel pen on the outermost pixels.
        p.drawRect(QRectF(0.5, 0.5, 660, 76));
        QFont font(u"Arial"_s);
        // A pixel size keeps the text the same size whatever resolution the image would otherwise
        // be given.
        font.setPixelSize(14);
        p.setFont(font);

        const QList<QPair<qint32, QString>> marks{
            {chart::colour::Red, u"Cariado"_s},    {chart::colour::Blue, u"Obturado"_s},
            {chart::colour::Green, u"Extraído"_s}, {chart::colour::Yellow, u"Desvitalizado"_s},
            {chart::colour::Cyan, u"Incluso"_s},   {chart::colour::Black, u"Restaurar"_s},
            {chart::colour::Silver, u"Prótese"_s},
        };
        // Entries spread evenly over the width: dot, word, then the same gap after each.
        const QFontMetricsF metrics(font, &image);
        // Each entry takes 18 pixels for its dot and space, plus the width of its word.
        double used = 0;
        for (const auto& mark : marks)
            used += 18 + metrics.horizontalAdvance(mark.second);
        // The room left in the 644 pixels between x = 8 and x = 652 is split into the 6 gaps
        // between the 7 entries, so the last word ends at 652.
        const double gap = (644 - used) / (marks.size() - 1);
        double x = 8;
        for (const auto& [colour, word] : marks) {
            p.setPen(Qt::black);
            p.setBrush(chart::toQColor(colour));
            // The dot spans x + 1 to x + 13 and the word starts at x + 18.
            p.drawEllipse(QPointF(x + 7, 20), 6, 6);
            p.drawText(QPointF(x + 18, 25), word);
            x += 18 + metrics.horizontalAdvance(word) + gap;
        }

        p.setPen(QColor(128, 128, 128));
        // The separating line lies between the colour row and the canal row.
        p.drawLine(QPointF(8, 38.5), QPointF(652, 38.5));
        QFont bold = font;
        bold.setBold(true);
        p.setFont(bold);
        p.setPen(Qt::black);
        p.drawText(QPointF(10, 61), u"Endodontias"_s);
        p.setFont(font);
        const chart::ChartArtwork artwork;
        // Five canal entries 108 pixels apart starting at x = 120; canalPicture counts from 1
        // while canalCaption counts from 0.
        for (int item = 0; item < 5; ++item) {
            const double x = 120 + item * 108;
            p.drawImage(QPointF(x, 44), artwork.canalPicture(item + 1));
            p.drawText(QPointF(x + 16, 61), chart::canalCaption(item));
        }
        return image;
    }();
    return legend;
}

} // namespace printout
