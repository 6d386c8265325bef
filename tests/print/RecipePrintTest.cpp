#include "export/RecipePrint.h"
#include "lexicon/LexPrint.h"

#include "common/AppContext.h"
#include "common/GoldenFile.h"
#include "common/PdfText.h"
#include "common/ProgramGlobals.h"
#include "common/TestFiles.h"
#include "database/WorkDatabase.h"
#include "platform/dao/JetSql.h"
#include "recipes/ClIngredient.h"
#include "recipes/ClRecipe.h"
#include "recipes/RecipeDbFixture.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHash>
#include <QPdfWriter>
#include <QRegularExpression>

using namespace testing_support;
using printing::PrintCanvas;

namespace {

constexpr qint32 kAllStandardOptions = recipeprint::kSource | recipeprint::kOrigin
    | recipeprint::kKeepingTimes | recipeprint::kUtensils | recipeprint::kCategories
    | recipeprint::kTimes | recipeprint::kNotes | recipeprint::kLargePicture
    | recipeprint::kSmallPicture | recipeprint::kGuests | recipeprint::kWine;

class RecipePrinting : public RecipeDbFixture {
protected:
    void SetUp() override
    {
        RecipeDbFixture::SetUp();
        openWork(work);
        ASSERT_NE(database::WorkDatabase(), nullptr);
        appContext().VersionText = QStringLiteral("v2.10.134");
        programGlobals().Settings.PrintArbeit = 3;
        exec(QStringLiteral(
            "INSERT INTO T_INFO_KEY (ID,KEYTYPE,[KEY],SprachCode) VALUES (9001,2,'Mixer',1)"));
        exec(QStringLiteral("INSERT INTO T_ADRESSE (ID,AliasID,Name) VALUES (31,0,'Kochverlag')"));
        exec(
            QStringLiteral("INSERT INTO T_ADRESSE (ID,AliasID,Name) VALUES (40,0,'Berger, Anna')"));
        exec(QStringLiteral(
            "INSERT INTO T_LITERATUR (QuelleID,Title,Jahrgang,AutorID,VerlagID,Rating,"
            "AusgabeNr) VALUES (3,'Kochschule',1999,0,31,0,'4')"));
    }
    void TearDown() override
    {
        programGlobals().Settings = UserSettings {};
        appContext() = AppContext {};
        RecipeDbFixture::TearDown();
    }

    static QString preparationText()
    {
        QStringList paragraphs;
        for (int i = 1; i <= 60; ++i)
            paragraphs << QStringLiteral("Schritt %1: Die Zutaten der Reihe nach in die Schüssel "
                                         "geben, gut verrühren und den Teig zehn Minuten ruhen "
                                         "lassen, bevor er weiter verarbeitet wird. Danach "
                                         "ausrollen, falten und wieder ausrollen. Ende %1.")
                              .arg(i);
        return paragraphs.join(QStringLiteral("\r\n"));
    }

    // The recipe of the acceptance test: 40 lines, a three-page preparation, a picture, a
    // source book, notes, keeping times, times, a utensil, categories and one guest.
    qint32 makeBigRecipe(const QString &preparation = preparationText())
    {
        ClRecipe r;
        r.setTitle(QStringLiteral("Großer Hefezopf"));
        r.setTitleMenuCard(QStringLiteral("Zopf nach Art des Hauses"));
        r.setYield(4);
        r.setYieldUnitIndex(1);
        r.setZubereitung(preparation);
        r.setNotizen(QStringLiteral("Am Vortag vorbereiten.\r\nHält sich gut."));
        r.setWineDegustation(QStringLiteral("Riesling Spätlese"));
        r.SourcebookSetID(3);
        r.setSourcePage(12);
        r.setSourceText(QStringLiteral("Oma Ernas Heft"));
        r.setStorageTime(1, 3);
        r.setStorageTime(3, 1);
        r.setPreparationTime(QDateTime(QDate(1899, 12, 30), QTime(0, 30)));
        r.setCookingTime(QDateTime(QDate(1900, 1, 1), QTime(0, 0)));
        r.CatAddID(3);
        r.ToolAdd(9001);
        r.setPicture(0, encodedImage(Qt::red, 80, 60, "PNG"));
        for (int i = 1; i <= 40; ++i) {
            ClIngredient l;
            if (i == 1 || i == 21) {
                l.setIsTrenner(true);
                l.setIngredient(
                    i == 1 ? QStringLiteral("Für den Teig") : QStringLiteral("Für die Füllung"));
            } else {
                l.setEinheitID(1);
                l.setMenge(Currency(i * 10));
                l.setIngredient(QStringLiteral("Zutat %1").arg(i));
                if (i % 5 == 0)
                    l.setVerarbeitung(QStringLiteral("fein gehackt"));
            }
            r.IngredAdd(l, 0);
        }
        EXPECT_TRUE(r.Save()) << r.LastErrorText().toStdString();
        const qint32 id = r.id();
        exec(QStringLiteral("INSERT INTO T_MENU_KOPF (MenuID,MenuTitle,MenuDatum) VALUES "
                            "(5,'Sommerfest','2026-07-04 00:00:00')"));
        exec(QStringLiteral("INSERT INTO T_MENU_GANG (MenuID,GangNr,RezID,WeinID) VALUES "
                            "(5,1,%1,0)")
                 .arg(id));
        exec(QStringLiteral("INSERT INTO T_MENU_GAST (MenuID,[No],AdressID,Notiz) VALUES "
                            "(5,1,40,'ohne Nüsse')"));
        return id;
    }

    qint32 makeSmallRecipe(const QString &title)
    {
        ClRecipe r;
        r.setTitle(title);
        r.setYield(2);
        r.setYieldUnitIndex(1);
        r.setZubereitung(QStringLiteral("Alles mischen."));
        ClIngredient l;
        l.setEinheitID(1);
        l.setMenge(Currency(100));
        l.setIngredient(QStringLiteral("Mehl"));
        r.IngredAdd(l, 0);
        EXPECT_TRUE(r.Save()) << r.LastErrorText().toStdString();
        return r.id();
    }

    QString pdfPath(const QString &name) { return path(name + QStringLiteral(".pdf")); }

    // Prints the recipes to a PDF and returns its text; the PDF stays at pdfPath(name).
    QString printed(const QString &name, const QList<qint32> &ids, RecipePrintJob job)
    {
        QString error;
        bool ok = false;
        const bool written = printing::PrintToPdf(
            pdfPath(name), [&](PrintCanvas &p) { ok = PrintRecipes(p, ids, job, error); });
        EXPECT_TRUE(written);
        EXPECT_TRUE(ok) << error.toStdString();
        return PdfText(pdfPath(name), true);
    }

    static RecipePrintJob standardJob(qint32 options = kAllStandardOptions)
    {
        RecipePrintJob job;
        job.mode = qint32(RecipePrintMode::Standard);
        job.options = options;
        return job;
    }
};

} // namespace

// The golden texts were made with the checked-in fonts; a machine's own fonts must not reach the
// printouts (the columns of pdftotext's layout move with every font).
TEST(PrintFonts, ArialAndCourierNewAreTheCheckedInFonts)
{
    for (const bool bold : {false, true}) {
        QFont arial(QStringLiteral("Arial"), 10);
        arial.setBold(bold);
        EXPECT_EQ(QFontInfo(arial).family(), QStringLiteral("Liberation Sans"));
        QFont courier(QStringLiteral("Courier New"), 10);
        courier.setBold(bold);
        EXPECT_EQ(QFontInfo(courier).family(), QStringLiteral("Liberation Mono"));
    }
    // No font of the machine: only the checked-in ones (and Qt's generic names).
    for (const QString &family : QFontDatabase::families())
        EXPECT_TRUE(family.startsWith(QLatin1String("Liberation "))
            || QStringList({"Monospace", "Sans Serif", "Serif"}).contains(family))
            << family.toStdString();
}

TEST(RecipePrintEngine, ModeNamesAndPhrases)
{
    const std::pair<qint32, const char *> modes[] = {{0, "Standardausdruck"}, {1, "Arbeitsrezept"},
        {10, "Rezeptliste"}, {2, ""}, {9, ""}, {-1, ""}};
    for (const auto &[mode, name] : modes)
        EXPECT_EQ(clsRecipePrint::ModeTypeName(mode), QString::fromUtf8(name)) << mode;

    using recipeprint::CountPhrase;
    EXPECT_EQ(CountPhrase(1, "Tag", "gelagert", "Tage"), "1 Tag gelagert");
    EXPECT_EQ(CountPhrase(3, "Tag", "gekühlt", "Tage"), QString::fromUtf8("3 Tage gekühlt"));
    EXPECT_EQ(CountPhrase(2, "Monat", "", ""), "2 Monate");

    using recipeprint::DurationText;
    const QDate zero(1899, 12, 30);
    EXPECT_EQ(DurationText(QDateTime(zero, QTime(12, 0))), "12:00");
    EXPECT_EQ(DurationText(QDateTime(zero.addDays(1), QTime(0, 0))), "1Tag");
    EXPECT_EQ(DurationText(QDateTime(zero.addDays(2), QTime(0, 0))), "2Tage");
    EXPECT_EQ(DurationText(QDateTime(zero.addDays(1), QTime(12, 0))), "1,5Tage");
    EXPECT_EQ(DurationText(QDateTime(zero, QTime(0, 0))), "");
}

// The acceptance recipe in the standard layout: header block on every page, all 40 lines,
// the whole three-page preparation, notes, guests and the picture page.
TEST_F(RecipePrinting, StandardPrintoutMatchesGoldenText)
{
    const qint32 id = makeBigRecipe();
    const QString text = printed(QStringLiteral("standard"), {id}, standardJob());
    EXPECT_TRUE(matchesGolden(text.toUtf8(), QStringLiteral("print/standard.txt")));

    const QStringList pages = text.split(u'\f', Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 4);
    for (int i = 0; i < pages.size(); ++i) {
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Rezept #%1").arg(id))) << i;
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Mengenangaben:"))) << i;
        // A whole number: the source line's "Seite 12" is no page number.
        const QRegularExpression pageNumber(QStringLiteral("Seite %1\\b").arg(i + 1));
        EXPECT_EQ(pages[i].contains(pageNumber), i > 0) << i;
    }
    // Every paragraph of the preparation is printed once, in order, none lost at a page end.
    qsizetype at = 0;
    for (int i = 1; i <= 60; ++i) {
        const qsizetype found = text.indexOf(QStringLiteral("Ende %1.").arg(i), at);
        ASSERT_GE(found, 0) << "paragraph " << i;
        EXPECT_EQ(text.count(QStringLiteral("Ende %1.").arg(i)), 1) << i;
        at = found;
    }
}

// A preparation over several pages prints each of its lines once: the line that no longer fits
// a page is not drawn there too, hidden below the text, where a search of the PDF finds it a
// second time.
TEST_F(RecipePrinting, ALineAtAPageBreakIsPrintedOnce)
{
    QStringList words;
    for (int i = 1; i <= 1800; ++i)
        words << QStringLiteral("w%1").arg(i, 4, 10, QLatin1Char('0'));
    QStringList paragraphs;
    for (qsizetype p = 0; p < words.size(); p += 60)
        paragraphs << QStringList(words.mid(p, 60)).join(u' ');
    // Plain text as imported, and rich text with space around its paragraphs as typed.
    QString spaced = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ");
    for (const QString &p : std::as_const(paragraphs))
        spaced += QStringLiteral("\\pard\\sb120\\sa240 ") + p + QStringLiteral("\\par ");
    spaced += u'}';
    const qint32 id = makeBigRecipe();
    for (const QString &preparation : {paragraphs.join(QStringLiteral("\r\n")), spaced}) {
        SCOPED_TRACE(preparation.left(20).toStdString());
        exec(QStringLiteral("UPDATE T_REZ_ANWEIS SET AnwText=%1 WHERE ID=%2")
                 .arg(dao::SqlQuote(preparation))
                 .arg(id));
        const QString text = printed(QStringLiteral("once"), {id}, standardJob());
        ASSERT_GE(text.count(u'\f'), 3);
        QHash<QString, int> found;
        for (const QString &w : text.split(QRegularExpression(QStringLiteral("\\s+"))))
            ++found[w];
        for (const QString &w : std::as_const(words))
            EXPECT_EQ(found.value(w), 1) << w.toStdString();
    }
}

// Every printout that flows rich text over pages draws each line on one page: steps of wrapped
// paragraphs ending "Ende Schritt N." are each in the PDF once, in order, inside the printable
// area (the working recipe keeps to its one sheet and prints the steps that fit).
TEST_F(RecipePrinting, FlowingPrintoutsPrintEachStepOnceInOrder)
{
    const auto steps = [](int count) {
        QStringList out;
        for (int i = 1; i <= count; ++i)
            out << QStringLiteral(
                "Schritt %1: Die Zutaten der Reihe nach in die Schüssel geben, "
                "gut verrühren und den Teig ruhen lassen, bevor er weiter "
                "verarbeitet und noch einmal kurz geknetet wird. Ende Schritt %1.")
                       .arg(i);
        return out.join(QStringLiteral("\r\n"));
    };
    const auto recipe = [&](int lines, int count) {
        ClRecipe r;
        r.setTitle(QStringLiteral("Schichtkuchen"));
        r.setYield(4);
        r.setYieldUnitIndex(1);
        r.setZubereitung(steps(count));
        for (int i = 1; i <= lines; ++i) {
            ClIngredient l;
            l.setEinheitID(1);
            l.setMenge(Currency(i * 10));
            l.setIngredient(QStringLiteral("Zutat %1").arg(i));
            r.IngredAdd(l, 0);
        }
        EXPECT_TRUE(r.Save()) << r.LastErrorText().toStdString();
        return r.id();
    };
    RecipePrintJob workJob;
    workJob.mode = qint32(RecipePrintMode::WorkRecipe);
    lexicon::LexPrintJob collection;
    struct Case {
        const char *name;
        int steps; // printed whole
        std::function<bool(PrintCanvas &)> draw;
    };
    const Case cases[] = {
        {"Standardausdruck", 40,
            [&, id = recipe(30, 40)](PrintCanvas &p) {
                QString error;
                return PrintRecipes(p, {id}, standardJob(), error);
            }},
        {"Arbeitsrezept", 6,
            [&, id = recipe(3, 6)](PrintCanvas &p) {
                QString error;
                return PrintRecipes(p, {id}, workJob, error);
            }},
        {"Lexikon-Sammlung", 40,
            [&](PrintCanvas &p) {
                lexicon::LexPrintEntry entry;
                entry.entryId = 999;
                entry.nodeText = QStringLiteral("Teig");
                entry.title = QStringLiteral("Begriffe - Teig");
                entry.explanation = steps(40);
                collection.Compose(*database::WorkDatabase(), entry, QStringLiteral("D"), false);
                return collection.Print(p);
            }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString pdf = pdfPath(QStringLiteral("fluss"));
        bool drawn = false;
        double bottom = 0;
        ASSERT_TRUE(printing::PrintToPdf(pdf, [&](PrintCanvas &p) {
            bottom = (p.ScaleHeight() - p.PaperRect().top()) / 20.0;
            drawn = c.draw(p);
        }));
        EXPECT_TRUE(drawn);
        EXPECT_EQ(StepEndsOnceInOrder(PdfWords(pdf), c.steps, bottom).toStdString(), "");
    }
}

// Continuation pages keep the text above the bottom margin (the page foot's area), and text
// printed after a rich text starts below its real height.
TEST_F(RecipePrinting, RichTextKeepsToThePrintableAreaAndItsRealHeight)
{
    const qint32 id = makeBigRecipe();
    printed(QStringLiteral("standard"), {id}, standardJob());
    const QList<PdfWord> words = PdfWords(pdfPath(QStringLiteral("standard")));
    ASSERT_FALSE(words.isEmpty());
    // A4 is 841.9 points high, the printable area ends 5 mm above; the text 800 twips above.
    const double textBottom = 841.89 - 14.17 - 40.0;
    int preparationWords = 0;
    for (const PdfWord &w : words)
        if (w.text.startsWith(QStringLiteral("Schritt")) || w.text == QStringLiteral("Ende")) {
            ++preparationWords;
            EXPECT_LE(w.yMax, textBottom + 0.5) << "page " << w.page;
        }
    EXPECT_EQ(preparationWords, 120);

    // A big line of rich text pushes what follows down by its own height: notes ending in a
    // large line, then the guest list heading (structured form, so both are printed apart).
    ClRecipe r;
    r.setTitle(QStringLiteral("Groß"));
    r.setNotizen(
        QStringLiteral(R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}\f0\fs20 klein\par\fs72 RIESIG\par})"));
    ClIngredient l;
    l.setIngredient(QStringLiteral("Salz"));
    l.setZubereitung(QStringLiteral("zum Schluss"));
    r.IngredAdd(l, 0);
    ASSERT_TRUE(r.Save());
    exec(QStringLiteral("INSERT INTO T_MENU_KOPF (MenuID,MenuTitle,MenuDatum) VALUES "
                        "(6,'Feier','2026-07-04 00:00:00')"));
    exec(QStringLiteral("INSERT INTO T_MENU_GANG (MenuID,GangNr,RezID,WeinID) VALUES (6,1,%1,0)")
             .arg(r.id()));
    exec(QStringLiteral("INSERT INTO T_MENU_GAST (MenuID,[No],AdressID,Notiz) VALUES (6,1,40,'')"));
    printed(QStringLiteral("big"), {r.id()}, standardJob());
    double bigBottom = 0;
    double afterTop = 0;
    for (const PdfWord &w : PdfWords(pdfPath(QStringLiteral("big")))) {
        if (w.text == QStringLiteral("RIESIG"))
            bigBottom = w.yMax;
        if (w.text == QString::fromUtf8("Gästeliste:"))
            afterTop = w.yMin;
    }
    ASSERT_GT(bigBottom, 0);
    EXPECT_GE(afterTop, bigBottom);
}

// The working recipe of the same recipe: one sheet, and what does not fit says so.
TEST_F(RecipePrinting, WorkRecipeMatchesGoldenTextAndMarksCutText)
{
    const qint32 id = makeBigRecipe();
    RecipePrintJob job;
    job.mode = qint32(RecipePrintMode::WorkRecipe);
    const QString text = printed(QStringLiteral("work"), {id}, job);
    EXPECT_TRUE(matchesGolden(text.toUtf8(), QStringLiteral("print/work.txt")));
    EXPECT_EQ(text.count(u'\f'), 1);
    EXPECT_TRUE(text.contains(QStringLiteral("weitere Zutatenzeilen passen nicht")));
    EXPECT_TRUE(text.contains(QStringLiteral("Text gekürzt")));

    // A short text fits: no marks, notes beside the preparation.
    const QString shortText
        = printed(QStringLiteral("work-short"), {makeSmallRecipe(QStringLiteral("Kurz"))}, job);
    EXPECT_FALSE(shortText.contains(QStringLiteral("gekürzt")));
    EXPECT_FALSE(shortText.contains(QStringLiteral("weitere Zutatenzeile")));
    EXPECT_TRUE(shortText.contains(QStringLiteral("Alles mischen.")));
}

TEST_F(RecipePrinting, GuestsOnlyWithTheirOption)
{
    const qint32 id = makeBigRecipe(QStringLiteral("Kurz backen."));
    const QString with = printed(QStringLiteral("with"), {id}, standardJob());
    EXPECT_TRUE(with.contains(QStringLiteral("Gästeliste:")));
    EXPECT_TRUE(with.contains(QStringLiteral("Berger, Anna")));
    EXPECT_TRUE(with.contains(QStringLiteral("Sommerfest")));

    const QString without = printed(
        QStringLiteral("without"), {id}, standardJob(kAllStandardOptions & ~recipeprint::kGuests));
    EXPECT_FALSE(without.contains(QStringLiteral("Gästeliste:")));
    EXPECT_FALSE(without.contains(QStringLiteral("Berger")));
    EXPECT_FALSE(without.contains(QStringLiteral("Sommerfest")));
}

// Lines with their own preparation: the structured form with the third column, the general
// preparation left out; with the simple setting the general preparation is printed.
TEST_F(RecipePrinting, StructuredFormWhenLinesHaveTheirOwnPreparation)
{
    ClRecipe r;
    r.setTitle(QStringLiteral("Salat"));
    r.setYield(2);
    r.setZubereitung(QStringLiteral("Allgemeiner Text"));
    ClIngredient l;
    l.setEinheitID(1);
    l.setMenge(Currency(3));
    l.setIngredient(QStringLiteral("Tomaten"));
    l.setZubereitung(QStringLiteral("vierteln und salzen"));
    r.IngredAdd(l, 0);
    ASSERT_TRUE(r.Save());

    const QString structured = printed(QStringLiteral("structured"), {r.id()}, standardJob(0));
    EXPECT_TRUE(structured.contains(QStringLiteral("Zutaten und Zubereitung:")));
    EXPECT_TRUE(structured.contains(QStringLiteral("vierteln")));
    EXPECT_FALSE(structured.contains(QStringLiteral("Allgemeiner Text")));

    RecipePrintJob simple = standardJob(0);
    simple.simple = true;
    const QString plain = printed(QStringLiteral("simple"), {r.id()}, simple);
    EXPECT_TRUE(plain.contains(QStringLiteral("Zubereitung:")));
    EXPECT_TRUE(plain.contains(QStringLiteral("Allgemeiner Text")));
    EXPECT_FALSE(plain.contains(QStringLiteral("Zutaten und Zubereitung:")));
}

// Three recipes: each from the top of its own page, no empty page after the last; an id
// that cannot be loaded is named and leaves no empty page either.
TEST_F(RecipePrinting, JobOfSeveralRecipes)
{
    const QList<qint32> ids {makeSmallRecipe(QStringLiteral("Eins")),
        makeSmallRecipe(QStringLiteral("Zwei")), makeSmallRecipe(QStringLiteral("Drei")), 999};
    QString error;
    bool ok = true;
    ASSERT_TRUE(printing::PrintToPdf(pdfPath(QStringLiteral("three")),
        [&](PrintCanvas &p) { ok = PrintRecipes(p, ids, standardJob(0), error); }));
    EXPECT_FALSE(ok);
    EXPECT_TRUE(error.contains(QStringLiteral("999"))) << error.toStdString();
    const QStringList pages = PdfText(pdfPath(QStringLiteral("three"))).split(u'\f');
    ASSERT_EQ(pages.size(), 4); // three pages and the text after the last form feed
    EXPECT_TRUE(pages[0].startsWith(QStringLiteral("Eins")));
    EXPECT_TRUE(pages[1].startsWith(QStringLiteral("Zwei")));
    EXPECT_TRUE(pages[2].startsWith(QStringLiteral("Drei")));
    EXPECT_TRUE(pages[3].trimmed().isEmpty());
}

// A printer that is not ready is asked about while the user says Yes, and the error stays
// for the caller; a device without copies says so once; a cancelled job leaves no file.
TEST_F(RecipePrinting, PrinterErrorsAreReportedAndCancelDiscards)
{
    {
        ScriptedAnswerer answers;
        answers.answer(interaction::vbYes).answer(interaction::vbNo);
        QString error;
        {
            // A device that cannot begin: a writer whose folder is missing.
            QPdfWriter refusing(path(QStringLiteral("missing/out.pdf")));
            PrintCanvas p(&refusing);
            clsRecipePrint engine;
            engine.PrintInit(p, 0, 16, false, 1);
            EXPECT_EQ(engine.ErrNumber(), recipeprint::kPrinterNotReady);
            EXPECT_FALSE(engine.ErrDescription().isEmpty());
            EXPECT_FALSE(engine.PrintFinalize(false, error));
        }
        EXPECT_FALSE(error.isEmpty());
        ASSERT_EQ(answers.asked().size(), 2);
        EXPECT_TRUE(answers.asked()[0].text.startsWith(
            QStringLiteral("Der Drucker scheint nicht bereit zu sein !\n")));
        EXPECT_TRUE(answers.asked()[0].text.endsWith(
            QStringLiteral("\n\nSoll der Ausdruck erneut versucht werden ?")));
    }
    {
        ScriptedAnswerer answers;
        answers.answer(interaction::vbOK);
        RecipePrintJob job = standardJob(0);
        job.copies = 3;
        printed(QStringLiteral("copies"), {makeSmallRecipe(QStringLiteral("Kopie"))}, job);
        ASSERT_EQ(answers.asked().size(), 1);
        EXPECT_TRUE(answers.asked()[0].text.startsWith(
            QStringLiteral("Der Druckertreiber unterstützt offenbar keine Angabe einer Kopie.")));
    }
    {
        RecipePrintJob job = standardJob(0);
        int printedRecipes = 0;
        job.cancelled = [&] { return ++printedRecipes == 2; };
        const QList<qint32> ids {makeSmallRecipe(QStringLiteral("A")),
            makeSmallRecipe(QStringLiteral("B")), makeSmallRecipe(QStringLiteral("C"))};
        QString error;
        bool ok = true;
        EXPECT_FALSE(printing::PrintToPdf(pdfPath(QStringLiteral("cancelled")),
            [&](PrintCanvas &p) { ok = PrintRecipes(p, ids, job, error); }));
        EXPECT_FALSE(ok);
        EXPECT_EQ(printedRecipes, 2);
        EXPECT_FALSE(QFile::exists(pdfPath(QStringLiteral("cancelled"))));
    }
}

// Each header line follows its option bit; the menu-card title replaces the title.
TEST_F(RecipePrinting, HeaderLinesFollowTheirOptions)
{
    const qint32 id = makeBigRecipe(QStringLiteral("Kurz backen."));
    const struct {
        qint32 option;
        const char *line;
    } cases[] = {{recipeprint::kSource, "Quelle:"}, {recipeprint::kWine, "Weinempfehlung:"},
        {recipeprint::kKeepingTimes, "Haltbarkeitsangaben:"},
        {recipeprint::kCategories, "Kategorien:"}, {recipeprint::kUtensils, "Utensilien:"},
        {recipeprint::kTimes, "Vorbereitungszeit:"}, {recipeprint::kTimes, "Zubereitungszeit:"},
        {recipeprint::kNotes, "Notizen:"}};
    const QString none = printed(QStringLiteral("none"), {id}, standardJob(0));
    // The label's column is as wide as the font makes it.
    EXPECT_TRUE(
        none.contains(QRegularExpression(QString::fromUtf8("Mengenangaben: +für 4 Portionen"))))
        << none.toStdString();
    EXPECT_TRUE(none.contains(QString::fromUtf8("Großer Hefezopf")));
    for (const auto &c : cases) {
        EXPECT_FALSE(none.contains(QString::fromUtf8(c.line))) << c.line;
        const QString with = printed(QStringLiteral("one"), {id}, standardJob(c.option));
        EXPECT_TRUE(with.contains(QString::fromUtf8(c.line))) << c.line;
    }
    const QString menuCard
        = printed(QStringLiteral("menucard"), {id}, standardJob(recipeprint::kMenuCardTitle));
    EXPECT_TRUE(menuCard.contains(QStringLiteral("Zopf nach Art des Hauses")));
    EXPECT_FALSE(menuCard.contains(QString::fromUtf8("Großer Hefezopf")));
}

// The working-recipe setting: notes beside the preparation, appended to it, or left out.
TEST_F(RecipePrinting, WorkRecipeNotesFollowTheSetting)
{
    const qint32 id = makeBigRecipe(QStringLiteral("Kurz backen."));
    RecipePrintJob job;
    job.mode = qint32(RecipePrintMode::WorkRecipe);
    const struct {
        qint32 bits;
        bool notes;
        bool heading;
    } cases[] = {{0, false, false}, {1, true, true}, {2, false, false}, {3, true, false}};
    for (const auto &c : cases) {
        programGlobals().Settings.PrintArbeit = c.bits;
        const QString text = printed(QStringLiteral("work%1").arg(c.bits), {id}, job);
        EXPECT_TRUE(text.contains(QStringLiteral("Kurz backen."))) << c.bits;
        EXPECT_EQ(text.contains(QStringLiteral("Am Vortag vorbereiten.")), c.notes) << c.bits;
        EXPECT_EQ(text.contains(QStringLiteral("Notizen:")), c.heading) << c.bits;
    }
}

// A title too long for one line wraps instead of running off the page, and a heading that
// starts like rich text is printed as the text it is.
TEST_F(RecipePrinting, LongTitlesWrapAndHeadingsArePlainText)
{
    // 98 characters of wide letters: far wider than a line.
    QStringList words;
    for (int i = 1; i <= 9; ++i)
        words << QStringLiteral("MMMMMMMMM%1").arg(i);
    const QString title = words.join(u' ');
    ClRecipe r;
    r.setTitle(title);
    r.setYield(2);
    r.setYieldUnitIndex(1);
    r.setZubereitung(QStringLiteral("Alles mischen."));
    ClIngredient heading;
    heading.setIsTrenner(true);
    heading.setIngredient(QStringLiteral("{\\rtf1 Teig} und Füllung"));
    r.IngredAdd(heading, 0);
    ClIngredient l;
    l.setEinheitID(1);
    l.setMenge(Currency(100));
    l.setIngredient(QStringLiteral("Mehl"));
    r.IngredAdd(l, 0);
    ASSERT_TRUE(r.Save()) << r.LastErrorText().toStdString();
    RecipePrintJob workJob;
    workJob.mode = qint32(RecipePrintMode::WorkRecipe);
    for (const auto &[name, job] :
        {std::pair {QStringLiteral("long-standard"), standardJob()}, {"long-work", workJob}}) {
        const QString text = printed(name, {r.id()}, job);
        QString joined = text;
        joined.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
        EXPECT_TRUE(joined.contains(QStringLiteral("MMMMMMMMM1 ")));
        EXPECT_TRUE(joined.contains(QStringLiteral("MMMMMMMMM9"))) << text.toStdString();
        if (job.mode == qint32(RecipePrintMode::Standard)) {
            EXPECT_TRUE(joined.contains(QStringLiteral("{\\rtf1 Teig} und Füllung")))
                << text.toStdString();
        }
    }
}
