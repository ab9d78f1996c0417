// Kind texts and the treatment and finding texts of each mark colour.
#include "chart/ChartTypes.h"

using namespace Qt::StringLiterals;

namespace chart {

QString kindText(int kindIndex)
{
    // Indices 0..4 are the restoration classes I..V and 5..9 are the canal items. Any other index
    // gives an empty text.
    static const char16_t* const texts[] = {u"I",       u"II",       u"III",      u"IV",       u"V",
                                            u"1 Canal", u"2 Canais", u"3 Canais", u"4 Canais", u"Pulpotomia"};
    if (kindIndex < 0 || kindIndex > 9)
        return {};
    return QString::fromUtf16(texts[kindIndex]);
}

QString canalCaption(int item)
{
    // Canal item 0..4 maps to kind index 5..9: item 0 gives "1 Canal" and item 4 gives
    // "Pulpotomia".
    return kindText(item + 5);
}

QString treatmentText(qint32 c, int kindIndex)
{
    // Five independent tests, in the order the charts have always made them.
    QString text;
    // The five colours differ, so at most one test sets the text. For example, Black with kind 2
    // gives "RESTAURAÇÃO - CLASSE III"; with an out-of-range kind the text ends after "CLASSE ".
    if (c == colour::Lime)
        text = u"EXODONTIA"_s;
    if (c == colour::Silver)
        text = u"PRÓTESE"_s;
    if (c == colour::Purple)
        text = u"..."_s;
    if (c == colour::Black)
        text = u"RESTAURAÇÃO - CLASSE "_s + kindText(kindIndex);
    if (c == colour::White)
        text = u"ENDODONTIA "_s + kindText(kindIndex);
    return text;
}

QString findingText(qint32 c)
{
    QString text;
    if (c == colour::Red)
        text = u"CÁRIE"_s;
    if (c == colour::Blue)
        text = u"OBTURADO"_s;
    if (c == colour::Cyan)
        text = u"INCLUSO"_s;
    if (c == colour::Yellow)
        text = u"DESVITALIZADO"_s;
    if (c == colour::Green)
        text = u"EXTRAÍDO (1ªCons.)"_s;
    // Silver is in both palettes; here it reads as a first-consultation prosthesis.
    if (c == colour::Silver)
        text = u"PRÓTESE (1ªCons.)"_s;
    return text;
}

} // namespace chart
