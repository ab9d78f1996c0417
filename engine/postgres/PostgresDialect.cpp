// Translator from the local SQL dialect to PostgreSQL.
#include "engine/postgres/PostgresDialect.h"

#include "engine/EngineError.h"
#include "engine/SqlTokenizer.h"
#include "engine/TableInfo.h"

#include <QHash>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace engine {

// Only the ASCII letters A to Z are folded and every other character stays as it is, so "RaioX"
// becomes "raiox" while a non-ASCII capital such as "Ç" is kept.
QString postgresStoredName(const QString& name)
{
    QString folded = name;
    for (QChar& c : folded)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + ('a' - 'A'));
    return folded;
}

// Folds the name first and then doubles any embedded double quote, so Pat"X becomes "pat""x" and
// can never close the quoting early.
QString postgresIdentifier(const QString& name)
{
    return u'"' + postgresStoredName(name).replace(u"\""_s, u"\"\""_s) + u'"';
}

namespace {

using Tokens = QList<SqlToken>;

// Text after a name or type: a space and the text, or nothing.
QString spaced(const QString& text)
{
    // Text that is only whitespace gives an empty result, so callers can append it without leaving
    // a stray space.
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? QString() : u' ' + trimmed;
}

// Doubles single quotes inside the text, so O'Neil becomes 'O''Neil'.
QString literal(const QString& text)
{
    return u'\'' + QString(text).replace(u"'"_s, u"''"_s) + u'\'';
}

// Unlike postgresIdentifier this keeps the case, so the server reports the column under exactly
// the spelling given.
QString quotedAlias(const QString& name)
{
    return u'"' + QString(name).replace(u"\""_s, u"\"\""_s) + u'"';
}

bool isName(const SqlToken& token)
{
    return token.kind == SqlToken::Identifier || token.kind == SqlToken::QuotedIdentifier;
}

// The ranges [from, to) between the commas at the outer level of a bracketed list.
QList<QPair<qsizetype, qsizetype>> listParts(const Tokens& tokens, qsizetype from, qsizetype to)
{
    // A comma splits the list only at depth 0, so "a, f(b, c)" gives two parts. The last range is
    // always appended, so an empty range still yields one empty part, and callers skip parts that
    // have no solid token.
    QList<QPair<qsizetype, qsizetype>> parts;
    int depth = 0;
    qsizetype start = from;
    for (qsizetype i = from; i < to; ++i) {
        if (tokens[i].isSymbol("("))
            ++depth;
        else if (tokens[i].isSymbol(")"))
            --depth;
        else if (depth == 0 && tokens[i].isSymbol(",")) {
            parts.append({start, i});
            start = i + 1;
        }
    }
    parts.append({start, to});
    return parts;
}

// A table name at tokens[at] ("logs.db", RAIOX.DB, Klvid): its declared spelling without extension,
// and the index past it.
QString tableNameAt(const Tokens& tokens, qsizetype at, qsizetype* end)
{
    // The table name must be a plain or quoted name; anything else, or the end of the tokens,
    // throws with the whole statement in the message.
    if (at >= tokens.size() || !isName(tokens[at]))
        throw EngineError(u"Falta o nome da tabela na instrução: %1"_s.arg(joinText(tokens, 0, tokens.size())));
    *end = at + 1;
    // Only an unquoted name can carry a separate ".db" suffix (RAIOX.DB), which is then consumed.
    // A quoted "logs.db" arrives as a single token and is passed whole to storedTableName.
    if (tokens[at].kind == SqlToken::Identifier && at + 2 < tokens.size() && tokens[at + 1].isSymbol(".")
        && tokens[at + 2].isWord("db"))
        *end = at + 3;
    return storedTableName(tokens[at].value());
}

// Rewrites the names, markers and extensions of tokens [from, to) of any statement, appending the
// aliases chosen for select lists after the tokens they follow.
class Rewriter {
public:
    // Aliases are worked out once here, over the whole token list, so any later text() call on any
    // range appends them. Each text() call appends the markers it meets to parameterNames, so each
    // range must be rewritten once and in statement order for the names to match the "?"
    // positions.
    Rewriter(const Tokens& tokens, QStringList& parameterNames) : m_tokens(tokens), m_parameters(parameterNames)
    {
        nameUnnamedColumns();
    }

    QString text(qsizetype from, qsizetype to)
    {
        QString out;
        for (qsizetype i = from; i < to; ++i) {
            const SqlToken& t = m_tokens[i];
            switch (t.kind) {
            case SqlToken::QuotedIdentifier: {
                // A quoted identifier that directly follows AS is an alias and keeps its quotes
                // and case. Any other quoted identifier is treated as a name and folded.
                const qsizetype before = previousSolid(i);
                // An alias keeps its spelling; a name is stored in lower case, without extension.
                out += before >= 0 && m_tokens[before].isWord("as") ? t.text
                                                                    : postgresIdentifier(storedTableName(t.value()));
                break;
            }
            // The marker's name is recorded in the order it is met, so parameterNames[n] belongs
            // to the n-th "?".
            case SqlToken::Parameter:
                m_parameters.append(t.value());
                out += u'?';
                break;
            case SqlToken::Identifier:
                // A "like" followed by "(" is a function call and is left alone.
                if (t.isWord("like") && !m_tokens.value(nextSolid(m_tokens, i + 1)).isSymbol("(")) {
                    // The local LIKE ignores the case of ASCII letters only, as ILIKE does under "C"
                    // (text columns' own collation allows no patterns).
                    const qsizetype before = previousSolid(i);
                    // For "x NOT LIKE y" the collation has to precede NOT. The output "x NOT " is
                    // trimmed back to "x NOT", and COLLATE "C" is inserted before "NOT", which
                    // gives "x COLLATE "C" NOT ILIKE". Without a NOT it is simply appended, which
                    // gives "x COLLATE "C" ILIKE".
                    qsizetype end = out.size();
                    while (end > 0 && out[end - 1].isSpace())
                        --end;
                    if (before >= 0 && m_tokens[before].isWord("not")
                        && QStringView(out).left(end).endsWith(m_tokens[before].text))
                        out.insert(end - m_tokens[before].text.size(), u"COLLATE \"C\" "_s);
                    else
                        out += u"COLLATE \"C\" "_s;
                    out += u"ILIKE"_s;
                } else if (i + 2 < to && m_tokens[i + 1].isSymbol(".") && m_tokens[i + 2].isWord("db")) {
                    out += postgresIdentifier(t.text);
                    i += 2;
                } else {
                    out += t.text;
                }
                break;
            default: out += t.text;
            }
            // Aliases are keyed by the last solid token of a select column, so each alias lands
            // right after that column's text.
            if (const auto alias = m_aliases.constFind(i); alias != m_aliases.cend())
                out += *alias;
        }
        return out;
    }

private:
    // The search looks back across the whole token list, not just the current range, and returns
    // -1 when only spaces come before.
    qsizetype previousSolid(qsizetype i) const
    {
        for (--i; i >= 0; --i)
            if (m_tokens[i].kind != SqlToken::Space)
                return i;
        return -1;
    }

    // Each select's columns without a name get the name the local engine gives them: a column its
    // own spelling, an aggregate "SUM OF honor", anything else its text as written.
    void nameUnnamedColumns()
    {
        // depth[i] is the bracket level before token i. In "select (a)", "select" and "(" are at
        // level 0 while "a" and ")" are at level 1.
        QList<int> depth(m_tokens.size() + 1, 0);
        for (qsizetype i = 0; i < m_tokens.size(); ++i)
            depth[i + 1] = depth[i] + (m_tokens[i].isSymbol("(") ? 1 : m_tokens[i].isSymbol(")") ? -1 : 0);
        // These words end a select list only at the select's own level, so a "from" inside a
        // nested subquery does not end the outer list.
        static const char* const listEnds[] = {"from",  "where",  "group",     "order", "having",
                                               "union", "except", "intersect", "limit", "into"};
        // Every select is handled, including those in subqueries and in each branch of a union.
        for (qsizetype s = 0; s < m_tokens.size(); ++s) {
            if (!m_tokens[s].isWord("select"))
                continue;
            const int level = depth[s];
            qsizetype start = s + 1;
            bool first = true;
            // Running to i == size lets the end of the tokens close the last column.
            for (qsizetype i = s + 1; i <= m_tokens.size(); ++i) {
                // A ")" whose level before it equals the select's level closes the brackets around
                // a subquery, for example the final ")" of "(select a)".
                bool end = i == m_tokens.size() || (m_tokens[i].isSymbol(")") && depth[i] == level);
                if (!end && depth[i] == level)
                    for (const char* word : listEnds)
                        end = end || m_tokens[i].isWord(word);
                // A column ends at a comma at the select's level or at the end of the list. Commas
                // inside function arguments sit deeper and do not split.
                if (end || (depth[i] == level && m_tokens[i].isSymbol(","))) {
                    nameColumn(start, i, first);
                    first = false;
                    start = i + 1;
                }
                if (end)
                    break;
            }
        }
    }

    void nameColumn(qsizetype from, qsizetype to, bool first)
    {
        QList<qsizetype> solid;
        for (qsizetype i = from; i < to; ++i)
            if (m_tokens[i].kind != SqlToken::Space)
                solid.append(i);
        // DISTINCT or ALL is skipped only at the start of the first column.
        if (first && !solid.isEmpty()
            && (m_tokens[solid.first()].isWord("distinct") || m_tokens[solid.first()].isWord("all")))
            solid.removeFirst();
        // Empty columns and star columns ("*", "t.*") get no alias.
        if (solid.isEmpty() || m_tokens[solid.last()].isSymbol("*"))
            return;
        const SqlToken& last = m_tokens[solid.last()];
        // A name after another token that is not "." counts as an alias already given, as in "a b"
        // or "x AS y". The word "end" is excluded because a CASE expression ends with it.
        if (solid.size() >= 2 && isName(last) && !last.isWord("end")
            && !m_tokens[solid[solid.size() - 2]].isSymbol("."))
            return; // already named
        bool columnReference = true;
        // A column reference alternates a name and "." (name, name.name, …). With an odd count
        // such as "p.Nome" (3 tokens), the alias is the last part, "Nome", so the server returns
        // the declared case rather than the folded one.
        for (int k = 0; k < solid.size(); ++k)
            columnReference =
                columnReference && (k % 2 == 0 ? isName(m_tokens[solid[k]]) : m_tokens[solid[k]].isSymbol("."));
        QString name;
        if (columnReference && solid.size() % 2 == 1) {
            name = last.value();
        } else if (solid.size() >= 3 && isAggregate(m_tokens[solid[0]]) && m_tokens[solid[1]].isSymbol("(")
                   && closingParen(m_tokens, solid[1]) == solid.last()) {
            name = m_tokens[solid[0]].text.toUpper() + u" OF "_s
                   + joinText(m_tokens, solid[1] + 1, solid.last()).trimmed();
        } else {
            // Any other expression is named by its own text, inner spaces included, so "a * 2"
            // gets the alias "a * 2".
            name = joinText(m_tokens, solid.first(), solid.last() + 1).trimmed();
        }
        m_aliases.insert(solid.last(), u" AS "_s + quotedAlias(name));
    }

    const Tokens& m_tokens;
    QStringList& m_parameters;
    QHash<qsizetype, QString> m_aliases;
};

// The type of a column of the local dialect starting at tokens[at]; end is set past it.
QString columnType(const Tokens& tokens, qsizetype at, qsizetype* end, bool* autoIncrement)
{
    // The result is the PostgreSQL type. end moves past the type word and any bracketed arguments,
    // and autoIncrement is cleared first so it is set only for autoinc.
    const SqlToken& type = tokens[at];
    *end = at + 1;
    *autoIncrement = false;
    const qsizetype open = nextSolid(tokens, at + 1);
    // Arguments are split with listParts, so "char(20)" gives ["20"] and "blob(0, 5)" gives ["0",
    // "5"].
    const bool hasArguments = open < tokens.size() && tokens[open].isSymbol("(");
    QStringList arguments;
    if (hasArguments) {
        const qsizetype close = closingParen(tokens, open);
        for (const auto& [from, to] : listParts(tokens, open + 1, close))
            arguments.append(joinText(tokens, from, to).trimmed());
        *end = close + 1;
    }
    const QString textCollation = u" COLLATE "_s + QString::fromLatin1(postgresTextCollation);
    if (type.isWord("autoinc")) {
        *autoIncrement = true;
        return u"integer GENERATED BY DEFAULT AS IDENTITY"_s;
    }
    if (type.isWord("char") || type.isWord("varchar") || type.isWord("character") || type.isWord("alpha"))
        return (arguments.isEmpty() ? u"varchar"_s : u"varchar("_s + arguments.first() + u')') + textCollation;
    if (type.isWord("blob") || type.isWord("bytes")) {
        // Only the second argument selects the result: subtype 1 or 3 gives text, 5 gives the
        // graphic domain, and anything else, or no second argument, gives bytea.
        const int subtype = arguments.size() > 1 ? arguments[1].toInt() : 0;
        if (subtype == 1 || subtype == 3)
            return u"text"_s;
        return subtype == 5 ? QString::fromLatin1(postgresGraphicType) : u"bytea"_s;
    }
    if (type.isWord("memo"))
        return u"text"_s;
    if (type.isWord("graphic"))
        return QString::fromLatin1(postgresGraphicType);
    // Every decimal-like type becomes double precision and its arguments are dropped, so
    // "numeric(10,2)" becomes "double precision".
    if (type.isWord("money") || type.isWord("numeric") || type.isWord("decimal") || type.isWord("double")
        || type.isWord("float") || type.isWord("real")) {
        const qsizetype next = nextSolid(tokens, *end);
        // "double precision" is two words, so the second one is consumed as well and does not end
        // up in the column's rest.
        if (type.isWord("double") && next < tokens.size() && tokens[next].isWord("precision"))
            *end = next + 1;
        return u"double precision"_s;
    }
    if (type.isWord("smallint") || type.isWord("short"))
        return QString::fromLatin1(postgresSmallIntType);
    if (type.isWord("integer") || type.isWord("int") || type.isWord("long"))
        return u"integer"_s;
    if (type.isWord("timestamp") || type.isWord("datetime"))
        return u"timestamp(3)"_s;
    if (type.isWord("time"))
        return u"time(3)"_s;
    if (type.isWord("date"))
        return u"date"_s;
    if (type.isWord("boolean") || type.isWord("logical") || type.isWord("bool"))
        return u"boolean"_s;
    // An unknown type passes through as written, arguments included.
    return joinText(tokens, at, *end);
}

// The declared spelling of a name kept where the server shows it in lower case.
QString commentOn(const QString& what, const QString& storedName, const QString& declared)
{
    // No comment is made when folding changes nothing ("raiox"). "RAIOX" gives COMMENT ON TABLE
    // "raiox" IS 'RAIOX'. The empty result is dropped by joinScript.
    if (postgresStoredName(declared) == declared)
        return QString();
    return u"COMMENT ON "_s + what + u' ' + storedName + u" IS "_s + literal(declared);
}

QString joinScript(const QString& first, const QStringList& more)
{
    // Empty statements are skipped, so an empty list of extras leaves the first statement alone,
    // with no trailing "; ".
    QString script = first;
    for (const QString& statement : more)
        if (!statement.isEmpty())
            script += u"; "_s + statement;
    return script;
}

// Column names of a bracketed list, without quotes.
QStringList namesIn(const Tokens& tokens, qsizetype open)
{
    QStringList names;
    // The first solid token of each part is taken, so "(a desc, b)" gives a and b. Empty parts are
    // skipped.
    for (const auto& [from, to] : listParts(tokens, open + 1, closingParen(tokens, open))) {
        const qsizetype at = nextSolid(tokens, from, to);
        if (at < to)
            names.append(tokens[at].value());
    }
    return names;
}

// Index columns in the embedded engine's order: empty values first.
QString orderedList(const QStringList& names)
{
    QStringList quoted;
    for (const QString& name : names)
        quoted.append(postgresIdentifier(name) + u" NULLS FIRST"_s);
    return quoted.join(u", "_s);
}

// One column of a create table or alter table ... add: "name type rest", with the comment that keeps
// the name's spelling. inlineKey is set when the column says "primary key" itself.
QString columnDefinition(const Tokens& tokens, qsizetype from, qsizetype to, const QString& table, Rewriter& rewriter,
                         QStringList& comments, bool* autoIncrement, bool* inlineKey)
{
    // The caller must pass a part with at least one solid token, because nameAt is used unchecked.
    const qsizetype nameAt = nextSolid(tokens, from, to);
    const QString name = tokens[nameAt].value();
    qsizetype typeEnd = nameAt + 1;
    QString type;
    const qsizetype typeAt = nextSolid(tokens, nameAt + 1, to);
    *autoIncrement = false;
    // A type is read only when an unquoted word follows the name. Otherwise the rest is rewritten
    // from just after the name.
    if (typeAt < to && tokens[typeAt].kind == SqlToken::Identifier)
        type = u' ' + columnType(tokens, typeAt, &typeEnd, autoIncrement);
    QString rest = rewriter.text(typeEnd, to);
    *inlineKey = false;
    // "primary key" is removed from the column because the row column holds the table's primary
    // key. The caller turns the flag into the unique key index instead.
    static const QRegularExpression primaryKey(u"\\bprimary\\s+key\\b"_s, QRegularExpression::CaseInsensitiveOption);
    if (rest.contains(primaryKey)) {
        rest.remove(primaryKey);
        *inlineKey = true;
    }
    // The comment keeps the column's declared spelling when folding changes it.
    comments.append(commentOn(u"COLUMN"_s, postgresIdentifier(table) + u'.' + postgresIdentifier(name), name));
    return postgresIdentifier(name) + type + spaced(rest);
}

// create table: the local types, the key as a unique constraint in which an empty part counts as a
// value (as the local engine counts it), and the hidden row identity as the last column.
QString createTable(const Tokens& tokens, qsizetype tableAt, Rewriter& rewriter)
{
    qsizetype afterName = 0;
    const QString table = tableNameAt(tokens, tableAt, &afterName);
    const qsizetype open = nextSolid(tokens, afterName);
    if (open >= tokens.size() || !tokens[open].isSymbol("("))
        throw EngineError(u"Falta a lista de colunas na instrução: %1"_s.arg(joinText(tokens, 0, tokens.size())));
    const qsizetype close = closingParen(tokens, open);
    QStringList definitions;
    QStringList constraints;
    QStringList key;
    QStringList comments{commentOn(u"TABLE"_s, postgresIdentifier(table), table)};
    for (const auto& [from, to] : listParts(tokens, open + 1, close)) {
        const qsizetype first = nextSolid(tokens, from, to);
        if (first >= to)
            continue;
        // The word after "primary" ("key") is skipped to reach the bracketed list. A table-level
        // key replaces any key already taken from a column.
        if (tokens[first].isWord("primary")) {
            const qsizetype list = nextSolid(tokens, nextSolid(tokens, first + 1, to) + 1, to);
            if (list < to && tokens[list].isSymbol("("))
                key = namesIn(tokens, list);
            continue;
        }
        // Table constraints are rewritten and placed after the row column.
        if (tokens[first].isWord("unique") || tokens[first].isWord("constraint") || tokens[first].isWord("check")
            || tokens[first].isWord("foreign")) {
            constraints.append(rewriter.text(first, to).trimmed());
            continue;
        }
        bool autoIncrement = false;
        bool inlineKey = false;
        definitions.append(columnDefinition(tokens, from, to, table, rewriter, comments, &autoIncrement, &inlineKey));
        // The first column that is inline-keyed or autoinc becomes the key only while no key is
        // known yet.
        if ((inlineKey || autoIncrement) && key.isEmpty())
            key = {tokens[first].value()};
    }
    const QString row = QString::fromLatin1(postgresRowColumn);
    // The row identity is always added as the last column and is the table's real primary key,
    // named table$row.
    definitions.append(row + u" bigint GENERATED BY DEFAULT AS IDENTITY"_s);
    definitions.append(u"CONSTRAINT "_s + postgresIdentifier(table + u"$row"_s) + u" PRIMARY KEY ("_s + row + u')');
    definitions += constraints;
    // The key: a unique index in which an empty part counts as one value, empty parts first.
    if (!key.isEmpty())
        comments.prepend(u"CREATE UNIQUE INDEX "_s + postgresIdentifier(table + u"$key"_s) + u" ON "_s
                         + postgresIdentifier(table) + u" ("_s + orderedList(key) + u") NULLS NOT DISTINCT"_s);
    // Anything after the closing bracket is rewritten and kept after the column list.
    return joinScript(u"CREATE TABLE "_s + postgresIdentifier(table) + u" ("_s + definitions.join(u", "_s) + u')'
                          + spaced(rewriter.text(close + 1, tokens.size())),
                      comments);
}

// create [unique] index: an index that is not unique ends with the row identity, so that an order
// with the row identity as its last part reads through it.
QString createIndex(const Tokens& tokens, qsizetype indexWord, bool unique, Rewriter& rewriter)
{
    const qsizetype nameAt = nextSolid(tokens, indexWord + 1);
    if (nameAt >= tokens.size() || !isName(tokens[nameAt]))
        throw EngineError(u"Falta o nome do índice na instrução: %1"_s.arg(joinText(tokens, 0, tokens.size())));
    const QString index = tokens[nameAt].value();
    const qsizetype onAt = nextSolid(tokens, nameAt + 1);
    if (onAt >= tokens.size() || !tokens[onAt].isWord("on"))
        throw EngineError(u"Falta a tabela do índice na instrução: %1"_s.arg(joinText(tokens, 0, tokens.size())));
    qsizetype afterTable = 0;
    const QString table = tableNameAt(tokens, nextSolid(tokens, onAt + 1), &afterTable);
    const qsizetype open = nextSolid(tokens, afterTable);
    if (open >= tokens.size() || !tokens[open].isSymbol("("))
        throw EngineError(
            u"Falta a lista de colunas do índice na instrução: %1"_s.arg(joinText(tokens, 0, tokens.size())));
    const qsizetype close = closingParen(tokens, open);
    QStringList parts;
    // The first solid token of each part is the column name. The rest (for example "desc") is
    // rewritten and kept.
    for (const auto& [from, to] : listParts(tokens, open + 1, close)) {
        const qsizetype at = nextSolid(tokens, from, to);
        if (at >= to)
            continue;
        // Empty values first, as the embedded engine orders them (last when descending).
        QString rest = spaced(rewriter.text(at + 1, to));
        // A part without a NULLS clause gets one: "a" gives "a NULLS FIRST" and "a desc" gives "a
        // desc NULLS LAST". The match is a case-insensitive substring test.
        if (!rest.contains(u"nulls"_s, Qt::CaseInsensitive))
            rest += rest.contains(u"desc"_s, Qt::CaseInsensitive) ? u" NULLS LAST"_s : u" NULLS FIRST"_s;
        parts.append(postgresIdentifier(tokens[at].value()) + rest);
    }
    // Only a non-unique index gets the row column, since adding it to a unique one would make
    // every row distinct.
    if (!unique)
        parts.append(QString::fromLatin1(postgresRowColumn));
    return joinScript((unique ? u"CREATE UNIQUE INDEX "_s : u"CREATE INDEX "_s) + postgresIdentifier(index) + u" ON "_s
                          + postgresIdentifier(table) + u" ("_s + parts.join(u", "_s) + u')',
                      {commentOn(u"INDEX"_s, postgresIdentifier(index), index)});
}

// alter table ... add [column] name type [, [add [column]] name type ...]; other changes as written.
QString alterTable(const Tokens& tokens, qsizetype tableAt, Rewriter& rewriter)
{
    qsizetype afterName = 0;
    const QString table = tableNameAt(tokens, tableAt, &afterName);
    const qsizetype addAt = nextSolid(tokens, afterName);
    // A change that is not an addition keeps everything after the name as written, only rewritten:
    // "alter table X drop y" gives ALTER TABLE "x" drop y.
    if (addAt >= tokens.size() || !tokens[addAt].isWord("add"))
        return u"ALTER TABLE "_s + postgresIdentifier(table) + rewriter.text(afterName, tokens.size());
    QStringList additions;
    QStringList comments;
    // The parts are split at outer commas, and each part may repeat "add" and "column" before the
    // column definition.
    for (auto [from, to] : listParts(tokens, addAt + 1, tokens.size())) {
        qsizetype at = nextSolid(tokens, from, to);
        if (at < to && tokens[at].isWord("add"))
            at = nextSolid(tokens, at + 1, to);
        if (at < to && tokens[at].isWord("column"))
            at = nextSolid(tokens, at + 1, to);
        if (at >= to)
            continue;
        bool autoIncrement = false;
        bool inlineKey = false;
        additions.append(u"ADD COLUMN "_s
                         + columnDefinition(tokens, at, to, table, rewriter, comments, &autoIncrement, &inlineKey));
    }
    return joinScript(u"ALTER TABLE "_s + postgresIdentifier(table) + u' ' + additions.join(u", "_s), comments);
}

} // namespace

TranslatedSql translateToPostgres(const QString& localSql)
{
    // The Rewriter is built over the whole statement, so aliases exist for every select whichever
    // branch below rewrites it.
    const Tokens tokens = tokenizeSql(localSql);
    TranslatedSql result;
    Rewriter rewriter(tokens, result.parameterNames);

    // These are the first three solid tokens. third is guarded, so a one-word statement does not
    // read past the end.
    const qsizetype first = nextSolid(tokens, 0);
    const qsizetype second = nextSolid(tokens, first + 1);
    const qsizetype third = second < tokens.size() ? nextSolid(tokens, second + 1) : tokens.size();
    auto wordAt = [&](qsizetype at, const char* word) { return at < tokens.size() && tokens[at].isWord(word); };

    if (wordAt(first, "create") && wordAt(second, "table"))
        result.sql = createTable(tokens, third, rewriter);
    else if (wordAt(first, "create") && wordAt(second, "index"))
        result.sql = createIndex(tokens, second, false, rewriter);
    else if (wordAt(first, "create") && wordAt(second, "unique") && wordAt(third, "index"))
        result.sql = createIndex(tokens, third, true, rewriter);
    else if (wordAt(first, "alter") && wordAt(second, "table"))
        result.sql = alterTable(tokens, third, rewriter);
    else if (wordAt(first, "pragma") && wordAt(second, "query_only")) {
        // The local engine's read-only switch: every later transaction of the session only reads.
        const QString value = joinText(tokens, third, tokens.size()).remove(u'=').trimmed().toLower();
        const bool on = value == u"on"_s || value == u"1"_s || value == u"true"_s || value == u"yes"_s;
        result.sql = u"SET default_transaction_read_only = "_s + (on ? u"on"_s : u"off"_s);
    } else
        result.sql = rewriter.text(0, tokens.size());
    return result;
}

} // namespace engine
