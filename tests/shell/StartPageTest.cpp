// The start page's data: database description, recent recipes and menus, cookbook line, the
// term of the day and the first-steps checklist with its printout.
#include "search/SearchTestDb.h"

#include "categories/clBook.h"
#include "common/AppContext.h"
#include "common/PrintHelpers.h"
#include "common/ResText.h"
#include "common/Settings.h"
#include "common/TextHelpers.h"
#include "database/ClFingerprint.h"
#include "database/DatabaseOwnerInfo.h"
#include "platform/printing/PrintCanvas.h"
#include "shell/Checklist.h"
#include "shell/StartPage.h"
#include "shell/TipOfTheDay.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

using namespace shell;

namespace {

class StartPageData : public SearchDb {
protected:
    void SetUp() override
    {
        SearchDb::SetUp();
        programGlobals().LanguageNo = 0;
    }
    QStringList keys(const QList<RecentEntry> &entries)
    {
        QStringList list;
        for (const RecentEntry &e : entries)
            list << e.key + u'=' + e.text;
        return list;
    }
    // The lexicon's name rows and explanations of the tests.
    void lexiconName(qint32 id, int area, const QString &key, const QString &tree = QString())
    {
        sql(QStringLiteral("INSERT INTO T_INFO_KEY (ID,KEYTYPE,KEY,SprachCode,TREE) VALUES "
                           "(%1,%2,'%3',1,'%4')")
                .arg(id)
                .arg(area)
                .arg(key, tree));
    }
    // The template ships a whole lexicon (names, texts, additives, utensils): all of it goes.
    void clearLexicon()
    {
        for (const char *table : {"T_INFO_KEY", "T_LEXIKON", "T_GIFT", "T_GERAET"})
            sql(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table));
    }
};

// Text of a PDF as one line of words.
QString pdfWords(const QString &path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QStringLiteral("<pdftotext failed>");
    return QString::fromUtf8(process.readAllStandardOutput()).simplified();
}

} // namespace

TEST(StartPage, DatabasePathIsShortenedAfterThirtyCharacters)
{
    const struct {
        const char *path;
        const char *shown;
    } cases[] = {
        {"C:\\Programme\\Daten\\rezepte.mdb", "C:\\Programme\\Daten\\rezepte.mdb"}, // 30
        {"C:\\Programme\\Daten\\rezepte1.mdb", "C:\\...rezepte1.mdb"}, // 31
        {"C:\\eine-sehr-lange-datenbank-datei.mdb", "C:\\...eine-sehr-lange-datenbank-datei.mdb"},
        {"/home/anna/.local/share/Tellaron/DB/Tellaron.db", "/...Tellaron.db"},
        {"eine-sehr-lange-datenbank-ohne-ordner.db", "eine-sehr-lange-datenbank-ohne-ordner.db"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ShortenDatabasePath(QString::fromUtf8(c.path)), QString::fromUtf8(c.shown))
            << c.path;

    database::DatabaseOwnerInfo info;
    info.typeText = QStringLiteral("Access");
    info.path = QStringLiteral("C:\\Programme\\Daten\\rezepte1.mdb");
    info.creator = QStringLiteral("Anna");
    EXPECT_EQ(DatabaseDescription(info), "Access, C:\\...rezepte1.mdb\r\nAnna");
    info.created = QStringLiteral("01.02.2024");
    EXPECT_EQ(DatabaseDescription(info), "Access, C:\\...rezepte1.mdb\r\nAnna, 01.02.2024");
    // Without a creator the date stands alone, without a leading comma.
    info.creator.clear();
    EXPECT_EQ(DatabaseDescription(info), "Access, C:\\...rezepte1.mdb\r\n01.02.2024");
}

TEST_F(StartPageData, RecentRecipesKeepRingOrderWithoutDeletedOrBinnedOnes)
{
    // 7 lies in the recycle bin, 99 does not exist.
    programGlobals().RecipeRing = {7, 5, 99, 2, 6, 0, 0};
    EXPECT_EQ(keys(RecentRecipeEntries(*db)),
        QStringList({"R5=Kartoffelsuppe", "R2=Apfelstrudel", "R6=Vorlage Apfelkuchen"}));
    programGlobals().RecipeRing = {7, 99, 0};
    EXPECT_EQ(keys(RecentRecipeEntries(*db)), QStringList({"R0=keine Einträge"}));
    programGlobals().RecipeRing = {0, 0, 0};
    EXPECT_EQ(keys(RecentRecipeEntries(*db)), QStringList({"R0=keine Einträge"}));
}

TEST_F(StartPageData, RecentMenusShowTheirDateOnlyAfterDayOne)
{
    sql(QStringLiteral("INSERT INTO T_MENU_KOPF (MenuID,MenuTitle,MenuDatum) VALUES "
                       "(1,'Ostermenü',#04/20/2025 00:00:00#)"));
    sql(QStringLiteral("INSERT INTO T_MENU_KOPF (MenuID,MenuTitle) VALUES (2,'Alltag')"));
    sql(QStringLiteral("INSERT INTO T_MENU_KOPF (MenuID,MenuTitle,MenuDatum) VALUES "
                       "(3,'Silvester alt',#12/31/1899 00:00:00#)"));
    EXPECT_EQ(keys(RecentMenuEntries(*db, {3, 0, 2, 1, 77, -4})),
        QStringList({"M3=Silvester alt", "M2=Alltag",
            "M1=" + ShortDateText(QDate(2025, 4, 20)) + " Ostermenü"}));
    // Ids of another database: no entry and no placeholder.
    EXPECT_TRUE(RecentMenuEntries(*db, {77, 78}).isEmpty());
    EXPECT_EQ(keys(RecentMenuEntries(*db, {0, 0})), QStringList({"M0=keine Einträge"}));
}

TEST_F(StartPageData, CookbookLineHasCountDateAndDescription)
{
    sql(QStringLiteral("UPDATE T_BUCH SET BuchDatum=#03/05/2024 00:00:00#, "
                       "BuchBeschreib='Alles mit Teig' WHERE ID=1"));
    clBook book;
    ASSERT_TRUE(book.LoadByID(1));
    // Two recipes and a template, as the cookbook's listing shows them.
    EXPECT_EQ(CookbookInfoText(book),
        "3 Rezepte, erstellt am " + ClFingerprint::GeneralDateText(book.DateCreated())
            + "\r\nAlles mit Teig");
    EXPECT_TRUE(CookbookInfoText(book).contains("2024"));
    clBook base;
    ASSERT_TRUE(base.LoadByID(clBook::kBaseBook));
    EXPECT_EQ(CookbookInfoText(base), QString::number(base.RezCount()) + " Rezepte");
    // No creation day stored: none is shown (not the zero day).
    sql(QStringLiteral("UPDATE T_BUCH SET BuchDatum=Null WHERE ID=1"));
    clBook undated;
    ASSERT_TRUE(undated.LoadByID(1));
    EXPECT_EQ(CookbookInfoText(undated), "3 Rezepte\r\nAlles mit Teig");
}

TEST(TipOfTheDay, TreeKeyLayoutAndWholeKeyMatch)
{
    EXPECT_EQ(TipTreeKey(5, "AB", 123, "Blanchieren"), "T5AB      123       Blanchieren");
    EXPECT_EQ(TipTreeKey(0, QString(), 7, "Al dente"), "T0        7         Al dente");
    EXPECT_EQ(TipTreeKey(2, "ABCDEFGHIJ", 1234567890, "X").left(12), "T2ABCDEFGH12");
    // Ids that agree in their first four digits are still told apart.
    const QString a = TipTreeKey(5, "A", 12345, "Pochieren");
    const QString b = TipTreeKey(5, "A", 12346, "Pochieren");
    EXPECT_EQ(a.left(14), b.left(14));
    EXPECT_TRUE(TipKeyMatches(a, a));
    EXPECT_FALSE(TipKeyMatches(b, a));
    EXPECT_FALSE(TipKeyMatches(a, QString()));
}

TEST_F(StartPageData, DrawEndsWithoutTermOnEmptyOrUnsuitableLexicon)
{
    TermDraw draw(42);
    clearLexicon();
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(draw.Draw(*db).has_value());
    // Only areas that are never drawn.
    lexiconName(1, 3, "Zucker");
    lexiconName(2, 4, "Zwetschgenkuchen");
    lexiconName(3, 6, "Zitrone");
    EXPECT_FALSE(draw.Draw(*db).has_value());
    // Drawable names whose explanations are missing, empty or a single word.
    lexiconName(10, 0, "Zesten");
    lexiconName(11, 5, "Ziehen");
    lexiconName(12, 2, "Zange");
    sql("INSERT INTO T_LEXIKON (ID,Type,Language,LexikonD) VALUES (11,5,1,'  Garen  ')");
    sql("INSERT INTO T_GERAET (ID,KEY,GerMerkmalD) VALUES (12,'Zange','')");
    EXPECT_FALSE(draw.Draw(*db).has_value());
    EXPECT_LT(timer.elapsed(), 60000);
}

TEST_F(StartPageData, DrawFindsTermsOfEveryAreaInAnyLanguage)
{
    clearLexicon();
    lexiconName(21, 5, "Zesteln", "AB");
    lexiconName(22, 1, "Zitronensäure");
    // The explanation row is of another language than the name: still shown.
    sql("INSERT INTO T_LEXIKON (ID,Type,Language,LexikonD) VALUES (21,5,2,"
        "'{\\rtf1\\ansi Die Schale in feinen Streifen abziehen.}')");
    // A row of another type with the same id does not count.
    sql("INSERT INTO T_LEXIKON (ID,Type,Language,LexikonD) VALUES (22,0,1,'Falsche Erklärung "
        "hier')");
    sql("INSERT INTO T_GIFT (ID,KEY,Info) VALUES (22,'E330','Säuerungsmittel aus Zitrusfrüchten')");
    TermDraw draw(7);
    QSet<qint32> seen;
    for (int i = 0; i < 20; ++i) {
        const std::optional<DayTerm> term = draw.Draw(*db);
        ASSERT_TRUE(term.has_value());
        seen.insert(term->id);
        if (term->id == 21) {
            EXPECT_EQ(term->area, 5);
            EXPECT_EQ(term->treeKey, TipTreeKey(5, "AB", 21, "Zesteln"));
            EXPECT_EQ(ExplanationPlainText(term->explanation).trimmed(),
                "Die Schale in feinen Streifen abziehen.");
        } else {
            EXPECT_EQ(term->id, 22);
            EXPECT_EQ(term->area, 1);
            EXPECT_EQ(term->explanation, "Säuerungsmittel aus Zitrusfrüchten");
        }
    }
    EXPECT_EQ(seen, QSet<qint32>({21, 22}));
    // The same seed draws the same sequence.
    TermDraw again(7);
    TermDraw other(7);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(again.Draw(*db)->id, other.Draw(*db)->id);
}

TEST(Checklist, OpenRowsAndTheirCount)
{
    ChecklistInputs fresh; // empty database, nothing installed, German
    const struct {
        const char *name;
        ChecklistInputs in;
        int open;
        bool row0, row1, row2;
    } cases[] = {
        {"new installation", fresh, 2, true, true, true},
        {"other language",
            [&] {
                ChecklistInputs in = fresh;
                in.languageNo = 1;
                return in;
            }(),
            0, true, true, true},
        {"recent database still there",
            [&] {
                ChecklistInputs in = fresh;
                in.recentDatabaseExists = true;
                return in;
            }(),
            2, false, true, true},
        {"all done",
            [&] {
                ChecklistInputs in = fresh;
                in.recipeCount = 3;
                in.helpAvailable = true;
                in.manualMissing = false;
                return in;
            }(),
            0, false, false, false},
    };
    for (const auto &c : cases) {
        Checklist list;
        EXPECT_EQ(list.Update(c.in), c.open) << c.name;
        EXPECT_EQ(list.rows[0].open, c.row0) << c.name;
        EXPECT_EQ(list.rows[1].open, c.row1) << c.name;
        EXPECT_EQ(list.rows[2].open, c.row2) << c.name;
        for (int i = 0; i <= 2; ++i)
            EXPECT_EQ(list.rows[i].enabled, list.rows[i].open) << c.name << i;
    }
}

TEST(Checklist, OnlyRowsWithAKnownHttpsAddressOrShippedFileAreOffered)
{
    Checklist list;
    list.Update(ChecklistInputs {});
    for (int i = 0; i < Checklist::kRows; ++i) {
        const ChecklistRow &row = list.rows[i];
        if (row.action == ChecklistAction::OpenAddress
            || row.action == ChecklistAction::Newsletter) {
            EXPECT_EQ(row.offered, row.tooltip.startsWith("https://")) << i;
        }
        if (row.tooltip.startsWith("http", Qt::CaseInsensitive)) {
            EXPECT_TRUE(row.tooltip.startsWith("https://")) << i;
        }
    }
    EXPECT_TRUE(list.rows[1].offered);
    EXPECT_TRUE(list.rows[2].offered);
    EXPECT_TRUE(list.rows[4].offered);
    EXPECT_EQ(list.rows[4].tooltip, LoadResText(915));
    EXPECT_FALSE(list.rows[7].offered); // no "README.DOC" ships
}

TEST_F(StartPageData, InfoFileRowGetsItsDateOnce)
{
    const QString readme = path("prog/README.DOC");
    touch("prog/README.DOC");
    Checklist list;
    ChecklistInputs in = GatherChecklistInputs(db);
    EXPECT_EQ(in.infoFilePath, readme);
    list.Update(in);
    list.Update(in);
    EXPECT_TRUE(list.rows[7].offered);
    EXPECT_EQ(list.rows[7].text,
        "Aktuelle Info-Datei anschauen (readme.doc) vom "
            + ShortDateText(QFileInfo(readme).lastModified().date()));
    QFile::remove(readme);
    list.Update(GatherChecklistInputs(db));
    EXPECT_FALSE(list.rows[7].offered);
    EXPECT_FALSE(list.rows[7].enabled);
}

TEST_F(StartPageData, SampleDataRowLooksAtRealRecipesAndRecentFiles)
{
    EXPECT_GT(GatherChecklistInputs(db).recipeCount, 0);
    // Only a template and a recipe in the recycle bin left: the database counts as empty.
    sql("DELETE FROM T_REZ_KOPF WHERE ID<>6 AND ID<>7");
    ChecklistInputs in = GatherChecklistInputs(db);
    EXPECT_EQ(in.recipeCount, 0);
    EXPECT_FALSE(in.recentDatabaseExists);
    SaveSetting(QString(), "DBLastUse1", path("weg.db"), true);
    SaveSetting(QString(), "DBLastUse2", path("work.db"), true);
    EXPECT_TRUE(GatherChecklistInputs(db).recentDatabaseExists);
    SaveSetting(QString(), "DBLastUse2", QString(), true);
    EXPECT_FALSE(GatherChecklistInputs(db).recentDatabaseExists);
    EXPECT_EQ(GatherChecklistInputs(nullptr).recipeCount, 0);
}

TEST_F(StartPageData, PrintoutListsOpenRowsAndFurtherOffers)
{
    appContext().VersionText = QStringLiteral("v2.10.134");
    printHooks().ProgramLogo = [] {
        QImage logo(20, 10, QImage::Format_RGB32);
        logo.fill(Qt::darkGreen);
        return logo;
    };
    Checklist list;
    ChecklistInputs open; // help and manual missing
    const QString pdf = path("checkliste.pdf");
    int updates = 0;
    ASSERT_TRUE(printing::PrintToPdf(pdf, [&](printing::PrintCanvas &p) {
        EXPECT_TRUE(PrintChecklist(p, list, [&] {
            ++updates;
            return list.Update(open);
        }));
    }));
    EXPECT_EQ(updates, 1);
    const QString text = pdfWords(pdf);
    const auto has = [&](const QString &part) { return text.contains(part.simplified()); };
    EXPECT_TRUE(has("Infos zum Start")) << text.toStdString();
    EXPECT_TRUE(has(LoadResText(944)));
    EXPECT_TRUE(has(LoadResText(945)));
    EXPECT_TRUE(has(LoadResText(947)));
    EXPECT_TRUE(has(LoadResText(930)));
    EXPECT_TRUE(has(LoadResText(929)));
    EXPECT_TRUE(has("Download-Adresse für diese Aktivität: VIa automatischem Programm-Update"));
    EXPECT_TRUE(has(LoadResText(949)));
    EXPECT_TRUE(has(LoadResText(926)));
    // Row 4's line is a remark, not an address.
    EXPECT_TRUE(has(LoadResText(915)));
    EXPECT_FALSE(has("Web-Adresse für diese Aktivität"));
    EXPECT_FALSE(has(LoadResText(946)));
    // Rows that are not offered are not printed.
    EXPECT_FALSE(has(LoadResText(931)));
    EXPECT_FALSE(has(LoadResText(924)));

    ChecklistInputs done;
    done.recipeCount = 1;
    done.helpAvailable = true;
    done.manualMissing = false;
    ASSERT_TRUE(printing::PrintToPdf(pdf, [&](printing::PrintCanvas &p) {
        PrintChecklist(p, list, [&] { return list.Update(done); });
    }));
    const QString allDone = pdfWords(pdf);
    EXPECT_TRUE(allDone.contains(LoadResText(946))) << allDone.toStdString();
    EXPECT_FALSE(allDone.contains(LoadResText(947)));
    EXPECT_TRUE(allDone.contains(LoadResText(926)));
    printHooks() = PrintHooks {};
}
