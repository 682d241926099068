/*
 * Cuts SQL text into tokens that hold only a type and positions, so text(), unquoted() and
 * isWord() must be given the same string the token came from. tokenize() walks its range once,
 * leaves quotes, groups, numbers and operators to the helpers, and steps over a whole group as one
 * token. inside(), groupItems() and spelling() go a level deeper by way of tokenize() on the range
 * between a group's parentheses. Text that cannot be read comes up from there as nullopt, without
 * a partial list.
 */
#include "platform/db/SqlText.h"

#include <QStringList>

namespace kalto::db::sql {

namespace {

// The engine's white space: no other character separates tokens.
bool isSpace(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r'; }
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool isHexDigit(QChar c) { return isDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }
bool isLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
// Every character past ASCII belongs to a name, as the engine reads UTF-8.
bool isNameStart(QChar c) { return isLetter(c) || c == u'_' || c.unicode() >= 0x80; }
bool isNameChar(QChar c) { return isNameStart(c) || isDigit(c) || c == u'$'; }

// Beyond the limit this gives the null character, which matches none of the tests here, so callers
// can look ahead without checking the range first.
QChar at(const QString& s, int i, int to) { return i < to ? s[i] : QChar(); }

// The end of a comment starting at i (it may run to the end of the text).
int commentEnd(const QString& s, int i, int to)
{
    if (s[i] == u'-') {
        const int end = int(s.indexOf(QLatin1Char('\n'), i));
        // The search runs over the whole text, so a line break at or past the limit counts as not
        // found. One inside the range belongs to the comment.
        return end < 0 || end >= to ? to : end + 1;
    }
    const int end = int(s.indexOf(QLatin1String("*/"), i + 2));
    return end < 0 || end + 2 > to ? to : end + 2;
}

bool startsComment(const QString& s, int i, int to)
{
    const QChar next = at(s, i + 1, to);
    return (s[i] == u'-' && next == u'-') || (s[i] == u'/' && next == u'*');
}

// The end of a quoted name or string starting at i; -1 when it never ends.
int quotedEnd(const QString& s, int i, int to)
{
    const QChar close = s[i] == u'[' ? QChar(u']') : s[i];
    for (int j = i + 1; j < to; ++j) {
        if (s[j] != close) continue;
        // Brackets have no doubling: "[a]]" ends at its first "]". In 'it''s' the quotes at 3 and
        // 4 are passed together and the one at 6 closes, so the end is 7.
        if (close != u']' && j + 1 < to && s[j + 1] == close) {
            ++j;  // a doubled quote stands for itself
            continue;
        }
        return j + 1;
    }
    return -1;
}

// The end of the parenthesised group starting at i; -1 when it never closes.
int groupEnd(const QString& s, int i, int to)
{
    int depth = 0;
    for (int j = i; j < to;) {
        const QChar c = s[j];
        // Parentheses within quotes or comments must not count, so both are stepped over whole; a
        // quote left open leaves the group open too.
        if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            j = quotedEnd(s, j, to);
            if (j < 0) return -1;
            continue;
        }
        if (startsComment(s, j, to)) {
            j = commentEnd(s, j, to);
            continue;
        }
        if (c == u'(') ++depth;
        else if (c == u')' && --depth == 0) return j + 1;
        ++j;
    }
    return -1;
}

// The end of a number starting at i, as the engine reads one; -1 when a
// name character follows it (the engine refuses "1abc").
int numberEnd(const QString& s, int i, int to)
{
    int j = i;
    if (s[j] == u'0' && (at(s, j + 1, to) == u'x' || at(s, j + 1, to) == u'X') && isHexDigit(at(s, j + 2, to))) {
        j += 2;
        while (j < to && isHexDigit(s[j])) ++j;
    } else {
        while (j < to && isDigit(s[j])) ++j;
        if (at(s, j, to) == u'.') {
            ++j;
            while (j < to && isDigit(s[j])) ++j;
        }
        // An exponent is taken only with a digit after its "e" or sign. In "1e+" it is not, and
        // the "e" left over is refused below as a name character.
        const QChar e = at(s, j, to);
        const QChar sign = at(s, j + 1, to);
        if ((e == u'e' || e == u'E') &&
            (isDigit(sign) || ((sign == u'+' || sign == u'-') && isDigit(at(s, j + 2, to))))) {
            j += 2;
            while (j < to && isDigit(s[j])) ++j;
        }
    }
    if (j < to && isNameChar(s[j])) return -1;
    return j;
}

// The length of the operator at i; 0 for a character the engine refuses.
int operatorLength(const QString& s, int i, int to)
{
    const QChar c = s[i];
    const QChar next = at(s, i + 1, to);
    switch (c.unicode()) {
    case u'-':
        if (next == u'>') return at(s, i + 2, to) == u'>' ? 3 : 2;
        return 1;
    case u'<':
        return next == u'=' || next == u'>' || next == u'<' ? 2 : 1;
    case u'>':
        return next == u'=' || next == u'>' ? 2 : 1;
    case u'=':
        return next == u'=' ? 2 : 1;
    case u'!':
        return next == u'=' ? 2 : 0;
    case u'|':
        return next == u'|' ? 2 : 1;
    case u',': case u';': case u'+': case u'*': case u'/': case u'%': case u'&': case u'~': case u'.':
        return 1;
    default:
        return 0;
    }
}

}  // namespace

// The order of the tests matters. Comments come before operators, which also hold "-" and "/";
// blobs come before names, since "x" may begin either; and numbers come before operators, so that
// ".5" is not read as a dot and a 5.
std::optional<Tokens> tokenize(const QString& s, int from, int to)
{
    Tokens tokens;
    for (int i = from; i < to;) {
        const QChar c = s[i];
        if (isSpace(c)) {
            ++i;
        } else if (startsComment(s, i, to)) {
            i = commentEnd(s, i, to);
        } else if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            const int end = quotedEnd(s, i, to);
            if (end < 0) return std::nullopt;
            tokens.push_back({i, end, c == u'\'' ? Token::String : Token::Quoted});
            i = end;
        } else if (c == u'(') {
            // Here a group only has to close. A character the engine refuses within it shows when
            // inside() reads it, so a successful result does not vouch for the insides of groups.
            const int end = groupEnd(s, i, to);
            if (end < 0) return std::nullopt;
            tokens.push_back({i, end, Token::Group});
            i = end;
        } else if ((c == u'x' || c == u'X') && at(s, i + 1, to) == u'\'') {
            // A blob: an even number of hex digits between the quotes.
            int j = i + 2;
            while (j < to && isHexDigit(s[j])) ++j;
            if (at(s, j, to) != u'\'' || (j - i - 2) % 2 != 0) return std::nullopt;
            tokens.push_back({i, j + 1, Token::Blob});
            i = j + 1;
        } else if (isNameStart(c)) {
            int end = i + 1;
            while (end < to && isNameChar(s[end])) ++end;
            tokens.push_back({i, end, Token::Name});
            i = end;
        } else if (isDigit(c) || (c == u'.' && isDigit(at(s, i + 1, to)))) {
            const int end = numberEnd(s, i, to);
            if (end < 0) return std::nullopt;
            tokens.push_back({i, end, Token::Number});
            i = end;
        } else {
            // A parameter (?, :name, @name, $name, #name), a lone ")" or "!",
            // or a character the engine refuses.
            const int length = operatorLength(s, i, to);
            if (length == 0) return std::nullopt;
            tokens.push_back({i, i + length, Token::Operator});
            i += length;
        }
    }
    return tokens;
}

std::optional<Tokens> inside(const QString& s, const Token& group)
{
    if (group.type != Token::Group) return std::nullopt;
    // The limits leave out the two parentheses, and positions still count from the start of s, so
    // edits can use them directly.
    return tokenize(s, group.begin + 1, group.end - 1);
}

std::optional<std::vector<Tokens>> groupItems(const QString& s, const Token& group)
{
    const std::optional<Tokens> tokens = inside(s, group);
    if (!tokens) return std::nullopt;
    // The list starts with one empty item, so "()" gives one item without tokens, and "(a,)" gives
    // two, the second empty. Callers must expect an empty item before taking its first token.
    std::vector<Tokens> items(1);
    for (const Token& t : *tokens) {
        if (t.type == Token::Operator && s[t.begin] == u',') items.emplace_back();
        else items.back().push_back(t);
    }
    return items;
}

QString text(const QString& s, const Token& t) { return s.mid(t.begin, t.end - t.begin); }

bool isNameLike(const Token& t) { return t.type == Token::Name || t.type == Token::Quoted || t.type == Token::String; }

QString unquoted(const QString& s, const Token& t)
{
    const QString whole = text(s, t);
    if (t.type != Token::Quoted && t.type != Token::String) return whole;
    if (whole.startsWith(u'[')) return whole.mid(1, whole.size() - 2);
    const QString quote = whole.left(1);
    // The outer quotes go first, so that they cannot pair with inner ones: a name written as four
    // double quotes becomes two and then one.
    return whole.mid(1, whole.size() - 2).replace(quote + quote, quote);
}

bool isWord(const QString& s, const Token& t, const char* word)
{
    return t.type == Token::Name && text(s, t).compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool isOperator(const QString& s, const Token& t, const char* op)
{
    return t.type == Token::Operator && text(s, t) == QLatin1String(op);
}

std::optional<QString> spelling(const QString& s, const Tokens& tokens)
{
    QStringList parts;
    for (const Token& t : tokens) {
        if (t.type != Token::Group) {
            parts << text(s, t);
            continue;
        }
        const std::optional<Tokens> within = inside(s, t);
        if (!within) return std::nullopt;
        const std::optional<QString> spelled = spelling(s, *within);
        if (!spelled) return std::nullopt;
        // A group read through gets its parentheses back, so "(a,b)" and "( a , b )" both give "(a
        // , b)".
        parts << QLatin1Char('(') + *spelled + QLatin1Char(')');
    }
    return parts.join(QLatin1Char(' '));
}

}  // namespace kalto::db::sql
