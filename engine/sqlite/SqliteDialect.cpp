// Translator from the local SQL dialect to SQLite.
#include "engine/sqlite/SqliteDialect.h"

#include "engine/EngineError.h"
#include "engine/SqlTokenizer.h"
#include "engine/TableInfo.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace engine {

namespace {

QString quoted(const QString& name)
{
    return u'"' + QString(name).replace(u"\""_s, u"\"\""_s) + u'"';
}

// Maps a local column type starting at tokens[i]; returns the SQLite text and sets end past it.
QString columnType(const QList<SqlToken>& tokens, qsizetype i, qsizetype* end)
{
    const SqlToken& type = tokens[i];
    *end = i + 1;
    const qsizetype open = nextSolid(tokens, i + 1);
    const bool hasArguments = open < tokens.size() && tokens[open].isSymbol("(");
    if (type.isWord("autoinc"))
        return u"INTEGER PRIMARY KEY AUTOINCREMENT"_s;
    if (type.isWord("blob") || type.isWord("bytes")) {
        int subtype = 0;
        if (hasArguments) {
            const qsizetype close = closingParen(tokens, open);
            const QStringList args = joinText(tokens, open + 1, close).split(u',');
            if (args.size() > 1)
                subtype = args[1].trimmed().toInt();
            *end = close + 1;
        }
        if (subtype == 1 || subtype == 3)
            return u"MEMO"_s;
        if (subtype == 5)
            return u"GRAPHIC"_s;
        return u"BLOB"_s;
    }
    if (type.isWord("money") || type.isWord("numeric") || type.isWord("decimal") || type.isWord("double")) {
        if (hasArguments)
            *end = closingParen(tokens, open) + 1;
        return u"FLOAT"_s;
    }
    if (hasArguments && (type.isWord("char") || type.isWord("varchar") || type.isWord("character"))) {
        const qsizetype close = closingParen(tokens, open);
        *end = close + 1;
        return u"CHAR("_s + joinText(tokens, open + 1, close).trimmed() + u") COLLATE NOCASE"_s;
    }
    return type.text.toUpper();
}

// SQLite lets a composite key hold any number of rows with an empty part, where the local engine
// counts an empty value as one value like any other. A unique index over the key with empty parts
// made equal (an empty blob, which no stored key value equals) refuses the second such row.
QString emptyKeyPartsIndex(const QList<SqlToken>& tokens, qsizetype first)
{
    const qsizetype kind = nextSolid(tokens, first + 1);
    const qsizetype table = nextSolid(tokens, kind + 1);
    if (table >= tokens.size() || !tokens[kind].isWord("table")) // a lone "create" is not a table
        return QString();
    const QString name = storedTableName(tokens[table].value());
    int depth = 0;
    for (qsizetype i = table + 1; i < tokens.size(); ++i) {
        if (tokens[i].isSymbol("("))
            ++depth;
        else if (tokens[i].isSymbol(")"))
            --depth;
        if (depth != 1 || !tokens[i].isWord("primary"))
            continue;
        const qsizetype key = nextSolid(tokens, i + 1);
        const qsizetype open = nextSolid(tokens, key + 1);
        if (key >= tokens.size() || !tokens[key].isWord("key") || open >= tokens.size() || !tokens[open].isSymbol("("))
            return QString();
        QStringList parts;
        for (QString column : joinText(tokens, open + 1, closingParen(tokens, open)).split(u',')) {
            column = column.trimmed();
            if (column.startsWith(u'"'))
                column = column.mid(1, column.size() - 2);
            parts.append(u"ifnull("_s + quoted(column) + u", x'')"_s);
        }
        return u"CREATE UNIQUE INDEX "_s + quoted(name + u"$key"_s) + u" ON "_s + quoted(name) + u" ("_s
               + parts.join(u", "_s) + u')';
    }
    return QString();
}

qsizetype previousSolid(const QList<SqlToken>& tokens, qsizetype from)
{
    while (from >= 0 && tokens[from].kind == SqlToken::Space)
        --from;
    return from;
}

bool isComparison(const SqlToken& token)
{
    for (const char* op : {"=", "<>", "!=", "<", ">", "<=", ">="})
        if (token.isSymbol(op))
            return true;
    return false;
}

QString mirrored(const QString& op)
{
    if (op == u"!=")
        return u"<>"_s;
    if (op == u"<")
        return u">"_s;
    if (op == u">")
        return u"<"_s;
    if (op == u"<=")
        return u">="_s;
    if (op == u">=")
        return u"<="_s;
    return op;
}

// A column compared with a marker bound to a moment. Moments are stored as text, and text written by
// others may take any form the reader accepts ("2026-12-13", "2026-12-13 00:00:00", with a T ...):
// the column is compared as the moment it names, in the canonical form the marker is bound in. Every
// form begins with its day, so the text alone decides a row of another day than the marker's: the
// bounds on the day keep the comparison on the column's index, and a range of whole days (from a
// day's first moment, up to a day's last) needs nothing more. Otherwise a row of another day is
// decided by a cheap comparison of its text and only a row of the marker's own day, or text that
// does not begin with a digit, is read as a moment. Those comparisons take the column as "+column",
// without its numeric affinity, which would have SQLite try to read the other side as a number on
// every row.
QString momentComparison(const QString& column, const QString& op, const QString& marker, MomentMarker kind)
{
    const QString day = u"substr("_s + marker + u", 1, 10)"_s;
    const QString nextDay = u"date("_s + marker + u", '+1 day')"_s;
    const QString fromDay = column + u" >= "_s + day;
    const QString beforeNextDay = column + u" < "_s + nextDay;
    if (kind == MomentMarker::DayStart && op == u">=")
        return fromDay;
    if (kind == MomentMarker::DayStart && op == u"<")
        return column + u" < "_s + day;
    if (kind == MomentMarker::DayEnd && op == u"<=")
        return beforeNextDay;
    if (kind == MomentMarker::DayEnd && op == u">")
        return column + u" >= "_s + nextDay;
    const QString exact = u"strftime('%Y-%m-%d %H:%M:%f', "_s + column + u") "_s + op + u' ' + marker;
    const QString text = u'+' + column;
    if (op == u"=")
        return u'(' + fromDay + u" AND "_s + beforeNextDay + u" AND "_s + exact + u')';
    if (op == u">" || op == u">=") {
        const QString laterDay = u'(' + text + u" >= "_s + nextDay + u" AND "_s + text + u" < ':')"_s;
        return u'(' + fromDay + u" AND ("_s + laterDay + u" OR "_s + exact + u"))"_s;
    }
    if (op == u"<" || op == u"<=") {
        const QString earlierDay = u'(' + text + u" < "_s + day + u" AND "_s + text + u" >= '0')"_s;
        return u'(' + beforeNextDay + u" AND ("_s + earlierDay + u" OR "_s + exact + u"))"_s;
    }
    return exact;
}

// A comparison "column op marker" or "marker op column" whose marker is bound to a moment.
struct MomentComparison {
    qsizetype columnFirst = -1; // the column's tokens: name or table.name
    qsizetype columnLast = -1;
    qsizetype marker = -1;
    qsizetype end = -1; // the comparison's last token
    QString op;         // as if the column stood first
    MomentMarker kind = MomentMarker::Moment;
};

bool isName(const QList<SqlToken>& tokens, qsizetype i)
{
    return i >= 0 && i < tokens.size()
           && (tokens[i].kind == SqlToken::Identifier || tokens[i].kind == SqlToken::QuotedIdentifier);
}

// The comparisons whose marker is bound to a moment, by the index of their first token.
QHash<qsizetype, MomentComparison> momentComparisons(const QList<SqlToken>& tokens,
                                                     const QList<MomentMarker>& momentMarkers)
{
    QHash<qsizetype, MomentComparison> found;
    int markerNumber = 0;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind != SqlToken::Parameter)
            continue;
        const MomentMarker kind = momentMarkers.value(markerNumber++, MomentMarker::None);
        if (kind == MomentMarker::None)
            continue;
        MomentComparison c;
        c.marker = i;
        c.kind = kind;
        const qsizetype before = previousSolid(tokens, i - 1);
        const qsizetype after = nextSolid(tokens, i + 1);
        if (before >= 0 && isComparison(tokens[before]) && isName(tokens, previousSolid(tokens, before - 1))) {
            c.columnLast = previousSolid(tokens, before - 1);
            c.columnFirst = c.columnLast;
            if (tokens.value(c.columnLast - 1).isSymbol(".") && isName(tokens, c.columnLast - 2))
                c.columnFirst = c.columnLast - 2;
            c.op = tokens[before].text;
            c.end = i;
            found.insert(c.columnFirst, c);
        } else if (after < tokens.size() && isComparison(tokens[after])
                   && isName(tokens, nextSolid(tokens, after + 1))) {
            c.columnFirst = nextSolid(tokens, after + 1);
            c.columnLast = c.columnFirst;
            if (tokens.value(c.columnFirst + 1).isSymbol(".") && isName(tokens, c.columnFirst + 2))
                c.columnLast = c.columnFirst + 2;
            c.op = mirrored(tokens[after].text);
            c.end = c.columnLast;
            found.insert(i, c);
        }
    }
    return found;
}

} // namespace

TranslatedSql translateToSqlite(const QString& localSql, const QList<MomentMarker>& momentMarkers)
{
    QList<SqlToken> tokens = tokenizeSql(localSql);
    TranslatedSql result;
    const QHash<qsizetype, MomentComparison> moments = momentComparisons(tokens, momentMarkers);

    const qsizetype first = nextSolid(tokens, 0);
    const bool isDefinition =
        first < tokens.size() && (tokens[first].isWord("create") || tokens[first].isWord("alter"));
    const bool isSelect = first < tokens.size() && tokens[first].isWord("select");

    // Column types of create table / alter table ... add: the word after a column name.
    QList<bool> typePosition(tokens.size(), false);
    if (isDefinition) {
        int depth = 0;
        bool expectName = false;
        bool afterName = false;
        bool inAlterAdd = false;
        for (qsizetype i = 0; i < tokens.size(); ++i) {
            const SqlToken& t = tokens[i];
            if (t.kind == SqlToken::Space)
                continue;
            if (t.isSymbol("(")) {
                ++depth;
                expectName = depth == 1;
                afterName = false;
                continue;
            }
            if (t.isSymbol(")")) {
                --depth;
                continue;
            }
            if (t.isSymbol(",")) {
                expectName = depth == 1 || inAlterAdd;
                afterName = false;
                continue;
            }
            if (depth == 0 && (t.isWord("add") || t.isWord("column"))) {
                inAlterAdd = true;
                expectName = true;
                continue;
            }
            if ((depth == 1 || (inAlterAdd && depth == 0)) && expectName
                && (t.kind == SqlToken::Identifier || t.kind == SqlToken::QuotedIdentifier)) {
                if (t.isWord("primary") || t.isWord("unique") || t.isWord("constraint")) {
                    expectName = false;
                    continue;
                }
                expectName = false;
                afterName = true;
                continue;
            }
            if (afterName && t.kind == SqlToken::Identifier) {
                typePosition[i] = true;
                afterName = false;
            }
        }
    }

    QString out;
    int depth = 0;
    bool inSelectList = isSelect;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const SqlToken& t = tokens[i];
        if (t.isSymbol("("))
            ++depth;
        else if (t.isSymbol(")"))
            --depth;
        if (depth == 0 && t.isWord("from"))
            inSelectList = false;

        if (const auto moment = moments.constFind(i); moment != moments.cend()) {
            // Markers are numbered so that one can be named more than once.
            result.parameterNames.append(tokens[moment->marker].value());
            const QString marker = u'?' + QString::number(result.parameterNames.size());
            out += momentComparison(joinText(tokens, moment->columnFirst, moment->columnLast + 1), moment->op, marker,
                                    moment->kind);
            i = moment->end;
            continue;
        }
        if (typePosition[i]) {
            qsizetype end = i + 1;
            out += columnType(tokens, i, &end);
            i = end - 1;
            continue;
        }
        switch (t.kind) {
        case SqlToken::QuotedIdentifier: out += quoted(storedTableName(t.value())); break;
        case SqlToken::Parameter:
            result.parameterNames.append(t.value());
            out += u'?' + QString::number(result.parameterNames.size());
            break;
        case SqlToken::Identifier: {
            const qsizetype next = nextSolid(tokens, i + 1);
            const bool called = next < tokens.size() && tokens[next].isSymbol("(");
            if (!called && (t.isWord("true") || t.isWord("false"))) {
                out += t.isWord("true") ? u"1"_s : u"0"_s;
                break;
            }
            // name.DB written without quotes: the table name alone
            if (next + 1 < tokens.size() && tokens[next].isSymbol(".") && tokens[next + 1].isWord("db")) {
                out += t.text;
                i = next + 1;
                break;
            }
            if (inSelectList && depth == 0 && called && isAggregate(t)) {
                const qsizetype close = closingParen(tokens, next);
                const QString inner = joinText(tokens, next + 1, close).trimmed();
                QString call = t.text + joinText(tokens, i + 1, close + 1);
                const qsizetype after = nextSolid(tokens, close + 1);
                const bool named =
                    after < tokens.size()
                    && (tokens[after].kind == SqlToken::Identifier || tokens[after].kind == SqlToken::QuotedIdentifier)
                    && !tokens[after].isWord("from");
                out += call;
                if (!named)
                    out += u" AS "_s + quoted(t.text.toUpper() + u" OF "_s + inner);
                depth = 0;
                i = close;
                break;
            }
            out += t.text;
            break;
        }
        default: out += t.text;
        }
    }
    result.sql = out;
    if (first < tokens.size() && tokens[first].isWord("create"))
        if (const QString index = emptyKeyPartsIndex(tokens, first); !index.isEmpty())
            result.sql += u"; "_s + index;
    return result;
}

} // namespace engine
