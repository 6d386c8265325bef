/*
 * Turns a code page number into a 256-entry table and its reverse map, so the converter runs only
 * while a page is built. Built pages and failed numbers stay in function-level statics shared by
 * later calls.
 */
#include "platform/richtext/RtfCodePage.h"
#include "platform/codepage/CodePage.h"

#include <QSet>
#include <QStringDecoder>

namespace richtext {

bool CodePage::build(const QByteArray &name, CodePage &out)
{
    QStringDecoder decoder(name.constData());
    if (!decoder.isValid())
        return false;
    for (int b = 0; b < 256; ++b) {
        const char byte = char(b);
        const QString s = decoder.decode(QByteArrayView(&byte, 1));
        // A byte that does not decode to exactly one character stands for itself below 128,
        // otherwise for U+FFFD.
        out.table_[b] = s.size() == 1 ? s[0] : QChar(b < 128 ? b : 0xFFFD);
        // When two bytes give the same character, the lower byte is kept for writing.
        if (s.size() == 1 && s[0] != QChar(0xFFFD) && !out.reverse_.contains(s[0].unicode()))
            out.reverse_.insert(s[0].unicode(), uchar(b));
    }
    return true;
}

const CodePage &CodePage::windows1252()
{
    static const CodePage page = [] {
        CodePage p;
        for (int b = 0; b < 256; ++b) {
            p.table_[b] = codepage::ansiChar(uchar(b));
            p.reverse_.insert(p.table_[b].unicode(), uchar(b));
        }
        return p;
    }();
    return page;
}

CodePage CodePage::forWindowsNumber(int number)
{
    // An \ansicpg without a number arrives here as 0.
    if (number == 1252 || number <= 0 || number > 65535)
        return windows1252();
    // Only code pages the system knows are kept, so the cache stays small whatever a file names.
    static QHash<int, CodePage> known;
    static QSet<int> unknown;
    if (const auto it = known.constFind(number); it != known.constEnd())
        return *it;
    if (unknown.contains(number))
        return windows1252();
    CodePage p;
    // A failed build leaves p untouched, so the second name starts with an empty page.
    if (build("windows-" + QByteArray::number(number), p)
        || build("cp" + QByteArray::number(number), p)) {
        known.insert(number, p);
        return p;
    }
    unknown.insert(number);
    return windows1252();
}

int CodePage::fromUnicode(QChar c) const
{
    if (c.unicode() < 0x80)
        return c.unicode();
    const auto it = reverse_.constFind(c.unicode());
    return it == reverse_.constEnd() ? -1 : *it;
}

} // namespace richtext
