// The table of contents without its window: quick capture of recipe stubs, the export text and
// the printout of the list, and the tree picker's keys and search.
#include "LiteratureTestDb.h"

#include "common/AppContext.h"
#include "common/GoldenFile.h"
#include "common/PdfText.h"
#include "common/ProgramGlobals.h"
#include "literature/ContentsCapture.h"
#include "literature/ContentsList.h"
#include "literature/TreePick.h"
#include "platform/clock/Clock.h"
#include "platform/printing/PrintCanvas.h"

using namespace testing_support;
using namespace literature;

namespace {

// Fixture with one publisher, one source and three categories, shared by the capture tests. A test
// saves or loads a CaptureStub, then compares the stored rows as flat text built by header() and
// links(), so one comparison covers several columns at once.
class Contents : public LiteratureDb {
protected:
    void SetUp() override
    {
        LiteratureDb::SetUp();
        // A skip raised in the base SetUp only returns from that function, so it has to be checked
        // again here before the rows below are inserted.
        if (IsSkipped())
            return;
        addRow(7, QStringLiteral("Kochverlag"), ClAddress::Publishers);
        addSource(1, QStringLiteral("Kochen heute"), 7, 1998, QStringLiteral("3"));
        addCategory(11, QStringLiteral("Backen"));
        addCategory(12, QStringLiteral("Kuchen"));
        addCategory(13, QStringLiteral("Torten"));
    }
    // Gives a stub that passes the checks of a save. Its id is left alone, so the first save
    // creates a recipe and a later save of the same object changes it. The page "12a" is no plain
    // number on purpose: it is stored as 12.
    CaptureStub stub(const QString &title = QStringLiteral("Apfelkuchen"))
    {
        CaptureStub s;
        s.title = title;
        s.page = QStringLiteral("12a");
        s.yield = 4;
        s.yieldUnit = 3;
        s.mainCategory = 11;
        s.extraCategory = 12;
        s.cookbook = 5;
        s.quelleId = 1;
        return s;
    }
    QString header(qint32 id)
    {
        // The & operator turns Null into empty text, so a missing page shows as nothing between
        // two bars instead of blanking the whole line. True reads as -1, as in the Generic column
        // of a stub.
        return listOf(QStringLiteral("SELECT RezTitle & '|' & RezMenuCard & '|' & RezYield & '|' "
                                     "& RezQuellePage & '|' & RezYieldEinh & '|' & RezQuelleID & "
                                     "'|' & Generic & '|' & FlagDeleted & '|' & Template FROM "
                                     "T_REZ_KOPF WHERE ID=%1")
                          .arg(id));
    }
    QString links(qint32 id)
    {
        // Category links come first as number:category:primary, then a slash, then the cookbooks:
        // "1:11:-1,2:12:0/5" is main category 11, extra category 12 and book 5. The cookbook query
        // has no order, so a test expecting several books runs its own sorted query.
        return listOf(QStringLiteral("SELECT [No] & ':' & CatID & ':' & CatPrimary FROM "
                                     "T_REZ_CAT_NDX WHERE ID=%1 ORDER BY [No]")
                          .arg(id))
            + u'/'
            + listOf(QStringLiteral("SELECT BuchID FROM T_REZ_KOCHBUCH WHERE RezID=%1").arg(id));
    }
};

} // namespace

TEST_P(Contents, ANewStubIsStoredWithItsLinksAndReadsBack)
{
    // Cleared first, so that a valid time after the save can only come from the save itself.
    programGlobals().LastDataChange = QDateTime();
    CaptureStub s = stub();
    QString error;
    ASSERT_TRUE(SaveCaptureStub(*db, s, &error)) << error.toStdString();
    ASSERT_GT(s.id, 0);
    // The title is stored twice, in RezTitle and in RezMenuCard.
    EXPECT_EQ(header(s.id), "Apfelkuchen|Apfelkuchen|4|12|3|1|-1|0|0");
    EXPECT_EQ(links(s.id), "1:11:-1,2:12:0/5");
    EXPECT_NE(
        intOf(QStringLiteral("SELECT Fingerprint2 FROM T_REZ_KOPF WHERE ID=%1").arg(s.id)), 0);
    EXPECT_TRUE(programGlobals().LastDataChange.isValid());

    CaptureStub back;
    ASSERT_TRUE(LoadCaptureStub(*db, s.id, back));
    EXPECT_EQ(back.title, "Apfelkuchen");
    EXPECT_EQ(back.page, "12");
    EXPECT_EQ(back.yield, 4);
    EXPECT_EQ(back.yieldUnit, 3);
    EXPECT_EQ(back.mainCategory, 11);
    EXPECT_EQ(back.extraCategory, 12);
    EXPECT_EQ(back.cookbook, 5);
    EXPECT_EQ(back.quelleId, 1);
    EXPECT_TRUE(back.generic);
    EXPECT_FALSE(CaptureLocked(back));
    // An unknown ID is reported by the return value, not by an empty stub.
    EXPECT_FALSE(LoadCaptureStub(*db, 999, back));
}

TEST_P(Contents, SavingAgainChangesTheSameRecipeWithANewVersion)
{
    CaptureStub s = stub();
    QString error;
    qint64 fp1 = 0;
    {
        // The inner block ends the first clock before the second one starts. The later time has
        // the greater date but the smaller time of day (9:30 after 10:00), so a version built from
        // the time of day alone would not pass the comparison below.
        FixedClock earlier(QDateTime(QDate(2024, 3, 1), QTime(10, 0)));
        ASSERT_TRUE(SaveCaptureStub(*db, s, &error));
        fp1 = intOf(QStringLiteral("SELECT Fingerprint1 FROM T_REZ_KOPF WHERE ID=%1").arg(s.id));
    }
    FixedClock later(QDateTime(QDate(2024, 3, 2), QTime(9, 30)));
    // A stub has room for one cookbook only, so the second link is written directly. After the
    // change from 5 to 6 the recipe must still have 8.
    exec(QStringLiteral("INSERT INTO T_REZ_KOCHBUCH (RezID,BuchID) VALUES (%1,8)").arg(s.id));
    programGlobals().LastDataChange = QDateTime();

    s.title = QStringLiteral("Apfeltorte");
    s.cookbook = 6;
    s.extraCategory = 0;
    ASSERT_TRUE(SaveCaptureStub(*db, s, &error)) << error.toStdString();
    // The id kept in the stub from the first save makes the second one an update; a count of 2
    // would mean that it had inserted a copy.
    EXPECT_EQ(intOf(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF")), 1);
    // A newer version of the same record.
    EXPECT_GT(
        intOf(QStringLiteral("SELECT Fingerprint1 FROM T_REZ_KOPF WHERE ID=%1").arg(s.id)), fp1);
    EXPECT_TRUE(programGlobals().LastDataChange.isValid());
    // Only the first cookbook link changes.
    EXPECT_EQ(listOf(QStringLiteral("SELECT BuchID FROM T_REZ_KOCHBUCH WHERE RezID=%1 ORDER BY "
                                    "BuchID")
                         .arg(s.id)),
        "6,8");

    // The base cookbook removes every link; the same category twice is one link.
    s.cookbook = 0;
    // Main and extra category are now both 11. The result "1:11:-1/" has a single primary link and
    // nothing after the slash, so books 6 and 8 are both gone.
    s.extraCategory = 11;
    ASSERT_TRUE(SaveCaptureStub(*db, s, &error)) << error.toStdString();
    EXPECT_EQ(links(s.id), "1:11:-1/");
}

TEST_P(Contents, AFullRecipeIsNeverChangedHere)
{
    addRecipe(40, QStringLiteral("Vollständig"), 1, QString());
    // Generic=0 is what makes this a full recipe; addRecipe is given no page, so the lock can't
    // depend on one.
    exec(QStringLiteral(
        "UPDATE T_REZ_KOPF SET Generic=0, Fingerprint1=5, Fingerprint2=6 WHERE ID=40"));
    exec(QStringLiteral(
        "INSERT INTO T_REZ_CAT_NDX (ID,CatID,CatPrimary,[No]) VALUES (40,13,True,1)"));
    CaptureStub s;
    // Loading still works for a locked recipe; only the save refuses it.
    ASSERT_TRUE(LoadCaptureStub(*db, 40, s));
    EXPECT_TRUE(CaptureLocked(s)); // without a page too
    s.title = QStringLiteral("Überschrieben");
    s.mainCategory = 11;
    QString error;
    EXPECT_FALSE(SaveCaptureStub(*db, s, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("nicht mehr generisch")));
    // Title and category were changed in the stub only, so the row and its link must read as they
    // were set up, with category 13 still primary.
    EXPECT_EQ(header(40), "Vollständig||0||0|1|0|0|0");
    EXPECT_EQ(links(40), "1:13:-1/");
}

TEST_P(Contents, AFailedSaveLeavesNothingHalfWritten)
{
    // Without the category link table the save can't complete. Header and cookbook tables still
    // exist, so their counts show whether rows written on the way were taken back.
    db->TableDefs().Delete(QStringLiteral("T_REZ_CAT_NDX"));
    CaptureStub s = stub();
    QString error;
    EXPECT_FALSE(SaveCaptureStub(*db, s, &error));
    EXPECT_FALSE(error.isEmpty());
    // The id must stay 0 after a failure, otherwise the stub would point to a recipe that does not
    // exist.
    EXPECT_EQ(s.id, 0);
    EXPECT_EQ(intOf(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF")), 0);
    EXPECT_EQ(intOf(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOCHBUCH")), 0);

    // Refused before anything is written: no main category, a short title.
    s = stub();
    // The link table is still missing here. The exact message about the category therefore shows
    // that the check comes first: a save that got as far as the tables would report another error.
    s.mainCategory = 0;
    EXPECT_FALSE(SaveCaptureStub(*db, s, &error));
    EXPECT_EQ(error, QString::fromUtf8("Das Rezept muss zu mindestens einer Kategorie gehören."));
}

// Value-parameterized tests run only once their suite is instantiated, so each TEST_P fixture here
// needs this line.
LITERATURE_BACKENDS(Contents);

TEST(ContentsCapture, YieldPageNodeTextAndTitle)
{
    struct Case {
        const char *text;
        bool ok;
        qint32 value;
    };
    // A comma or a point is accepted as long as no fraction remains, and text after the number is
    // ignored. Empty input counts as 0 without an error. Refused are real fractions, negative
    // numbers and 99999999999, which is beyond the 2147483647 that a qint32 can hold.
    for (const Case &c : {Case {"4", true, 4}, Case {"2,0", true, 2}, Case {"4 Personen", true, 4},
             Case {"", true, 0}, Case {"12.", true, 12}, Case {"2,5", false, 0},
             Case {"2.5", false, 0}, Case {"-1", false, 0}, Case {"99999999999", false, 0}}) {
        // Starts with the opposite of the expected result, so a function that never sets the flag
        // fails in every case.
        bool ok = !c.ok;
        QString error;
        const qint32 value = ReadCaptureYield(QString::fromUtf8(c.text), &ok, &error);
        EXPECT_EQ(ok, c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(error.isEmpty(), c.ok) << c.text;
    }
    bool ok = true;
    QString error;
    ReadCaptureYield(QStringLiteral("2,5"), &ok, &error);
    // For a fraction the message offers both whole neighbours: 2,5 gives 2 or 3.
    EXPECT_TRUE(error.contains(QStringLiteral("2 oder 3"))) << error.toStdString();

    EXPECT_EQ(ReadCapturePage(QStringLiteral("12a")), 12);
    EXPECT_EQ(ReadCapturePage(QString()), 0);
    // The page is right-aligned in five characters, so that texts sorted as strings come in page
    // order. An empty page leaves five blanks, and of a longer one the last five digits remain:
    // 1234567 becomes 34567.
    EXPECT_EQ(CaptureNodeText(QStringLiteral("12"), QStringLiteral("Suppe")), "   12 - Suppe");
    EXPECT_EQ(CaptureNodeText(QString(), QStringLiteral("Suppe")), "      - Suppe");
    EXPECT_EQ(CaptureNodeText(QStringLiteral("1234567"), QStringLiteral("X")), "34567 - X");
    // Leading blanks count and trailing ones don't: " ab" has three characters and is long enough,
    // "ab   " has only two.
    EXPECT_FALSE(CaptureTitleTooShort(QStringLiteral(" ab")));
    EXPECT_TRUE(CaptureTitleTooShort(QStringLiteral("ab   ")));
}

// ---- list output --------------------------------------------------------------------------

namespace {

// Fixture for the export and the printout. The rows from SetUp supply the source data, tree()
// supplies the nodes as the window would hand them over, and both outputs are compared with golden
// files.
class ContentsOutput : public LiteratureDb {
protected:
    void SetUp() override
    {
        LiteratureDb::SetUp();
        if (IsSkipped())
            return;
        appContext().VersionText = QStringLiteral("v2.10.148");
        addRow(7, QStringLiteral("Kochverlag"), ClAddress::Publishers, 0, 0,
            QStringLiteral("20095"), QStringLiteral("Hamburg"));
        // The address has two lines and a trailing line break, so joining it must not leave an
        // empty last part.
        exec(QStringLiteral("UPDATE T_ADRESSE SET Adresse=%1 WHERE ID=7")
                 .arg(dao::SqlQuote(QStringLiteral("Hafenstr. 1\r\nPostfach 4\r\n"))));
        // Three issues of a magazine, a book with a tab and a line break in its title, a source
        // without publisher.
        addSource(1, QStringLiteral("Kochen heute"), 7, 1998, QStringLiteral("1"));
        addSource(2, QStringLiteral("Kochen heute"), 7, 1998, QStringLiteral("2"));
        addSource(3, QStringLiteral("Kochen heute"), 7, 0, QStringLiteral("3"));
        addSource(4, QStringLiteral("Backbuch\tfür\r\nAnfänger"), 7, 2001);
        addSource(5, QStringLiteral("Ohne Verlag"), 0, 0);
        exec(QStringLiteral("UPDATE T_LITERATUR SET Lagerort='Regal 2' WHERE QuelleID=4"));
    }
    // The application context is shared by the whole test program, so the version text must not
    // reach later tests. This also runs after a skipped SetUp.
    void TearDown() override
    {
        appContext() = AppContext {};
        LiteratureDb::TearDown();
    }
    ContentsTree tree()
    {
        ContentsTree t;
        // Mixes sources with and without recipes, a recipe text containing a tab, and ID 99, for
        // which SetUp adds no source.
        t.roots << QList<ContentsSourceNode> {{1, {"   12 - Apfelkuchen", "   14 - Birnen"}},
            {2, {}}, {3, {"    3 - Zimtsterne"}}, {4, {"    7 - Brot\tmit Kruste"}}, {99, {}}};
        t.roots << QList<ContentsSourceNode> {{5, {}}};
        return t;
    }
};

} // namespace

TEST_P(ContentsOutput, ExportTextMatchesGoldenFiles)
{
    EXPECT_TRUE(matchesGolden(ContentsExportText(*db, tree(), false).toUtf8(),
        QStringLiteral("literature/contents-export.txt")));
    // The recipe text is the ninth column, hence eight tabs per line below. A tab kept from the
    // title of source 4 or from the bread recipe would raise that count.
    EXPECT_TRUE(matchesGolden(ContentsExportText(*db, tree(), true).toUtf8(),
        QStringLiteral("literature/contents-export-recipes.txt")));
    // Every line has its eight (nine) columns.
    for (const QString &line :
        ContentsExportText(*db, tree(), true).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        EXPECT_EQ(line.count(u'\t'), 8) << line.toStdString();
}

TEST_P(ContentsOutput, PrintoutMatchesGoldenText)
{
    if (server)
        GTEST_SKIP() << "the printout reads the same rows on both backends";
    const QString pdf = dir.filePath(QStringLiteral("contents.pdf"));
    ASSERT_TRUE(printing::PrintToPdf(pdf, [&](printing::PrintCanvas &p) {
        PrintContentsList(p, *db, tree(), true, QStringLiteral("Literatur Inhaltsverzeichnis"));
    }));
    EXPECT_TRUE(matchesGolden(
        PdfText(pdf, true).toUtf8(), QStringLiteral("literature/contents-print.txt")));

    // A long recipe list goes on on a new page below the repeated source heading.
    ContentsTree longList;
    // Source 4 again, now with 70 recipes, more than fit on one page.
    ContentsSourceNode book {4, {}};
    for (int i = 1; i <= 70; ++i)
        book.recipeTexts << CaptureNodeText(QString::number(i), QStringLiteral("Rezept %1").arg(i));
    longList.roots << QList<ContentsSourceNode> {book};
    ASSERT_TRUE(printing::PrintToPdf(pdf, [&](printing::PrintCanvas &p) {
        PrintContentsList(p, *db, longList, true, QStringLiteral("Literatur Inhaltsverzeichnis"));
    }));
    const QStringList pages = PdfText(pdf, false).split(u'\f', Qt::SkipEmptyParts);
    // Has to stop the test on failure, because pages[1] is read next.
    ASSERT_GE(pages.size(), 2);
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Backbuch"))) << pages[1].toStdString();
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Literaturliste")));
    // The last recipe must be on the last page, so none is lost at a page break.
    EXPECT_TRUE(pages.last().contains(QStringLiteral("Rezept 70")));
}

LITERATURE_BACKENDS(ContentsOutput);

TEST(ContentsList, FieldsAddressesAndKeys)
{
    // A CR LF pair becomes one blank, not two.
    EXPECT_EQ(ContentsExportField(QStringLiteral("a\tb\r\nc\nd")), "a b c d");
    EXPECT_EQ(ContentsAddressText(QStringLiteral("\r\n Hafenstr. 1\r\nPostfach 4 \r\n\r\n")),
        "Hafenstr. 1, Postfach 4");
    // A source key holds the source before the comma and the publisher after it. Other keys, such
    // as those of recipes, give 0.
    EXPECT_EQ(ContentsSourceId(QStringLiteral("T12,7")), 12);
    EXPECT_EQ(ContentsSourceId(QStringLiteral("R12")), 0);
    EXPECT_TRUE(ContentsTree {}.isEmpty());
}

// ---- tree picker --------------------------------------------------------------------------

TEST(TreePick, KeysAndSearch)
{
    // The second argument is the position of the first digit, counted from 1: in "T02N15" the
    // fifth character starts 15. Reading stops at the first non-digit, and a position past the end
    // gives 0.
    EXPECT_EQ(TreePickKeyNumber(QStringLiteral("T02N15"), 5), 15);
    EXPECT_EQ(TreePickKeyNumber(QStringLiteral("P123 - 1998/2"), 2), 123);
    EXPECT_EQ(TreePickKeyNumber(QStringLiteral("V7"), 5), 0);

    const QStringList texts {"Meier, Hamburg", "Schulz", "Meier, Hamburg", "Obermeier"};
    // The second node of the same text is found after the first, then the search goes on.
    EXPECT_EQ(TreePickNextHit(texts, -1, QStringLiteral("meier")), 0);
    // The search starts behind the given index, ignores case and matches inside a word, so "meier"
    // also finds "Obermeier". After the last node it begins again at the top; -1 as start means
    // that nothing is selected yet.
    EXPECT_EQ(TreePickNextHit(texts, 0, QStringLiteral("meier")), 2);
    EXPECT_EQ(TreePickNextHit(texts, 2, QStringLiteral("meier")), 3);
    EXPECT_EQ(TreePickNextHit(texts, 3, QStringLiteral("meier")), 0);
    EXPECT_EQ(TreePickNextHit(texts, 1, QStringLiteral("xyz")), -1);
    // An empty search text finds nothing, although every string contains it.
    EXPECT_EQ(TreePickNextHit(texts, 1, QString()), -1);
}

namespace {
class TreePickGuests : public LiteratureDb { };
} // namespace

TEST_P(TreePickGuests, AnAliasNodeGivesTheRealAddress)
{
    addRow(15, QStringLiteral("Meier"), ClAddress::Guests);
    addRow(20, QStringLiteral("Familie"), ClAddress::Guests);
    // Row 212 is an alias: it stands below 20 and refers to 15, the real address.
    addRow(212, QStringLiteral("Meier"), ClAddress::Guests, 20, 15);
    EXPECT_EQ(TreePickGuestId(*db, QStringLiteral("T02N15")), 15);
    // An N key carries the address ID itself, while an A key carries the alias row, which has to
    // be looked up: 212 leads to 15. An alias without a row gives -1.
    EXPECT_EQ(TreePickGuestId(*db, QStringLiteral("T02A212")), 15);
    EXPECT_EQ(TreePickGuestId(*db, QStringLiteral("T02A999")), -1);
}

LITERATURE_BACKENDS(TreePickGuests);
