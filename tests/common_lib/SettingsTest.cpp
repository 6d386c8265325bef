/*
 * Pins how a setting is found and stored. GetSetting looks at the command line first; its last
 * argument then selects the settings file (true) or the per-user store (false), and SaveSetting
 * follows the same choice. The registry calls work on that per-user store, which is itself a file
 * that gets replaced on each real change. All tests share the global appContext(), so they steer
 * the code by setting its command line, file path and user fields. The fixture gives each test its
 * own sandbox object, and several tests depend on the order of their saves and reads.
 */
#include "common/Settings.h"
#include "common/AppContext.h"
#include "common/ErrorHandler.h"
#include "common/ScriptedAnswerer.h" // test support
#include "common/SettingsSandbox.h"
#include "common/TestFiles.h"
#include "platform/registry/PrivateProfile.h"
#include "platform/registry/Registry.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace registry;

namespace {

class Settings : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(env.isValid()); }

    // WriteOnly truncates, so each call replaces the whole file, and without the Text flag the
    // line ends reach it exactly as spelled. A failed ASSERT in here leaves only this helper, not
    // the calling test.
    void writeIni(const QByteArray &content)
    {
        QFile f(appContext().SettingsFilePath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // A file that cannot be opened and an empty one both give an empty array, so an empty result
    // only says that no content was stored.
    QByteArray readIni()
    {
        QFile f(appContext().SettingsFilePath);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    testing_support::SettingsSandbox env;
};

TEST_F(Settings, CommandLineOverridesAnySetting)
{
    // The name is matched in either case and also at the end of a longer word, which is why
    // EBOOK=7 answers for Book. An unquoted value ends at the first blank, so "BOOK= 3" yields
    // nothing. A quote that is not closed runs to the end, with trailing blanks dropped.
    struct Case {
        const char *commandLine;
        const char *expected;
    } cases[] = {
        {"X BOOK=\"3,Mein Buch\" Y", "3,Mein Buch"}, {"BOOK= 3", ""}, {"EBOOK=7", "7"},
        {"book=AbC def", "AbC"}, {"BOOK=\"open end ", "open end"},
        {"B", "0"}, // one character: never searched
    };
    for (const Case &c : cases) {
        appContext().CommandLine = c.commandLine;
        EXPECT_EQ(GetSetting("", "Book", "0", false), c.expected) << c.commandLine;
    }
    // Upper-casing that would change the length must not shift the value.
    appContext().CommandLine = QString::fromUtf8("straße KEY=wert");
    // "ß" upper-cases to "SS", which moves the value from index 11 to 12. Applying the upper-cased
    // index to the original text would return "ert".
    EXPECT_EQ(GetSetting("", "Key", "", true), "wert");
}

TEST_F(Settings, IniFileReadRules)
{
    writeIni("[tellaron]\r\n  Blank =  value with blanks  \r\n"
             "Quoted=\"SOURCE\",\"QUELLE\"\r\nSingle='x'\r\nLong="
        + QByteArray(1500, 'a') + "\r\n[Other]\r\nBlank=other\r\n");
    // An empty section name selects the program's own section, and section and key match in any
    // case. Blanks around the equals sign and at the end of the value are dropped.
    EXPECT_EQ(GetSetting("", "BLANK", "d", true), "value with blanks");
    // Only the outermost pair of quotes goes; the inner ones stay for the caller to split the
    // list.
    EXPECT_EQ(GetSetting("Tellaron", "Quoted", "", true), "SOURCE\",\"QUELLE");
    EXPECT_EQ(GetSetting("", "Single", "", true), "x");
    // The value has 1500 characters in the file, but a read returns no more than 1022.
    EXPECT_EQ(GetSetting("", "Long", "", true).size(), 1022);
    EXPECT_EQ(GetSetting("OTHER", "blank", "", true), "other");
    // The default passes through the same trimming as a stored value, and the next line shows that
    // a number comes back as text.
    EXPECT_EQ(GetSetting("", "Missing", "def  ", true), "def");
    EXPECT_EQ(GetSetting("", "Missing", 12, true), "12");
    appContext().SettingsFilePath = env.filePath("none.ini");
    // A missing file acts like a missing key: the default is returned.
    EXPECT_EQ(GetSetting("", "Blank", "fallback", true), "fallback");
}

TEST_F(Settings, IniFileWriteKeepsOtherLines)
{
    writeIni("; comment\r\n[Tellaron]\r\nA=1\r\n\r\n[Window]\r\nTop=5\r\n");
    SaveSetting("", "a", 2, true);
    SaveSetting("", "B", "x", true);
    SaveSetting("New", "K", true, true);
    SaveSetting("", "Multi", "line1\r\nline2", true);
    // "a" replaces the line "A=1" in place and brings its own spelling. New keys go behind the
    // last entry of their section, before the blank line, and a new section goes to the end of the
    // file. The line break inside Multi becomes one blank, since otherwise "line2" would be read
    // as a line of its own.
    EXPECT_EQ(readIni(),
        "; comment\r\n[Tellaron]\r\na=2\r\nB=x\r\nMulti=line1 line2\r\n\r\n"
        "[Window]\r\nTop=5\r\n[New]\r\nK=True\r\n");
    EXPECT_EQ(GetSetting("new", "k", "", true), "True");
}

TEST_F(Settings, UserRelevantSettingsUsePerUserStore)
{
    writeIni("[Foo]\nBook=from ini\n");
    // Not in the per-user store yet: the settings file serves as default, and the key is made.
    EXPECT_EQ(GetSetting("Foo", "Book", "0", false), "from ini");
    // The last argument false opens without creating, so success proves that the read above made
    // the key.
    EXPECT_TRUE(openKey(HKEY_CURRENT_USER, "SOFTWARE\\Zemu\\Tellaron\\Foo", false));
    SaveSetting("Foo", "Book", " 5 ", false);
    EXPECT_EQ(GetSetting("foo", "book", "0", false), " 5 "); // as stored, not trimmed
    SaveSetting("Tellaron", "Language", 1, false);
    QString v;
    // The program's own section maps to the base key itself, while a section such as Foo becomes a
    // subkey below it.
    EXPECT_TRUE(RegReadValue(HKEY_CURRENT_USER, "SOFTWARE\\Zemu\\Tellaron", "Language", v, false));
    EXPECT_EQ(v, "1");
    EXPECT_EQ(readIni(), "[Foo]\nBook=from ini\n");

    // Without a user name, or with SaveUserRelevant off, the settings file is used.
    for (int variant = 0; variant < 2; ++variant) {
        // Each variant meets just one of the two conditions. The saved value is the variant
        // number, so the second pass cannot succeed on what the first one left, nor on the " 5 "
        // still in the per-user store.
        appContext().WindowsUserName = variant == 0 ? "" : "anna";
        appContext().SaveUserRelevant = variant != 0 ? false : true;
        SaveSetting("Foo", "Book", variant, false);
        EXPECT_EQ(GetSetting("Foo", "Book", "0", false), QString::number(variant));
    }
}

TEST_F(Settings, OverriddenGlobalSettingIsNotStored)
{
    testing_support::ScriptedAnswerer user;
    user.answer(interaction::vbOK);
    appContext().CommandLine = "LANGUAGE=1";
    SaveSetting("", "Language", 3, true);
    ASSERT_EQ(user.asked().size(), 1);
    EXPECT_TRUE(
        user.last().text.startsWith("Die Einstellung \"Language=3\" wurde nicht dauerhaft"));
    EXPECT_TRUE(user.last().text.endsWith("Dokumentation zu Tellaron"));
    EXPECT_EQ(user.last().icon(), interaction::vbInformation);
    EXPECT_TRUE(readIni().isEmpty());
    SaveSetting("", "Language", 3, false); // user-relevant: stored as usual, no message
    // With the command line still set, the read would return its "1" and hide what was stored.
    appContext().CommandLine.clear();
    EXPECT_EQ(GetSetting("", "Language", "0", false), "3");
}

// Reading settings and saving a value unchanged leave the per-user store file as it is (each
// write replaces and syncs the file); a changed value or type is written.
TEST_F(Settings, UnchangedValuesAreNotWrittenAgain)
{
    const QString key = "SOFTWARE\\Zemu\\Tellaron";
    ASSERT_TRUE(setValue(HKEY_CURRENT_USER, key, "Book", Value {REG_SZ, "3,Suppen"}));
    // An open handle keeps the file's identity: a rewrite puts another file in its place.
    QFile held(storeFilePath());
    // Compares the inode of the held handle with that of the file now at the path. It is valid
    // only while held is open, so it may be defined here but not called before the open below.
    const auto replaced = [&held] {
        QFile current(storeFilePath());
        EXPECT_TRUE(current.open(QIODevice::ReadOnly));
        struct stat a {
        }, b {};
        ::fstat(held.handle(), &a);
        ::fstat(current.handle(), &b);
        return a.st_ino != b.st_ino;
    };
    ASSERT_TRUE(held.open(QIODevice::ReadOnly));
    EXPECT_EQ(GetSetting("", "Book", "0", false), "3,Suppen");
    EXPECT_EQ(GetSetting("", "Missing", "d", false), "d");
    SaveSetting("", "Book", "3,Suppen", false);
    // "book" and "Book" name the same value, so a different spelling alone causes no write.
    ASSERT_TRUE(setValue(HKEY_CURRENT_USER, key, "book", Value {REG_SZ, "3,Suppen"}));
    EXPECT_FALSE(replaced()) << "nothing changed, nothing written";

    SaveSetting("", "Book", "4,Kuchen", false);
    EXPECT_TRUE(replaced());
    EXPECT_EQ(GetSetting("", "Book", "0", false), "4,Kuchen");
    // Reopening moves the comparison to the file just written; otherwise replaced() would still
    // report the previous change.
    held.close();
    ASSERT_TRUE(held.open(QIODevice::ReadOnly));
    ASSERT_TRUE(setValue(HKEY_CURRENT_USER, key, "Book", Value {REG_EXPAND_SZ, "4,Kuchen"}));
    EXPECT_TRUE(replaced()) << "the type changed";
}

TEST_F(Settings, RegistryValueTypes)
{
    const QString key = "SOFTWARE\\Test";
    qputenv("TELLARON_TEST_DIR", "/home/x");
    qunsetenv("TELLARON_UNSET");
    // An unset variable expands to nothing, while the single percent sign in "50%" has no partner
    // and stays.
    ASSERT_TRUE(setValue(HKEY_CURRENT_USER, key, "Exp",
        Value {REG_EXPAND_SZ, "%TELLARON_UNSET%\\x;%TELLARON_TEST_DIR%/a;50%"}));
    ASSERT_TRUE(setValue(HKEY_CURRENT_USER, key, "Num", Value {REG_DWORD, "-2"}));
    ASSERT_TRUE(setValue(HKEY_CURRENT_USER, key, "Empty", Value {REG_NONE, ""}));
    ASSERT_TRUE(setValue(HKEY_CURRENT_USER, key, "Long", Value {REG_SZ, QString(3000, 'x')}));
    QString v = "old";
    EXPECT_TRUE(RegReadValue(HKEY_CURRENT_USER, key, "exp", v, false));
    EXPECT_EQ(v, "\\x;/home/x/a;50%");
    EXPECT_TRUE(RegReadValue(HKEY_CURRENT_USER, key, "Num", v, false));
    EXPECT_EQ(v, "-2");
    v = "old";
    // The two failures treat the output differently: a value without a type leaves v alone,
    // whereas one that is too long (3000 characters) clears it.
    EXPECT_FALSE(RegReadValue(HKEY_CURRENT_USER, key, "Empty", v, false));
    EXPECT_EQ(v, "old");
    EXPECT_FALSE(RegReadValue(HKEY_CURRENT_USER, key, "Long", v, false));
    EXPECT_EQ(v, "");
    EXPECT_FALSE(RegReadValue(HKEY_CURRENT_USER, "SOFTWARE\\Missing", "x", v, false));
    EXPECT_FALSE(openKey(HKEY_CURRENT_USER, "SOFTWARE\\Missing", false));
    EXPECT_FALSE(RegWriteValue(HKEY_LOCAL_MACHINE, key, "x", "y"));

    // Names with the characters the store uses itself survive.
    ASSERT_TRUE(RegWriteValue(HKEY_CURRENT_USER, "SOFTWARE\\[odd]=", "a=b\nc", "v=\\1\n"));
    EXPECT_TRUE(RegReadValue(HKEY_CURRENT_USER, "software\\[ODD]=", "A=B\nC", v, false));
    EXPECT_EQ(v, "v=\\1\n");
}

TEST_F(Settings, EnumeratesSubKeys)
{
    // Making "Gamma\Deep" also makes Gamma, and the enumeration lists direct children only. The
    // order ignores case, so alpha comes before Beta.
    for (const char *name : {"Beta", "alpha", "Gamma\\Deep"})
        ASSERT_TRUE(openKey(HKEY_CURRENT_USER, QString("SOFTWARE\\E\\") + name, true));
    QStringList names;
    // An empty name marks the end of the list; a missing key gives the same answer at index 0.
    for (int i = 0;; ++i) {
        const QString name = RegEnumSubKey(HKEY_CURRENT_USER, "SOFTWARE\\E", i);
        if (name.isEmpty())
            break;
        names << name;
    }
    EXPECT_EQ(names, QStringList({"alpha", "Beta", "Gamma"}));
    EXPECT_EQ(RegEnumSubKey(HKEY_CURRENT_USER, "SOFTWARE\\None", 0), "");
}

TEST_F(Settings, Booleans)
{
    // Apart from the words in either language, the number at the start decides: " 2.5x" reads as
    // 2.5 and is true, "x1" has no leading number and is false.
    for (const char *t : {"wahr", "TRUE", "-1", " 2.5x"})
        EXPECT_TRUE(TextToBool(t)) << t;
    for (const char *t : {"Falsch", "0", "", "x1", "0.0"})
        EXPECT_FALSE(TextToBool(t)) << t;
    EXPECT_EQ(BoolToText(true), "True");
    EXPECT_EQ(BoolToText(false), "False");
}

TEST_F(Settings, ImportSourceWords)
{
    LoadImportSourceWords();
    EXPECT_EQ(appContext().ImportSourceWords,
        QStringList({"SOURCE", "QUELLE", "ERFASST", QString::fromUtf8("ERFAßT")}));
    writeIni("[Tellaron]\nImportSource=\"Von\",\"\", \"Aus\"\n");
    LoadImportSourceWords();
    EXPECT_EQ(appContext().ImportSourceWords, QStringList({"Von", "Aus"}));
    // A key that is present but empty means no words at all; the built-in list applies only when
    // the key is missing.
    writeIni("[Tellaron]\nImportSource=\n");
    LoadImportSourceWords();
    EXPECT_TRUE(appContext().ImportSourceWords.isEmpty());
}

} // namespace

TEST_F(Settings, FailedSaveKeepsTheFileAndSaysSoOnce)
{
    writeIni("[Tellaron]\r\nDBPATH=/daten/Tellaron.db\r\n");
    testing_support::ScriptedAnswerer user;
    user.answer(interaction::vbOK);
    profile::setWriteLimitForTests(0);
    SaveSetting("", "Book", 3, true);
    SaveSetting("", "ShowTips", true, true);
    // Lifted before the first ASSERT, because a failed one leaves the test at once and the limit
    // would stay on for later tests.
    profile::setWriteLimitForTests(-1);

    EXPECT_EQ(readIni(), "[Tellaron]\r\nDBPATH=/daten/Tellaron.db\r\n");
    // Two saves failed but only the first one asks; the second shows up in the log alone, as
    // checked below.
    ASSERT_EQ(user.asked().size(), 1);
    EXPECT_TRUE(user.last().text.contains("\"Book\" konnte nicht in der Einstellungsdatei"));
    QFile log(ErrorLogPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString lines = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(lines.contains("]Book=3")) << lines.toStdString();
    EXPECT_TRUE(lines.contains("]ShowTips=True")) << lines.toStdString();
}

// A disk that fills while the settings store is rewritten leaves the stored settings whole
// (the store is small: its bytes would wait in a buffer until the file replaced the old one).
TEST_F(Settings, AFullDiskKeepsTheStoredSettings)
{
    ASSERT_TRUE(setValue(HKEY_CURRENT_USER, QStringLiteral("Software\\Tellaron\\Tests"),
        QStringLiteral("Ofen"), Value {REG_SZ, QStringLiteral("Umluft 180 °C ").repeated(20)}));
    QFile store(storeFilePath());
    ASSERT_TRUE(store.open(QIODevice::ReadOnly));
    const QByteArray before = store.readAll();
    store.close();
    {
        // Room for the store's lock file, not for the grown store.
        testing_support::FileSizeLimit fullDisk(before.size() + 4);
        EXPECT_FALSE(setValue(HKEY_CURRENT_USER, QStringLiteral("Software\\Tellaron\\Tests"),
            QStringLiteral("Kochbuch"), Value {REG_SZ, QStringLiteral("Großmutters Rezepte")}));
    }
    ASSERT_TRUE(store.open(QIODevice::ReadOnly));
    EXPECT_EQ(store.readAll(), before);
}
