#include "nutrition/FoodWords.h"

namespace nutrition {

namespace {

// The base letter of an accented character ("è" -> "e"); 0 for a combining mark.
char16_t baseOf(QChar c)
{
    QChar ch = c;
    while (ch.decompositionTag() == QChar::Canonical) {
        const QString parts = ch.decomposition();
        if (parts.isEmpty())
            break;
        ch = parts.at(0);
    }
    if (ch.category() == QChar::Mark_NonSpacing)
        return 0;
    return ch.toLower().unicode();
}

// Writes c folded at out (room for two characters) and returns the end; begin is the start
// of the text written so far (for a diaeresis written as a mark of its own).
char16_t *writeFolded(char16_t *out, const char16_t *begin, char16_t u)
{
    if (u < 0x80) {
        *out++ = u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u;
        return out;
    }
    const auto two = [&out](char16_t a, char16_t b) {
        *out++ = a;
        *out++ = b;
        return out;
    };
    switch (u) {
    case 0xC4:
    case 0xE4:
    case 0xC6:
    case 0xE6:
        return two(u'a', u'e');
    case 0xD6:
    case 0xF6:
    case 0x152:
    case 0x153:
        return two(u'o', u'e');
    case 0xDC:
    case 0xFC:
        return two(u'u', u'e');
    case 0xDF:
    case 0x1E9E:
        return two(u's', u's');
    case 0xD8:
    case 0xF8:
        *out++ = u'o';
        return out;
    case 0x308: // a diaeresis written as a mark of its own after a, o or u
        if (out > begin && (out[-1] == u'a' || out[-1] == u'o' || out[-1] == u'u'))
            *out++ = u'e';
        return out;
    default:
        break;
    }
    if (const char16_t base = baseOf(QChar(u)))
        *out++ = base;
    return out;
}

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == u'-';
}

} // namespace

bool IsFoodWordCharacterSlow(QChar c)
{
    return isWordCharacter(c) || c.category() == QChar::Mark_NonSpacing;
}

QString FoldFoodText(QStringView text)
{
    QString out(text.size() * 2, Qt::Uninitialized);
    char16_t *begin = reinterpret_cast<char16_t *>(out.data());
    char16_t *end = begin;
    for (const QChar c : text)
        end = writeFolded(end, begin, c.unicode());
    out.truncate(end - begin);
    return out;
}

QStringList FoodWords(QStringView text)
{
    const QString key = FoodWordKey(text);
    return key.isEmpty() ? QStringList() : key.split(u' ');
}

QString FoodWordKey(QStringView text)
{
    QString key;
    AppendFoodWordKey(key, text);
    return key;
}

void AppendFoodWordKey(QString &key, QStringView text, bool firstWordOnly)
{
    const qsizetype start = key.size();
    key.resize(start + FoodWordKeyRoom(text));
    const qsizetype length
        = WriteFoodWordKey(reinterpret_cast<char16_t *>(key.data()) + start, text, firstWordOnly);
    key.truncate(start + length);
}

qsizetype WriteFoodWordKey(char16_t *begin, QStringView text, bool firstWordOnly, qsizetype limit)
{
    // One pass: every lookup of an import builds a key.
    char16_t *out = begin;
    char16_t *const end = limit >= 0 ? begin + limit : nullptr;
    bool gap = false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!IsFoodWordCharacter(c)) {
            gap = true;
            continue;
        }
        if (gap && out > begin) {
            if (firstWordOnly)
                break;
            *out++ = u' ';
        }
        gap = false;
        if (u < 0x80)
            *out++ = u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u;
        else
            out = writeFolded(out, begin, u);
        if (end && out > end)
            return limit + 1;
    }
    return out - begin;
}

bool IsOneOfWords(QStringView word, std::initializer_list<const char *> words)
{
    for (const char *w : words)
        if (word == QLatin1String(w))
            return true;
    return false;
}

} // namespace nutrition
