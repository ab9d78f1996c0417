// Filter parser and its SQL rendering.
#include "engine/Filter.h"

#include "engine/Backend.h"
#include "engine/EngineError.h"
#include "engine/Field.h"
#include "engine/SqlTokenizer.h"

using namespace Qt::StringLiterals;

namespace engine {

namespace {

// The parser works by recursive descent over the tokenizer's output, with precedence OR, then AND,
// then NOT or brackets, then a comparison "field op value". AND binds tighter, so "a=1 or b=2 and
// c=3" is a=1 OR (b=2 AND c=3).
class Parser {
public:
    Parser(const QString& text, const TableInfo& table) : m_text(text), m_table(table)
    {
        QList<SqlToken> all;
        try {
            all = tokenizeSql(text);
        } catch (const EngineError&) {
            // Any tokenizer error is reported as an unclosed quote.
            throw error(u"há uma plica por fechar"_s);
        }
        for (const SqlToken& token : std::as_const(all))
            m_tokens.append(token);
    }

    std::unique_ptr<FilterNode> parse()
    {
        skipSpace();
        // An empty or blank filter is an error. So is text left after a complete condition: "a=1
        // b=2" fails at b.
        if (atEnd())
            throw error(u"a condição está vazia"_s);
        auto node = parseOr();
        skipSpace();
        if (!atEnd())
            throw error(u"texto inesperado «%1»"_s.arg(m_tokens[m_pos].text));
        return node;
    }

private:
    EngineError error(const QString& reason) const
    {
        return EngineError(u"Filtro inválido em «%1»: %2.\nFiltro: %3"_s.arg(m_table.name, reason, m_text));
    }

    EngineError tooDeep() const
    {
        return error(u"a condição tem mais de %1 níveis de parêntesis ou NOT"_s.arg(MaxFilterDepth));
    }

    // Brackets and NOTs descend; the count is checked before the stack can run out.
    struct Descent {
        explicit Descent(Parser& parser) : m_parser(parser)
        {
            if (++m_parser.m_nesting > MaxFilterDepth)
                throw m_parser.tooDeep();
        }
        // The destructor restores the depth when a nested parse returns or unwinds, so sibling
        // brackets do not add up.
        ~Descent() { --m_parser.m_nesting; }
        Parser& m_parser;
    };

    bool atEnd() const { return m_pos >= m_tokens.size(); }
    // Space tokens stay in the list so parseValue can see where a value ends; peek and the parse
    // loops skip them.
    void skipSpace()
    {
        while (!atEnd() && m_tokens[m_pos].kind == SqlToken::Space)
            ++m_pos;
    }
    const SqlToken* peek()
    {
        skipSpace();
        return atEnd() ? nullptr : &m_tokens[m_pos];
    }

    std::unique_ptr<FilterNode> combine(FilterNode::Kind kind, std::unique_ptr<FilterNode> left,
                                        std::unique_ptr<FilterNode> right)
    {
        auto node = std::make_unique<FilterNode>();
        node->kind = kind;
        node->left = std::move(left);
        node->right = std::move(right);
        return node;
    }

    std::unique_ptr<FilterNode> parseOr()
    {
        auto node = parseAnd();
        while (const SqlToken* t = peek()) {
            if (!t->isWord("or"))
                break;
            ++m_pos;
            // Chains build left-leaning trees: a OR b OR c becomes Or(Or(a, b), c).
            node = combine(FilterNode::Or, std::move(node), parseAnd());
        }
        return node;
    }

    std::unique_ptr<FilterNode> parseAnd()
    {
        auto node = parseUnary();
        while (const SqlToken* t = peek()) {
            if (!t->isWord("and"))
                break;
            ++m_pos;
            node = combine(FilterNode::And, std::move(node), parseUnary());
        }
        return node;
    }

    std::unique_ptr<FilterNode> parseUnary()
    {
        const SqlToken* t = peek();
        if (!t)
            throw error(u"falta uma condição no fim"_s);
        if (t->isWord("not")) {
            ++m_pos;
            // Each NOT descends one level, so "not not a=1" uses two.
            Descent descent(*this);
            return combine(FilterNode::Not, parseUnary(), nullptr);
        }
        if (t->isSymbol("(")) {
            ++m_pos;
            Descent descent(*this);
            auto node = parseOr();
            const SqlToken* close = peek();
            if (!close || !close->isSymbol(")"))
                throw error(u"falta fechar um parêntesis"_s);
            ++m_pos;
            return node;
        }
        return parseComparison();
    }

    std::unique_ptr<FilterNode> parseComparison()
    {
        // The count covers the whole filter, not one bracket, which bounds the size of the tree.
        if (++m_terms > MaxFilterTerms)
            throw error(u"a condição tem mais de %1 comparações"_s.arg(MaxFilterTerms));
        const SqlToken* name = peek();
        if (!name || (name->kind != SqlToken::Identifier && name->kind != SqlToken::QuotedIdentifier))
            throw error(u"esperava-se o nome de um campo em vez de «%1»"_s.arg(name ? name->text : QString()));
        // The lookup uses the token's value, so a quoted identifier is found by its unquoted name;
        // a negative index means no such column.
        const int column = m_table.columnIndex(name->value());
        if (column < 0)
            throw error(u"o campo «%1» não existe"_s.arg(name->value()));
        ++m_pos;
        const ColumnInfo& info = m_table.columns[column];
        if (isBlobType(info.type))
            throw error(u"o campo «%1» (%2) não pode ser usado num filtro"_s.arg(info.name, fieldTypeName(info.type)));

        const SqlToken* op = peek();
        static const char* operators[] = {"=", "<>", "!=", "<", ">", "<=", ">="};
        bool known = false;
        for (const char* candidate : operators)
            known = known || (op && op->isSymbol(candidate));
        if (!known)
            throw error(u"esperava-se um operador de comparação depois de «%1»"_s.arg(info.name));
        auto node = std::make_unique<FilterNode>();
        node->column = info.name;
        node->type = info.type;
        // "!=" becomes "<>", so rendering has one inequality form. The column keeps the table's
        // spelling of its name, not the filter's.
        node->op = op->text == u"!=" ? u"<>"_s : op->text;
        ++m_pos;
        node->value = parseValue(info);
        return node;
    }

    // A quoted text, a number, an unquoted date (12-12-2026, 12/12/2026) or NULL, fitted to the column.
    QVariant parseValue(const ColumnInfo& column)
    {
        const SqlToken* t = peek();
        if (!t)
            throw error(u"falta o valor a comparar com «%1»"_s.arg(column.name));
        QString text;
        // A string whose value contains a single quote is refused.
        if (t->kind == SqlToken::String) {
            text = t->value();
            if (text.contains(u'\''))
                throw error(u"o valor de «%1» não pode conter plicas"_s.arg(column.name));
            ++m_pos;
        } else if (t->isWord("null")) {
            ++m_pos;
            return QVariant();
        } else if (t->kind == SqlToken::Number || t->isSymbol("-") || t->isSymbol("+")) {
            // digits with date separators and no blanks between them
            while (!atEnd()) {
                const SqlToken& part = m_tokens[m_pos];
                const bool separator =
                    part.isSymbol("/") || part.isSymbol("-") || part.isSymbol(".") || part.isSymbol("+");
                if (part.kind != SqlToken::Number && !separator)
                    break;
                text += part.text;
                ++m_pos;
            }
        } else {
            throw error(u"valor inválido «%1» para o campo «%2»"_s.arg(t->text, column.name));
        }
        // Too-long text for a String column is refused here, where a field write would cut it; the
        // length counts code units.
        if (column.type == FieldType::String && column.size > 0 && text.size() > column.size)
            throw error(u"o valor «%1» não cabe no campo «%2» (texto de %3)"_s.arg(text, column.name).arg(column.size));
        // The probe has no dataset and no slot, so the value is checked by parse, the same code
        // that parses text for a typed field.
        const Field probe(nullptr, -1, column.name, column.type, column.size);
        try {
            if (column.type == FieldType::String)
                return text;
            // Text columns keep the value as typed. For other types, any parse error is rethrown
            // as a filter error naming the value.
            return probe.parse(text);
        } catch (const EngineError&) {
            throw error(
                u"o valor «%1» não serve para o campo «%2» (%3)"_s.arg(text, column.name, fieldTypeName(column.type)));
        }
    }

    QString m_text;
    // The parser only references the table, so it must not outlive it; parseFilter uses it as a
    // temporary.
    const TableInfo& m_table;
    QList<SqlToken> m_tokens;
    qsizetype m_pos = 0;
    int m_nesting = 0;
    int m_terms = 0;
};

// Declared ahead because render and renderChain call each other.
void render(const FilterNode& node, const Backend& backend, BoundSql& out);

// A chain of one operator, "a OR b OR c", written flat: nested brackets would soon exceed the depth
// the database's parser allows.
void renderChain(const FilterNode& node, FilterNode::Kind kind, const Backend& backend, BoundSql& out)
{
    // A node of another kind ends the chain and renders on its own, bracketed if it is an And or
    // Or. And(Or(a, b), c) gives "((a OR b) AND c)".
    if (node.kind != kind) {
        render(node, backend, out);
        return;
    }
    renderChain(*node.left, kind, backend, out);
    out.sql += kind == FilterNode::And ? u" AND "_s : u" OR "_s;
    renderChain(*node.right, kind, backend, out);
}

void render(const FilterNode& node, const Backend& backend, BoundSql& out)
{
    switch (node.kind) {
    case FilterNode::And:
    case FilterNode::Or:
        out.sql += u'(';
        renderChain(node, node.kind, backend, out);
        out.sql += u')';
        return;
    case FilterNode::Not:
        // NOT brackets its operand with itself.
        out.sql += u"(NOT "_s;
        render(*node.left, backend, out);
        out.sql += u')';
        return;
    case FilterNode::Comparison: break;
    }
    const QString column = backend.quoteIdentifier(node.column);
    if (node.value.isNull()) {
        // Only "<>" gives IS NOT NULL; "=" and every other operator, < and > included, give IS
        // NULL, and no parameter is bound.
        out.sql += column + (node.op == u"<>" ? u" IS NOT NULL"_s : u" IS NULL"_s);
        return;
    }
    out.sql += column;
    if (node.type == FieldType::String)
        out.sql += backend.textCollation();
    out.sql += u' ' + node.op + u" ?"_s;
    // The value goes in as a "?" parameter, encoded as stored values are, and never becomes part
    // of the SQL text. Bindings are appended left to right, in the same order as their
    // placeholders.
    out.binds.append(backend.encode(node.value, node.type));
}

} // namespace

std::unique_ptr<FilterNode> parseFilter(const QString& text, const TableInfo& table)
{
    // The parser lives only for this call, so the table reference it holds cannot dangle.
    return Parser(text, table).parse();
}

BoundSql compileFilter(const QString& text, const TableInfo& table, const Backend& backend)
{
    BoundSql out;
    // Parsing finishes, or throws, before any SQL is written, so a bad filter gives no partial
    // output.
    render(*parseFilter(text, table), backend, out);
    return out;
}

} // namespace engine
