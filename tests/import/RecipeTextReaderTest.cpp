// The line layer and the Meal-Master sections on small inputs: frame and heading lines,
// character options, line ends, yields, long texts and the category cache.
#include "common/AppContext.h"
#include "import/ImportTestSupport.h"
#include "import/MealMasterReader.h"
#include "import/RecipeTextInput.h"

#include <QBuffer>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

std::vector<ImportedRecipe> readAll(MemoryImportLookup &lookup, const QByteArray &text,
    const ImportOptions &options = {}, QStringList *errors = nullptr)
{
    ImportSession session(lookup, options);
    session.BeginRun();
    std::vector<ImportedRecipe> out;
    session.ReadStream(
        text, QStringLiteral("test.mmf"), [&](ImportedRecipe &rec, const QString &error) {
            out.push_back(rec);
            if (errors && !error.isEmpty())
                errors->append(error);
        });
    return out;
}

QByteArray recipe(const QByteArray &header, const QByteArray &body)
{
    return "MMMMM----- Recipe via Meal-Master (tm) v8.06\r\n\r\n      Title: T\r\n" + header
        + "\r\n" + body + "\r\nMMMMM\r\n";
}

TEST(SectionLines, FrameAndHeadingLines)
{
    struct Case {
        QString line;
        bool section;
        QString text;
    };
    const QString h39 = QStringLiteral("      H    ") + QString(28, u'x');
    const Case cases[] = {
        {QStringLiteral("MMMMM----- Recipe via Meal-Master (tm) v8.06"), true,
            QStringLiteral("Recipe via Meal-Master (tm) v8.06")},
        {QStringLiteral("----- Exported by Meal-Master"), true,
            QStringLiteral("Exported by Meal-Master")},
        {QStringLiteral("-----"), false, QStringLiteral("-----")},
        {QStringLiteral("------------ Wort ------------"), true, QStringLiteral("Wort")},
        {QStringLiteral("MMMMM-----------------FÜLLUNG-------------"), true,
            QStringLiteral("FÜLLUNG")},
        {QStringLiteral("   MMMMM-----Teig-----"), true, QStringLiteral("Teig")},
        // A long heading centred in 70 columns keeps fewer than five dashes.
        {QStringLiteral("MMMMM--") + QString(60, u'x') + QStringLiteral("---"), true,
            QString(60, u'x')},
        {QStringLiteral("MMMMM-Teig-"), true, QStringLiteral("Teig")},
        {QStringLiteral("MMMMM"), false, QStringLiteral("MMMMM")},
        {h39, true, QString(28, u'x')},
        {h39 + u'x', false, h39 + u'x'},
        {QStringLiteral("      1 EL Zucker"), false, QStringLiteral("      1 EL Zucker")},
    };
    for (const Case &c : cases) {
        QString line = c.line;
        EXPECT_EQ(ImportSession::IsSectionLine(line), c.section) << c.line.toStdString();
        EXPECT_EQ(line, c.text) << c.line.toStdString();
    }
}

TEST(SectionLines, MealMasterHeaderInAnyCase)
{
    const std::pair<QString, bool> cases[] = {
        {QStringLiteral("MMMMM----- Recipe via Meal-Master (tm) v8.06"), true},
        {QStringLiteral("  ---------- Recipe via MEAL-MASTER (tm) v8.02"), true},
        {QStringLiteral("-----meal-master"), true},
        {QStringLiteral("MMMMM Gemüse nach mEAL-mASTER Art"), true},
        // A letter outside ASCII whose case folding is an ASCII letter.
        {QStringLiteral("----- Meal-Ma\u017Fter"), true},
        {QStringLiteral("----- Meal-Maste"), false},
        {QStringLiteral("----- Meal Master"), false},
        {QStringLiteral("---- Meal-Master"), false},
        {QStringLiteral("Recipe via Meal-Master"), false},
    };
    for (const auto &[line, header] : cases)
        EXPECT_EQ(ImportSession::IsMealMasterHeader(line), header) << line.toStdString();
    // The name found wherever it stands, before and after the first eight or sixteen
    // characters, also after a letter outside ASCII.
    for (int lead = 0; lead <= 20; ++lead) {
        const QString dashes = QStringLiteral("-----") + QString(lead, u'm');
        EXPECT_TRUE(ImportSession::IsMealMasterHeader(dashes + QStringLiteral("meAL-Master")))
            << lead;
        EXPECT_TRUE(ImportSession::IsMealMasterHeader(dashes + QStringLiteral("Meal-Ma\u017Fter")))
            << lead;
        EXPECT_TRUE(
            ImportSession::IsMealMasterHeader(dashes + QStringLiteral("\u00e4 Meal-Master (tm)")))
            << lead;
        EXPECT_FALSE(ImportSession::IsMealMasterHeader(dashes + QStringLiteral("Meal-Maste")))
            << lead;
        EXPECT_FALSE(
            ImportSession::IsMealMasterHeader(dashes + QStringLiteral("Meal_Master \u00e4")))
            << lead;
    }
}

// The dash that every start line holds is found wherever it stands, also after the first
// eight or sixteen characters.
TEST(SectionLines, StartLineFoundWhereverItsDashStands)
{
    for (int lead = 0; lead <= 20; ++lead) {
        const QString before(lead, u'x');
        EXPECT_TRUE(ImportSession::IsStartLine(before + QStringLiteral("EEEEE-----"))) << lead;
        EXPECT_TRUE(ImportSession::IsStartLine(
            QString(lead, u' ') + QStringLiteral("MMMMM----- Recipe via Meal-Master")))
            << lead;
        EXPECT_FALSE(ImportSession::IsStartLine(before + QStringLiteral("EEEEE+++++"))) << lead;
    }
}

// A CookML document starts at its stylesheet line, or at the root's start tag where the
// writer leaves the stylesheet line out.
TEST(SectionLines, CookMLStartsAtStylesheetOrRoot)
{
    const std::pair<const char *, bool> cases[] = {
        {"<?xml-stylesheet href=\"cookml.xsl\" type=\"text/xsl\"?>", true},
        {"<cookml version=\"1.0.14\" prog=\"X\">", true},
        {"<COOKML>", true},
        {"  <cookml", true},
        {"<cookml/>", true},
        {"<!DOCTYPE cookml PUBLIC \"-\" \"cookml.dtd\"><cookml version=\"1.0.13\">", true},
        {"</cookml>", false},
        {"<cookmlx a=\"1\">", false},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", false},
        {"Rezepte im Format cookml verschicken", false},
    };
    for (const auto &[line, starts] : cases)
        EXPECT_EQ(ImportSession::IsStartLine(QString::fromUtf8(line)), starts) << line;
}

TEST(SectionLines, HeaderTextDropsFrameAndCapitalM)
{
    MemoryImportLookup lookup;
    ImportSession session(lookup);
    session.ReadStream("junk\r\nMMMMM----- Meal-Master Export\r\n", QStringLiteral("x"),
        [](ImportedRecipe &, const QString &) {});
    EXPECT_EQ(session.HeaderText, QStringLiteral("eal-Master Export"));
}

TEST(LineReader, LineEndsAndBinaryMode)
{
    RecipeTextInput plain(QByteArray("a\r\nb\rc\nd\x01\x00"
                                     "e\n",
                              12),
        QStringLiteral("x"));
    QStringList got;
    while (!plain.AtEnd())
        got << plain.NextLine(false);
    // No control character is stored: NUL goes, the others read as blanks.
    EXPECT_EQ(got, (QStringList {"a", "b", "c", "d e"}));
    RecipeTextInput binary(QByteArray("a\r\nb\rc\nd\x01\x00"
                                      "e\n",
                               12),
        QStringLiteral("x"), true);
    got.clear();
    while (!binary.AtEnd())
        got << binary.NextLine(false);
    EXPECT_EQ(got, (QStringList {"a", "bc", "d e"}));
}

// Every line length around the sixteen-byte steps, with a control character or "=" at every
// position: a control character reads as a blank (NUL goes), everything else as written.
TEST(LineReader, ControlCharactersAtEveryPositionAndLength)
{
    const char specials[] = {'\0', '\x01', '\x1f', '\x7f', '\t', '='};
    QByteArray bytes;
    QStringList expected;
    QList<bool> plain;
    for (int n = 1; n <= 40; ++n) {
        QByteArray base(n, 'a');
        for (int k = 0; k < n; ++k)
            base[k] = char('a' + k % 26);
        bytes += base + "\r\n";
        expected << QString::fromLatin1(base);
        plain << true;
        for (int pos = 0; pos < n; ++pos)
            for (const char c : specials) {
                QByteArray line = base;
                line[pos] = c;
                bytes += line + "\r\n";
                QString want = QString::fromLatin1(base);
                if (c == '\0')
                    want.remove(pos, 1);
                else
                    want[pos] = c == '\t' || c == '=' ? QChar::fromLatin1(c) : QChar(u' ');
                expected << want;
                plain << (c != '=');
            }
    }
    RecipeTextInput input(bytes, QStringLiteral("x"));
    QString line;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        ASSERT_FALSE(input.AtEnd());
        input.NextLine(line, false);
        ASSERT_EQ(line, expected[i]) << "line " << i + 1;
        EXPECT_EQ(input.LastLinePlain(), plain[i]) << "line " << i + 1;
    }
    EXPECT_TRUE(input.AtEnd());
}

// DOS letters at every position and line length around the sixteen-byte steps, alone, in
// pairs and beside a control character: every line reads as it was written.
TEST(LineReader, CodePageLettersAtEveryPositionAndLength)
{
    QStringList lines;
    for (int n = 1; n <= 40; ++n) {
        QString base(n, u'a');
        for (int k = 0; k < n; ++k)
            base[k] = QChar(u'a' + k % 26);
        for (int pos = 0; pos < n; ++pos) {
            QString line = base;
            line[pos] = u'\u00e4';
            lines << line;
            line[n - 1 - pos] = u'\u00df';
            lines << line;
            line[(pos + 3) % n] = u'\u00b0';
            lines << line;
        }
    }
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += codepage::toOem(line, codepage::OemCodePage::Cp437) + "\r\n";
    // A control character among the letters reads as a blank.
    bytes += "\x84\x01\x81" + QByteArray(20, 'x') + "\r\n";
    lines << QStringLiteral("\u00e4 \u00fc") + QString(20, u'x');
    RecipeTextInput input(bytes, QStringLiteral("x"));
    input.UseEncoding(RecipeTextInput::Encoding::Oem437);
    QString line;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        ASSERT_FALSE(input.AtEnd());
        input.NextLine(line, false);
        ASSERT_EQ(line, lines[i]) << "line " << i + 1;
        EXPECT_TRUE(input.LastLinePlain());
    }
    EXPECT_TRUE(input.AtEnd());
}

// A file read from a device in chunks gives the same lines as the same bytes held whole,
// also where a CR LF or a DOS letter falls on the border of a chunk.
TEST(LineReader, DeviceReadInChunksGivesTheSameLines)
{
    QByteArray big;
    for (int i = 0; big.size() < 3 * 1024 * 1024; ++i)
        big += QByteArray("      1 c  Zeile ") + QByteArray::number(i) + QByteArray(i % 7, 'x')
            + (i % 3 == 0        ? "\x81\r\n"
                    : i % 3 == 1 ? "\r"
                                 : "\n");
    // Also files whose last line has no line end: it is read once, as it stands.
    for (QByteArray bytes : {big, big + "Ende ohne Zeilenende", QByteArray("kurz\r\nletzte")}) {
        QBuffer device(&bytes);
        ASSERT_TRUE(device.open(QIODevice::ReadOnly));
        RecipeTextInput whole(bytes, QStringLiteral("x"));
        RecipeTextInput chunked(device, QStringLiteral("x"));
        if (bytes.size() > 1024) {
            EXPECT_EQ(chunked.FileEncoding(), RecipeTextInput::Encoding::Oem850);
        }
        EXPECT_EQ(chunked.Length(), bytes.size());
        QString a, b;
        int n = 0;
        while (!whole.AtEnd()) {
            whole.NextLine(a, false);
            ASSERT_FALSE(chunked.AtEnd()) << "line " << n;
            chunked.NextLine(b, false);
            ASSERT_EQ(a, b) << "line " << n;
            ASSERT_EQ(whole.LastRawLine(), chunked.LastRawLine()) << "line " << n;
            ++n;
        }
        if (!bytes.endsWith('\n') && !bytes.endsWith('\r')) {
            EXPECT_EQ(a, QString::fromLatin1(bytes.mid(bytes.lastIndexOf('\n') + 1)));
        }
        EXPECT_TRUE(chunked.AtEnd());
        EXPECT_EQ(chunked.LineNumber(), whole.LineNumber());
        EXPECT_EQ(chunked.Position(), bytes.size());
    }
}

// The code page of a file follows from all its bytes.
TEST(LineReader, CodePageDecidedPerFile)
{
    struct Case {
        QByteArray bytes;
        RecipeTextInput::Encoding expected;
    };
    using E = RecipeTextInput::Encoding;
    const Case cases[] = {
        {"plain ASCII", E::Ansi},
        {"Gr\xfc\xdf"
         "e aus K\xf6"
         "ln, 180\xb0"
         "C",
            E::Ansi}, // Windows-1252 / Latin-1
        {"\x84"
         "Omas\x93 Kuchen \x96 3 \x80",
            E::Ansi},
        {"2 tb Olive oil; \x93"
         "extra virgin\x94, don\x92t peel",
            E::Ansi}, // Word's quotes and apostrophe, no German letter
        {"\x84hnlich wie K\x84se", E::Oem850}, // a DOS "ä" that starts a word is no opening quote
        {"Springform (\xd8 26 cm)", E::Ansi}, // the diameter sign, not a box line
        {"Gr\x81\xe1"
         "e aus K\x94"
         "ln",
            E::Oem850}, // DOS, the run's code page
        {"Heat to 350\xf8"
         "F, \xab c sugar",
            E::Oem850}, // DOS without any German letter
        {"\xc9\xcd\xcd\xcd\xbb", E::Oem850}, // a box line
        {"Gr\xc3\xbc\xc3\x9f"
         "e",
            E::Utf8},
    };
    for (const Case &c : cases)
        EXPECT_EQ(codepage::detectEncoding(c.bytes, codepage::OemCodePage::Cp850), c.expected)
            << c.bytes.constData();
    EXPECT_EQ(codepage::detectEncoding("\xc9\xcd\xcd\xbb", codepage::OemCodePage::Cp437),
        RecipeTextInput::Encoding::Oem437);
    // CP850's diameter sign is CP437's yen sign, its "¾" CP437's "≤".
    for (const char *bytes : {"Springform (\x9d 26 cm)", "      \xf3 l  Milch"})
        EXPECT_EQ(codepage::detectEncoding(bytes, codepage::OemCodePage::Cp437),
            RecipeTextInput::Encoding::Oem850)
            << bytes;
}

// The reader that fills a caller's line must hand out what NextLine gives: the same text, plain
// flag and raw line, whatever the line end, the position of the Windows-1252 special bytes
// (the wide and the byte-wise paths) and the mode; a line the caller still shares is left alone.
TEST(LineReader, ReusedLineStorageReadsLikeNewLines)
{
    QByteArray special;
    for (int pos : {0, 7, 8, 15, 16, 17, 31, 39})
        for (const char c : {'\x80', '\x84', '\x9f', '\xa0', '\xe1', '\xfc', '='}) {
            QByteArray line(40, 'x');
            line[pos] = c;
            special += line + "\r\n";
        }
    struct Case {
        QByteArray bytes;
        bool binary = false;
        bool raw = false;
    };
    const QByteArray mixedEnds("a\r\nb\rc\n\r\n\n" + QByteArray(70, 'y') + "\rlast", 83);
    const Case cases[] = {
        {special},
        {mixedEnds},
        {mixedEnds, true},
        {"K\xc3\xa4se =C3 \xe2\x82\xac\r\nzwei\r\n"}, // UTF-8
        {"K\xc3\xa4se =C3 \xe2\x82\xac\r\nzwei\r\n", false, true},
    };
    for (const Case &c : cases) {
        RecipeTextInput fresh(c.bytes, QStringLiteral("x"), c.binary);
        RecipeTextInput reused(c.bytes, QStringLiteral("x"), c.binary);
        QString line = QStringLiteral("storage from before");
        QString held;
        int n = 0;
        while (!fresh.AtEnd()) {
            const QString expected = fresh.NextLine(c.raw);
            if (n % 3 == 0)
                held = line; // every third line the caller still holds the previous one
            const QString before = held;
            reused.NextLine(line, c.raw);
            ASSERT_EQ(line, expected) << "line " << n << " of " << c.bytes.toHex().constData();
            EXPECT_EQ(held, before);
            EXPECT_EQ(reused.LastLinePlain(), fresh.LastLinePlain()) << "line " << n;
            EXPECT_EQ(reused.LastRawLine(), fresh.LastRawLine()) << "line " << n;
            EXPECT_EQ(reused.LineNumber(), fresh.LineNumber());
            ++n;
        }
        EXPECT_TRUE(reused.AtEnd());
    }
}

TEST(LineReader, UmlautOptionsAndEscapes)
{
    const AppContext saved = appContext();
    appContext().UmlautExclusionList = QStringLiteral("QUELL,AKTUELL");
    struct Case {
        bool noUmlaute, umlaute, keepSS;
        const char *input; // Windows-1252
        QString title;
    };
    const Case cases[] = {
        {false, true, false, "Gruene Sosse aus der Quelle",
            QStringLiteral("Grüne Soße aus der Quelle")},
        {false, true, true, "Gruene Sosse", QStringLiteral("Grüne Sosse")},
        {true, false, false,
            "Gr\xfcne So\xdf"
            "e",
            QStringLiteral("Gruene Sosse")},
        {false, false, false, "K=E4se mit Kr=E4utern", QStringLiteral("Käse mit Kräutern")},
        {false, false, false,
            "K\x84se f\x81r Fr\x81hst\x81"
            "ck",
            QStringLiteral("Käse für Frühstück")},
    };
    for (const Case &c : cases) {
        MemoryImportLookup lookup;
        ImportOptions options;
        options.NoUmlaute = c.noUmlaute;
        options.Umlaute = c.umlaute;
        options.UmlauteSS = c.keepSS;
        const QByteArray text = "MMMMM----- Meal-Master\r\n      Title: " + QByteArray(c.input)
            + "\r\n\r\n  Text.\r\nMMMMM\r\n";
        const auto recs = readAll(lookup, text, options);
        ASSERT_EQ(recs.size(), 1u) << c.input;
        EXPECT_EQ(recs[0].Title, c.title) << c.input;
    }
    appContext() = saved;
}

// A line of 60 to 76 characters that ends in "=" is a soft line break only in a mail that says
// it is quoted-printable; in a recipe that merely holds an escape it is a line of its own.
TEST(LineReader, SoftLineBreaksOnlyInQuotedPrintableMail)
{
    const QByteArray ending
        = "  Den Teig in die Form geben, glatt streichen und backen bis zum Ende=";
    ASSERT_GE(ending.size() - 2, 60);
    ASSERT_LE(ending.size() - 2, 76);
    const QByteArray body = "  Den K=E4se reiben.\r\n" + ending + "\r\n  N=E4chste Zeile.\r\n";
    const struct {
        const char *what;
        QByteArray head;
        const char *preparation;
    } cases[] = {
        {"escape without mail", "",
            "Den Käse reiben.\rDen Teig in die Form geben, glatt streichen und backen bis zum "
            "Ende=\rNächste Zeile."},
        {"quoted-printable mail", "Content-Transfer-Encoding: quoted-printable\r\n\r\n",
            "Den Käse reiben.\rDen Teig in die Form geben, glatt streichen und backen bis zum "
            "Ende  Nächste Zeile."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        MemoryImportLookup lookup;
        const auto recs = readAll(lookup, c.head + recipe("", body));
        ASSERT_EQ(recs.size(), 1u);
        EXPECT_EQ(
            recs[0].Preparation.toStdString(), QString::fromUtf8(c.preparation).toStdString());
    }
}

TEST(MealMasterSections, YieldTexts)
{
    struct Case {
        const char *yield;
        qint32 value;
        QString unit;
        qint32 unitId;
    };
    const Case cases[] = {
        {"4 Personen", 4, QStringLiteral("Personen"), 2},
        {"2.5 Stück", 2, QStringLiteral("Stück"), 3},
        {"3.5 Stück", 4, QStringLiteral("Stück"), 3},
        {"", 1, QStringLiteral("Servings"), 1},
        {"Personen", 1, QStringLiteral("Servings"), 1},
        {"1 1/2 Portionen", 1, QStringLiteral("1/2 Portionen"), 9},
        {"2 keine Angabe", 2, QStringLiteral("Rezept"), 9},
        {"99999999999 Gl", 0, QStringLiteral("Gl"), 4},
    };
    for (const Case &c : cases) {
        MemoryImportLookup lookup;
        const auto recs = readAll(lookup,
            recipe("      Yield: " + QByteArray(c.yield), "      1    Ei\r\n\r\n  Kochen."));
        ASSERT_EQ(recs.size(), 1u);
        EXPECT_EQ(recs[0].Yield, c.value) << c.yield;
        EXPECT_EQ(recs[0].YieldUnitText, c.unit) << c.yield;
        EXPECT_EQ(recs[0].YieldUnit, c.unitId) << c.yield;
    }
}

// Header keys in any case, also with a letter outside ASCII that folds to an ASCII one; a key
// of another length or spelling is none.
TEST(MealMasterSections, HeaderKeysInAnyCase)
{
    const std::pair<const char *, bool> cases[] = {
        {"      Yield: 3 Portionen", true},
        {"      YIELD: 3 Portionen", true},
        {"   servings: 3 Portionen", true},
        {"   SerVings: 3 Portionen", true},
        {"   \xc5\xbf"
         "ervings: 3 Portionen",
            true},
        {"      Yie1d: 3 Portionen", false},
        {"     Yields: 3 Portionen", false},
    };
    for (const auto &[header, isKey] : cases) {
        MemoryImportLookup lookup;
        const auto recs = readAll(lookup, recipe(header, "      1    Ei\r\n\r\n  Kochen."));
        ASSERT_EQ(recs.size(), 1u) << header;
        EXPECT_EQ(recs[0].Yield, isKey ? 3 : 1) << header;
    }
}

// Header keys indented with a tab (a file edited by hand) are keys as with blanks: the recipe
// keeps its title, categories and yield, and none of them turns into an ingredient or text.
TEST(MealMasterSections, HeaderKeysIndentedWithATab)
{
    struct Case {
        const char *title;
        const char *categories;
        const char *yield;
    };
    const Case cases[] = {
        {"\tTitle: Gulasch", "\tCategories: Suppe", "\tYield: 4 Portionen"},
        {" \t Title:\tGulasch\t", "\t Categories: Suppe", "\t\tServings:\t4 Portionen"},
        {"      Title: Gulasch", " \tCategories: Suppe", "\tServings: 4 Portionen"},
        {"      Title: Gulasch", " Categories:\tSuppe\t", "      Yield: 4 Portionen"},
        {"      Title: Gulasch", " Categories: \t Suppe \t,\t", "      Yield: 4 Portionen"},
    };
    for (const Case &c : cases) {
        MemoryImportLookup lookup;
        QStringList errors;
        const auto recs = readAll(lookup,
            "MMMMM----- Recipe via Meal-Master (tm) v8.06\r\n\r\n" + QByteArray(c.title) + "\r\n"
                + c.categories + "\r\n" + c.yield
                + "\r\n\r\n      1    Ei\r\n\r\n  Kochen.\r\nMMMMM\r\n",
            {}, &errors);
        ASSERT_EQ(recs.size(), 1u) << c.title;
        const ImportedRecipe &r = recs[0];
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
        EXPECT_EQ(r.Title, QStringLiteral("Gulasch")) << c.title;
        ASSERT_EQ(r.Cats.size(), 1) << c.categories;
        EXPECT_EQ(r.Cats[0].ID, 1) << c.categories;
        EXPECT_EQ(r.Cats[0].Name.toUpper(), QStringLiteral("SUPPE")) << c.categories;
        EXPECT_TRUE(lookup.added.filter(QStringLiteral("category")).isEmpty())
            << lookup.added.join(u',').toStdString();
        EXPECT_EQ(r.Yield, 4) << c.yield;
        EXPECT_EQ(r.YieldUnitText, QStringLiteral("Portionen")) << c.yield;
        ASSERT_EQ(r.Ingredients.size(), 1) << c.title;
        EXPECT_EQ(r.Ingredients[0].Ingredient, QStringLiteral("Ei"));
        EXPECT_EQ(r.Preparation, QStringLiteral("Kochen.")) << c.title;
    }
}

TEST(MealMasterSections, LongTextsAreKeptWhole)
{
    MemoryImportLookup lookup;
    QByteArray prep;
    for (int i = 1; i <= 200; ++i)
        prep += "  Schritt " + QByteArray::number(i) + "\r\n";
    prep += "\r\n\r\n\r\n\r\n\r\n  Ende\r\n";
    const QByteArray longHeading = "MMMMM-----" + QByteArray(80, 'U') + "-----\r\n";
    const auto recs = readAll(lookup,
        recipe("", longHeading + "           -frisch gehackt\r\n      1    Ei\r\n\r\n" + prep));
    ASSERT_EQ(recs.size(), 1u);
    const ImportedRecipe &r = recs[0];
    EXPECT_EQ(r.Ingredients.value(0).Ingredient, QString(80, u'U'));
    // A continuation that would pass 64 characters stands on its own line.
    ASSERT_EQ(r.Ingredients.size(), 3);
    EXPECT_EQ(r.Ingredients[1].Ingredient, QStringLiteral("-frisch gehackt"));
    EXPECT_TRUE(r.Preparation.contains(QLatin1String("Schritt 200\r")));
    EXPECT_TRUE(r.Preparation.contains(QLatin1String("Schritt 200\r\r\rEnde")))
        << r.Preparation.right(40).toStdString();
}

TEST(MealMasterSections, ThreeLetterUnitsAndShortHeadingFrames)
{
    // Other writers pad the unit to three letters, so the text follows in column 12; only a
    // unit the table knows counts as one, any other such line moves to the preparation.
    MemoryImportLookup lookup;
    const QByteArray body = "MMMMM---" + QByteArray(58, 'H')
        + "----\r\n"
          "    1.5 tspBackpulver\r\n"
          "      1 cupMilch; warm\r\n"
          "      2 xyzWort\r\n"
          "      1 ts Salz\r\n"
        + QByteArray("  12.50 cup  tiefgekuehlte Erbsen").leftJustified(41)
        + "      2 clvKnoblauch\r\n\r\n  Alles mischen.";
    const auto recs = readAll(lookup, recipe("", body));
    ASSERT_EQ(recs.size(), 1u);
    struct Line {
        bool heading;
        Currency amount;
        qint32 unit;
        QString text;
        QString processing;
    };
    const Line want[] = {
        {true, {}, 0, QString(58, u'H'), {}},
        {false, Currency::fromDouble(1.5), 9, QStringLiteral("Backpulver"), {}},
        {false, Currency(1), 14, QStringLiteral("Milch"), QStringLiteral("warm")},
        {false, Currency(1), 0, QStringLiteral("ts Salz"), {}},
        {false, Currency::fromDouble(12.5), 14, QStringLiteral("tiefgekuehlte Erbsen"), {}},
        {false, Currency(2), 20, QStringLiteral("Knoblauch"), {}},
    };
    const auto &ings = recs[0].Ingredients;
    ASSERT_EQ(ings.size(), qsizetype(std::size(want)));
    for (qsizetype i = 0; i < ings.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ings[i].IsTrenner, want[i].heading);
        EXPECT_EQ(ings[i].Menge, want[i].amount);
        EXPECT_EQ(ings[i].EinheitPtr, want[i].unit);
        EXPECT_EQ(ings[i].Ingredient, want[i].text);
        EXPECT_EQ(ings[i].Verarbeitung, want[i].processing);
    }
    EXPECT_EQ(recs[0].Preparation, QStringLiteral("2 xyzWort\r\rAlles mischen."));
}

TEST(MealMasterSections, LongTwoColumnBlockKeepsBothColumns)
{
    // More lines than the block starts with room for: the right halves follow all left ones.
    MemoryImportLookup lookup;
    QByteArray body;
    for (int i = 1; i <= 24; ++i) {
        const QByteArray n = QByteArray::number(i);
        body += ("      1    Links " + n).leftJustified(40) + " " + "      2    Rechts " + n
            + "\r\n";
    }
    const auto recs = readAll(lookup, recipe("", body + "\r\n  Mischen."));
    ASSERT_EQ(recs.size(), 1u);
    const auto &ings = recs[0].Ingredients;
    ASSERT_EQ(ings.size(), 48);
    for (int i = 1; i <= 24; ++i) {
        EXPECT_EQ(ings[i - 1].Ingredient, QStringLiteral("Links %1").arg(i));
        EXPECT_EQ(ings[i + 23].Ingredient, QStringLiteral("Rechts %1").arg(i));
        EXPECT_EQ(ings[i + 23].Menge, Currency(2));
    }
}

TEST(MealMasterSections, HeadingWithYieldInAlternateHeaderFamily)
{
    // "B&S " headers put the yield in a heading; the heading drops the line before it.
    MemoryImportLookup lookup;
    const QByteArray text
        = "MMMMM----- B&S Meal-Master\r\n      Title: Brot\r\n\r\n"
          "    500 g  Mehl\r\n      1 PR Salz\r\n"
          "MMMMM-----2 Laibe-----\r\n      1 TL Hefe\r\n\r\n  Backen.\r\nMMMMM\r\n";
    const auto recs = readAll(lookup, text);
    ASSERT_EQ(recs.size(), 1u);
    ASSERT_EQ(recs[0].Ingredients.size(), 2);
    EXPECT_EQ(recs[0].Ingredients[0].Ingredient, QStringLiteral("Mehl"));
    EXPECT_EQ(recs[0].Ingredients[1].Ingredient, QStringLiteral("Hefe"));
}

TEST(CategoryCache, NamesFoundAgainInEverySpelling)
{
    MemoryImportLookup lookup;
    lookup.categories.push_back({QStringLiteral("AEPFEL"), 9, false});
    const QByteArray cats = " Categories: Äpfel, Eine wirklich sehr lange Kategorie, vorlage";
    const auto recs = readAll(lookup,
        recipe(cats, "      1    Ei\r\n\r\n  A.") + recipe(cats, "      1    Ei\r\n\r\n  B."));
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(lookup.added, QStringList {QStringLiteral("category Eine wirklich sehr l = 100")});
    for (const ImportedRecipe &r : recs) {
        ASSERT_EQ(r.Cats.size(), 2);
        EXPECT_EQ(r.Cats[0].ID, 9);
        EXPECT_EQ(r.Cats[1].ID, 100);
        EXPECT_TRUE(r.IsTemplate);
    }
}

// Category lines met again are taken from the session's memory of them: each recipe must still
// get its own categories, origin, template mark, count and warnings, also after a category was
// added in between and when a line names more categories than a recipe holds.
TEST(CategoryCache, RepeatedLinesGiveEveryRecipeItsCategories)
{
    MemoryImportLookup lookup;
    QByteArray many = " Categories: ";
    for (int i = 1; i <= 18; ++i) {
        lookup.categories.push_back({QStringLiteral("K%1").arg(i), 200 + i, false});
        many += "K" + QByteArray::number(i) + (i < 18 ? ", " : "");
    }
    const QByteArray known = " Categories: Suppe, Italien, Dessert, Vorlage";
    const QByteArray body = "      1    Ei\r\n\r\n  A.";
    ImportSession session(lookup);
    session.BeginRun();
    std::vector<ImportedRecipe> recs;
    session.ReadStream(recipe(known, body) + recipe(known, body) + recipe(" Categories: Neu", body)
            + recipe(known, body) + recipe(many, body) + recipe(many, body),
        QStringLiteral("t.mmf"),
        [&](ImportedRecipe &rec, const QString &) { recs.push_back(rec); });
    ASSERT_EQ(recs.size(), 6u);
    for (const size_t i : {0u, 1u, 3u}) {
        const ImportedRecipe &r = recs[i];
        ASSERT_EQ(r.Cats.size(), 2) << i;
        EXPECT_EQ(r.Cats[0].ID, 1);
        EXPECT_EQ(r.Cats[1].ID, 2);
        EXPECT_EQ(r.Origin.ID, 40);
        EXPECT_TRUE(r.IsTemplate);
        EXPECT_TRUE(r.Warnings.isEmpty());
    }
    EXPECT_FALSE(recs[2].IsTemplate);
    ASSERT_EQ(recs[2].Cats.size(), 1);
    EXPECT_EQ(recs[2].Cats[0].ID, 219); // the next free ID
    for (const size_t i : {4u, 5u}) {
        EXPECT_EQ(recs[i].Cats.size(), ImportedRecipe::kMaxCats) << i;
        EXPECT_EQ(recs[i].Cats.back().ID, 216);
        EXPECT_EQ(recs[i].Warnings,
            (QStringList {QStringLiteral("Mehr als 16 Kategorien, \"K17\" nicht übernommen"),
                QStringLiteral("Mehr als 16 Kategorien, \"K18\" nicht übernommen")}));
    }
    EXPECT_EQ(session.CatKnownAnzahl, 3 * 3 + 2 * 18);
    EXPECT_EQ(session.CatNewAnzahl, 1);
}

// The origin of the extension block is kept also when the recipe lists that country among its
// categories already: the country moves from the categories to the origin, and an origin taken
// from the categories before goes back among them.
TEST(CategoryCache, ExtensionBlockOriginWinsOverACategoryOfTheSameCountry)
{
    const QByteArray ext = "EEEEE-----Aditional Recipe Informations\r\n     Origin: Italien\r\n"
                           "EEEEE\r\n";
    MemoryImportLookup lookup;
    const auto recs = readAll(lookup,
        recipe(" Categories: Suppe, Frankreich, Italien", "      1    Ei\r\n\r\n  A.") + ext
            + recipe(" Categories: Suppe", "      1    Ei\r\n\r\n  B.") + ext);
    ASSERT_EQ(recs.size(), 2u);
    for (const ImportedRecipe &r : recs)
        EXPECT_EQ(r.Origin.ID, 40);
    QList<qint32> cats;
    for (const ImportCategory &c : recs[0].Cats)
        cats << c.ID;
    EXPECT_EQ(cats, (QList<qint32> {1, 41}));
}

} // namespace

namespace {

TEST(RecipeErrors, AFailingRecipeIsReportedWithFileAndLineAndTheNextIsRead)
{
    struct FailingLookup : MemoryImportLookup {
        qint32 FindOrAddYieldUnit(const QString &name) override
        {
            if (name == QLatin1String("Kaputt"))
                throw std::runtime_error("Datenbank gesperrt");
            return MemoryImportLookup::FindOrAddYieldUnit(name);
        }
    } lookup;
    QStringList errors;
    const auto recs = readAll(lookup,
        recipe("      Yield: 2 Kaputt", "      1    Ei\r\n\r\n  A.")
            + recipe("      Yield: 2 Portionen", "      1    Ei\r\n\r\n  B."),
        {}, &errors);
    ASSERT_EQ(recs.size(), 2u);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QLatin1String("test.mmf, Zeile ")));
    EXPECT_TRUE(errors[0].contains(QLatin1String("Datenbank gesperrt")));
    EXPECT_EQ(recs[1].YieldUnit, 1);
    EXPECT_EQ(recs[1].Preparation, QStringLiteral("B."));
}

} // namespace

namespace {

// An English recipe of our writer as files of earlier versions hold it: Windows-1252 bytes, no
// code page in the header, many preparation lines marked with a no-break space (A0h) and
// degree signs (B0h).
QByteArray olderOwnFile()
{
    QByteArray body;
    for (int i = 1; i <= 20; ++i)
        body += "\xA0" + QByteArray::number(i) + " hours or until tender\r\n";
    body += "Bake at 350\xB0"
            "F for 1 \xBD hours.\r\n";
    return "MMMMM----- Recipe Meal-Master via Tellaron 2.10.134\r\n\r\n      Title: Roast\r\n"
           "      Yield: 2 servings\r\n\r\n      1 lb Beef\r\n\r\n"
        + body + "\r\nMMMMM\r\n";
}

} // namespace

// Our own files read in the code page they were written in, whatever the bytes look like:
// the no-break space before markup-like lines is the writer's mark and never stays in the
// text, a degree sign stays one. A file of our writer that names its code page is read in it.
TEST(OwnFiles, CodePageOfOurWriterAndItsTextMark)
{
    MemoryImportLookup lookup;
    std::vector<ImportedRecipe> recs = readAll(lookup, olderOwnFile());
    ASSERT_EQ(recs.size(), 1u);
    QString want;
    for (int i = 1; i <= 20; ++i)
        want += QStringLiteral("%1 hours or until tender\r").arg(i);
    want += QStringLiteral("Bake at 350°F for 1 ½ hours.");
    EXPECT_EQ(recs[0].Preparation.toStdString(), want.toStdString());

    // The same recipe in CP850 with the header naming it; a line with only a degree sign
    // (F8h in CP850) reads as one too.
    QByteArray dos = olderOwnFile();
    dos.replace("2.10.134\r\n", "2.10.134 (CP850)\r\n");
    dos.replace("\xA0", "\xFF");
    dos.replace("350\xB0", "350\xF8");
    dos.replace("\xBD", "\xAB");
    recs = readAll(lookup, dos);
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].Preparation.toStdString(), want.toStdString());
}

// A continuation line that brings the processing of a full ingredient name ("- ; ...") adds
// the processing only, not the ";" that parts it from the name.
TEST(MealMasterSections, ContinuationStartingWithTheSemicolonGivesTheProcessing)
{
    MemoryImportLookup lookup;
    const QByteArray name = "Eine sehr lange Bezeichnung einer Zutat mit vielen Woertern dazu";
    const std::vector<ImportedRecipe> recs = readAll(lookup,
        recipe("      Yield: 1\r\n",
            "      1    " + name + "\r\n           - ; prevent sticking)\r\n\r\nText.\r\n"));
    ASSERT_EQ(recs.size(), 1u);
    ASSERT_EQ(recs[0].Ingredients.size(), 1);
    EXPECT_EQ(recs[0].Ingredients[0].Ingredient.toStdString(), name.toStdString());
    EXPECT_EQ(recs[0].Ingredients[0].Verarbeitung.toStdString(), "prevent sticking)");
}
