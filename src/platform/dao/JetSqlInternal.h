// Internals of the Jet SQL translator, shared by its lexer, translator, date rewrite and
// criteria files only.
#pragma once

#include "platform/dao/JetSql.h"

#include <QString>
#include <vector>

namespace dao::jet {

// Lexer: Jet text into tokens.
enum class T { Word, Ident, Str, Date, Num, Op, LParen, RParen, Comma, Dot, Star, Semi };

struct Tok {
    T kind;
    QString text; // Word/Ident: name; Str: contents; Date: ISO text; Num/Op: as written
};

[[noreturn]] void syntaxError(const QString &sql);
// Throws 3075 on unreadable text (unclosed literal or bracket, unbalanced parentheses).
std::vector<Tok> lex(const QString &sql);
// The literal quoted by sql[i], the quote doubled inside: the index of its closing quote (text =
// the contents when given), or -1 when it is not closed.
qsizetype quotedEnd(const QString &sql, qsizetype i, QString *text);
// End of the number starting at sql[i]: digits, a fraction, an exponent with digits; integer
// tells whether it had neither.
qsizetype numberEnd(const QString &sql, qsizetype i, bool *integer);

// Tokens of the SQLite text.
enum class O { Kw, Ident, Lit, Num, Op, LParen, RParen, Comma, Dot, Star, Func };

struct Out {
    O kind;
    QString text; // Ident: unquoted name; otherwise SQL text
};

std::vector<Out> slice(const std::vector<Out> &o, size_t a, size_t b);
void append(std::vector<Out> &dst, const std::vector<Out> &src);

bool isArith(const Out &t);
bool isCompare(const Out &t);
// End (exclusive) of the operand starting at i, or i when there is none.
size_t operandForward(const std::vector<Out> &o, size_t i);
// Start of the operand ending just before e, or e when there is none.
size_t operandBackward(const std::vector<Out> &o, size_t e);

// Day numbers compared with or assigned to a date column become ISO dates; number + date
// runs on the calendar.
void rewriteDates(std::vector<Out> &o, const DateColumnTest &isDate, bool server);

// Names of the SQL functions the layer registers on every connection for the translated text.
inline constexpr const char *kConcatFunction = "jet_concat"; // Jet's &: Null counts as ""
inline constexpr const char *kBoolFunction = "jet_bool"; // non-zero -> -1
inline constexpr const char *kCurrencyFunction = "jet_currency"; // four decimals

// A Jet LIKE pattern as an anchored regular expression (raises 93 when Jet cannot read it).
QString likePatternToRegex(const QString &pattern);

} // namespace dao::jet
