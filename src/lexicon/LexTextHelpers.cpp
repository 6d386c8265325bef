/*
 * Converts lexicon field values and captions, finds the word at a caret, and looks up a food's
 * product information, falling back to more general codes.
 */
#include "lexicon/LexTextHelpers.h"

#include "common/ResText.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetSql.h"

namespace lexicon {

QString UnusedIfEmpty(const QString &s)
{
    return s.isEmpty() ? LoadResText(1815) : s;
}

QString EmptyIfUnused(const QString &s)
{
    // The placeholder comes from UnusedIfEmpty itself, so both directions share one text; case is
    // ignored.
    return s.toUpper() == UnusedIfEmpty(QString()).toUpper() ? QString() : s;
}

QString GetBLSProductInfo(dao::Database &db, QString code)
{
    return GetBLSProductInfo(std::move(code), [&db](const QString &asked) {
        auto rs = db.OpenRecordset(
            QStringLiteral("SELECT ProduktInfo FROM T_BLS_KEY WHERE SBLS=") + dao::SqlQuote(asked),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        return rs->EOF() ? QString() : rs->Fields(0).Value().toString();
    });
}

QString GetBLSProductInfo(QString code, const std::function<QString(const QString &)> &infoOf)
{
    QString info;
    // Zeroes one more digit from the right per miss: "B123456" is asked, then "B123450",
    // "B123400", "B123000" and "B120000". The size test keeps the index valid, so a code under
    // seven characters is asked once.
    for (qsizetype pos = 7; pos >= 3; --pos) {
        info = infoOf(code);
        if (!info.isEmpty() || code.size() < pos)
            break;
        code[pos - 1] = u'0';
    }
    return info;
}

bool IsLexWordChar(QChar c)
{
    const char16_t u = c.unicode();
    if ((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z'))
        return true;
    return QStringView(u"ÄÖÜßäöüéàè").contains(c);
}

QString GetWordAtCaret(const QString &text, qsizetype caret)
{
    // The caret is clamped into the text; directly behind a word it still finds that word.
    qsizetype start = qBound<qsizetype>(0, caret, text.size());
    while (start > 0 && IsLexWordChar(text.at(start - 1)))
        --start;
    QString word;
    for (qsizetype i = start; i < text.size() && IsLexWordChar(text.at(i)); ++i) {
        const QChar c = text.at(i);
        // Qt upper-cases "ß" to "SS"; the look-up keeps the letter.
        word += c == u'ß' ? c : c.toUpper();
    }
    return word;
}

QString LexiconWordCaption(const QString &caption, const QString &word)
{
    // Cutting after the first quote replaces an earlier word: Info "A" becomes Info "B".
    const qsizetype quote = caption.indexOf(u'"');
    const QString head = quote < 0 ? caption + u'"' : caption.left(quote + 1);
    return head + word + u'"';
}

} // namespace lexicon
