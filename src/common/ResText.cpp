/*
 * Keeps one text table for the whole program and turns numbers or "#123" codes into user texts.
 * The table is filled from tab-separated lines of number and text, on the first lookup or by an
 * explicit LoadTextTable call. TranslateText picks the code, ResTextOrDefault reads its number,
 * and LoadResText fetches the text and fills in the placeholders.
 */
#include "common/ResText.h"

#include "common/AppContext.h"
#include "common/TextHelpers.h"

#include <QFile>
#include <QHash>

namespace {

QHash<qint32, QString> &table()
{
    static QHash<qint32, QString> texts;
    return texts;
}

bool &loaded()
{
    static bool done = false;
    return done;
}

void ensureLoaded()
{
    if (!loaded())
        LoadTextTable();
}

// The leading number of a text, rounded to a whole number.
qint64 leadingNumber(const QString &text)
{
    // Written so that NaN fails the test as well; rounding a value outside the 64-bit range would
    // be undefined.
    const double value = Val(text);
    if (!(value > -9.2e18 && value < 9.2e18))
        return 0;
    return qRound64(value);
}

} // namespace

bool LoadTextTable(const QString &path)
{
    QFile file(path.isEmpty() ? QStringLiteral(":/texts/de.tsv") : path);
    // The old table goes and the flag is set before the file is opened. A file that cannot be
    // opened therefore leaves an empty table, and later lookups do not try again.
    table().clear();
    loaded() = true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString all = QString::fromUtf8(file.readAll());
    for (const QStringView line : QStringView(all).split(u'\n')) {
        const qsizetype tab = line.indexOf(u'\t');
        // Skips lines without a tab and lines with nothing before it. For a number that occurs
        // twice, the later line wins.
        if (tab <= 0)
            continue;
        bool ok = false;
        const qint32 number = line.left(tab).toInt(&ok);
        if (!ok)
            continue;
        QStringView text = line.mid(tab + 1);
        if (text.endsWith(u'\r'))
            text.chop(1);
        table().insert(number, text.toString());
    }
    return true;
}

QString LoadResText(qint32 number)
{
    return LoadResText(number, {});
}

QString LoadResText(qint32 number, std::initializer_list<ResTextPair> pairs)
{
    ensureLoaded();
    // With a TextOffset of 1000, number 12 reads entry 1012.
    QString text = table().value(number + appContext().TextOffset);
    if (text.isEmpty())
        return text;
    // Pairs are applied in the order given, each to the whole text so far, so a later placeholder
    // is also replaced inside a value inserted earlier.
    for (const ResTextPair &pair : pairs) {
        if (pair.placeholder.isEmpty())
            continue;
        const QString value = pair.value.isNull() ? QString() : pair.value.toString();
        // Go on behind each inserted value, so a value holding its own placeholder is
        // inserted once per occurrence.
        qsizetype at = text.indexOf(pair.placeholder);
        while (at >= 0) {
            text.replace(at, pair.placeholder.size(), value);
            at = text.indexOf(pair.placeholder, at + value.size());
        }
    }
    // A table entry ends at its line break, so breaks within a text are written as backslash and
    // n.
    text.replace(QStringLiteral("\\n"), QStringLiteral("\r\n"));
    return text;
}

bool IsTextCode(const QString &text)
{
    return text.startsWith(u'#') && leadingNumber(text.mid(1)) > 0;
}

QString ResTextOrDefault(const QString &def, const QString &code)
{
    if (code.startsWith(u'#')) {
        const qint64 number = leadingNumber(code.mid(1));
        // 0 stands for "no number"; the range is checked in 64 bits before the value is narrowed.
        if (number != 0 && number >= INT_MIN && number <= INT_MAX) {
            QString text = LoadResText(static_cast<qint32>(number));
            if (!text.isEmpty())
                return text;
        }
    }
    return def;
}

// With an empty tag and the caption "#120" the result is text 120, or "#120" itself when there is
// no such text.
QString TranslateText(const QVariant &tag, const QVariant &caption)
{
    QString tagText = tag.isNull() ? QString() : tag.toString();
    const QString captionText = caption.isNull() ? QString() : caption.toString();
    if (tagText.isEmpty() && IsTextCode(captionText))
        tagText = captionText;
    return ResTextOrDefault(captionText, tagText);
}

// Language 3 gives "Deutsch (Österreich)", "D" in mode 1 and "[DE(A)]" in mode -1.
QString GetLanguageDesc(qint16 language, qint32 mode)
{
    struct Language {
        const char16_t *name;
        const char16_t *code;
        const char16_t *letter;
    };
    static const Language languages[] = {
        {u"Anderes/Unbekannt", u"?", u"?"},
        {u"Deutsch (Deutschland)", u"DE(D)", u"D"},
        {u"Deutsch (Schweiz)", u"DE(CH)", u"D"},
        {u"Deutsch (Österreich)", u"DE(A)", u"D"},
        {u"Englisch (Grossbritannien)", u"EN(UK)", u"E"},
        {u"Englisch (USA)", u"EN(US)", u"E"},
        {u"Französisch (Frankreich)", u"FR(F)", u"F"},
        {u"Französisch (Schweiz)", u"FR(CH)", u"F"},
        {u"Italienisch (Italien)", u"IT(I)", u"I"},
        {u"Italienisch (Schweiz)", u"IT(CH)", u"I"},
    };
    // The upper limit is the last index of the table above; the two must change together.
    if (language < 0 || language > 9)
        return QString();
    const Language &l = languages[language];
    if (mode == -1)
        return u'[' + QString::fromUtf16(l.code) + u']';
    if (mode == 1)
        return QString::fromUtf16(l.letter);
    return QString::fromUtf16(l.name);
}
