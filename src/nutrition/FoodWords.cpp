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

// Appends c folded.
void appendFolded(QString &out, QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80) {
        out += u >= u'A' && u <= u'Z' ? QChar(char16_t(u + 32)) : c;
        return;
    }
    switch (u) {
    case 0xC4:
    case 0xE4:
    case 0xC6:
    case 0xE6:
        out += QLatin1String("ae");
        return;
    case 0xD6:
    case 0xF6:
    case 0x152:
    case 0x153:
        out += QLatin1String("oe");
        return;
    case 0xDC:
    case 0xFC:
        out += QLatin1String("ue");
        return;
    case 0xDF:
    case 0x1E9E:
        out += QLatin1String("ss");
        return;
    case 0xD8:
    case 0xF8:
        out += u'o';
        return;
    case 0x308: // a diaeresis written as a mark of its own after a, o or u
        if (!out.isEmpty()) {
            const char16_t last = out.back().unicode();
            if (last == u'a' || last == u'o' || last == u'u')
                out += u'e';
        }
        return;
    default:
        break;
    }
    if (const char16_t base = baseOf(c))
        out += QChar(base);
}

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == u'-';
}

} // namespace

QString FoldFoodText(QStringView text)
{
    QString out;
    out.reserve(text.size() + 4);
    for (const QChar c : text)
        appendFolded(out, c);
    return out;
}

QStringList FoodWords(QStringView text)
{
    QStringList words;
    const QString folded = FoldFoodText(text);
    qsizetype start = -1;
    for (qsizetype i = 0; i <= folded.size(); ++i) {
        const bool inWord = i < folded.size() && isWordCharacter(folded.at(i));
        if (inWord && start < 0)
            start = i;
        else if (!inWord && start >= 0) {
            words << folded.mid(start, i - start);
            start = -1;
        }
    }
    return words;
}

QString FoodWordKey(QStringView text)
{
    return FoodWords(text).join(u' ');
}

} // namespace nutrition
