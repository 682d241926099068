#pragma once
// SQL text read as the engine reads it, without running any of it: its
// tokens by the engine's own rules of what is white space, a comment, a
// name, a number, a string and an operator. The type guards rewrite table
// definitions with it, and the check of files from elsewhere reads their
// definitions with it; both must see the text exactly as the engine will.
// Whatever the engine would not read as a token makes the text unreadable.
//
// One level is read at a time, in one pass over its text: a group is one
// token, whose inside is read only when asked for (deeply nested text from
// elsewhere then costs no more than its length).

#include <QString>

#include <optional>
#include <vector>

namespace kalto::db::sql {

struct Token {
    enum Type {
        Name,      // a bare word: a name or a key word
        Quoted,    // a name in "", [] or ``
        String,    // a text in ''
        Number,
        Blob,      // x'...'
        Group,     // ( ... ), whole
        Operator,  // , ; . + - * / % & | ~ < > = and the engine's operators of two or three characters
    };
    int begin = 0;
    int end = 0;
    Type type = Operator;
};
using Tokens = std::vector<Token>;

// The tokens of s[from, to): comments and white space left out, quoted
// names, strings and parenthesised groups whole. Nullopt when the engine
// would not read the text as tokens (a quote or group left open, a
// character it refuses, a parameter).
std::optional<Tokens> tokenize(const QString& s, int from, int to);
inline std::optional<Tokens> tokenize(const QString& s) { return tokenize(s, 0, int(s.size())); }

// The tokens inside a group.
std::optional<Tokens> inside(const QString& s, const Token& group);
// The tokens inside a group, split at its commas (not those of groups within).
std::optional<std::vector<Tokens>> groupItems(const QString& s, const Token& group);

QString text(const QString& s, const Token& t);

// A token that may stand for a name: a bare word, a quoted name or a string.
bool isNameLike(const Token& t);
// The name as the engine reads it: quotes taken off, doubled quotes single.
QString unquoted(const QString& s, const Token& t);
// A bare word, compared without regard to case.
bool isWord(const QString& s, const Token& t, const char* word);
bool isOperator(const QString& s, const Token& t, const char* op);

// The tokens' texts, groups read through, joined by single blanks: two
// texts of the same tokens are spelled alike, whatever white space and
// comments they hold. Nullopt when a group within cannot be read.
std::optional<QString> spelling(const QString& s, const Tokens& tokens);

}  // namespace kalto::db::sql
