// Food names and ingredient texts as words, the way the food lookup and the food search compare
// them: letter case, accents and umlaut spellings folded ("Crème" = "creme", "Möhren" =
// "moehren", "Soße" = "sosse"), split at blanks and punctuation. A hyphen joins the parts of a
// compound ("Eier-Frischteigwaren" is one word), so a word never matches the start of another.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <initializer_list>

namespace nutrition {

// Letters, digits, the hyphen and combining marks: what words are made of.
bool IsFoodWordCharacterSlow(QChar c);
inline bool IsFoodWordCharacter(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')
            || u == u'-';
    return IsFoodWordCharacterSlow(c);
}

// The text folded: lower case, accents dropped, ä/ö/ü as ae/oe/ue, ß as ss. Other characters
// stay, so wildcards and punctuation keep their place.
QString FoldFoodText(QStringView text);

// The folded words of a text, in order.
QStringList FoodWords(QStringView text);

// The folded words joined by one blank: texts with the same key hold the same words.
QString FoodWordKey(QStringView text);
// Appends the key of text to key; with firstWordOnly only the first word.
void AppendFoodWordKey(QString &key, QStringView text, bool firstWordOnly = false);
// The same into a buffer of at least FoodWordKeyRoom(text) characters the caller reuses;
// returns the length written. With a limit of 0 or more the writing stops once the key is
// longer than limit, returning limit + 1: no key that long can be found (the buffer then needs
// room for limit + 3 characters only).
qsizetype WriteFoodWordKey(
    char16_t *out, QStringView text, bool firstWordOnly = false, qsizetype limit = -1);
inline qsizetype FoodWordKeyRoom(QStringView text)
{
    return 3 * text.size(); // at most two characters and a blank per character
}

// Whether word is one of the words (compared exactly, as folded words are).
bool IsOneOfWords(QStringView word, std::initializer_list<const char *> words);

} // namespace nutrition
