// The items of the production statistics tree, the two statements of each, and how a sum is shown.
#pragma once

#include <QLocale>
#include <QString>
#include <QVariant>

#include <array>

namespace statistics {

struct StatisticsNode {
    QString caption;
    int level;           // 0 for the roots
    int parent;          // position of the parent node, -1 for a root
    int firstChild;      // for a group node, the node chosen in its place; -1 otherwise
    qint32 colour;       // the colour its rows carry (for its picture); -1 for none
    QString countFilter; // appended to the count text
    QString sumFilter;   // appended to the sum text
};

constexpr int statisticsNodeCount = 17;
constexpr int materialsNode = 0;

// The nodes in display order: a node's index is its position in the whole tree.
const std::array<StatisticsNode, statisticsNodeCount>& statisticsNodes();

bool isGroupNode(int position);
// The distinct pairs (patient, moment) of the node's rows between :D1 and :D2.
QString statisticsCountSql(int position);
// The sum of the fees of the node's rows between :D1 and :D2, one column "SUM OF honor".
QString statisticsSumSql(int position);

// The sum as the statistics panel shows it: rounded to six decimals, no grouping, the regional
// decimal separator only when a fraction remains, no trailing zeros, no leading zero below 1;
// empty for 0 and for no sum at all.
QString statisticsSumText(const QVariant& sum, const QLocale& locale = QLocale());

} // namespace statistics
