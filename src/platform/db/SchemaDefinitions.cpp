#include "platform/db/SchemaDefinitions.h"

#include "platform/db/SqlText.h"
#include "platform/db/TypeGuards.h"

#include <QSet>

#include <algorithm>
#include <initializer_list>

namespace kalto::db {

namespace {

using sql::Token;
using sql::Tokens;

// A guard of the program is a short condition; a longer CHECK is no guard
// and is not read through.
constexpr int kLongestGuard = 1000;

// What a column's definition holds beyond the program's kinds.
struct Findings {
    bool generated = false;
    bool check = false;
    bool calculatedDefault = false;
    bool other = false;
};

// Walks the tokens of one definition.
class Cursor {
public:
    Cursor(const QString& s, const Tokens& tokens) : m_s(s), m_t(tokens) {}
    bool atEnd() const { return m_i >= m_t.size(); }
    const Token* peek(size_t ahead = 0) const { return m_i + ahead < m_t.size() ? &m_t[m_i + ahead] : nullptr; }
    const Token* take()
    {
        const Token* t = peek();
        if (t) ++m_i;
        return t;
    }
    bool isWord(const char* word, size_t ahead = 0) const
    {
        const Token* t = peek(ahead);
        return t && sql::isWord(m_s, *t, word);
    }
    bool word(const char* word)
    {
        if (!isWord(word)) return false;
        ++m_i;
        return true;
    }
    // One of the words, taken when it is there.
    bool anyWord(std::initializer_list<const char*> words)
    {
        return std::any_of(words.begin(), words.end(), [&](const char* w) { return word(w); });
    }
    const Token* nameLike()
    {
        const Token* t = peek();
        if (!t || !sql::isNameLike(*t)) return nullptr;
        ++m_i;
        return t;
    }
    const Token* group()
    {
        const Token* t = peek();
        if (!t || t->type != Token::Group) return nullptr;
        ++m_i;
        return t;
    }
    size_t position() const { return m_i; }
    // The tokens from `from` up to where the cursor stands.
    Tokens since(size_t from) const { return Tokens(m_t.begin() + from, m_t.begin() + m_i); }

private:
    const QString& m_s;
    const Tokens& m_t;
    size_t m_i = 0;
};

// The words that end a column's type and start its constraints.
bool endsType(const QString& s, const Token& t)
{
    for (const char* w : {"CONSTRAINT", "PRIMARY", "NOT", "NULL", "UNIQUE", "CHECK", "DEFAULT", "COLLATE", "REFERENCES",
                          "GENERATED", "AS"})
        if (sql::isWord(s, t, w)) return true;
    return false;
}

bool isBuiltInCollation(const QString& name)
{
    return name.compare(QLatin1String("BINARY"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("NOCASE"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("RTRIM"), Qt::CaseInsensitive) == 0;
}

bool isSign(const QString& s, const Token& t) { return sql::isOperator(s, t, "+") || sql::isOperator(s, t, "-"); }

// A literal and nothing else: a number with or without its sign, a text,
// a blob, or a word (NULL, TRUE, CURRENT_DATE, or a bare word the engine
// takes as a text).
bool isLiteral(const QString& s, const Tokens& tokens)
{
    if (tokens.size() == 2) return isSign(s, tokens[0]) && tokens[1].type == Token::Number;
    if (tokens.size() != 1) return false;
    const Token& t = tokens.front();
    return t.type == Token::Number || t.type == Token::String || t.type == Token::Blob || t.type == Token::Name;
}

// A column's size in its type: "(n)" or "(n, m)", signed numbers.
bool isTypeSize(const QString& s, const Token& group)
{
    const auto items = sql::groupItems(s, group);
    if (!items || items->empty() || items->size() > 2) return false;
    return std::all_of(items->begin(), items->end(), [&](const Tokens& item) {
        return (item.size() == 1 && item.front().type == Token::Number) ||
               (item.size() == 2 && isSign(s, item[0]) && item[1].type == Token::Number);
    });
}

// Columns of a key, unique constraint or index: names, each with at most a
// collation of the engine's own and an order.
bool arePlainIndexedColumns(const QString& s, const Token& group)
{
    const auto items = sql::groupItems(s, group);
    if (!items || items->empty()) return false;
    for (const Tokens& item : *items) {
        Cursor c(s, item);
        if (!c.nameLike()) return false;
        if (c.word("COLLATE")) {
            const Token* name = c.nameLike();
            if (!name || !isBuiltInCollation(sql::unquoted(s, *name))) return false;
        }
        c.anyWord({"ASC", "DESC"});
        if (!c.atEnd()) return false;
    }
    return true;
}

// The names of a foreign key's columns.
bool areNames(const QString& s, const Token& group)
{
    const auto items = sql::groupItems(s, group);
    if (!items || items->empty()) return false;
    return std::all_of(items->begin(), items->end(),
                       [](const Tokens& item) { return item.size() == 1 && sql::isNameLike(item.front()); });
}

// What follows REFERENCES: the table, its columns, and the rules on delete
// and update, matching and deferring. False when anything else is there.
bool foreignKeyClause(const QString& s, Cursor& c)
{
    if (!c.nameLike()) return false;
    if (const Token* g = c.peek(); g && g->type == Token::Group) {
        if (!areNames(s, *g)) return false;
        c.take();
    }
    for (;;) {
        if (c.word("ON")) {
            if (!c.anyWord({"DELETE", "UPDATE"})) return false;
            if (c.word("SET")) {
                if (!c.anyWord({"NULL", "DEFAULT"})) return false;
            } else if (c.word("NO")) {
                if (!c.word("ACTION")) return false;
            } else if (!c.anyWord({"CASCADE", "RESTRICT"})) {
                return false;
            }
        } else if (c.word("MATCH")) {
            if (!c.nameLike()) return false;
        } else if (c.isWord("DEFERRABLE") || (c.isWord("NOT") && c.isWord("DEFERRABLE", 1))) {
            c.word("NOT");
            c.word("DEFERRABLE");
            if (c.word("INITIALLY") && !c.anyWord({"DEFERRED", "IMMEDIATE"})) return false;
        } else {
            return true;
        }
    }
}

// A conflict rule (ON CONFLICT REPLACE deletes rows a write meets): the
// program writes none.
bool conflictRuleFollows(const Cursor& c) { return c.isWord("ON"); }

// The guards the program writes, and wrote, on a column: each clause
// "CONSTRAINT name CHECK(...)" as spelled.
QSet<QString> guardSpellings(const FieldInfo& field)
{
    QSet<QString> spellings;
    for (const QString& clauses : {guards::columnConstraints(field), guards::earlierBuildConstraints(field)}) {
        const auto tokens = sql::tokenize(clauses);
        if (!tokens) continue;
        for (size_t i = 0; i + 4 <= tokens->size(); i += 4)
            if (const auto spelled = sql::spelling(clauses, Tokens(tokens->begin() + i, tokens->begin() + i + 4)))
                spellings.insert(*spelled);
    }
    return spellings;
}

// The definition of a column after its name; `field` as the engine read it.
Findings readColumn(const QString& s, Cursor& c, const FieldInfo& field)
{
    Findings found;
    // The type: words, then at most a size.
    bool typed = false;
    while (const Token* t = c.peek()) {
        if (!sql::isNameLike(*t) || endsType(s, *t)) break;
        c.take();
        typed = true;
    }
    if (const Token* g = c.peek(); typed && g && g->type == Token::Group) {
        if (!isTypeSize(s, *g)) found.other = true;
        c.take();
    }
    std::optional<QSet<QString>> guards;
    while (!c.atEnd() && !found.other && !found.generated) {
        const size_t named = c.position();
        if (c.word("CONSTRAINT") && !c.nameLike()) {
            found.other = true;
            break;
        }
        const bool hasName = c.position() != named;
        if (c.word("PRIMARY")) {
            if (!c.word("KEY")) found.other = true;
            c.anyWord({"ASC", "DESC"});
            if (conflictRuleFollows(c)) found.other = true;
            c.word("AUTOINCREMENT");
        } else if (c.word("NOT")) {
            if (!c.word("NULL") || conflictRuleFollows(c)) found.other = true;
        } else if (c.word("NULL")) {
            if (conflictRuleFollows(c)) found.other = true;
        } else if (c.word("UNIQUE")) {
            if (conflictRuleFollows(c)) found.other = true;
        } else if (c.word("CHECK")) {
            const Token* g = c.group();
            if (!g) {
                found.other = true;
                break;
            }
            bool guard = false;
            if (hasName && g->end - g->begin <= kLongestGuard) {
                if (!guards) guards = guardSpellings(field);
                const auto spelled = sql::spelling(s, c.since(named));
                guard = spelled && guards->contains(*spelled);
            }
            if (!guard) found.check = true;
        } else if (c.word("DEFAULT")) {
            const Token* t = c.take();
            if (!t) {
                found.other = true;
            } else if (t->type == Token::Group) {
                const auto within = sql::inside(s, *t);
                if (!within || !isLiteral(s, *within)) found.calculatedDefault = true;
            } else if (isSign(s, *t)) {
                const Token* n = c.take();
                if (!n || n->type != Token::Number) found.calculatedDefault = true;
            } else if (!isLiteral(s, {*t})) {
                found.calculatedDefault = true;
            }
        } else if (c.word("COLLATE")) {
            const Token* name = c.nameLike();
            if (!name || !isBuiltInCollation(sql::unquoted(s, *name))) found.other = true;
        } else if (c.word("REFERENCES")) {
            if (!foreignKeyClause(s, c)) found.other = true;
        } else if (c.word("GENERATED") || c.word("AS")) {
            found.generated = true;
        } else {
            found.other = true;
        }
    }
    return found;
}

// A table constraint: a key, a unique rule or a foreign key over plain
// columns. A CHECK sets `check`; false for anything else.
bool readTableConstraint(const QString& s, Cursor& c, bool& check)
{
    if (c.word("CONSTRAINT") && !c.nameLike()) return false;
    if (c.word("PRIMARY")) {
        if (!c.word("KEY")) return false;
        const Token* g = c.group();
        if (!g || !arePlainIndexedColumns(s, *g) || conflictRuleFollows(c)) return false;
    } else if (c.word("UNIQUE")) {
        const Token* g = c.group();
        if (!g || !arePlainIndexedColumns(s, *g) || conflictRuleFollows(c)) return false;
    } else if (c.word("CHECK")) {
        if (!c.group()) return false;
        check = true;
    } else if (c.word("FOREIGN")) {
        if (!c.word("KEY")) return false;
        const Token* g = c.group();
        if (!g || !areNames(s, *g) || !c.word("REFERENCES") || !foreignKeyClause(s, c)) return false;
    } else {
        return false;
    }
    return c.atEnd();
}

bool startsTableConstraint(const QString& s, const Token& t)
{
    for (const char* w : {"CONSTRAINT", "PRIMARY", "UNIQUE", "CHECK", "FOREIGN"})
        if (sql::isWord(s, t, w)) return true;
    return false;
}

// "CREATE TABLE [IF NOT EXISTS] [schema.]name", and the same of "CREATE
// [UNIQUE] INDEX" and "CREATE VIEW": the head of a definition, before its
// parenthesis, ON or AS. The engine makes what the text says, whatever the
// catalogue's row is called: the name must be the row's.
enum class Made { Table, Index, View };
bool readHead(const QString& s, Cursor& c, Made made, const QString& name)
{
    if (!c.word("CREATE")) return false;
    if (made == Made::Index) c.word("UNIQUE");
    if (!c.word(made == Made::Table ? "TABLE" : made == Made::Index ? "INDEX" : "VIEW")) return false;
    if (c.word("IF") && !(c.word("NOT") && c.word("EXISTS"))) return false;
    const Token* named = c.nameLike();
    if (!named) return false;
    if (const Token* dot = c.peek(); dot && sql::isOperator(s, *dot, ".")) {
        c.take();
        named = c.nameLike();
        if (!named) return false;
    }
    return sql::unquoted(s, *named).compare(name, Qt::CaseInsensitive) == 0;
}

// A condition of a partial index: a column compared with a literal, or
// tested for Null; several joined by AND.
bool isPlainCondition(const QString& s, Cursor& c)
{
    const auto literal = [&] {
        if (c.word("NULL")) return true;
        const Token* t = c.take();
        if (!t) return false;
        if (isSign(s, *t)) t = c.take();
        return t && (t->type == Token::Number || t->type == Token::String);
    };
    do {
        if (!c.nameLike()) return false;
        if (c.word("IS")) {
            c.word("NOT");
            if (!literal()) return false;
        } else if (c.word("NOT")) {
            if (!c.word("NULL")) return false;
        } else if (c.anyWord({"NOTNULL", "ISNULL"})) {
        } else {
            static const char* const kComparisons[] = {"=", "==", "<>", "!=", "<", "<=", ">", ">="};
            const Token* op = c.take();
            if (!op || std::none_of(std::begin(kComparisons), std::end(kComparisons),
                                    [&](const char* o) { return sql::isOperator(s, *op, o); }))
                return false;
            if (!literal()) return false;
        }
    } while (c.word("AND"));
    return c.atEnd();
}

}  // namespace

QStringList ForeignInTableDefinition(const QString& table, const QString& createSql,
                                     const std::vector<EngineColumn>& columns)
{
    const QStringList unreadable{QStringLiteral("a table definition %1").arg(table)};
    const std::optional<Tokens> tokens = sql::tokenize(createSql);
    if (!tokens) return unreadable;
    const auto body = std::find_if(tokens->begin(), tokens->end(), [](const Token& t) { return t.type == Token::Group; });
    if (body == tokens->end()) return unreadable;
    const Tokens before(tokens->begin(), body);
    Cursor head(createSql, before);
    if (!readHead(createSql, head, Made::Table, table) || !head.atEnd()) return unreadable;
    // WITHOUT ROWID and STRICT: harmless on a table of the user's own; the
    // program's tables rest on their row numbers and plain types.
    const Tokens after(body + 1, tokens->end());
    Cursor options(createSql, after);
    while (!options.atEnd()) {
        if (IsProgramObjectName(table)) return unreadable;
        if (options.word("WITHOUT")) {
            if (!options.word("ROWID")) return unreadable;
        } else if (!options.word("STRICT")) {
            return unreadable;
        }
        if (const Token* comma = options.peek(); comma && sql::isOperator(createSql, *comma, ",")) options.take();
    }

    const std::optional<std::vector<Tokens>> items = sql::groupItems(createSql, *body);
    if (!items) return unreadable;
    QStringList generated, defaults, others;
    bool check = false;
    bool tableOther = false;
    size_t column = 0;
    for (const Tokens& item : *items) {
        if (item.empty()) return unreadable;
        Cursor c(createSql, item);
        if (startsTableConstraint(createSql, item.front())) {
            if (!readTableConstraint(createSql, c, check)) tableOther = true;
            continue;
        }
        // Each column as the engine read it, in its order.
        if (column >= columns.size()) return unreadable;
        const EngineColumn& engine = columns[column++];
        const Token* name = c.nameLike();
        if (!name || sql::unquoted(createSql, *name) != engine.field.name) return unreadable;
        Findings found = readColumn(createSql, c, engine.field);
        if (engine.hidden == 2 || engine.hidden == 3) found.generated = true;
        if (!engine.defaultText.isEmpty()) {
            const auto dflt = sql::tokenize(engine.defaultText);
            if (!dflt || !isLiteral(engine.defaultText, *dflt)) found.calculatedDefault = true;
        }
        const QString named = QStringLiteral("%1.%2").arg(table, engine.field.name);
        if (found.generated) generated << QStringLiteral("a generated column %1").arg(named);
        if (found.calculatedDefault) defaults << QStringLiteral("a calculated default %1").arg(named);
        if (found.other) others << QStringLiteral("a column definition %1").arg(named);
        check = check || found.check;
    }
    if (column != columns.size()) return unreadable;
    QStringList foreign = generated;
    if (check) foreign << QStringLiteral("a CHECK constraint on %1").arg(table);
    foreign << defaults << others;
    if (tableOther) foreign << unreadable;
    return foreign;
}

QStringList ForeignInIndexDefinition(const QString& index, const QString& createSql, bool engineSawExpression)
{
    const QStringList foreign{QStringLiteral("an index %1").arg(index)};
    if (engineSawExpression) return foreign;
    const std::optional<Tokens> tokens = sql::tokenize(createSql);
    if (!tokens) return foreign;
    Cursor h(createSql, *tokens);
    if (!readHead(createSql, h, Made::Index, index) || !h.word("ON") || !h.nameLike()) return foreign;
    const Token* columns = h.group();
    if (!columns || !arePlainIndexedColumns(createSql, *columns)) return foreign;
    if (h.atEnd()) return {};
    if (!h.word("WHERE") || !isPlainCondition(createSql, h)) return foreign;
    return {};
}

bool IsViewDefinitionOf(const QString& view, const QString& createSql)
{
    // Only the head is read: the query itself runs when something reads the view.
    const std::optional<Tokens> tokens = sql::tokenize(createSql);
    if (!tokens) return false;
    Cursor c(createSql, *tokens);
    return readHead(createSql, c, Made::View, view);
}

bool IsEngineTable(const QString& name, const QString& createSql)
{
    static const QStringList kEngineTables = {
        QStringLiteral("CREATE TABLE sqlite_sequence(name,seq)"),
        QStringLiteral("CREATE TABLE sqlite_stat1(tbl,idx,stat)"),
        QStringLiteral("CREATE TABLE sqlite_stat4(tbl,idx,neq,nlt,ndlt,sample)"),
    };
    return kEngineTables.contains(createSql) && createSql.section(QLatin1Char('('), 0, 0).endsWith(name);
}

bool IsProgramObjectName(const QString& name)
{
    // The families of the program's names: its tables and links, its work
    // and staging tables, the older releases' tables it links, its saved queries.
    static const char* const kFamilies[] = {"tbl", "tmp", "usys", "attach", "entry", "qry", "sqlite_"};
    // Saved queries named otherwise (the merge, validation and reports
    // re-create them by these names, dropping what holds the name).
    static const QStringList kSavedQueries = {
        QStringLiteral("Project1qry"),    QStringLiteral("Project2qry"),         QStringLiteral("JustTreeShrubSppQry"),
        QStringLiteral("JustHerbSppQry"), QStringLiteral("JustMossSppQry"),      QStringLiteral("MyUnionQry"),
        QStringLiteral("PreEUsite"),      QStringLiteral("CWDsummary"),          QStringLiteral("UnionEU"),
        QStringLiteral("PreVegQry"),      QStringLiteral("Myqry"),               QStringLiteral("ProjectManager"),
    };
    for (const char* family : kFamilies)
        if (name.startsWith(QLatin1String(family), Qt::CaseInsensitive)) return true;
    return kSavedQueries.contains(name, Qt::CaseInsensitive);
}

}  // namespace kalto::db
