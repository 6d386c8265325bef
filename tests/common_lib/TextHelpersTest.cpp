/*
 * Pins the exact results of the text, date, path, SQL and number helpers, mostly at their edges.
 * The helpers are called directly without a fixture, and many checks run from small tables of
 * input and expected output. CutLine and SplitPath also hand results back through their arguments.
 * The German number test sets the default locale first, since its cases must hold under that
 * locale.
 */
#include "common/TextHelpers.h"
#include "common/DecimalText.h"

#include <QDir>
#include <QLocale>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

TEST(TextHelpers, ReplaceAll)
{
    EXPECT_EQ(ReplaceAll("Ab ab AB", "ab", "x"), "x x x");
    EXPECT_EQ(ReplaceAll("aaaa", "aa", ""), "");
    EXPECT_EQ(ReplaceAll("&lt;&lt;", "&lt;", "<"), "<<");
    // The inserted text is not searched again; "&amp;" contains "&" itself, so a rescan would
    // never finish.
    EXPECT_EQ(ReplaceAll("a&b", "&", "&amp;"), "a&amp;b");
}

TEST(TextHelpers, CutLine)
{
    // CutLine returns one line and leaves the rest in its argument. It breaks behind the last
    // blank or comma that fits, or splits a word with a hyphen that counts towards the width:
    // seven letters of "Zuckerrübensirup" plus "-" make 8. A line break ends the line and is
    // dropped, and with -1 it is the only thing that does.
    struct Case {
        QString text;
        qint16 maxLen;
        QString line;
        QString rest;
    } cases[] = {
        {"Butter (weich) und Zucker", 12, "Butter ", "(weich) und Zucker"},
        {QString::fromUtf8("Zuckerrübensirup"), 8, "Zuckerr-", QString::fromUtf8("übensirup")},
        {"ab\r\ncd", 10, "ab", "cd"},
        {"kurz", 10, "kurz", ""},
        {"eins,zwei drei", 9, "eins,", "zwei drei"},
        {"a\r\nb", -1, "a", "b"},
    };
    for (Case &c : cases) {
        QString text = c.text;
        EXPECT_EQ(CutLine(text, c.maxLen), c.line) << c.text.toStdString();
        EXPECT_EQ(text, c.rest) << c.text.toStdString();
    }
    // Narrow columns still make progress.
    QString text = "abc";
    // Width 1 has no room for a hyphen, so the letter comes alone; returning nothing would keep a
    // caller looping for ever.
    EXPECT_EQ(CutLine(text, 1), "a");
}

TEST(TextHelpers, ReformatParagraphMarks)
{
    // A single line break is mere wrapping and becomes a blank, while a double one separates
    // paragraphs and stays.
    EXPECT_EQ(ReformatParagraphMarks("a\r\nb\r\n\r\nc"), "a b\r\n\r\nc");
    EXPECT_EQ(ReformatParagraphMarks("a\r\nb\r\nc"), "a b c");
    EXPECT_EQ(ReformatParagraphMarks("x\r\ry"), "x\r\n\ry");
    EXPECT_EQ(ReformatParagraphMarks("x\ry"), "x y");
    EXPECT_EQ(ReformatParagraphMarks("x\ny"), "x\ny");
    EXPECT_EQ(ReformatParagraphMarks(QVariant()), "");
    EXPECT_EQ(ReformatParagraphMarks("a\r\n\r\n\r\nb"), "a\r\n\r\n\r\nb");
    EXPECT_EQ(ReformatParagraphMarks("a\r\n\r\n\r\n\r\nb"), "a\r\n\r\n\r\n b");
}

TEST(TextHelpers, EMailAddresses)
{
    // Only the rough shape counts: something before the @, and behind it a dot followed by at
    // least two characters. Nothing is needed between @ and dot.
    for (const char *good : {"a@b.de", "a@.de", "x.y@host.org"})
        EXPECT_TRUE(IsEMailAddress(good)) << good;
    for (const char *bad : {"@b.de", "a@b.d", "a@bde", "a.de", ""})
        EXPECT_FALSE(IsEMailAddress(bad)) << bad;
}

TEST(TextHelpers, Dates)
{
    EXPECT_EQ(IsoDateToShort("2018-12-28"), ShortDateText(QDate(2018, 12, 28)));
    // Out-of-range parts roll over: month 13 becomes January of the next year, and day 0 the last
    // day of the month before.
    EXPECT_EQ(IsoDateToShort("2018-13-01"), ShortDateText(QDate(2019, 1, 1)));
    EXPECT_EQ(IsoDateToShort("2018-03-00"), ShortDateText(QDate(2018, 2, 28)));
    // Text in another shape is returned unchanged, and so is 1899-12-30 although it is well
    // formed.
    for (const char *same : {"28.12.2018", "2018-1-28", "", "1899-12-30"})
        EXPECT_EQ(IsoDateToShort(same), same);
    EXPECT_TRUE(ShortDateText(QDate(2018, 12, 28)).contains("2018"));

    // Weeks begin on Monday, so Sunday 3 January 2021 is still in week 53 and the 4th starts week
    // 1. QDate::weekNumber() cannot replace this: it gives week 1 for 30 December 2019, where 53
    // is expected.
    struct Week {
        QDate date;
        int week;
    } weeks[] = {{QDate(2020, 1, 1), 1}, {QDate(2020, 1, 6), 2}, {QDate(2019, 12, 30), 53},
        {QDate(2021, 1, 1), 53}, {QDate(2021, 1, 3), 53}, {QDate(2021, 1, 4), 1},
        {QDate(2020, 12, 31), 53}};
    for (const Week &w : weeks)
        EXPECT_EQ(WeekOfYear(w.date), w.week) << w.date.toString().toStdString();
}

TEST(TextHelpers, Paths)
{
    const QString sep = QDir::separator();
    // Blanks are trimmed first, and either kind of slash at the end counts as present. Blank input
    // stays empty, as adding a separator would turn it into the root folder.
    EXPECT_EQ(AddBackslash("/daten "), "/daten" + sep);
    EXPECT_EQ(AddBackslash("/daten/"), "/daten/");
    EXPECT_EQ(AddBackslash("C:\\"), "C:\\");
    EXPECT_EQ(AddBackslash("   "), "");

    QString file, folder;
    SplitPath("C:\\a/b\\c.txt", file, folder);
    EXPECT_EQ(folder, "C:\\a/b");
    EXPECT_EQ(file, "c.txt");
    SplitPath("c.txt", file, folder);
    EXPECT_EQ(folder, "");
    EXPECT_EQ(file, "c.txt");
    // All separators before the name are dropped from the folder, not just the last one.
    SplitPath("C:\\\\x.mdb", file, folder);
    EXPECT_EQ(folder, "C:");
    EXPECT_EQ(file, "x.mdb");
}

TEST(TextHelpers, SqlTexts)
{
    // The second argument picks the treatment: 0 turns single quotes into double ones, 1 does the
    // reverse, 2 removes the wildcard signs, and 3 changes nothing.
    EXPECT_EQ(SqlSafeText("O'Brien", 0), "O\"Brien");
    EXPECT_EQ(SqlSafeText("O\"Brien", 1), "O'Brien");
    EXPECT_EQ(SqlSafeText("50%[a]", 2), "50a");
    // Each sign goes wherever it stands; a text without any stays as it is.
    for (const char *text : {"|a", "a?", "*", "a%b", "[a", "a]", "|?*%[]"})
        EXPECT_EQ(SqlSafeText(QString::fromLatin1(text), 2),
            QString::fromLatin1(text).remove(QRegularExpression(QStringLiteral("[|?*%\\[\\]]"))))
            << text;
    EXPECT_EQ(SqlSafeText("Apfel (süß) 1/2 & Co.", 2), "Apfel (süß) 1/2 & Co.");
    EXPECT_EQ(SqlSafeText("a'\"*", 3), "a'\"*");
}

TEST(TextHelpers, StripAccents)
{
    EXPECT_EQ(StripAccents(QString::fromUtf8("éàèûùÙÛÉÀÈêÊ")), "eaeuuUUEAEeE");
    // Only accented forms of a, e and u from the line above are replaced; umlauts and the other
    // letters here must survive.
    EXPECT_EQ(StripAccents(QString::fromUtf8("ôçëâä")), QString::fromUtf8("ôçëâä"));
}

TEST(TextHelpers, VbNumbers)
{
    // Val takes the longest number at the start and skips blanks even between digits, so "1 2" is
    // 12. IsNumeric is stricter, as the whole text must be a number, but it accepts a comma.
    EXPECT_EQ(Val(" 12.5kg"), 12.5);
    EXPECT_EQ(Val("1 2"), 12);
    EXPECT_EQ(Val("-3"), -3);
    EXPECT_EQ(Val("1e3x"), 1000);
    EXPECT_EQ(Val("abc"), 0);
    EXPECT_EQ(Val("12."), 12);
    EXPECT_TRUE(IsNumeric(" 007 "));
    EXPECT_TRUE(IsNumeric("1,5"));
    EXPECT_FALSE(IsNumeric(""));
    EXPECT_FALSE(IsNumeric("12a"));
    EXPECT_EQ(NumberText(12), "12");
    EXPECT_EQ(NumberText(1.5), "1.5");
    EXPECT_EQ(VbTrim("\t a \t"), "\t a \t");
    EXPECT_EQ(VbTrim("  a b  "), "a b");
}

// German number text under the German default locale: a comma, never a thousands point, an
// exponent, binary noise or a minus before nothing.
TEST(DecimalText, DecimalCommaText)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // 0.1 + 0.2 is slightly above 0.3 in binary and must still show "0,30". -0.001 rounds to zero
    // at two places and loses its minus, and 0.00002 must not turn into "2e-05".
    const struct {
        double value;
        int decimals;
        const char *text;
    } cases[] = {
        {12.9, 2, "12,90"},
        {1234567.5, 1, "1234567,5"},
        {0.1 + 0.2, 2, "0,30"},
        {-0.001, 2, "0,00"},
        {-2.5, 1, "-2,5"},
        {7.5, kShortestDecimals, "7,5"},
        {1234567, kShortestDecimals, "1234567"},
        {0.00002, kShortestDecimals, "0,00002"},
        {12.3456789, kShortestDecimals, "12,3456789"},
        {-0.0, kShortestDecimals, "0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DecimalCommaText(c.value, c.decimals), QString::fromUtf8(c.text))
            << c.value << " with " << c.decimals;
}

} // namespace
