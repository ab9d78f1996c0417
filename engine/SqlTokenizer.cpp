// Tokenizer of the local SQL dialect.
#include "engine/SqlTokenizer.h"

#include "engine/EngineError.h"

using namespace Qt::StringLiterals;

namespace engine {

QString SqlToken::value() const
{
    switch (kind) {
    // The outer quotes are stripped and each doubled quote inside becomes one, so "a""b" gives
    // a"b; a string literal works the same with single quotes.
    case QuotedIdentifier: return text.mid(1, text.size() - 2).replace(u"\"\""_s, u"\""_s);
    case String: return text.mid(1, text.size() - 2).replace(u"''"_s, u"'"_s);
    case Parameter: return text.mid(1);
    default: return text;
    }
}

bool SqlToken::isWord(const char* word) const
{
    // Only unquoted identifiers match, so a quoted name never counts as a word.
    return kind == Identifier && text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool SqlToken::isSymbol(const char* symbol) const
{
    return kind == Symbol && text == QLatin1String(symbol);
}

static bool isIdentifierStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

static bool isIdentifierPart(QChar c)
{
    // A digit or $ may continue an identifier but never start one.
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

QList<SqlToken> tokenizeSql(const QString& sql)
{
    QList<SqlToken> tokens;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    // Each token takes the text from start up to the current i. Every character ends up in exactly
    // one token, so joining all the texts gives the statement back.
    auto push = [&](SqlToken::Kind kind, qsizetype start) { tokens.append({kind, sql.mid(start, i - start)}); };

    while (i < n) {
        const qsizetype start = i;
        const QChar c = sql[i];
        if (c.isSpace()) {
            while (i < n && sql[i].isSpace())
                ++i;
            push(SqlToken::Space, start);
        } else if (c == u'\'' || c == u'"') {
            const QChar quote = c;
            ++i;
            for (;;) {
                if (i >= n)
                    throw EngineError(u"Texto por terminar na instrução SQL: %1"_s.arg(sql));
                if (sql[i] == quote) {
                    // A doubled quote stands for one quote and stays inside the token; reaching
                    // the end of the text without a closing quote throws, with the whole statement
                    // in the message.
                    if (i + 1 < n && sql[i + 1] == quote) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            push(quote == u'\'' ? SqlToken::String : SqlToken::QuotedIdentifier, start);
        } else if (c == u':' && i + 1 < n && isIdentifierStart(sql[i + 1])) {
            ++i;
            while (i < n && isIdentifierPart(sql[i]))
                ++i;
            push(SqlToken::Parameter, start);
        } else if (isIdentifierStart(c)) {
            while (i < n && isIdentifierPart(sql[i]))
                ++i;
            push(SqlToken::Identifier, start);
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && sql[i + 1].isDigit())) {
            while (i < n && (sql[i].isDigit() || sql[i] == u'.'))
                ++i;
            push(SqlToken::Number, start);
        } else {
            // The two-character symbols are checked first so that <= stays one token. Any other
            // character, known or not, becomes a one-character symbol.
            static const QString twoCharSymbols[] = {u"<="_s, u">="_s, u"<>"_s, u"!="_s, u"||"_s};
            bool two = false;
            for (const QString& s : twoCharSymbols)
                if (QStringView(sql).mid(i, 2) == s)
                    two = true;
            i += two ? 2 : 1;
            push(SqlToken::Symbol, start);
        }
    }
    return tokens;
}

qsizetype nextSolid(const QList<SqlToken>& tokens, qsizetype from, qsizetype end)
{
    if (end < 0)
        end = tokens.size();
    // When only spaces remain before end, the result is end itself.
    while (from < end && tokens[from].kind == SqlToken::Space)
        ++from;
    return from;
}

qsizetype closingParen(const QList<SqlToken>& tokens, qsizetype open)
{
    int depth = 0;
    // Parentheses inside string literals or quoted names sit in those tokens, not in symbols, so
    // they never change the depth.
    for (qsizetype i = open; i < tokens.size(); ++i) {
        if (tokens[i].isSymbol("("))
            ++depth;
        else if (tokens[i].isSymbol(")") && --depth == 0)
            return i;
    }
    throw EngineError(u"Parêntesis por fechar na instrução SQL."_s);
}

QString joinText(const QList<SqlToken>& tokens, qsizetype from, qsizetype to)
{
    QString text;
    for (qsizetype i = from; i < to; ++i)
        text += tokens[i].text;
    return text;
}

bool isAggregate(const SqlToken& token)
{
    // Only unquoted identifiers match, and case is ignored.
    return token.isWord("sum") || token.isWord("count") || token.isWord("avg") || token.isWord("min")
           || token.isWord("max");
}

} // namespace engine
