// The menu card's core: the drink text of a lexicon wine (a pure function of the lexicon rows,
// and the reading of those rows), the margins in the settings, and where the four areas land
// on the folded sheet.
#include "menus/MenuTestDb.h"

#include "common/SettingsSandbox.h"
#include "menus/MenuCard.h"
#include "platform/printing/PrintCanvas.h"

#include <QLocale>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextDocument>

using namespace menus;
using namespace testing_support;

namespace {

// Checks how wine texts are put together, how tree keys carry ids, how margins are stored and
// converted, and how the card's areas are placed on a landscape A4 page. riesling() supplies one
// complete wine, and each table case alters its own copy of it. The WineRows tests reach the same
// composing function from stored rows, so the database reading and the text rules are covered
// apart and together. Margins are held in twips, typed and shown in centimetres, and the placement
// test measures in twips too.
WineSource riesling()
{
    WineSource s;
    s.inLexicon = true;
    s.levelCode = QStringLiteral("AB");
    // The entry for language 2 comes first, so a lookup that simply took the first name would fail
    // for language 1.
    s.names = {{QStringLiteral("Riesling (Lexikon)"), 2}, {QStringLiteral("Riesling"), 1}};
    s.levelName = QStringLiteral("Mosel");
    // A label holds language, text, year and producer id. The language-0 row has producer 0, which
    // means no producer line at all.
    s.labels = {{0, QStringLiteral("Riesling Kabinett"), 2012, 0},
        {1, QStringLiteral("Riesling Spätlese"), 2015, 517}};
    s.producers.insert(517, QStringLiteral("Müller, Hans"));
    return s;
}

} // namespace

TEST(WineDescriptionRows, TableOfCases)
{
    struct Case {
        const char *what;
        // Edits a fresh copy of riesling() before the text is composed, so no case sees the
        // changes of another.
        std::function<void(WineSource &)> change;
        qint32 language;
        QString name, year, description;
    };
    const QString crlf = QStringLiteral("\r\n");
    // The description is label, comma, blank and year, then the producer, then the level, parted
    // by CR LF. A part that does not exist takes its line break with it.
    const Case cases[] = {
        {"current language wins over language 0", [](WineSource &) {}, 1,
            QStringLiteral("Riesling Spätlese"), QStringLiteral("2015"),
            QStringLiteral("Riesling Spätlese, 2015") + crlf + QStringLiteral("Müller, Hans") + crlf
                + QStringLiteral("Mosel")},
        {"another language takes the language-0 row", [](WineSource &) {}, 3,
            QStringLiteral("Riesling Kabinett"), QStringLiteral("2012"),
            QStringLiteral("Riesling Kabinett, 2012") + crlf + QStringLiteral("Mosel")},
        {"year 0 keeps the comma and blank",
            [](WineSource &s) {
                // Year 0 empties the year field but not the separator, hence "Cuvée, " with its
                // trailing blank. Producer 0 and the cleared level add nothing after it.
                s.labels = {{1, QStringLiteral("Cuvée"), 0, 0}};
                s.levelName.clear();
            },
            1, QStringLiteral("Cuvée"), QString(), QStringLiteral("Cuvée, ")},
        {"producer address gone: the line stays empty",
            [](WineSource &s) {
                // The label still names producer 517, so the line break is written although no
                // name is found. This differs from producer 0, where the whole line is missing.
                s.producers.clear();
                s.levelName.clear();
            },
            1, QStringLiteral("Riesling Spätlese"), QStringLiteral("2015"),
            QStringLiteral("Riesling Spätlese, 2015") + crlf},
        {"no wine row: the lexicon name, the level only", [](WineSource &s) { s.labels.clear(); },
            1, QStringLiteral("Riesling"), QString(), QStringLiteral("Mosel")},
        {"no wine row and no level: nothing",
            [](WineSource &s) {
                // The name still comes from the lexicon names, here the one for language 2, even
                // though the description is empty.
                s.labels.clear();
                s.levelName.clear();
            },
            2, QStringLiteral("Riesling (Lexikon)"), QString(), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        WineSource s = riesling();
        c.change(s);
        const WineView v = WineDescription(s, c.language);
        EXPECT_TRUE(v.inLexicon);
        EXPECT_EQ(v.name, c.name);
        EXPECT_EQ(v.year, c.year);
        EXPECT_EQ(v.description, c.description);
    }
    // A wine the lexicon does not hold shows nothing.
    const WineView none = WineDescription(WineSource {}, 1);
    EXPECT_FALSE(none.inLexicon);
    EXPECT_TRUE(none.name.isEmpty() && none.description.isEmpty());
}

TEST(WineDescriptionRows, EntryIdComesFromTheWholeIdField)
{
    // "T6" + level padded to 8 + id padded to 10: the id has all of characters 11 to 20.
    EXPECT_EQ(WineIdFromNodeKey(QStringLiteral("T6AB      1234567890Riesling")), 1234567890);
    EXPECT_EQ(WineIdFromNodeKey(QStringLiteral("T6AB      123       Riesling")), 123);
    // Two characters of prefix and eight of level use up this key, so the id field is empty and
    // the result is 0.
    EXPECT_EQ(WineIdFromNodeKey(QStringLiteral("T6AB      ")), 0);
}

using WineRows = MenuDb;

TEST_P(WineRows, ReadsTheLexiconRowsAndBuildsTheKey)
{
    // A level code with a double quote: read as a value, not pasted into the statement.
    exec(QStringLiteral("INSERT INTO T_INFO_TREE ([KEY],KEYTYPE,KEYDESC) VALUES "
                        "('A\"',6,'Mosel')"));
    // TREE refers to the KEY of the tree row above, which is how the level name "Mosel" is found
    // for entry 123.
    exec(QStringLiteral("INSERT INTO T_INFO_KEY (ID,KEYTYPE,[KEY],SprachCode,TREE) VALUES "
                        "(123,6,'Riesling',1,'A\"')"));
    exec(QStringLiteral("INSERT INTO T_ADRESSE (ID,Name,AdrType,ParentID,AliasID) VALUES "
                        "(517,'Müller, Hans',2,0,0)"));
    exec(QStringLiteral("INSERT INTO T_WEIN (ID,Language,Label,Jahr,ProduzentID) VALUES "
                        "(123,1,'Riesling Spätlese',2015,517)"));
    // This row is inserted last but must be read first, because labels are expected in language
    // order. Its NULL year and NULL producer arrive as plain zeros.
    exec(QStringLiteral("INSERT INTO T_WEIN (ID,Language,Label,Jahr,ProduzentID) VALUES "
                        "(123,0,'Riesling',NULL,NULL)"));
    const WineSource s = ReadWineSource(*db, 123);
    ASSERT_TRUE(s.inLexicon);
    EXPECT_EQ(s.levelName, QStringLiteral("Mosel"));
    ASSERT_EQ(s.labels.size(), 2);
    EXPECT_EQ(s.labels[0].language, 0);
    EXPECT_EQ(s.labels[0].year, 0);
    EXPECT_EQ(WineDescription(s, 1).description,
        QStringLiteral("Riesling Spätlese, 2015\r\nMüller, Hans\r\nMosel"));
    // The two-character level gets six blanks to fill 8 places and the id seven blanks to fill 10.
    // The next check reads the same id back out of the key.
    EXPECT_EQ(WineLexiconKey(*db, 123), QStringLiteral("T6A\"      123       "));
    EXPECT_EQ(WineIdFromNodeKey(WineLexiconKey(*db, 123)), 123);
    // No lexicon row has id 124, so the source is marked as not in the lexicon and the key is
    // empty.
    EXPECT_FALSE(ReadWineSource(*db, 124).inLexicon);
    EXPECT_TRUE(WineLexiconKey(*db, 124).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Backends, WineRows, ::testing::Values("File", "Server"), backendName);

TEST(MenuCardMarginsSettings, DefaultsRoundTripAndCentimetres)
{
    // Has to exist before the first load, which must find no stored margins if the defaults are to
    // come back.
    SettingsSandbox settings;
    // Both the comma in the shown text and the reading of typed text depend on the default locale,
    // which is set back at the end for the tests that follow.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const MenuCardMargins defaults = LoadMenuCardMargins();
    // Top margins in centimetres for areas 0 to 3; the other three sides are 2 cm everywhere.
    const double tops[4] = {3, 12, 8, 8};
    for (int a = 0; a < kCardAreas; ++a) {
        EXPECT_EQ(TwipToCM(defaults[a][marginLeft]), 2.0);
        EXPECT_EQ(TwipToCM(defaults[a][marginRight]), 2.0);
        EXPECT_EQ(TwipToCM(defaults[a][marginBottom]), 2.0);
        EXPECT_EQ(TwipToCM(defaults[a][marginTop]), tops[a]);
    }
    MenuCardMargins m = defaults;
    m[3][marginBottom] = 850;
    // A margin of zero is a real value and must survive the round trip instead of turning back
    // into the default.
    m[1][marginLeft] = 0;
    StoreMenuCardMargins(m);
    EXPECT_EQ(LoadMenuCardMargins(), m);
    // 850 / 1440 * 2.54 is 1.4993, which is rounded to 1.5 for display.
    EXPECT_EQ(TwipToCM(850), 1.5);
    // Shown as 1,5 and read back, 850 twips stay within rounding.
    EXPECT_NEAR(CmTextToTwips(QLocale().toString(TwipToCM(850))), 850, 30);
    // The results fit 567 twips to the centimetre with halves rounded up: 2,5 gives 1417.5 and
    // becomes 1418, and 12,34 gives 6996.78 and becomes 6997. Reading stops at the second comma or
    // at the unit, and text without a leading number counts as 0.
    struct Typed {
        const char *text;
        qint32 twips;
    } typed[] = {{"2,5", 1418}, {"3", 1701}, {" 1,5 cm", 851}, {"abc", 0}, {"", 0}, {"0,0", 0},
        {"12,34,5", 6997}};
    for (const Typed &t : typed)
        EXPECT_EQ(CmTextToTwips(QString::fromUtf8(t.text)), t.twips) << t.text;
    QLocale::setDefault(QLocale::c());
}

TEST(MenuCardPlacement, AreasSitInTheirHalvesAndOverflowIsFound)
{
    QTemporaryDir dir;
    QPdfWriter writer(dir.filePath(QStringLiteral("card.pdf")));
    writer.setResolution(600);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
        QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter));
    printing::PrintCanvas canvas(&writer);
    const QRectF paper = canvas.PaperRect();
    // Qt keeps page sizes in whole points.
    EXPECT_NEAR(paper.width(), 297 / 25.4 * 1440, 10);
    // The origin is the corner of the printable area, so the paper itself begins 5 mm, about 283
    // twips, to the left of it. The checks below subtract paper.left() and paper.top() for that
    // reason.
    EXPECT_NEAR(paper.left(), -5 / 25.4 * 1440, 10);
    const MenuCardMargins m = DefaultMenuCardMargins();
    const double half = std::floor(paper.width() / 2);
    // The last argument picks the half of the sheet: false places area 3 on the left, true places
    // area 0 on the right.
    const QRectF back = CardAreaRect(paper, m, 3, false);
    const QRectF front = CardAreaRect(paper, m, 0, true);
    EXPECT_NEAR(back.left() - paper.left(), 1134, 1);
    // Right margins count from the sheet's right edge: the left half ends at W - W/2.
    EXPECT_NEAR(back.right() - paper.left(), paper.width() - half - 1134, 1);
    EXPECT_NEAR(front.left() - paper.left(), half + 1134, 1);
    EXPECT_NEAR(front.right() - paper.left(), paper.width() - 1134, 1);
    // 1701 twips are the 3 cm top margin of area 0, and 4536 are the 8 cm of area 3.
    EXPECT_NEAR(front.top() - paper.top(), 1701, 1);
    EXPECT_NEAR(back.top() - paper.top(), 4536, 1);
    // One half less the left and right margins of 1134 twips each.
    EXPECT_NEAR(CardAreaWidth(paper, m, 1), paper.width() - half - 2268, 1);

    QTextDocument shortText;
    shortText.setPlainText(QStringLiteral("Willkommen"));
    QTextDocument longText;
    // Areas 2 and 3 keep about 11 cm of the 21 cm page height after 8 cm above and 2 cm below, far
    // too little for 80 lines.
    longText.setPlainText(QStringList(80, QStringLiteral("Gang")).join(u'\n'));
    // A null document stands for an area without text and never counts as overflowing.
    EXPECT_TRUE(
        OverflowingCardAreas(canvas, {&shortText, &shortText, &shortText, nullptr}, m).isEmpty());
    // The answer lists the zero-based numbers of the areas that are too full, in ascending order.
    EXPECT_EQ(OverflowingCardAreas(canvas, {&shortText, nullptr, &longText, &longText}, m),
        (QList<int> {2, 3}));
    canvas.KillDoc();
}
