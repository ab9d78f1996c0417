// The production statistics tree: its nodes, their statements and the display of a sum.
#include "statistics/StatisticsNodes.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace statistics {

namespace {

// Both texts end with the date conditions, so a node's filter, which starts with " and", narrows
// them further. A node with empty filters takes every row in the range.
const QString countText = u"select distinct nftr, data from bdtr where data >= :D1 and data <= :D2"_s;
const QString sumText = u"select sum(honor) from bdtr where data >= :D1 and data <= :D2"_s;

StatisticsNode group(const QString& caption, int level, int parent, int firstChild)
{
    // A group has no colour (-1) and no filters. Its firstChild is the node chosen in its place.
    return {caption, level, parent, firstChild, -1, {}, {}};
}

StatisticsNode leaf(const QString& caption, int level, int parent, qint32 colour, const QString& countFilter,
                    const QString& sumFilter)
{
    // firstChild is -1 here, so isGroupNode is false for every leaf.
    return {caption, level, parent, -1, colour, countFilter, sumFilter};
}

StatisticsNode canal(const QString& caption, int code)
{
    // Each canal node sits at level 3 under node 6. Its filter fixes both CC and CR; code 2 gives
    // " and CC=16777215 and CR=2" for both statements.
    const QString filter = u" and CC=16777215 and CR=%1"_s.arg(code);
    return leaf(caption, 3, 6, 16777215, filter, filter);
}

} // namespace

const std::array<StatisticsNode, statisticsNodeCount>& statisticsNodes()
{
    // The order is the tree position. parent and firstChild refer to these indices: Tratamentos
    // (4) takes Restaurações (5) in its place, and Endodontias (6) takes 1 Canal (7). The static
    // array is built on the first call.
    static const std::array<StatisticsNode, statisticsNodeCount> nodes{
        leaf(u"Materiais"_s, 0, -1, -1, {}, {}),
        group(u"Painel de Bordo"_s, 0, -1, 2),
        leaf(u"Nº. Consultas"_s, 1, 1, -1, {}, {}),
        leaf(u"Ganhos"_s, 1, 1, -1, {}, {}),
        group(u"Tratamentos"_s, 1, 1, 5),
        leaf(u"Restaurações"_s, 2, 4, 0, u" and CC=0"_s, u" and CC = 0"_s),
        group(u"Endodontias"_s, 2, 4, 7),
        canal(u"1 Canal"_s, 1),
        canal(u"2 Canais"_s, 2),
        canal(u"3 Canais"_s, 3),
        canal(u"4 Canais"_s, 4),
        canal(u"Pulpotomia"_s, 5),
        leaf(u"todas..."_s, 3, 6, 16777215, u" and CC=16777215"_s, u" and CC=16777215"_s),
        leaf(u"Exodontias"_s, 2, 4, 65280, u" and CC=65280"_s, u" and CC=65280"_s),
        leaf(u"Próteses"_s, 2, 4, 12632256, u" and CC=12632256"_s, u" and CC=12632256"_s),
        leaf(u"Destartarizações"_s, 2, 4, 2, u" and CC=2"_s, u" and CC=2"_s),
        leaf(u"Outros"_s, 2, 4, 8388736, u" and CC=8388736"_s, u" and CC=8388736"_s),
    };
    return nodes;
}

bool isGroupNode(int position)
{
    // at() throws std::out_of_range for any position outside 0 to 16.
    return statisticsNodes().at(position).firstChild >= 0;
}

QString statisticsCountSql(int position)
{
    return countText + statisticsNodes().at(position).countFilter;
}

QString statisticsSumSql(int position)
{
    return sumText + statisticsNodes().at(position).sumFilter;
}

QString statisticsSumText(const QVariant& sum, const QLocale& locale)
{
    // No sum at all, as for a range without rows, gives an empty text.
    if (sum.isNull() || !sum.isValid())
        return {};
    // Rounds to six decimals first, so 0.0000004 becomes 0 and shows as empty.
    const double rounded = std::round(sum.toDouble() * 1e6) / 1e6;
    if (rounded == 0)
        return {};
    // The absolute value is formatted so the sign is added only once. 12.0 gives "12.000000", then
    // "12.", then "12". 0.5 gives "0.5", then ".5", then ",5" in Portuguese; -0.5 becomes "-,5".
    QString digits = QString::number(std::abs(rounded), 'f', 6);
    while (digits.endsWith(u'0'))
        digits.chop(1);
    if (digits.endsWith(u'.'))
        digits.chop(1);
    if (digits.startsWith(u"0."_s))
        digits.remove(0, 1);
    digits.replace(u'.', locale.decimalPoint());
    return (rounded < 0 ? locale.negativeSign() : QString()) + digits;
}

} // namespace statistics
