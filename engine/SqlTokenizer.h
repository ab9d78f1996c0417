// Splits a statement of the local SQL dialect into tokens that keep their exact text.
#pragma once

#include <QList>
#include <QString>

namespace engine {

struct SqlToken {
    enum Kind { Space, Identifier, QuotedIdentifier, String, Number, Parameter, Symbol };
    Kind kind;
    QString text;     // exactly as written
    QString value() const; // identifier or string without its quotes, parameter without ':'
    bool isWord(const char* word) const; // identifier equal to word, ignoring case
    bool isSymbol(const char* symbol) const;
};

// Throws EngineError on an unterminated string or quoted name.
QList<SqlToken> tokenizeSql(const QString& sql);

} // namespace engine
