#include "nutrition/IngredientWords.h"

#include "nutrition/FoodWords.h"

#include <QString>
#include <cmath>
#include <optional>
#include <vector>

namespace nutrition {

namespace {

struct Token {
    enum Kind { Number, Word, Mark } kind = Mark;
    qsizetype at = 0; // where it starts in the text
    double value = 0; // a number
    QString word; // a word, folded (FoodWords.h)
    bool abbreviated = false; // a full stop follows the word
    QChar mark; // any other character
};

// Whole numbers of more digits are no amount; the mark their token gets instead.
constexpr qsizetype kMaxAmountDigits = 9;
constexpr char16_t kNoAmount = u'#';

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

double vulgarFraction(QChar c)
{
    switch (c.unicode()) {
    case 0xBD:
        return 0.5;
    case 0xBC:
        return 0.25;
    case 0xBE:
        return 0.75;
    case 0x2153:
        return 1.0 / 3;
    case 0x2154:
        return 2.0 / 3;
    case 0x215B:
        return 0.125;
    default:
        return 0;
    }
}

// Numbers ("1,2", "1/2", "1 1/2", "½"), words (folded) and the other characters of the text.
std::vector<Token> tokensOf(QStringView text)
{
    std::vector<Token> out;
    const qsizetype n = text.size();
    qsizetype i = 0;
    // A fraction right after a whole number adds to it: "1 1/2", "1½".
    const auto addNumber = [&out](qsizetype at, double value, bool fraction) {
        if (fraction && value < 1 && !out.empty() && out.back().kind == Token::Number
            && out.back().value == std::trunc(out.back().value)) {
            out.back().value += value;
            return;
        }
        Token t;
        // The fraction of a number too long for an amount is no amount either.
        if (fraction && !out.empty() && out.back().kind == Token::Mark
            && out.back().mark == kNoAmount) {
            t.at = at;
            t.mark = kNoAmount;
            out.push_back(std::move(t));
            return;
        }
        t.kind = Token::Number;
        t.at = at;
        t.value = value;
        out.push_back(std::move(t));
    };
    while (i < n) {
        const QChar c = text[i];
        if (isDigit(c)) {
            const qsizetype start = i;
            double value = 0;
            for (; i < n && isDigit(text[i]); ++i)
                value = value * 10 + (text[i].unicode() - u'0');
            // "100000000000000000000 1/2 g": more digits than any kitchen amount has is no
            // amount (it would not even fit the amount's number type).
            if (i - start > kMaxAmountDigits) {
                // Its decimals or fraction go with it.
                while (i + 1 < n && (text[i] == u',' || text[i] == u'.' || text[i] == u'/')
                    && isDigit(text[i + 1]))
                    for (++i; i < n && isDigit(text[i]); ++i) { }
                Token t;
                t.at = start;
                t.mark = kNoAmount;
                out.push_back(std::move(t));
                continue;
            }
            bool fraction = false;
            if (i + 1 < n && (text[i] == u',' || text[i] == u'.') && isDigit(text[i + 1])) {
                double scale = 0.1;
                for (++i; i < n && isDigit(text[i]); ++i, scale /= 10)
                    value += scale * (text[i].unicode() - u'0');
            } else if (i + 1 < n && text[i] == u'/' && isDigit(text[i + 1])) {
                double below = 0;
                for (++i; i < n && isDigit(text[i]); ++i)
                    below = below * 10 + (text[i].unicode() - u'0');
                value = below > 0 ? value / below : 0;
                fraction = true;
            }
            addNumber(start, value, fraction);
            if (i < n && vulgarFraction(text[i]) > 0) {
                addNumber(i, vulgarFraction(text[i]), true);
                ++i;
            }
            continue;
        }
        if (const double part = vulgarFraction(c); part > 0) {
            addNumber(i++, part, true);
            continue;
        }
        if (c.isLetter()) {
            const qsizetype start = i;
            while (i < n && (text[i].isLetter() || text[i].category() == QChar::Mark_NonSpacing))
                ++i;
            Token t;
            t.kind = Token::Word;
            t.at = start;
            t.word = FoldFoodText(text.mid(start, i - start));
            t.abbreviated = i < n && text[i] == u'.';
            if (t.abbreviated)
                ++i;
            out.push_back(std::move(t));
            continue;
        }
        if (!c.isSpace()) {
            Token t;
            t.at = i;
            t.mark = c;
            out.push_back(std::move(t));
        }
        ++i;
    }
    return out;
}

bool isWord(const std::vector<Token> &t, size_t k)
{
    return k < t.size() && t[k].kind == Token::Word;
}

// Grams (or millilitres) of one of a weight or volume word; 0 for any other word.
double weightUnit(const QString &word, bool &volume)
{
    volume = false;
    if (IsOneOfWords(word, {"g", "gr", "gramm"}))
        return 1;
    if (IsOneOfWords(word, {"kg", "kilo", "kilogramm"}))
        return 1000;
    volume = true;
    if (word == QLatin1String("ml"))
        return 1;
    if (word == QLatin1String("cl"))
        return 10;
    if (word == QLatin1String("dl"))
        return 100;
    if (IsOneOfWords(word, {"l", "liter", "ltr"}))
        return 1000;
    volume = false;
    return 0;
}

// The German letters of the egg sizes: S, M, L, XL.
std::optional<PieceSize> eggSize(const std::vector<Token> &t, size_t k)
{
    if (!isWord(t, k))
        return std::nullopt;
    const QString &w = t[k].word;
    if (w == QLatin1String("s"))
        return PieceSize::Small;
    if (w == QLatin1String("m"))
        return PieceSize::Medium;
    if (w == QLatin1String("l"))
        return PieceSize::Large;
    if (w == QLatin1String("xl"))
        return PieceSize::ExtraLarge;
    return std::nullopt;
}

// The size word at token k and how many tokens it takes; "gr." after a number is the gram.
std::optional<PieceSize> sizeAt(const std::vector<Token> &t, size_t k, size_t &used)
{
    used = 1;
    const QString &w = t[k].word;
    // An egg class: "Gr. L", "Größe M", "Kl. M", "Klasse L", "Gewichtsklasse S"; "Kl." before
    // the class letter is the class, not "klein".
    if (IsOneOfWords(
            w, {"gr", "groesse", "kl", "klasse", "gewichtsklasse", "groessenklasse", "gkl"}))
        if (const auto egg = eggSize(t, k + 1)) {
            used = 2;
            return egg;
        }
    // "(M)", "(XL)": a class letter alone in brackets.
    if (k > 0 && t[k - 1].kind == Token::Mark && t[k - 1].mark == u'(' && k + 1 < t.size()
        && t[k + 1].kind == Token::Mark && t[k + 1].mark == u')')
        if (const auto egg = eggSize(t, k))
            return egg;
    if (IsOneOfWords(w, {"groesse", "klasse", "gewichtsklasse", "groessenklasse", "gkl"}))
        return std::nullopt;
    if (w == QLatin1String("gr"))
        return k > 0 && t[k - 1].kind == Token::Number ? std::nullopt
                                                       : std::optional(PieceSize::Large);
    if (IsOneOfWords(w,
            {"klein", "kleine", "kleiner", "kleines", "kleinen", "kleinem", "kl", "sm", "small"}))
        return PieceSize::Small;
    if (IsOneOfWords(w,
            {"mittelgross", "mittelgrosse", "mittelgrosser", "mittelgrosses", "mittelgrossen",
                "mittelgrossem", "mittel", "mittlere", "mittlerer", "mittleres", "mittleren",
                "mittlerem", "md", "medium"}))
        return PieceSize::Medium;
    if (IsOneOfWords(
            w, {"gross", "grosse", "grosser", "grosses", "grossen", "grossem", "lg", "large"}))
        return PieceSize::Large;
    return std::nullopt;
}

// "gehäufter", "gestr." before a spoon; an abbreviation only right before the spoon word
// ("geh. Mandeln" are chopped almonds).
std::optional<SpoonFill> fillAt(const std::vector<Token> &t, size_t k)
{
    const Token &w = t[k];
    const bool spoonFollows = isWord(t, k + 1)
        && IsOneOfWords(
            t[k + 1].word, {"el", "tl", "essloeffel", "teeloeffel", "essl", "teel", "loeffel"});
    if (w.word.startsWith(QLatin1String("gehaeuft"))
        || (w.word == QLatin1String("geh") && spoonFollows))
        return SpoonFill::Heaped;
    if (w.word.startsWith(QLatin1String("gestrichen"))
        || (w.word == QLatin1String("gestr") && spoonFollows))
        return SpoonFill::Level;
    return std::nullopt;
}

WrittenWeight weightIn(const std::vector<Token> &t)
{
    WrittenWeight weight;
    for (size_t k = 0; k < t.size(); ++k) {
        if (t[k].kind != Token::Number)
            continue;
        double value = t[k].value;
        size_t u = k + 1;
        // A range, "300-400 g" or "300 bis 400 g", weighs its middle.
        if (u + 1 < t.size() && t[u + 1].kind == Token::Number
            && ((t[u].kind == Token::Mark && (t[u].mark == u'-' || t[u].mark == QChar(0x2013)))
                || (isWord(t, u) && t[u].word == QLatin1String("bis")))) {
            value = (value + t[u + 1].value) / 2;
            u += 2;
        }
        bool volume = false;
        const double factor = isWord(t, u) ? weightUnit(t[u].word, volume) : 0;
        if (factor == 0 || !(value > 0))
            continue;
        // "(für 500 g Mehl)", "auf 1 l Wasser": the weight of something else.
        if (k > 0 && isWord(t, k - 1) && IsOneOfWords(t[k - 1].word, {"fuer", "auf"}))
            continue;
        weight.amount = value * factor;
        weight.volume = volume;
        for (size_t b = k; b-- > 0;) {
            if (t[b].kind == Token::Mark && t[b].mark == u'(')
                continue;
            if (!isWord(t, b))
                break;
            if (IsOneOfWords(t[b].word, {"ca", "circa", "zirka", "etwa", "ungefaehr", "rund"}))
                continue;
            weight.perPiece = IsOneOfWords(t[b].word, {"a", "je", "zu", "jeweils", "pro"});
            break;
        }
        if (isWord(t, u + 2) && IsOneOfWords(t[u + 1].word, {"pro", "je"})
            && IsOneOfWords(t[u + 2].word, {"stueck", "stk", "st", "stck"}))
            weight.perPiece = true;
        break;
    }
    return weight;
}

} // namespace

IngredientWords ReadIngredientWords(QStringView text)
{
    IngredientWords out;
    const std::vector<Token> t = tokensOf(text);
    out.weight = weightIn(t);
    // The adjectives the text starts with, then the word that may name a unit.
    size_t k = 0;
    while (isWord(t, k)) {
        size_t used = 1;
        if (const auto size = sizeAt(t, k, used)) {
            if (k == 0 && t[0].word == QLatin1String("gr") && used == 1)
                out.startsWithGr = true;
            if (out.size == PieceSize::Unsaid)
                out.size = *size;
            k += used;
            continue;
        }
        if (const auto fill = fillAt(t, k)) {
            out.fill = *fill;
            ++k;
            continue;
        }
        break;
    }
    if (k > 0)
        out.unitWordAt = isWord(t, k) ? t[k].at : -1;
    if (isWord(t, k))
        out.bag = IsOneOfWords(t[k].word, {"tuete", "tueten"});
    // A size said later in the text: "Zwiebeln, groß", "Eier (Größe M)".
    for (size_t w = k; out.size == PieceSize::Unsaid && w < t.size(); ++w) {
        size_t used = 1;
        if (isWord(t, w))
            if (const auto size = sizeAt(t, w, used))
                out.size = *size;
    }
    return out;
}

} // namespace nutrition
