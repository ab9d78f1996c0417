// Condition texts of filters: parsed into an expression tree and rendered as SQL with bound values.
#pragma once

#include "engine/BoundSql.h"
#include "engine/TableInfo.h"

#include <QString>
#include <QVariantList>
#include <memory>

namespace engine {

class Backend;

struct FilterNode {
    enum Kind { Comparison, And, Or, Not };
    Kind kind = Comparison;
    // Comparison
    QString column; // the stored column name
    FieldType type = FieldType::Unknown;
    QString op;     // =, <>, <, >, <=, >=
    QVariant value; // typed; null compares with IS [NOT] NULL
    // And, Or, Not
    std::unique_ptr<FilterNode> left, right;
};

// The largest condition accepted: brackets and NOTs nested this deep, this many comparisons. Larger
// ones are refused before they can exhaust the stack or the database's own expression limits.
inline constexpr int MaxFilterDepth = 32;
inline constexpr int MaxFilterTerms = 500;

// Parses a condition such as "Activo = 'True'", "CF = 1 or CF = 0", "medico =3 and dia >= 12-12-2026"
// or "NOME>='A' AND NOME<='D'" over the columns of a table. Throws EngineError naming the text when
// it does not parse, names an unknown field or a memo, or holds a value that does not fit its field.
std::unique_ptr<FilterNode> parseFilter(const QString& text, const TableInfo& table);
BoundSql compileFilter(const QString& text, const TableInfo& table, const Backend& backend);

} // namespace engine
