// Wines in the lexicon and the lexicon printout: the rules of the wine fields, the wine display
// (grapes with the names of the wine's name language, a 100 % grape that keeps the grapes after
// it, texts by language), a saved wine shown again, and entries composed into the print buffer
// and printed on pages whose text stays above the foot.
#include "LexiconTestDb.h"
#include "common/AppContext.h"
#include "common/GoldenFile.h"
#include "common/PdfText.h"
#include "common/ProgramGlobals.h"
#include "common/ScriptedAnswerer.h"
#include "database/ClFingerprint.h"
#include "lexicon/LexEntryEditing.h"
#include "lexicon/LexNodeKey.h"
#include "lexicon/LexPrint.h"
#include "lexicon/LexiconController.h"
#include "lexicon/WineFields.h"
#include "platform/printing/PrintCanvas.h"

#include <QTextDocument>

using namespace lexicon;

namespace {

// Tests wines and the printout in three layers: pure field rules checked with tables of input and
// result, the controller showing and saving a wine from the database, and print jobs read back as
// text. The field rules take the current year as an argument, so the results do not change with
// the clock. A print job composes entries one after another into a single buffer, which is
// compared line by line or printed to a PDF whose text is read again.
TEST(WineFields, NormalisedWhenLeft)
{
    struct Row {
        const char *what;
        QString actual;
        const char *expected;
    };
    const std::vector<Row> rows {
        {"alcohol 12.25 (half to even)", NormalizeAlcohol("12.25"), "12,2"},
        {"alcohol 12.75", NormalizeAlcohol("12.75"), "12,8"},
        {"alcohol with a decimal comma", NormalizeAlcohol("12,5"), "12,5"},
        {"alcohol 5", NormalizeAlcohol("5"), "05,0"},
        {"price 7", NormalizePrice("7"), "7,00"},
        {"price 8,5", NormalizePrice("8,5"), "8,50"},
        {"vintage 26 in 2026", NormalizeVintage("26", 2026), "2026"},
        {"vintage 27 in 2026", NormalizeVintage("27", 2026), "1927"},
        {"vintage 7", NormalizeVintage("7", 2026), "2007"},
        {"vintage 12.7", NormalizeVintage("12.7", 2026), "2012"},
        {"vintage 98", NormalizeVintage("98", 2026), "1998"},
        {"vintage 1985", NormalizeVintage("1985", 2026), "1985"},
        {"vintage empty", NormalizeVintage("", 2026), ""},
        {"renamed for the vintage", WineNameForVintage("Riesling [2015]", "2017"),
            "Riesling [2017]"},
        {"a bracket without a year stays", WineNameForVintage("Riesling [Mosel]", "2017"),
            "Riesling [Mosel] [2017]"},
        {"label left with a vintage", WineNameForLabel("Riesling", "2017"), "Riesling [2017]"},
        {"label left without a vintage", WineNameForLabel("Riesling", ""), "Riesling"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(row.actual, QString::fromUtf8(row.expected)) << row.what;
}

TEST(LexPrintTitle, RootOnceLevelOnlyForAdditivesBelowALevel)
{
    // The title is the root and the entry. Additives also name the level directly above the entry:
    // of four parts the second, Farbstoffe, is dropped. With two parts the one above is the root
    // itself, which must not appear twice.
    const struct {
        qint32 area;
        QStringList path;
        const char *title;
    } cases[] = {
        {areaAdditives, {"Zusatzstoffe", "Farbstoffe", "Curcumin [E100]"},
            "Zusatzstoffe - Farbstoffe - Curcumin [E100]"},
        // Just below the root: the root is named once.
        {areaAdditives, {"Zusatzstoffe", "Curcumin [E100]"}, "Zusatzstoffe - Curcumin [E100]"},
        {areaAdditives, {"Zusatzstoffe", "Farbstoffe", "Natürlich", "Curcumin [E100]"},
            "Zusatzstoffe - Natürlich - Curcumin [E100]"},
        {areaWines, {"Wein", "Weißweine", "Kabinett [2015]"}, "Wein - Kabinett [2015]"},
        {areaTerms, {"Begriffe", "Blanchieren"}, "Begriffe - Blanchieren"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LexPrintTitle(c.area, c.path), QString::fromUtf8(c.title)) << c.title;
}

// Element 0 is von, 1 is bis and 2 is Ideal. A two-digit year is completed from the years already
// known, then checked against the other boxes. A year that does not fit is replaced by a limit and
// reported by its message number; 0 means nothing to report.
TEST(WineFields, MaturityYears)
{
    struct Row {
        const char *what;
        int element;
        const char *text;
        const char *vintage;
        const char *from;
        const char *until;
        const char *expected;
        int message;
    };
    // Two traces: 02 with vintage 1998 becomes 2002, since 1902 would lie before the vintage.
    // Ideal 25 with vintage 2010 becomes 2025, lies outside 2012 to 2020, and falls back to the
    // von year 2012 with message 1748.
    const std::vector<Row> rows {
        {"von 12 after vintage 2010", 0, "12", "2010", "", "", "2012", 0},
        {"bis 20 after vintage 2010", 1, "20", "2010", "2012", "", "2020", 0},
        {"Ideal 15 between", 2, "15", "2010", "2012", "2020", "2015", 0},
        {"Ideal 25 outside", 2, "25", "2010", "2012", "2020", "2012", 1748},
        {"von 02 after vintage 1998", 0, "02", "1998", "", "", "2002", 0},
        {"05 without anything", 0, "05", "", "", "", "2005", 0},
        {"95 without anything", 0, "95", "", "", "", "1995", 0},
        {"bis 05 after von 1995", 1, "05", "", "1995", "", "2005", 0},
        {"bis 10 before von 2012", 1, "10", "", "2012", "", "2012", 1747},
        {"Ideal without bis", 2, "14", "", "2012", "", "2012", 1748},
        {"von after bis", 0, "2025", "", "", "2020", "2020", 1746},
        {"empty stays empty", 0, "", "2010", "", "", "", 0},
    };
    // EXPECT lets the remaining rows run after a failure, and the row's text names the one that
    // failed.
    for (const Row &row : rows) {
        const MaturityResult r
            = NormalizeMaturity(row.element, row.text, row.vintage, row.from, row.until, 2026);
        EXPECT_EQ(r.text, QString::fromLatin1(row.expected)) << row.what;
        EXPECT_EQ(r.message, row.message) << row.what;
    }
}

// A wine area with levels R, RM and S, three grape foods and wine 20, already loaded into a
// controller. Tests that add wines of their own do so after this Load.
class WineLexicon : public testing_support::LexiconDbFixture {
protected:
    void SetUp() override
    {
        LexiconDbFixture::SetUp();
        if (!db)
            return;
        food(
            201, "W111000", QStringLiteral("Riesling-Traube"), 0, QStringLiteral("Riesling grape"));
        food(
            202, "W222000", QStringLiteral("Silvaner-Traube"), 0, QStringLiteral("Silvaner grape"));
        food(203, "W333000", QStringLiteral("Müller-Thurgau"), 0, QStringLiteral("Rivaner"));
        // The name used for name language 6; the test of the grape names expects it there. W333000
        // gets none on purpose.
        exec(QStringLiteral("UPDATE T_BLS_KEY SET STF='cépage' WHERE SBLS='W111000'"));
        level(6, QStringLiteral("R"), QStringLiteral("Weißweine"));
        level(6, QStringLiteral("RM"), QStringLiteral("Mosel"));
        level(6, QStringLiteral("S"), QStringLiteral("Rotweine"));
        // Each grape is a 7-character food code followed by its share in tenths of a percent:
        // W111000 with 125 is 12.5, W222000 with 875 is 87.5. W999000 belongs to no food and must
        // be dropped without disturbing the grape after it.
        wine(20, QStringLiteral("Kabinett [2015]"), QStringLiteral("RM"), 1,
            QStringLiteral("W111000125W999000500W222000875"));
        // Alcohol is stored in tenths as well, 125 for 12.5. The ideal year lies in ReifeBis and
        // the end year in ReifeIdeal, so 2022 is the end here and 2019 the ideal.
        exec(QStringLiteral("UPDATE T_WEIN SET Alkohol=125, Preis=8.5, Currency='EUR', "
                            "ReifeVon='2017', ReifeIdeal='2022', ReifeBis='2019', Rating='90' "
                            "WHERE ID=20 AND Language=0"));
        // A second row for the same wine with texts for language 2; the neutral row with Language
        // 0 keeps the other data.
        exec(QStringLiteral("INSERT INTO T_WEIN (ID,Language,Detail,Degustation) VALUES "
                            "(20,2,'Beschreibung Schweiz','Nase Schweiz')"));
        explanation(20, 6, QStringLiteral("Beschreibung"), 1);
        // Comes after all rows are written, so that Load finds them.
        logic = std::make_unique<LexiconController>(db.get());
        logic->Load();
    }
    void TearDown() override
    {
        // The controller uses the database by raw pointer and has to go first.
        logic.reset();
        programGlobals().User = CurrentUser {};
        LexiconDbFixture::TearDown();
    }
    // Writes the name row and the neutral T_WEIN row with Language 0. The label is the name up to
    // the bracket, so "Kabinett [2015]" gives "Kabinett"; the vintage is fixed at 2015, so names
    // should carry that year.
    void wine(qint32 id, const QString &entryName, const QString &tree, int nameLanguage,
        const QString &grapes)
    {
        name(id, 6, entryName, tree, nameLanguage);
        exec(QStringLiteral("INSERT INTO T_WEIN (ID,Language,Label,Jahr,Trauben,Detail,"
                            "Degustation) VALUES (%1,0,%2,2015,%3,'Beschreibung','Nase')")
                 .arg(id)
                 .arg(dao::SqlQuote(entryName.section(QStringLiteral(" ["), 0, 0)),
                     dao::SqlQuote(grapes)));
    }
    QString wineKey(qint32 id, const QString &entryName, const QString &level = "RM") const
    {
        return LexNodeKey::Entry(QStringLiteral("T6") + level, id, entryName);
    }
    void show(const QString &key)
    {
        ASSERT_TRUE(logic->SelectArea(6));
        ASSERT_TRUE(logic->LexActivateKey(key, false)) << key.toStdString();
    }
    // Joins name and share into one text for comparing. The share is printed with a decimal point,
    // 12.5, unlike the comma in the display fields.
    static QStringList grapes(const QList<GrapeShare> &list)
    {
        QStringList out;
        for (const GrapeShare &g : list)
            out << g.GrapeName + u' ' + g.Share.toString();
        return out;
    }
    std::unique_ptr<LexiconController> logic;
};

TEST_P(WineLexicon, AWineShowsItsDataGrapesAndTexts)
{
    show(wineKey(20, QStringLiteral("Kabinett [2015]")));
    const ShownWine &w = logic->Shown.wine;
    // True because a T_WEIN row was found for the entry.
    EXPECT_TRUE(w.stored);
    EXPECT_EQ(logic->Page, DetailPage::Wine);
    EXPECT_EQ(w.label, QStringLiteral("Kabinett"));
    EXPECT_EQ(w.vintage, QStringLiteral("2015"));
    EXPECT_EQ(w.alcohol, QStringLiteral("12,5"));
    EXPECT_EQ(w.price, QStringLiteral("8,50"));
    EXPECT_EQ(w.rating, QStringLiteral("90"));
    // The boxes von, bis, Ideal from ReifeVon, ReifeIdeal, ReifeBis.
    EXPECT_EQ(w.maturity, (std::array<QString, 3> {"2017", "2022", "2019"}));
    // German name language: German grape names; the unknown code drops only itself.
    EXPECT_EQ(
        grapes(logic->GrapeShares), (QStringList {"Riesling-Traube 12.5", "Silvaner-Traube 87.5"}));
    // The food id belongs to the grape's code, so a grape can be traced back to its food.
    EXPECT_EQ(logic->GrapeShares.value(0).FoodID, 201);
    EXPECT_EQ(w.description, QStringLiteral("Beschreibung"));
    // There is no T_WEIN row for language 1, so the neutral row supplies the text.
    EXPECT_EQ(w.tasting, QStringLiteral("Nase"));
    EXPECT_TRUE(logic->Enabled(LexButton::cmdWeinDetail));

    // Shown in language 2, the rows of that language win (the viewer shows without asking).
    logic->SetROMode(true);
    ASSERT_TRUE(logic->SelectLanguageTab(2));
    EXPECT_EQ(logic->Shown.wine.description, QStringLiteral("Beschreibung Schweiz"));
    EXPECT_EQ(logic->Shown.wine.tasting, QStringLiteral("Nase Schweiz"));

    // A level: no wine data.
    ASSERT_TRUE(logic->TrClass_NodeClick(QStringLiteral("T6RM")));
    EXPECT_FALSE(logic->Enabled(LexButton::cmdWeinDetail));
}

// Older saves left the currency in the language row of the text language only: the wine
// still shows it, the row of the shown language first; a neutral currency wins.
TEST_P(WineLexicon, AnOlderWineShowsTheCurrencyOfItsLanguageRow)
{
    wine(21, QStringLiteral("Spätlese [2015]"), QStringLiteral("RM"), 1, QString());
    // wine() writes no currency, so these two language rows are the sole source of one at first.
    exec(QStringLiteral("INSERT INTO T_WEIN (ID,Language,Currency) VALUES (21,1,'CHF')"));
    exec(QStringLiteral("INSERT INTO T_WEIN (ID,Language,Currency) VALUES (21,2,'EUR')"));
    logic->SetROMode(true);
    show(wineKey(21, QStringLiteral("Spätlese [2015]")));
    EXPECT_EQ(logic->Shown.wine.currency, QStringLiteral("CHF"));
    ASSERT_TRUE(logic->SelectLanguageTab(2));
    EXPECT_EQ(logic->Shown.wine.currency, QStringLiteral("EUR"));
    ASSERT_TRUE(logic->SelectLanguageTab(3));
    // Language 3 has no row of its own; the CHF of the row for language 1 steps in.
    EXPECT_EQ(logic->Shown.wine.currency, QStringLiteral("CHF"));
    exec(QStringLiteral("UPDATE T_WEIN SET Currency='USD' WHERE ID=21 AND Language=0"));
    // The wine is shown again because the change was made directly in the table. Tab 3 is still
    // selected, and the neutral value now goes before the language rows.
    show(wineKey(21, QStringLiteral("Spätlese [2015]")));
    EXPECT_EQ(logic->Shown.wine.currency, QStringLiteral("USD"));
}

TEST_P(WineLexicon, GrapeNamesFollowTheNameLanguageAndAFullShareKeepsTheRest)
{
    struct Row {
        qint32 id;
        int nameLanguage;
        const char *grapes;
        QStringList expected;
    };
    // A full share needs four digits, so W111000 with 1000 takes 11 characters instead of 10. Read
    // in fixed steps of ten, the next grape would start at "0W22200" and be lost. Name languages 2
    // and 8 give the German name, 4 the English one and 6 the STF name, with the German one where
    // STF is missing.
    const std::vector<Row> rows {
        {31, 2, "W1110001000W222000000", {"Riesling-Traube 100", "Silvaner-Traube 0"}},
        {32, 4, "W111000600W222000400", {"Riesling grape 60", "Silvaner grape 40"}},
        {33, 6, "W111000600W333000400", {"cépage 60", "Müller-Thurgau 40"}},
        {34, 8, "W333000500", {"Müller-Thurgau 50"}},
    };
    for (const Row &row : rows)
        wine(row.id, QStringLiteral("Wein %1 [2015]").arg(row.id), QStringLiteral("S"),
            row.nameLanguage, QString::fromLatin1(row.grapes));
    // The wines were added after the Load in SetUp, so the window is loaded anew before they are
    // looked up.
    logic->Load();
    for (const Row &row : rows) {
        show(wineKey(row.id, QStringLiteral("Wein %1 [2015]").arg(row.id), QStringLiteral("S")));
        EXPECT_EQ(grapes(logic->GrapeShares), row.expected) << row.id;
    }
}

TEST_P(WineLexicon, ASavedWineIsShownAgainWithEveryGrape)
{
    const QString key = wineKey(20, QStringLiteral("Kabinett [2015]"));
    show(key);
    // Saving is for the editor only, so a missing right shows up here and not as a failed save.
    ASSERT_TRUE(logic->EditAllowed());
    LexEntryForm form;
    form.name = QStringLiteral("Kabinett [2016]");
    form.nameLanguage = 1;
    form.explanation = QStringLiteral("Beschreibung");
    WineForm w;
    w.label = QStringLiteral("Kabinett");
    w.vintage = QStringLiteral("2016");
    w.alcohol = QStringLiteral("12,5");
    w.rating = QStringLiteral("92");
    w.maturityFrom = QStringLiteral("2018");
    w.maturityIdeal = QStringLiteral("2024"); // the "bis" box
    w.maturityUntil = QStringLiteral("2020"); // the "Ideal" box
    w.description = QStringLiteral("Beschreibung");
    // The full share comes first on purpose: written as four digits it must not swallow the second
    // grape, whose share is 0.
    GrapeShare full {QStringLiteral("W111000"), Currency(100)};
    GrapeShare second {QStringLiteral("W333000"), Currency(0)};
    w.grapes = {full, second};
    form.wine = w;
    // Marks the pending edit that SaveEntry is to store.
    logic->MarkEdited();
    ASSERT_TRUE(logic->SaveEntry(form));
    // The name is part of the entry key, so after the renaming the wine is looked up under its new
    // name; the id stays 20.
    show(wineKey(20, QStringLiteral("Kabinett [2016]")));
    EXPECT_EQ(
        grapes(logic->GrapeShares), (QStringList {"Riesling-Traube 100", "Müller-Thurgau 0"}));
    EXPECT_EQ(logic->Shown.wine.alcohol, QStringLiteral("12,5"));
    EXPECT_EQ(logic->Shown.wine.rating, QStringLiteral("92"));
    // The array runs von, bis, Ideal, so the form's maturityIdeal 2024 comes back in the middle.
    EXPECT_EQ(logic->Shown.wine.maturity, (std::array<QString, 3> {"2018", "2024", "2020"}));
}

// The body of the buffer as plain lines.
QStringList lines(QTextDocument &doc)
{
    return doc.toPlainText().split(u'\n');
}

TEST_P(WineLexicon, EntriesAreComposedAsTheWindowShowsThem)
{
    food(301, "B123456", QStringLiteral("Roggenbrot"), 1, QStringLiteral("Rye bread"));
    // One bit per month with January as the lowest: 2049 is 1 + 2048, bits 0 and 11, printed as
    // January and December.
    exec(QStringLiteral("UPDATE T_BLS_KEY SET ProduktSaison=2049 WHERE SBLS='B123456'"));
    // The group B1 has no English text, so the English print shows "Bread - Roggenbrote" with the
    // German name in its place.
    exec(QStringLiteral("INSERT INTO T_BLS_TREE (BLSKEY,BLSDesc,BLSDescE) VALUES "
                        "('B','Brot','Bread'),('B1','Roggenbrote','')"));
    synonym(301, QStringLiteral("Roggen"));
    // A synonym equal to the food's own name must not be printed; the expected line holds "Roggen"
    // alone.
    synonym(301, QStringLiteral("Roggenbrot"));
    // A second name for wine 20, which the printout lists as a synonym.
    name(20, 6, QStringLiteral("Mosel-Kabinett"), QStringLiteral("RM"), 1);

    LexPrintJob job;
    LexPrintEntry w;
    w.area = areaWines;
    w.entryId = 20;
    w.nodeText = QStringLiteral("Kabinett [2015]");
    w.title = QStringLiteral("Wein - Kabinett [2015]");
    w.levelPath = QStringLiteral("Weißweine - Mosel");
    w.rating = QStringLiteral("90");
    w.alcohol = QStringLiteral("12,5");
    // A price of zero gives no line: the expected text goes from the alcohol straight to the
    // maturity.
    w.price = QStringLiteral("0.00");
    // In the order von, bis, Ideal, which prints as "2017-2022, Ideal 2019".
    w.maturity = {QStringLiteral("2017"), QStringLiteral("2022"), QStringLiteral("2019")};
    GrapeShare g {QStringLiteral("W111000"), Currency(100)};
    g.GrapeName = QStringLiteral("Riesling-Traube");
    w.grapes = {g};
    w.explanation = QStringLiteral("Beschreibung");
    w.viticulturist = QStringLiteral("Hans Huber");
    // The last argument keeps the collection open, so the entries composed next join this one in
    // the buffer.
    job.Compose(*db, w, QStringLiteral("D"), true);
    EXPECT_TRUE(job.CollectionOpen());

    LexPrintEntry a;
    a.area = areaAdditives;
    a.entryId = 40;
    a.nodeText = QStringLiteral("Zitronensäure [E330]");
    a.title = QStringLiteral("Zusatzstoffe - Zitronensäure [E330]");
    a.danger = true;
    // Compose reads the synonyms from the database. The entry's own name is left out although
    // nodeText carries "[E330]" behind it, so "Zitrone" alone remains.
    name(40, 1, QStringLiteral("Zitronensäure"), QStringLiteral("A"), 1);
    name(40, 1, QStringLiteral("Zitrone"), QStringLiteral("A"), 1);
    job.Compose(*db, a, QStringLiteral("D"), true);

    LexPrintEntry f;
    f.area = areaFoods;
    f.entryId = 301;
    f.nodeText = QStringLiteral("Roggenbrot");
    f.title = QStringLiteral("Lebensmittel - Roggenbrot");
    f.foodCode = QStringLiteral("B123456");
    f.explanation = QStringLiteral("not printed for foods");
    // Letter E turns the month and group names into English, while the captions of the lines stay
    // German.
    job.Compose(*db, f, QStringLiteral("E"), false);

    // An empty line closes an entry when another follows. The empty line right below a title
    // stands where the wine has its level path.
    const QStringList expected {"Wein - Kabinett [2015]", "Weißweine - Mosel", "Rating: 90",
        "Alkohol: 12,5 Vol %", "Trinkreife: 2017-2022, Ideal 2019",
        "Traubenanteile: Riesling-Traube (100%)", "Beschreibung:", "Beschreibung",
        "Önologe/Viticulturist: ", "Hans Huber", "Synonyme: Mosel-Kabinett", "",
        "Zusatzstoffe - Zitronensäure [E330]", "", "Dies ist ein Gefahrstoff !",
        "Synonyme: Zitrone", "", "Lebensmittel - Roggenbrot", "", "Synonyme: Roggen",
        "BLS-Zuordnung: Bread - Roggenbrote", "BLS-Code: B123456",
        "Klassifizierung: ", "Produktsaison: January  December  ", "Name Deutsch: Roggenbrot",
        "Name Englisch: Rye bread",
        "Produkttyp: Dieses Produkt ist als sogenanntes \"Hauptprodukt\" klassifiziert"};
    const QStringList actual = lines(job.Buffer());
    // The readable code depends on the code table; compare the rest line by line.
    ASSERT_EQ(actual.size(), expected.size()) << actual.join(u'|').toStdString();
    for (qsizetype i = 0; i < actual.size(); ++i) {
        if (!expected[i].startsWith(QStringLiteral("Klassifizierung"))) {
            EXPECT_EQ(actual[i], expected[i]) << i;
        }
    }
}

TEST_P(WineLexicon, EveryPageEndsAboveItsFoot)
{
    // One backend is enough here; the parameter names the one that is running.
    if (QByteArray(GetParam()) != "File")
        GTEST_SKIP() << "the printout does not depend on the backend";
    // The foot of each page contains this text, which is how the last line of a page is recognised
    // below.
    appContext().VersionText = QStringLiteral("v2.10.149");
    LexPrintJob job;
    LexPrintEntry term;
    term.area = 0;
    // No rows exist for this id, so the title and the explanation make up the entry.
    term.entryId = 999;
    term.nodeText = QStringLiteral("Zeilen");
    term.title = QStringLiteral("Begriffe - Zeilen");
    QStringList body;
    // Padded to three digits so that no line's text is part of another: "Zeile 1" would also be
    // counted in "Zeile 10", "Zeile 001" is not.
    for (int i = 1; i <= 90; ++i)
        body << QStringLiteral("Zeile %1").arg(i, 3, 10, QLatin1Char('0'));
    term.explanation = body.join(u'\n');
    job.Compose(*db, term, QStringLiteral("D"), true);
    term.title = QStringLiteral("Begriffe - Zeilen 2");
    job.Compose(*db, term, QStringLiteral("D"), false);
    const QString pdf = dir.filePath(QStringLiteral("lexikon.pdf"));
    bool printed = false;
    // Two results are checked: PrintToPdf reports on the file, while the job's own result leaves
    // the callback through printed.
    ASSERT_TRUE(printing::PrintToPdf(
        pdf, [&](printing::PrintCanvas &canvas) { printed = job.Print(canvas); }));
    EXPECT_TRUE(printed);
    const QString text = testing_support::PdfText(pdf, true);
    // A form feed separates the pages in the extracted text.
    const QStringList pages = text.split(u'\f', Qt::SkipEmptyParts);
    // Stops the test if pages are missing, since the second one is compared below.
    ASSERT_GE(pages.size(), 3);
    // Every line of both entries is printed once, and each page's last line is its foot.
    for (int i = 1; i <= 90; ++i)
        EXPECT_EQ(text.count(QStringLiteral("Zeile %1").arg(i, 3, 10, QLatin1Char('0'))), 2) << i;
    // Blank lines at the end are dropped first, and a page without text is passed over. A body
    // line running below the foot would then be the last row and fail the check.
    for (const QString &page : pages) {
        QStringList rows = page.split(u'\n', Qt::SkipEmptyParts);
        while (!rows.isEmpty() && rows.last().trimmed().isEmpty())
            rows.removeLast();
        if (rows.isEmpty())
            continue;
        EXPECT_TRUE(rows.last().contains(QStringLiteral("v2.10.149"))) << rows.last().toStdString();
    }
    // The golden text of the second page: it ends with the body's line above the foot.
    QStringList second;
    for (const QString &row : pages.value(1).split(u'\n'))
        if (!row.trimmed().isEmpty())
            second << row.simplified();
    EXPECT_TRUE(testing_support::matchesGolden(
        (second.join(u'\n') + u'\n').toUtf8(), QStringLiteral("lexicon/lex-print-page2.txt")));
}

// Runs the WineLexicon tests once per parameter; the plain TEST cases above need no database and
// run once.
INSTANTIATE_TEST_SUITE_P(Backends, WineLexicon, ::testing::Values("File", "Server"));

} // namespace
