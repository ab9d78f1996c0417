// Splits a statement of the local SQL dialect into tokens that keep their exact text.
#pragma once

#include <QList>
#include <QString>

namespace engine {

struct SqlToken {
    enum Kind { Space, Identifier, QuotedIdentifier, String, Number, Parameter, Symbol };
    Kind kind;
    QString text;                        // exactly as written
    QString value() const;               // identifier or string without its quotes, parameter without ':'
    bool isWord(const char* word) const; // identifier equal to word, ignoring case
    bool isSymbol(const char* symbol) const;
};

// Throws EngineError on an unterminated string or quoted name.
QList<SqlToken> tokenizeSql(const QString& sql);

// Helpers of the dialect translators.
// Index of the next token from `from` that is not a space, or end (tokens.size() when end < 0).
qsizetype nextSolid(const QList<SqlToken>& tokens, qsizetype from, qsizetype end = -1);
// Index of the ')' that closes the '(' at open; throws EngineError when it is missing.
qsizetype closingParen(const QList<SqlToken>& tokens, qsizetype open);
// The text of tokens [from, to), as written.
QString joinText(const QList<SqlToken>& tokens, qsizetype from, qsizetype to);
// sum, count, avg, min or max.
bool isAggregate(const SqlToken& token);

} // namespace engine
