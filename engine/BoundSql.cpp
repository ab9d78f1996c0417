/*
 * Joins conditions into one bracketed AND or OR expression, carrying each condition's bound values
 * along in their order.
 */
#include "engine/BoundSql.h"

using namespace Qt::StringLiterals;

namespace engine {

static BoundSql joined(const QList<BoundSql>& conditions, const QString& separator)
{
    BoundSql out;
    for (const BoundSql& condition : conditions) {
        if (condition.isEmpty())
            continue;
        // A separator goes only between kept conditions: [a, empty, b] gives (a) AND (b).
        if (!out.isEmpty())
            out.sql += separator;
        out += BoundSql{u'(' + condition.sql + u')', condition.binds};
    }
    return out;
}

BoundSql allOf(const QList<BoundSql>& conditions)
{
    return joined(conditions, u" AND "_s);
}

BoundSql anyOf(const QList<BoundSql>& conditions)
{
    return joined(conditions, u" OR "_s);
}

} // namespace engine
