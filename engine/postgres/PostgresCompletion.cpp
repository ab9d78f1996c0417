// Completion of statements with what the server's catalog knows: columns of "*", insert column
// lists, the row identity returned, declared result types, the embedded engine's orders.
#include "engine/postgres/PostgresCompletion.h"

#include "engine/SqlTokenizer.h"
#include "engine/postgres/PostgresDialect.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace engine {

namespace {

using Tokens = QList<SqlToken>;

// Only plain and quoted identifiers count as names; keywords and symbols do not.
bool isName(const SqlToken& token)
{
    return token.kind == SqlToken::Identifier || token.kind == SqlToken::QuotedIdentifier;
}

// Tokenizes the statement once and records edits instead of rewriting as it goes. The edits are
// replacement text for single tokens, by index, plus one tail appended at the end. run rebuilds
// the text from these.
class Completer {
public:
    Completer(const QString& sql, const PostgresTableLookup& catalog) : m_tokens(tokenizeSql(sql)), m_catalog(catalog)
    {
    }

    // Only statements starting with INSERT or SELECT are examined. When nothing was edited, the
    // input comes back unchanged, whitespace included. Otherwise the tokens are joined with their
    // replacements, trimmed, and the appended tail added last.
    CompletedSql run(const QString& sql)
    {
        CompletedSql result;
        const qsizetype first = solid(0);
        if (m_tokens.value(first).isWord("insert"))
            completeInsert(first, result);
        else if (m_tokens.value(first).isWord("select"))
            completeSelect(first, result);
        if (m_replaced.isEmpty() && m_appended.isEmpty()) {
            result.sql = sql;
            return result;
        }
        for (qsizetype i = 0; i < m_tokens.size(); ++i)
            result.sql += m_replaced.contains(i) ? m_replaced.value(i) : m_tokens[i].text;
        result.sql = result.sql.trimmed() + m_appended;
        return result;
    }

private:
    struct Source {
        QString qualifier; // as written
        QString alias;     // its name, for "alias.*" and "alias.column"
        PostgresTable table;
    };

    // Index of the first non-space token at or after from; the token count when only spaces
    // remain.
    qsizetype solid(qsizetype from) const
    {
        while (from < m_tokens.size() && m_tokens[from].kind == SqlToken::Space)
            ++from;
        return from;
    }

    bool isWordAt(qsizetype at, std::initializer_list<const char*> words) const
    {
        if (at >= m_tokens.size())
            return false;
        for (const char* word : words)
            if (m_tokens[at].isWord(word))
                return true;
        return false;
    }

    // Handles only "INSERT INTO name" with a table the catalog knows; anything else is left as
    // written.
    void completeInsert(qsizetype first, CompletedSql& result)
    {
        const qsizetype into = solid(first + 1);
        const qsizetype tableAt = solid(into + 1);
        if (!m_tokens.value(into).isWord("into") || tableAt >= m_tokens.size() || !isName(m_tokens[tableAt]))
            return;
        const std::optional<PostgresTable> table = m_catalog(m_tokens[tableAt].value());
        if (!table)
            return;
        // When VALUES or SELECT follows the table directly, every stored column is listed after
        // the name. For example, "INSERT INTO t VALUES (1, 'a')" gets "t (id, name)". The row
        // identity is not among the stored columns, so the server fills it.
        if (isWordAt(solid(tableAt + 1), {"values", "select"})) {
            QStringList columns;
            for (const QString& column : table->storedColumns)
                columns.append(postgresIdentifier(column));
            m_replaced.insert(tableAt, m_tokens[tableAt].text + u" ("_s + columns.join(u", "_s) + u')');
        }
        // A RETURNING anywhere in the statement, even in a nested part, means none is added.
        for (const SqlToken& t : m_tokens)
            if (t.isWord("returning"))
                return;
        if (table->hasRowId) {
            m_appended = u" RETURNING "_s + QLatin1StringView(postgresRowColumn);
            result.returnsRowId = true;
        }
    }

    void completeSelect(qsizetype first, CompletedSql& result)
    {
        // The select list at the outer level, item by item, up to FROM.
        QList<QList<qsizetype>> items; // the solid tokens of each item
        qsizetype fromAt = -1;
        // Grouped means the rows have no single-table natural order, so no ORDER BY is appended.
        // DISTINCT, aggregates, clauses such as GROUP BY or UNION, and an existing ORDER BY all
        // set it.
        bool grouped = isWordAt(solid(first + 1), {"distinct"});
        int depth = 0;
        QList<qsizetype> item;
        for (qsizetype i = first + 1; i < m_tokens.size(); ++i) {
            const SqlToken& t = m_tokens[i];
            // A closing parenthesis lowers the depth before the separator test, and an opening one
            // raises it after. Both are therefore kept in the item at its outer depth.
            if (t.isSymbol(")"))
                --depth;
            if (depth == 0 && (t.isSymbol(",") || t.isWord("from"))) {
                items.append(item);
                item.clear();
                if (t.isWord("from")) {
                    fromAt = i;
                    break;
                }
                continue;
            }
            if (depth == 0 && t.kind == SqlToken::Identifier && m_tokens.value(solid(i + 1)).isSymbol("(")
                && isWordAt(i, {"sum", "count", "avg", "min", "max"}))
                grouped = true;
            if (t.isSymbol("("))
                ++depth;
            if (t.kind != SqlToken::Space)
                item.append(i);
        }
        if (fromAt < 0)
            return;
        // A leading DISTINCT or ALL is taken off the first item so "SELECT DISTINCT *" still reads
        // as a star.
        if (!items.isEmpty() && !items.first().isEmpty() && isWordAt(items.first().first(), {"distinct", "all"}))
            items.first().removeFirst();

        // Its sources: tables, perhaps with aliases; with a join or a subquery they stay unknown.
        qsizetype end = 0;
        const QList<Source> sources = readSources(solid(fromAt + 1), &end);
        if (!sources.isEmpty())
            expandAndDeclare(items, sources, result);

        // What follows: orders get the embedded engine's place for empty values.
        depth = 0;
        // Walks the rest of the statement from the end of the source list. Only outer-level words
        // count, so clauses inside subqueries are ignored.
        for (qsizetype i = end; i < m_tokens.size(); ++i) {
            if (m_tokens[i].isSymbol("("))
                ++depth;
            else if (m_tokens[i].isSymbol(")"))
                --depth;
            if (depth != 0)
                continue;
            if (isWordAt(i, {"group", "having", "limit", "offset", "union", "except", "intersect", "for"}))
                grouped = true;
            if (m_tokens[i].isWord("order") && isWordAt(solid(i + 1), {"by"})) {
                grouped = true;
                // Jumps to the last token of the order, so the loop resumes on the word that ended
                // it, such as LIMIT.
                i = placeEmptyValuesFirst(solid(i + 1) + 1);
            }
        }
        // Only a plain read of exactly one known table gets an appended order.
        if (grouped || sources.size() != 1)
            return;
        // Rows of one table read without an order: by row identity, as the embedded engine reads
        // them (an autoinc key is the row identity there).
        const Source& source = sources.first();
        QString natural;
        // The first AutoInc column wins, else the row identity. For a table (name, id AutoInc)
        // read as "FROM t x", the tail becomes " ORDER BY x.id".
        for (int c = 0; c < source.table.info.columns.size() && natural.isEmpty(); ++c)
            if (source.table.info.columns[c].type == FieldType::AutoInc)
                natural = postgresIdentifier(source.table.storedColumns[c]);
        if (natural.isEmpty() && source.table.hasRowId)
            natural = QString::fromLatin1(postgresRowColumn);
        if (!natural.isEmpty())
            m_appended = u" ORDER BY "_s + source.qualifier + u'.' + natural;
    }

    // Accepts only a comma-separated list of known tables, each with an optional alias, with or
    // without AS. A join, subquery, LATERAL or unknown table gives an empty list. On success, *end
    // is set to the token that ended the list.
    QList<Source> readSources(qsizetype i, qsizetype* end)
    {
        QList<Source> sources;
        auto endsList = [&](qsizetype at) {
            return at >= m_tokens.size() || m_tokens[at].isSymbol(")") || m_tokens[at].isSymbol(";")
                   || isWordAt(at, {"where", "group", "order", "having", "limit", "offset", "union", "except",
                                    "intersect", "for"});
        };
        for (;;) {
            if (i >= m_tokens.size() || !isName(m_tokens[i]) || m_tokens[i].isWord("lateral"))
                return {};
            const std::optional<PostgresTable> table = m_catalog(m_tokens[i].value());
            if (!table)
                return {};
            Source source{m_tokens[i].text, m_tokens[i].value(), *table};
            i = solid(i + 1);
            if (m_tokens.value(i).isWord("as"))
                i = solid(i + 1);
            // A join keyword is never taken as an alias. "FROM a JOIN b" therefore reaches the
            // comma test below and fails.
            if (!endsList(i) && isName(m_tokens[i])
                && !isWordAt(i, {"join", "natural", "inner", "left", "right", "full", "cross"})) {
                source.qualifier = m_tokens[i].text;
                source.alias = m_tokens[i].value();
                i = solid(i + 1);
            }
            sources.append(source);
            if (endsList(i)) {
                *end = i;
                return sources;
            }
            if (!m_tokens[i].isSymbol(","))
                return {};
            i = solid(i + 1);
        }
    }

    // Names are compared in their stored form, so the match follows the server's folding of
    // unquoted names.
    const Source* sourceNamed(const QList<Source>& sources, const QString& name) const
    {
        for (const Source& source : sources)
            if (postgresStoredName(source.alias) == postgresStoredName(name))
                return &source;
        return nullptr;
    }

    // Stars become the tables' columns; a column of a table keeps its declared type.
    void expandAndDeclare(const QList<QList<qsizetype>>& items, const QList<Source>& sources, CompletedSql& result)
    {
        // Each AutoInc column is declared as Integer. A stop on an empty or unknown item returns
        // before declaredColumns is set, while stars already expanded stay replaced.
        QList<DeclaredColumn> declared;
        auto declare = [&](const ColumnInfo& column) {
            declared.append({column.type == FieldType::AutoInc ? FieldType::Integer : column.type, column.size});
        };
        auto listOf = [&](const Source& source, bool qualified) {
            QStringList columns;
            for (int c = 0; c < source.table.info.columns.size(); ++c) {
                const ColumnInfo& column = source.table.info.columns[c];
                // Each column is written as its stored identifier AS its declared spelling, with
                // inner double quotes doubled. It is qualified only when several tables are read.
                columns.append((qualified ? source.qualifier + u'.' : QString())
                               + postgresIdentifier(source.table.storedColumns[c]) + u" AS \""_s
                               + QString(column.name).replace(u"\""_s, u"\"\""_s) + u'"');
                declare(column);
            }
            return columns.join(u", "_s);
        };
        for (const QList<qsizetype>& parts : items) {
            if (parts.isEmpty())
                return;
            const SqlToken& last = m_tokens[parts.last()];
            if (last.isSymbol("*")) {
                QString expansion;
                // A lone "*" expands every source; "alias.*" expands only the matching source.
                if (parts.size() == 1) {
                    QStringList all;
                    for (const Source& source : sources)
                        all.append(listOf(source, sources.size() > 1));
                    expansion = all.join(u", "_s);
                } else if (parts.size() == 3 && isName(m_tokens[parts[0]]) && m_tokens[parts[1]].isSymbol(".")) {
                    if (const Source* source = sourceNamed(sources, m_tokens[parts[0]].value()))
                        expansion = listOf(*source, true);
                }
                if (expansion.isEmpty())
                    return; // a star of something unknown: the server's own names and types
                m_replaced.insert(parts.first(), expansion);
                // The other tokens of the star item, spaces between them included, are blanked so
                // only the expansion remains.
                for (qsizetype k = parts.first() + 1; k <= parts.last(); ++k)
                    m_replaced.insert(k, QString());
                continue;
            }
            declared.append(declaredColumn(parts, sources));
        }
        result.declaredColumns = declared;
    }

    // "column", "table.column", each perhaps with an alias: the table's declared type.
    DeclaredColumn declaredColumn(const QList<qsizetype>& parts, const QList<Source>& sources) const
    {
        // A trailing "AS alias" is ignored. An alias given without AS leaves two parts, so the
        // item's type stays undeclared.
        qsizetype length = parts.size();
        if (length >= 3 && m_tokens[parts[length - 2]].isWord("as"))
            length -= 2;
        QString qualifier;
        QString column;
        if (length == 1 && isName(m_tokens[parts[0]]))
            column = m_tokens[parts[0]].value();
        else if (length == 3 && isName(m_tokens[parts[0]]) && m_tokens[parts[1]].isSymbol(".")
                 && isName(m_tokens[parts[2]])) {
            qualifier = m_tokens[parts[0]].value();
            column = m_tokens[parts[2]].value();
        } else
            return {};
        // An unqualified column takes the type from the first source that has it.
        for (const Source& source : sources) {
            if (!qualifier.isEmpty() && postgresStoredName(source.alias) != postgresStoredName(qualifier))
                continue;
            for (int c = 0; c < source.table.storedColumns.size(); ++c)
                if (source.table.storedColumns[c] == postgresStoredName(column)) {
                    const ColumnInfo& info = source.table.info.columns[c];
                    return {info.type == FieldType::AutoInc ? FieldType::Integer : info.type, info.size};
                }
        }
        return {};
    }

    // The items of an order from at: empty values first when ascending, last when descending, as
    // the embedded engine orders them (the row identity, never empty, as it is). Returns where the
    // order ends.
    qsizetype placeEmptyValuesFirst(qsizetype at)
    {
        // Each outer-level item gets NULLS FIRST, or NULLS LAST after DESC, added after its last
        // non-space token. This does not happen if the item already says NULLS or ends with the
        // row identity. Example: "name DESC, id" becomes "name DESC NULLS LAST, id NULLS FIRST".
        int depth = 0;
        qsizetype lastSolid = -1;
        bool descending = false;
        bool placed = false;
        auto closeItem = [&] {
            // The row identity is never empty, and the indexes end with it in its plain order.
            if (lastSolid >= 0 && !placed && m_tokens[lastSolid].value() != QLatin1StringView(postgresRowColumn))
                m_replaced.insert(lastSolid,
                                  m_tokens[lastSolid].text + (descending ? u" NULLS LAST"_s : u" NULLS FIRST"_s));
            lastSolid = -1;
            descending = false;
            placed = false;
        };
        qsizetype i = at;
        for (; i < m_tokens.size(); ++i) {
            const SqlToken& t = m_tokens[i];
            if (t.isSymbol("("))
                ++depth;
            else if (t.isSymbol(")") && --depth < 0)
                break;
            if (depth == 0
                && (isWordAt(i, {"limit", "offset", "for", "union", "except", "intersect"}) || t.isSymbol(";")))
                break;
            if (depth == 0 && t.isSymbol(",")) {
                closeItem();
                continue;
            }
            if (t.kind == SqlToken::Space)
                continue;
            if (depth == 0 && t.isWord("desc"))
                descending = true;
            if (depth == 0 && t.isWord("nulls"))
                placed = true;
            lastSolid = i;
        }
        closeItem();
        // One before the stopping token, so the caller's increment lands on it and still sees
        // LIMIT, UNION and the like.
        return i - 1;
    }

    Tokens m_tokens;
    // Held by reference: the lookup must outlive the Completer, as it does in completeWithCatalog.
    const PostgresTableLookup& m_catalog;
    QHash<qsizetype, QString> m_replaced; // token index -> text
    QString m_appended;
};

} // namespace

// Builds a Completer for one statement and completes it in a single pass.
CompletedSql completeWithCatalog(const QString& nativeSql, const PostgresTableLookup& catalog)
{
    return Completer(nativeSql, catalog).run(nativeSql);
}

} // namespace engine
