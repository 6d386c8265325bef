#include "lexicon/LexPlainText.h"

#include "platform/codepage/CodePage.h"

#include <QSet>
#include <QStringView>

namespace lexicon {

namespace {

bool isLetter(QChar c)
{
    // ASCII only, since a control word ends at the first other character; an umlaut right after it
    // is already text.
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Destinations whose content is no text of the document.
bool skippedDestination(QStringView word)
{
    static const QSet<QString> names {QStringLiteral("fonttbl"), QStringLiteral("colortbl"),
        QStringLiteral("stylesheet"), QStringLiteral("info"), QStringLiteral("pict"),
        QStringLiteral("object"), QStringLiteral("header"), QStringLiteral("footer"),
        QStringLiteral("headerl"), QStringLiteral("headerr"), QStringLiteral("footerl"),
        QStringLiteral("footerr"), QStringLiteral("listtable"), QStringLiteral("listoverridetable"),
        QStringLiteral("rsidtbl"), QStringLiteral("generator"), QStringLiteral("themedata"),
        QStringLiteral("colorschememapping"), QStringLiteral("latentstyles"),
        QStringLiteral("datastore"), QStringLiteral("xmlnstbl"), QStringLiteral("filetbl"),
        QStringLiteral("revtbl"), QStringLiteral("fldinst"), QStringLiteral("shppict"),
        QStringLiteral("nonshppict")};
    return names.contains(word.toString());
}

} // namespace

QString SearchableText(const QString &text, qsizetype limit)
{
    if (!QStringView(text).left(5).startsWith(u"{\\rtf", Qt::CaseInsensitive))
        return limit > 0 ? text.left(limit) : text;
    QString out;
    out.reserve(text.size() / 2);
    const qsizetype n = text.size();
    int depth = 0;
    int skipDepth = -1; // depth of the group being skipped, -1 when none
    int ucSkip = 1; // characters that stand in for a \u character
    int pendingSkip = 0;
    bool groupStart = false;
    qsizetype firstText = -1; // where the first character that is no blank went
    auto put = [&](QChar c) {
        if (skipDepth >= 0)
            return;
        if (pendingSkip > 0) {
            --pendingSkip;
            return;
        }
        if (firstText < 0 && !c.isSpace())
            firstText = out.size();
        out += c;
    };
    for (qsizetype i = 0; i < n; ++i) {
        // Leading blanks are trimmed below, so they do not count.
        if (limit > 0 && firstText >= 0 && out.size() - firstText > limit)
            break;
        const QChar c = text.at(i);
        if (c == u'{') {
            ++depth;
            groupStart = true;
            continue;
        }
        if (c == u'}') {
            // Compared before the depth goes down: the skipped group is the one this brace closes,
            // and the end of an inner group leaves skipDepth alone.
            if (skipDepth == depth)
                skipDepth = -1;
            --depth;
            groupStart = false;
            continue;
        }
        const bool atGroupStart = groupStart;
        groupStart = false;
        // Line breaks in the source only lay out the RTF; those of the text come from \par and its
        // like.
        if (c == u'\r' || c == u'\n')
            continue;
        if (c != u'\\') {
            put(c);
            continue;
        }
        if (++i >= n)
            break;
        const QChar d = text.at(i);
        if (d == u'*') {
            // An outer skipped group keeps its depth; taking over the inner one would end the
            // skipping too early.
            if (atGroupStart && skipDepth < 0)
                skipDepth = depth;
            continue;
        }
        if (d == u'\'') {
            const bool ok = i + 2 < n;
            const int byte = ok ? text.mid(i + 1, 2).toInt(nullptr, 16) : 0;
            // Moves to the second hex digit, and the loop steps past it. For \'e4 the byte is
            // 0xE4.
            i += 2;
            if (ok)
                put(codepage::ansiChar(static_cast<unsigned char>(byte)));
            continue;
        }
        if (!isLetter(d)) {
            if (d == u'~')
                put(u' ');
            else if (d == u'_')
                put(u'-');
            else if (d == u'{' || d == u'}' || d == u'\\')
                put(d);
            continue;
        }
        qsizetype end = i;
        while (end < n && isLetter(text.at(end)))
            ++end;
        const QStringView word = QStringView(text).mid(i, end - i);
        qsizetype numEnd = end;
        if (numEnd < n && text.at(numEnd) == u'-')
            ++numEnd;
        while (numEnd < n && isDigit(text.at(numEnd)))
            ++numEnd;
        // A minus without digits is no number; i then returns to the end of the word and the minus
        // comes out as text.
        const bool hasNumber = numEnd > end && isDigit(text.at(numEnd - 1));
        const int number = hasNumber ? text.mid(end, numEnd - end).toInt() : 0;
        i = (hasNumber ? numEnd : end);
        if (i < n && text.at(i) == u' ')
            ; // the delimiter belongs to the control word
        else
            --i;
        if (atGroupStart && skipDepth < 0 && skippedDestination(word)) {
            skipDepth = depth;
            continue;
        }
        if (word == u"par" || word == u"line" || word == u"sect" || word == u"row"
            || word == u"page") {
            put(u'\n');
        } else if (word == u"tab" || word == u"cell") {
            put(u'\t');
        } else if (word == u"uc") {
            ucSkip = number;
        } else if (word == u"u") {
            if (skipDepth < 0) {
                if (firstText < 0)
                    firstText = out.size();
                out += QChar(char16_t(number < 0 ? number + 65536 : number));
            }
            pendingSkip = ucSkip;
        } else if (word == u"emdash") {
            put(QChar(0x2014));
        } else if (word == u"endash") {
            put(QChar(0x2013));
        } else if (word == u"bullet") {
            put(QChar(0x2022));
        } else if (word == u"lquote" || word == u"rquote") {
            put(u'\'');
        } else if (word == u"ldblquote" || word == u"rdblquote") {
            put(u'"');
        }
    }
    // The loop can run past the limit and leave blanks at the end, so the cut comes after the
    // trimming.
    out = out.trimmed();
    return limit > 0 ? out.left(limit) : out;
}

} // namespace lexicon
