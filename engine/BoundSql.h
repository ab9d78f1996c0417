// SQL text in the backend's dialect together with the values of its ? markers, in the order the
// markers appear. Pieces are joined with their values, so a value always stays with the text it was
// written for, however conditions are composed.
#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

namespace engine {

struct BoundSql {
    QString sql;
    QVariantList binds;

    bool isEmpty() const { return sql.isEmpty(); }

    BoundSql& operator+=(const BoundSql& piece)
    {
        sql += piece.sql;
        binds += piece.binds;
        return *this;
    }
    friend BoundSql operator+(BoundSql left, const BoundSql& right) { return left += right; }
};

// Text that holds no marker.
inline BoundSql plainSql(const QString& text)
{
    return {text, {}};
}

// The non-empty conditions joined by AND (or OR), each in brackets; empty when none is left.
BoundSql allOf(const QList<BoundSql>& conditions);
BoundSql anyOf(const QList<BoundSql>& conditions);

} // namespace engine
