// Small routines several windows share: the unused-phrase text, the product information of a
// food with its more general codes, and the word at the caret for the lexicon look-up.
#pragma once

#include <QString>
#include <functional>

namespace dao {
class Database;
}

namespace lexicon {

// s, or "<unbenutzt>" (the interface language's text) when s is empty.
QString UnusedIfEmpty(const QString &s);
// "" when s is the unused text in any letter case; else s unchanged.
QString EmptyIfUnused(const QString &s);

// The product information of the food code or of the nearest more general code (characters
// 7, 6-7, 5-7 and 4-7 set to "0"); "" when none has one. The code is bound, never quoted
// into the query; a code shorter than 7 characters is asked as it is only.
QString GetBLSProductInfo(dao::Database &db, QString code);
// Same over a function that gives the information of one code ("" for none or no food).
QString GetBLSProductInfo(QString code, const std::function<QString(const QString &)> &infoOf);

// Whether c belongs to a word for the look-up: digits, A-Z, a-z and "ÄÖÜßäöüéàè".
bool IsLexWordChar(QChar c);
// The word around position caret (characters before the caret) in upper case, "ß" kept;
// "" when there is none. The caret between two words takes the word after it.
QString GetWordAtCaret(const QString &text, qsizetype caret);
// The look-up item's caption with word between its first double quote and a closing one.
QString LexiconWordCaption(const QString &caption, const QString &word);

} // namespace lexicon
