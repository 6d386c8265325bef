#include "common/ResText.h"
#include "common/AppContext.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ResText : public ::testing::Test {
protected:
    void SetUp() override
    {
        appContext() = AppContext {};
        LoadTextTable();
    }
    void TearDown() override { LoadTextTable(); }

    // Installs a small table of its own.
    void useTable(const QByteArray &content)
    {
        ASSERT_TRUE(dir.isValid());
        QFile f(dir.filePath("t.tsv"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        ASSERT_TRUE(LoadTextTable(f.fileName()));
    }
    QTemporaryDir dir;
};

TEST_F(ResText, BuiltInTableHoldsQuotedTexts)
{
    EXPECT_EQ(LoadResText(99), "DE,Deutsch");
    EXPECT_EQ(LoadResText(1727), QString::fromUtf8("Traubenanteil von \""));
    EXPECT_EQ(LoadResText(4), "");
}

TEST_F(ResText, PlaceholdersAreFilledInOrder)
{
    EXPECT_EQ(LoadResText(346, {{"|1", 5}, {"|2", "1.024"}, {"|3", "weniger"}}),
        QString::fromUtf8("5 Bilder importiert. Die neuen Bilderdaten benötigen 1.024 Bytes "
                          "weniger als vorher."));
    EXPECT_EQ(LoadResText(4, {{"|1", 5}}), "");
}

TEST_F(ResText, ValueHoldingItsPlaceholderIsInsertedOnce)
{
    useTable("10\ta|1b|1c\n11\tZeile eins\\nZeile zwei\r\n12\t|1 und |2\n");
    EXPECT_EQ(LoadResText(10, {{"|1", "|1x"}}), "a|1xb|1xc");
    EXPECT_EQ(LoadResText(11), "Zeile eins\r\nZeile zwei");
    // A value brought in by an earlier pair is searched by the later pairs.
    EXPECT_EQ(LoadResText(12, {{"|1", "|2"}, {"|2", "z"}}), "z und z");
    EXPECT_EQ(LoadResText(12, {{"", "x"}, {"|2", QVariant()}}), "|1 und ");
}

TEST_F(ResText, TextOffsetSelectsTheLanguage)
{
    useTable("10\tdeutsch\n6010\tenglish\n");
    appContext().TextOffset = 6000;
    EXPECT_EQ(LoadResText(10), "english");
    EXPECT_EQ(ResTextOrDefault("x", "#10"), "english");
}

TEST_F(ResText, TranslateTextPicksTagThenCaption)
{
    EXPECT_EQ(TranslateText(QVariant(), "#0"), "#0");
    EXPECT_EQ(TranslateText("", "#4792"), LoadResText(4792));
    EXPECT_FALSE(LoadResText(4792).isEmpty());
    EXPECT_EQ(TranslateText("REZDISPL", "#4792"), "#4792");
    EXPECT_EQ(TranslateText("#99", "Titel"), "DE,Deutsch");
    EXPECT_EQ(TranslateText("#4", "Titel"), "Titel");
    EXPECT_EQ(ResTextOrDefault("d", "#abc"), "d");
    EXPECT_EQ(ResTextOrDefault("d", "#98.6"), "DE,Deutsch");
}

TEST_F(ResText, LanguageDescriptions)
{
    EXPECT_EQ(GetLanguageDesc(2, -1), "[DE(CH)]");
    EXPECT_EQ(GetLanguageDesc(2, 1), "D");
    EXPECT_EQ(GetLanguageDesc(2, 0), "Deutsch (Schweiz)");
    EXPECT_EQ(GetLanguageDesc(0, -1), "[?]");
    for (int mode : {-1, 0, 1})
        EXPECT_EQ(GetLanguageDesc(12, mode), "");
}

} // namespace

// The program runs on Linux: no text the user sees names a Windows program or an English
// role word. The text table and the window layouts are read as shipped.
TEST(ShippedTexts, NameNoWindowsProgramsOrEnglishRoles)
{
    static const QRegularExpression foreign(
        QStringLiteral("Microsoft|\\bAccess\\b|Explorer|Winword|Supervisor"));
    QStringList found;
    QFile table(QStringLiteral(TELLARON_SOURCE_DIR "/resources/texts/de.tsv"));
    ASSERT_TRUE(table.open(QIODevice::ReadOnly));
    for (const QString &line : QString::fromUtf8(table.readAll()).split(u'\n'))
        if (line.contains(foreign))
            found << line;
    const QDir forms(QStringLiteral(TELLARON_SOURCE_DIR "/resources/forms"));
    static const QRegularExpression shown(QStringLiteral("<string[^>]*>([^<]*)</string>"));
    for (const QString &name : forms.entryList({QStringLiteral("*.ui")})) {
        QFile form(forms.filePath(name));
        ASSERT_TRUE(form.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(form.readAll());
        for (auto it = shown.globalMatch(text); it.hasNext();) {
            const QString s = it.next().captured(1);
            if (s.contains(foreign))
                found << name + QStringLiteral(": ") + s;
        }
    }
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}
