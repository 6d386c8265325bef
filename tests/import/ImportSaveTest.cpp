// Saving imported recipes: every table written in one transaction, replacements in the same
// transaction, the run's cookbook made with the first saved recipe, failures leave nothing.
#include "import/ImportSave.h"
#include "common/AppContext.h"
#include "common/GoldenFile.h"
#include "common/SettingsSandbox.h"
#include "database/SchemaBuilder.h"
#include "import/ImportRun.h"
#include "import/ImportTestSupport.h"
#include "platform/dao/Database.h"

#include <QFile>
#include <QStringEncoder>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdexcept>

using namespace testing_support;

namespace {

class ImportSave : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(env.isValid());
        openFresh(0);
    }
    void openFresh(int n)
    {
        db.reset();
        db = dao::CreateDatabase(env.filePath(QStringLiteral("Import%1.db").arg(n)));
        database::CreateWorkSchema(*db);
        // A recipe the imports may replace, with rows in every table.
        exec("INSERT INTO T_REZ_KOPF (ID,RezTitle,Fingerprint1,Fingerprint2,FlagDeleted) "
             "VALUES (5,'Alt',10,20,0)");
        exec("INSERT INTO T_REZ_ZUTAT (ID,[No],ZutText) VALUES (5,1,'alt')");
        exec("INSERT INTO T_REZ_ANWEIS (ID,[No],AnwText) VALUES (5,1,'alt')");
        exec("INSERT INTO T_REZ_CAT_NDX (ID,CatID,CatPrimary,[No]) VALUES (5,9,-1,1)");
        exec("INSERT INTO T_REZ_KOCHBUCH (RezID,BuchID) VALUES (5,7)");
    }
    void TearDown() override
    {
        db.reset();
        appContext() = AppContext {};
    }
    void exec(const char *sql) { db->Execute(QString::fromUtf8(sql)); }
    QString value(const QString &sql)
    {
        auto rs = db->OpenRecordset(sql);
        return rs->EOF() ? QStringLiteral("<none>") : rs->Fields(0).Value().toString();
    }
    void fillRecipe(ImportedRecipe &rec)
    {
        rec.Title = QStringLiteral("  Neue Suppe ");
        rec.Cats = {{1, QStringLiteral("SUPPE"), false}, {3, QStringLiteral("WINTER"), false}};
        rec.Origin = {40, QStringLiteral("ITALIEN"), true};
        IngredientRecord heading;
        heading.IsTrenner = true;
        heading.Ingredient = QStringLiteral("Teig");
        IngredientRecord flour;
        flour.Menge = Currency::fromDouble(1.5);
        flour.EinheitPtr = 8;
        flour.Ingredient = QString(80, u'M');
        flour.Verarbeitung = QStringLiteral("gesiebt");
        IngredientRecord salt;
        salt.Ingredient = QStringLiteral("Salz");
        salt.BLSid = QStringLiteral("77");
        rec.Ingredients = {heading, flour, salt};
        rec.Preparation = QStringLiteral("Kochen.\rEssen.");
        rec.Notes = QStringLiteral("Notiz");
        rec.YieldUnit = 2;
        rec.Yield = 4;
    }

    // A Meal-Master recipe of the category "Suppe" with these ingredient lines.
    static QByteArray soup(const QByteArray &title, const QByteArray &lines)
    {
        return "MMMMM----- Recipe via Meal-Master (tm) v8.06\r\n\r\n      Title: " + title
            + "\r\n Categories: Suppe\r\n      Yield: 2\r\n\r\n" + lines
            + "\r\n  Kochen.\r\n\r\nMMMMM\r\n\r\n";
    }
    // The text written into a file of the test folder; its path.
    QString inputFile(const QString &name, const QByteArray &text)
    {
        const QString file = env.filePath(name);
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return file;
    }

    // The files run as the wizard runs them, with the default options.
    ImportRunResult runFiles(const QStringList &files)
    {
        DatabaseImportLookup lookup(*db);
        ImportSession session(lookup);
        ImportSaver saver(session, *db, {});
        ImportRun run(session, *db, SavingHooks(saver));
        return run.Run(files);
    }

    SettingsSandbox env {QStringLiteral("tester")};
    std::unique_ptr<dao::Database> db;
};

TEST_F(ImportSave, NewRecipeIsWrittenWholeIntoTheRunsNewCookbook)
{
    MemoryImportLookup lookup;
    ImportSession session(lookup);
    session.TargetBook = -1;
    ImportSaveOptions options;
    options.NewBookTitle = QStringLiteral("Import März");
    options.Reformat = true;
    ImportSaver saver(session, *db, options);
    fillRecipe(session.Rec);
    ASSERT_EQ(saver.SaveRez(), QString());
    const ImportedRecipe &rec = session.Rec;
    EXPECT_EQ(rec.ID, 6);
    EXPECT_NE(rec.Fingerprint1, 0);
    EXPECT_NE(rec.Fingerprint2, 0);
    EXPECT_EQ(value("SELECT RezTitle FROM T_REZ_KOPF WHERE ID=6"), QStringLiteral("Neue Suppe"));
    EXPECT_EQ(value("SELECT RezMenuCard FROM T_REZ_KOPF WHERE ID=6"), QStringLiteral("Neue Suppe"));
    EXPECT_EQ(value("SELECT RezHerkunft FROM T_REZ_KOPF WHERE ID=6"), QStringLiteral("40"));
    EXPECT_EQ(value("SELECT COUNT(*) FROM T_REZ_ZUTAT WHERE ID=6"), QStringLiteral("3"));
    EXPECT_EQ(value("SELECT ZutText FROM T_REZ_ZUTAT WHERE ID=6 AND [No]=2"), QString(64, u'M'));
    EXPECT_EQ(value("SELECT ZutAnz FROM T_REZ_ZUTAT WHERE ID=6 AND [No]=2"), QStringLiteral("1.5"));
    EXPECT_EQ(
        value("SELECT ZutBLSID FROM T_REZ_ZUTAT WHERE ID=6 AND [No]=3"), QStringLiteral("77"));
    EXPECT_EQ(
        value("SELECT CatID FROM T_REZ_CAT_NDX WHERE ID=6 AND CatPrimary<>0"), QStringLiteral("1"));
    EXPECT_EQ(
        value("SELECT AnwText FROM T_REZ_ANWEIS WHERE ID=6"), QStringLiteral("Kochen.\r\nEssen."));
    EXPECT_TRUE(rec.Warnings.join(u'\n').contains(QStringLiteral("auf 64 Zeichen gekürzt")));
    const QString book = value("SELECT ID FROM T_BUCH WHERE BuchTitel='Import März'");
    EXPECT_EQ(QString::number(session.TargetBook), book);
    EXPECT_EQ(value("SELECT BuchID FROM T_REZ_KOCHBUCH WHERE RezID=6"), book);

    // The next recipe goes into the same cookbook; none is made twice.
    session.Rec = ImportedRecipe {};
    fillRecipe(session.Rec);
    ASSERT_EQ(saver.SaveRez(), QString());
    EXPECT_EQ(value("SELECT COUNT(*) FROM T_BUCH"), QStringLiteral("1"));
    EXPECT_EQ(saver.Counters().Imported, 2);
}

// Rows left behind by a recipe whose header is gone do not stick to the recipe that gets its
// ID; rows of IDs no recipe row ever carried need no clearing.
TEST_F(ImportSave, LeftoverRowsOfANewIdAreCleared)
{
    exec("INSERT INTO T_REZ_ZUTAT (ID,[No],ZutText) VALUES (6,1,'verwaist')");
    exec("INSERT INTO T_REZ_KOCHBUCH (RezID,BuchID) VALUES (6,7)");
    MemoryImportLookup lookup;
    ImportSession session(lookup);
    ImportSaver saver(session, *db, {});
    for (const int expectedId : {6, 7}) {
        session.Rec = ImportedRecipe {};
        fillRecipe(session.Rec);
        ASSERT_EQ(saver.SaveRez(), QString());
        EXPECT_EQ(session.Rec.ID, expectedId);
        EXPECT_EQ(
            value(QStringLiteral("SELECT COUNT(*) FROM T_REZ_ZUTAT WHERE ID=%1").arg(expectedId)),
            QStringLiteral("3"));
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOCHBUCH WHERE RezID=%1")
                            .arg(expectedId)),
            QStringLiteral("0"));
    }
}

TEST_F(ImportSave, ReplacementsHappenInTheSaveAndFailuresLeaveEverything)
{
    struct Case {
        bool toBin;
        bool fail;
        QString oldFlag; // FlagDeleted of recipe 5 afterwards, "<none>" when purged
        qint32 newId;
    };
    const Case cases[] = {
        {false, false, QStringLiteral("<none>"), 5},
        {true, false, QStringLiteral("-1"), 6},
        {false, true, QStringLiteral("0"), 0},
        {true, true, QStringLiteral("0"), 0},
    };
    int n = 0;
    for (const Case &c : cases) {
        openFresh(++n);
        MemoryImportLookup lookup;
        ImportSession session(lookup);
        session.TargetBook = -1;
        ImportSaveOptions options;
        options.NewBookTitle = QStringLiteral("Neu");
        options.MatchFoods = true;
        options.MatchFood = [&c](const QString &, bool) -> qint32 {
            if (c.fail)
                throw std::runtime_error("Lebensmittel nicht lesbar");
            return 0;
        };
        ImportSaver saver(session, *db, options);
        fillRecipe(session.Rec);
        session.Rec.Decision = DuplicateDecision::Replace;
        session.Rec.ReplaceIDs = {5};
        session.Rec.ReplaceToRecycleBin = c.toBin;
        session.Rec.ID = c.toBin ? 0 : 5;
        const QString error = saver.SaveRez();
        EXPECT_EQ(error.isEmpty(), !c.fail) << error.toStdString();
        EXPECT_EQ(value("SELECT FlagDeleted FROM T_REZ_KOPF WHERE RezTitle='Alt'"), c.oldFlag);
        if (c.fail) {
            EXPECT_EQ(value("SELECT COUNT(*) FROM T_REZ_ZUTAT WHERE ID=5"), QStringLiteral("1"));
            EXPECT_EQ(value("SELECT COUNT(*) FROM T_BUCH"), QStringLiteral("0"));
            EXPECT_EQ(session.TargetBook, -1);
            EXPECT_EQ(saver.Counters().Replaced, 0);
            EXPECT_EQ(session.Rec.ID, 5 * !c.toBin);
        } else {
            EXPECT_EQ(session.Rec.ID, c.newId);
            EXPECT_EQ(
                value(QStringLiteral("SELECT RezTitle FROM T_REZ_KOPF WHERE ID=%1").arg(c.newId)),
                QStringLiteral("Neue Suppe"));
            EXPECT_EQ(value("SELECT COUNT(*) FROM T_REZ_ZUTAT WHERE ZutText='alt'"),
                c.toBin ? QStringLiteral("1") : QStringLiteral("0"));
            EXPECT_EQ(saver.Counters().Replaced, 1);
        }
    }
}

// A save that fails at one ingredient line reports that line's error and the warnings of the
// lines up to it (none of a later line), as when each line is written at once; nothing of the
// recipe stays, and the next recipe is saved whole.
TEST_F(ImportSave, AFailingLineReportsItsErrorAndNoLaterWarning)
{
    const QString path = env.filePath(QStringLiteral("Import0.db"));
    db.reset();
    {
        sqlite3 *raw = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &raw), SQLITE_OK);
        ASSERT_EQ(
            sqlite3_exec(raw,
                "CREATE TRIGGER refuse BEFORE INSERT ON T_REZ_ZUTAT "
                "WHEN NEW.ZutText = 'Abgelehnt' BEGIN SELECT RAISE(ABORT, 'Zeile abgelehnt'); "
                "END",
                nullptr, nullptr, nullptr),
            SQLITE_OK);
        sqlite3_close(raw);
    }
    db = dao::OpenDatabase(path);
    for (const int refused : {0, 2, 4}) {
        MemoryImportLookup lookup;
        ImportSession session(lookup);
        ImportSaver saver(session, *db, {});
        ImportedRecipe &rec = session.Rec;
        fillRecipe(rec);
        rec.Ingredients.clear();
        int warnings = 0; // those of the lines up to the refused one
        for (int i = 0; i < 5; ++i) {
            IngredientRecord line;
            line.Ingredient = i == refused ? QStringLiteral("Abgelehnt")
                : i == 1                   ? QString(80, u'M')
                                           : QStringLiteral("Zutat %1").arg(i);
            line.Verarbeitung = QString(70, u'v');
            rec.Ingredients.append(line);
            if (i <= refused)
                warnings += i == 1 && i != refused ? 2 : 1;
        }
        const QString error = saver.SaveRez();
        EXPECT_TRUE(error.contains(QStringLiteral("Zeile abgelehnt"))) << error.toStdString();
        EXPECT_EQ(rec.Warnings.size(), warnings) << rec.Warnings.join(u'\n').toStdString();
        EXPECT_EQ(value("SELECT COUNT(*) FROM T_REZ_KOPF"), QStringLiteral("1"));
        EXPECT_EQ(value("SELECT COUNT(*) FROM T_REZ_ZUTAT"), QStringLiteral("1"));

        session.Rec = ImportedRecipe {};
        fillRecipe(session.Rec);
        ASSERT_EQ(saver.SaveRez(), QString());
        EXPECT_EQ(
            value(
                QStringLiteral("SELECT COUNT(*) FROM T_REZ_ZUTAT WHERE ID=%1").arg(session.Rec.ID)),
            QStringLiteral("3"));
        exec("DELETE FROM T_REZ_KOPF WHERE ID<>5");
        exec("DELETE FROM T_REZ_ZUTAT WHERE ID<>5");
        exec("DELETE FROM T_REZ_CAT_NDX WHERE ID<>5");
        exec("DELETE FROM T_REZ_ANWEIS WHERE ID<>5");
        exec("DELETE FROM T_REZ_KOCHBUCH WHERE RezID<>5");
    }
}

TEST_F(ImportSave, SkipsAndFingerprintTwins)
{
    struct Case {
        DuplicateDecision decision;
        qint16 dupeMode;
        qint32 imported, dupe, skipped, fpKill;
    };
    const Case cases[] = {
        {DuplicateDecision::Skip, 0, 0, 0, 1, 0}, // skipped: nothing written
        {DuplicateDecision::Import, 0, 0, 0, 0, 1}, // the same fingerprint is stored: left out
        {DuplicateDecision::Import, 2, 0, 1, 0, 0}, // ... or moved into the duplicates cookbook
        {DuplicateDecision::Import, 1, 1, 0, 0, 0}, // ... or imported
    };
    for (const Case &c : cases) {
        MemoryImportLookup lookup;
        ImportSession session(lookup);
        session.DupeMode = DuplicateMode(c.dupeMode);
        ImportSaver saver(session, *db, {});
        fillRecipe(session.Rec);
        session.Rec.Decision = c.decision;
        session.Rec.Fingerprint1 = 10;
        session.Rec.Fingerprint2 = 20;
        EXPECT_EQ(saver.SaveRez(), QString());
        const ImportSaveCounters &n = saver.Counters();
        EXPECT_EQ(n.Imported, c.imported) << int(c.decision) << c.dupeMode;
        EXPECT_EQ(n.Dupe, c.dupe) << int(c.decision) << c.dupeMode;
        EXPECT_EQ(n.Skipped, c.skipped);
        EXPECT_EQ(n.FPKill, c.fpKill);
        if (c.dupe) {
            EXPECT_EQ(value(QStringLiteral("SELECT BuchID FROM T_REZ_KOCHBUCH WHERE RezID=%1")
                                .arg(session.Rec.ID)),
                QStringLiteral("-2"));
        }
    }
    EXPECT_EQ(value("SELECT COUNT(*) FROM T_REZ_KOPF"), QStringLiteral("3"));
}

} // namespace

namespace {

// Files through the run into the database: what the readers found arrives in the tables.
TEST_F(ImportSave, RunSavesTheRecipesOfItsFiles)
{
    exec("INSERT INTO T_REZ_KOPFEINHEIT (ID,NameD,NameE) VALUES (1,'Portionen','servings')");
    exec("INSERT INTO T_UNIT (ID,UnitShortD,UnitNameD,UnitShortUK) VALUES "
         "(8,'EL','Esslöffel','tbsp')");
    exec("INSERT INTO T_CAT (ID,CatNameD,LaenderCode,CatType) VALUES (40,'Italien',-1,0)");
    const QString cml = env.filePath(QStringLiteral("rezepte.cml"));
    const QString mm = env.filePath(QStringLiteral("rezepte.mmf"));
    QFile(fixturePath(QStringLiteral("import/cookml-pictures.cml"))).copy(cml);
    QFile(fixturePath(QStringLiteral("import/mm-extension-block.mmf"))).copy(mm);
    DatabaseImportLookup lookup(*db);
    ImportSession session(lookup);
    ImportSaver saver(session, *db, {});
    ImportRun run(session, *db, SavingHooks(saver));
    const ImportRunResult r = run.Run({mm, cml});
    EXPECT_EQ(r.Imported, 5) << r.Messages.join(u'\n').toStdString();
    EXPECT_EQ(saver.Counters().Imported, 5);
    EXPECT_EQ(value("SELECT COUNT(*) FROM T_REZ_KOPF"), QStringLiteral("6"));
    EXPECT_EQ(value("SELECT RezHerkunft FROM T_REZ_KOPF WHERE RezTitle='Minestrone'"),
        QStringLiteral("40"));
    EXPECT_EQ(value("SELECT RezImportSource FROM T_REZ_KOPF WHERE RezTitle LIKE 'Apple*'"),
        QStringLiteral("6"));
    EXPECT_EQ(value("SELECT COUNT(*) FROM T_REZ_IMPORT"), QStringLiteral("2"));
}

// A category name longer than a category holds is stored shortened, and so two long names
// may land in one category: the run names each such name once, with file and line.
TEST_F(ImportSave, AShortenedCategoryNameIsNamedOncePerName)
{
    const auto recipe = [](const QByteArray &title, const QByteArray &categories) {
        return "MMMMM----- Recipe via Meal-Master (tm) v8.06\r\n\r\n      Title: " + title
            + "\r\n Categories: " + categories
            + ", Kurz\r\n      Yield: 2\r\n\r\n      1    Ei\r\n\r\n  Kochen.\r\n\r\nMMMMM\r\n\r\n";
    };
    const QByteArray feast = "Kuchen und Torten f\xfcr besondere Anl\xe4sse";
    const QString file = inputFile(QStringLiteral("lang.mmf"),
        recipe("Eins", feast) + recipe("Zwei", feast)
            + recipe("Drei", "Kuchen und Torten f\xfcr Kinder"));
    const ImportRunResult r = runFiles({file});
    ASSERT_EQ(r.Imported, 3) << r.Messages.join(u'\n').toStdString();
    EXPECT_EQ(value("SELECT COUNT(DISTINCT CatID) FROM T_REZ_CAT_NDX WHERE [No]=1 AND ID<>5"),
        QStringLiteral("1"));
    const QStringList cuts = r.Messages.filter(QStringLiteral("Kategorie auf 20 Zeichen gekürzt"));
    EXPECT_EQ(cuts,
        QStringList({file
                + QStringLiteral(", Zeile 1: Kategorie auf 20 Zeichen gekürzt: "
                                 "\"Kuchen und Torten für besondere Anlässe\""),
            file
                + QStringLiteral(", Zeile 25: Kategorie auf 20 Zeichen gekürzt: "
                                 "\"Kuchen und Torten für Kinder\"")}))
        << r.Messages.join(u'\n').toStdString();
}

// Notepad saves "Unicode" text as UTF-16 with a byte-order mark, in either byte order: such a
// file is read like any other.
TEST_F(ImportSave, AUtf16FileFromNotepadIsRead)
{
    const struct {
        const char *name;
        QStringConverter::Encoding encoding;
        QByteArray title;
    } cases[] = {{"le.mmf", QStringConverter::Utf16LE, "Käsespätzle"},
        {"be.mmf", QStringConverter::Utf16BE, "Krautspätzle"}};
    QStringList files;
    for (const auto &c : cases) {
        QStringEncoder encode(c.encoding, QStringConverter::Flag::WriteBom);
        files.append(inputFile(QLatin1String(c.name),
            encode(QString::fromUtf8(soup(c.title, "    200    Bergkäse; gerieben\r\n")))));
    }
    const ImportRunResult r = runFiles(files);
    EXPECT_EQ(r.Imported, 2) << r.Messages.join(u'\n').toStdString();
    for (const auto &c : cases)
        EXPECT_EQ(value(QStringLiteral("SELECT z.ZutText & '|' & z.ZutVerarbeitung FROM "
                                       "T_REZ_ZUTAT z INNER JOIN T_REZ_KOPF k ON k.ID=z.ID WHERE "
                                       "k.RezTitle='%1'")
                            .arg(QString::fromUtf8(c.title))),
            QStringLiteral("Bergkäse|gerieben"))
            << c.name;
}

// CookML carries an ingredient line's own preparation; the saved line keeps it.
TEST_F(ImportSave, CookMLIngredientKeepsItsOwnPreparation)
{
    const QString cml = inputFile(QStringLiteral("zubereitung.cml"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n"
        "<?xml-stylesheet href=\"cookml.xsl\" type=\"text/xsl\" ?>\r\n"
        "<cookml version=\"1.1.3\">\r\n"
        "  <recipe lang=\"DE\">\r\n    <head title=\"Linsensuppe\" servingqty=\"4\" "
        "servingtype=\"Portionen\" rid=\"\">\r\n    </head>\r\n    <part>\r\n"
        "      <ingredient qty=\"250\" unit=\"g\" item=\"Linsen\">\r\n"
        "        <inote>braun</inote>\r\n"
        "        <preparation>über Nacht einweichen</preparation>\r\n"
        "      </ingredient>\r\n"
        "      <ingredient qty=\"1\" unit=\"\" item=\"Zwiebel\"       />\r\n    </part>\r\n"
        "    <preparation>\r\n      <step>Kochen.</step>\r\n    </preparation>\r\n"
        "  </recipe>\r\n</cookml>\r\n");
    const ImportRunResult r = runFiles({cml});
    ASSERT_EQ(r.Imported, 1) << r.Messages.join(u'\n').toStdString();
    EXPECT_EQ(value("SELECT ZutVerarbeitung FROM T_REZ_ZUTAT WHERE ID=6 AND [No]=1"),
        QStringLiteral("braun"));
    EXPECT_EQ(value("SELECT ZutZubereitung FROM T_REZ_ZUTAT WHERE ID=6 AND [No]=1"),
        QStringLiteral("über Nacht einweichen"));
    EXPECT_EQ(value("SELECT ZutZubereitung FROM T_REZ_ZUTAT WHERE ID=6 AND [No]=2"), QString());
}

// Inside one batch of a run the saver counts IDs on instead of asking the database: a failed
// recipe gives its ID back, a replacement in between changes nothing, and leftover rows of an
// old recipe are still cleared for the ID that meets them.
TEST_F(ImportSave, BatchedSavesKeepIdsExactAroundAFailureAndAReplacement)
{
    exec("INSERT INTO T_REZ_ZUTAT (ID,[No],ZutText) VALUES (7,1,'verwaist')");
    exec("INSERT INTO T_REZ_KOCHBUCH (RezID,BuchID) VALUES (8,7)");
    QByteArray text;
    for (const char *title : {"Eins", "Zwei", "Alt", "Drei", "Vier"})
        text += QByteArray("MMMMM----- Recipe via Meal-Master (tm) v8.06\r\n\r\n      Title: ")
            + title
            + "\r\n      Yield: 2\r\n\r\n      1    Ei\r\n\r\n  Kochen.\r\n\r\nMMMMM\r\n\r\n";
    const QString file = inputFile(QStringLiteral("batch.mmf"), text);
    DatabaseImportLookup lookup(*db);
    ImportSession session(lookup);
    session.DupeMode = DuplicateMode::Replace; // "Alt" replaces recipe 5 in place
    ImportSaveOptions options;
    options.MatchFoods = true;
    options.MatchFood = [&session](const QString &, bool) -> qint32 {
        if (session.Rec.Title == QLatin1String("Zwei"))
            throw std::runtime_error("Lebensmittel nicht lesbar");
        return 0;
    };
    ImportSaver saver(session, *db, options);
    ImportRun run(session, *db, SavingHooks(saver));
    const ImportRunResult r = run.Run({file});
    EXPECT_EQ(r.Imported, 3) << r.Messages.join(u'\n').toStdString();
    EXPECT_EQ(r.Replaced, 1);
    EXPECT_EQ(r.Failed, 1);
    const QStringList expected {"5 Alt 1", "6 Eins 1", "7 Drei 1", "8 Vier 1"};
    QStringList stored;
    auto rs = db->OpenRecordset(QStringLiteral(
        "SELECT K.ID, K.RezTitle, COUNT(Z.ID) FROM T_REZ_KOPF AS K LEFT JOIN T_REZ_ZUTAT AS Z "
        "ON K.ID=Z.ID GROUP BY K.ID, K.RezTitle ORDER BY K.ID"));
    for (; !rs->EOF(); rs->MoveNext())
        stored.append(QStringLiteral("%1 %2 %3")
                          .arg(rs->Fields(0).Value().toString(), rs->Fields(1).Value().toString(),
                              rs->Fields(2).Value().toString()));
    EXPECT_EQ(stored, expected);
    EXPECT_EQ(value("SELECT COUNT(*) FROM T_REZ_ZUTAT WHERE ZutText='verwaist' OR ZutText='alt'"),
        QStringLiteral("0"));
    EXPECT_EQ(value("SELECT COUNT(*) FROM T_REZ_KOCHBUCH WHERE RezID>5"), QStringLiteral("0"));
}

// Inside a batch a new recipe is saved without a savepoint of its own: when its save fails
// half-way, its rows go again and the next recipe takes its ID; when the failure took the
// batch's transaction with it, the batch's recipes are reported as not stored and the run
// goes on in a new batch.
TEST_F(ImportSave, AFailedSaveInsideABatchLeavesNoRowBehind)
{
    struct Case {
        bool loseBatch;
        qint32 imported;
        qint32 failed;
        QStringList stored; // ID, title, ingredient lines, category rows
    };
    const Case cases[] = {
        {false, 4, 1, {"5 Alt 1 1", "6 Eins 1 1", "7 Zwei 1 1", "8 Vier 1 1", "9 Sechs 1 1"}},
        {true, 2, 3, {"5 Alt 1 1", "6 Vier 1 1", "7 Sechs 1 1"}},
    };
    int n = 0;
    for (const Case &c : cases) {
        openFresh(++n);
        QByteArray text;
        for (const char *title : {"Eins", "Zwei", "Drei", "Vier", "Sechs"}) {
            text += QByteArray("MMMMM----- Recipe via Meal-Master (tm) v8.06\r\n\r\n      Title: ")
                + title + "\r\n Categories: Suppe\r\n      Yield: 2\r\n\r\n      1    Ei\r\n";
            if (QByteArray(title) == "Drei")
                text += "      2    Fehler\r\n";
            text += "\r\n  Kochen.\r\n\r\nMMMMM\r\n\r\n";
        }
        const QString file = inputFile(QStringLiteral("batch%1.mmf").arg(n), text);
        DatabaseImportLookup lookup(*db);
        ImportSession session(lookup);
        ImportSaveOptions options;
        options.MatchFoods = true;
        options.MatchFood = [&](const QString &ingredient, bool) -> qint32 {
            if (ingredient != QLatin1String("Fehler"))
                return 0;
            if (c.loseBatch)
                db->Rollback(); // as SQLite ends a transaction on a full disk
            throw std::runtime_error("Lebensmittel nicht lesbar");
        };
        ImportSaver saver(session, *db, options);
        ImportRun run(session, *db, SavingHooks(saver));
        const ImportRunResult r = run.Run({file});
        const QString messages = r.Messages.join(u'\n');
        EXPECT_EQ(r.Imported, c.imported) << messages.toStdString();
        EXPECT_EQ(r.Failed, c.failed) << messages.toStdString();
        EXPECT_TRUE(messages.contains(QStringLiteral("\"Drei\" nicht gespeichert")))
            << messages.toStdString();
        EXPECT_EQ(messages.contains(QStringLiteral("2 Rezepte nicht gespeichert")), c.loseBatch)
            << messages.toStdString();
        QStringList stored;
        auto rs = db->OpenRecordset(QStringLiteral(
            "SELECT K.ID, K.RezTitle, (SELECT COUNT(*) FROM T_REZ_ZUTAT AS Z WHERE Z.ID=K.ID), "
            "(SELECT COUNT(*) FROM T_REZ_CAT_NDX AS C WHERE C.ID=K.ID) FROM T_REZ_KOPF AS K "
            "ORDER BY K.ID"));
        for (; !rs->EOF(); rs->MoveNext())
            stored.append(
                QStringLiteral("%1 %2 %3 %4")
                    .arg(rs->Fields(0).Value().toString(), rs->Fields(1).Value().toString(),
                        rs->Fields(2).Value().toString(), rs->Fields(3).Value().toString()));
        EXPECT_EQ(stored, c.stored);
        // No row of any table is left without its recipe.
        for (const char *orphans :
            {"SELECT COUNT(*) FROM T_REZ_ZUTAT WHERE ID NOT IN (SELECT ID FROM T_REZ_KOPF)",
                "SELECT COUNT(*) FROM T_REZ_CAT_NDX WHERE ID NOT IN (SELECT ID FROM T_REZ_KOPF)",
                "SELECT COUNT(*) FROM T_REZ_ANWEIS WHERE ID NOT IN (SELECT ID FROM T_REZ_KOPF)"})
            EXPECT_EQ(value(QString::fromLatin1(orphans)), QStringLiteral("0")) << orphans;
        EXPECT_EQ(db->TransactionLevel(), 0);
    }
}

// With matching on a thread of the saver's own, a recipe's lines wait for their foods: the
// same rows, foods, counts and messages as matching while saving, in the same order; an
// unattended duplicate check that compares the lines of the recipe saved just before sees
// them, and a text found only with its digraphs as umlauts is tried again on that thread.
TEST_F(ImportSave, FoodsMatchedOnTheirOwnThreadStoreWhatMatchingWhileSavingStores)
{
    QByteArray text;
    const auto recipe
        = [&text](const char *title, const char *lines) { text += soup(title, lines); };
    recipe("Null", "      1    Ei\r\n");
    recipe("Eins", "      1    Ei\r\n    200    Kaese, gerieben\r\n");
    recipe("Eins", "      1    Ei\r\n    200    Kaese, gerieben\r\n"); // the same recipe again
    recipe("Zwei",
        "      1    Zwiebel, in sehr feine Wuerfel geschnitten und dann\r\n"
        "           -in reichlich Butter langsam glasig geduenstet, bis sie weich ist\r\n"
        "           -und duftet\r\n      2    Eier\r\n"
        "      1    Petersilie, sehr fein gehackt und mit etwas Zitronensaft und Oel "
        "verruehrt\r\n");
    for (int i = 0; i < 40; ++i) // more than one hand-over
        recipe(QByteArray("Rezept ").append(QByteArray::number(i)).constData(),
            "      1    Ei\r\n    100 g  Mehl\r\n      1 pn Salz\r\n");
    const QString file = inputFile(QStringLiteral("thread.mmf"), text);
    struct Outcome {
        ImportRunResult result;
        QStringList lines; // ID, No, text, processing, food
        int prepared = 0;
    };
    const auto importOnce = [&](int n, bool onThread) {
        openFresh(n);
        Outcome out;
        DatabaseImportLookup lookup(*db);
        ImportSession session(lookup);
        session.AutoImport = true;
        ImportSaveOptions options;
        options.MatchFoods = true;
        // A food for every text but "Kaese", which is found as "Käse".
        options.MatchFood = [](const QString &ingredient, bool) -> qint32 {
            if (ingredient.startsWith(QStringLiteral("Käse")))
                return 7;
            return ingredient.startsWith(QLatin1String("Kaese")) ? 0 : qint32(ingredient.size());
        };
        if (onThread)
            options.PrepareMatching = [&out](bool) { ++out.prepared; };
        ImportSaver saver(session, *db, options);
        ImportRun run(session, *db, SavingHooks(saver));
        out.result = run.Run({file});
        auto rs = db->OpenRecordset(
            QStringLiteral("SELECT ID, [No], ZutText, ZutVerarbeitung, ZutBLSID FROM T_REZ_ZUTAT "
                           "WHERE ID>5 ORDER BY ID, [No]"));
        for (; !rs->EOF(); rs->MoveNext())
            out.lines.append(
                QStringLiteral("%1 %2 %3 | %4 | %5")
                    .arg(rs->Fields(0).Value().toString(), rs->Fields(1).Value().toString(),
                        rs->Fields(2).Value().toString(), rs->Fields(3).Value().toString(),
                        rs->Fields(4).Value().toString()));
        return out;
    };
    const Outcome saving = importOnce(1, false);
    const Outcome ahead = importOnce(2, true);
    EXPECT_EQ(ahead.prepared, 1);
    for (const Outcome *o : {&saving, &ahead}) {
        const std::string messages = o->result.Messages.join(u'\n').toStdString();
        EXPECT_EQ(o->result.Imported, 43) << messages;
        EXPECT_EQ(o->result.Skipped, 1) << messages;
        EXPECT_EQ(o->result.Failed, 0) << messages;
        EXPECT_TRUE(o->lines.contains(QStringLiteral("7 2 Kaese, gerieben |  | 7")))
            << o->lines.join(u'\n').toStdString();
    }
    EXPECT_EQ(ahead.lines, saving.lines);
    EXPECT_EQ(ahead.result.Messages, saving.result.Messages);
    EXPECT_TRUE(ahead.result.Messages.join(u'\n').contains(QStringLiteral("gekürzt")))
        << ahead.result.Messages.join(u'\n').toStdString();
}

// A text that cannot be matched on the matching thread (the look-up fails) leaves its line
// without food, as the look-up does with its own failures: the recipe is stored whole and the
// user is told which recipe, the other lines keep their foods.
TEST_F(ImportSave, ATextThatFailsOnTheMatchingThreadStaysWithoutFood)
{
    QByteArray text;
    for (const char *title : {"Eins", "Zwei", "Drei", "Vier"})
        text += soup(title,
            QByteArray(title) == "Drei"
                ? "      1    Ei\r\n      2    Fehler\r\n      3    Mehl\r\n"
                : "      1    Ei\r\n");
    const QString file = inputFile(QStringLiteral("thread-failure.mmf"), text);
    DatabaseImportLookup lookup(*db);
    ImportSession session(lookup);
    ImportSaveOptions options;
    options.MatchFoods = true;
    options.MatchFood = [](const QString &ingredient, bool) -> qint32 {
        if (ingredient == QLatin1String("Fehler"))
            throw std::runtime_error("Lebensmittel nicht lesbar");
        return 3;
    };
    options.PrepareMatching = [](bool) {};
    ImportSaver saver(session, *db, options);
    ImportRun run(session, *db, SavingHooks(saver));
    const ImportRunResult r = run.Run({file});
    const QString messages = r.Messages.join(u'\n');
    EXPECT_EQ(r.Imported, 4) << messages.toStdString();
    EXPECT_EQ(r.Failed, 0) << messages.toStdString();
    EXPECT_TRUE(messages.contains(QStringLiteral(
        "Zeile 25: \"Drei\": Zutat ohne Lebensmittel gespeichert: Lebensmittel nicht lesbar")))
        << messages.toStdString();
    QStringList lines;
    auto rs = db->OpenRecordset(
        QStringLiteral("SELECT ZutText, ZutBLSID FROM T_REZ_ZUTAT WHERE ID=8 ORDER BY [No]"));
    for (; !rs->EOF(); rs->MoveNext())
        lines.append(rs->Fields(0).Value().toString() + u' ' + rs->Fields(1).Value().toString());
    EXPECT_EQ(lines, QStringList({"Ei 3", "Fehler 0", "Mehl 3"}));
    EXPECT_EQ(db->TransactionLevel(), 0);
}

} // namespace

namespace {

// A recipe of the files below: title, fingerprint (0,0: none) and ingredient lines
// (amount, text).
struct PairRecipe {
    const char *title;
    qint32 fp1, fp2;
    QList<std::pair<int, const char *>> lines;
};

QByteArray pairFileCookML(const QList<PairRecipe> &recipes)
{
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n"
                     "<?xml-stylesheet href=\"cookml.xsl\" type=\"text/xsl\" ?>\r\n"
                     "<cookml version=\"1.1.3\" prog=\"Tellaron\">\r\n";
    for (const PairRecipe &r : recipes) {
        const QByteArray rid = r.fp2 == 0
            ? QByteArray()
            : QByteArray::number(r.fp1) + ',' + QByteArray::number(r.fp2);
        out += "  <recipe lang=\"de\">\r\n    <head title=\"" + QByteArray(r.title)
            + "\" servingqty=\"2\" rid=\"" + rid + "\">\r\n    </head>\r\n    <part>\r\n";
        for (const auto &[amount, text] : r.lines)
            out += "      <ingredient qty=\"" + QByteArray::number(amount) + "\" item=\""
                + QByteArray(text) + "\"/>\r\n";
        out += "    </part>\r\n    <preparation>\r\n      <text>Backen.</text>\r\n"
               "    </preparation>\r\n  </recipe>\r\n";
    }
    return out + "</cookml>\r\n";
}

QByteArray pairFileMealMaster(const QList<PairRecipe> &recipes)
{
    QByteArray out;
    for (const PairRecipe &r : recipes) {
        out += "MMMMM----- Recipe via Meal-Master (tm) v8.06\r\n\r\n      Title: "
            + QByteArray(r.title) + "\r\n Categories: Backen\r\n      Yield: 2\r\n\r\n";
        for (const auto &[amount, text] : r.lines)
            out += QByteArray::number(amount).rightJustified(7) + "    " + text + "\r\n";
        out += "\r\n  Backen.\r\n";
        if (r.fp2 != 0)
            out += "\r\n:Fingerprint: " + QByteArray::number(r.fp1) + ','
                + QByteArray::number(r.fp2) + ",Tellaron\r\n";
        out += "\r\nMMMMM\r\n\r\n";
    }
    return out;
}

QByteArray pairFileRezkonv(const QList<PairRecipe> &recipes)
{
    QByteArray out;
    for (const PairRecipe &r : recipes) {
        out += "=========== REZKONV-Rezept - RezkonvSuite v1.4\r\n\r\n     Titel: "
            + QByteArray(r.title) + "\r\nKategorien: Backen\r\n     Menge: 2 Portionen\r\n\r\n";
        for (const auto &[amount, text] : r.lines)
            out += QByteArray::number(amount).rightJustified(7) + QByteArray(12, ' ') + text
                + "\r\n";
        out += "\r\n  Backen.\r\n\r\n=====\r\n\r\n";
    }
    return out;
}

// A source holding two recipes of one identity (same serial, titles differing in case, other
// ingredient lines) keeps both when it is imported unattended, in every reader; imported again,
// both are skipped as the duplicates they now are. A recipe the file holds twice with the same
// lines is stored once.
TEST_F(ImportSave, APairOfOneIdentityIsImportedOnceWithBothInEveryReader)
{
    struct Case {
        const char *file;
        QByteArray (*write)(const QList<PairRecipe> &);
        qint32 almondFp1, capsFp1, fp2; // fp2 0: the file carries no fingerprints
    };
    const Case cases[] = {
        {"paar.cml", pairFileCookML, 1001, 1002, 777},
        {"gleich.cml", pairFileCookML, 1001, 1001, 777}, // one version number too
        {"ohne.cml", pairFileCookML, 0, 0, 0},
        {"paar.mmf", pairFileMealMaster, 1001, 1002, 777},
        {"ohne.mmf", pairFileMealMaster, 0, 0, 0},
        {"ohne.rk", pairFileRezkonv, 0, 0, 0},
    };
    const auto runUnattended = [this](const QString &file, DuplicateMode mode) {
        DatabaseImportLookup lookup(*db);
        ImportSession session(lookup);
        session.AutoImport = true;
        session.DupeMode = mode;
        ImportSaver saver(session, *db, {});
        ImportRun run(session, *db, SavingHooks(saver));
        return run.Run({file});
    };
    int n = 10;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        openFresh(++n);
        const qint32 twinFp2 = c.fp2 == 0 ? 0 : c.fp2 + 1;
        const QString file = inputFile(QLatin1String(c.file),
            c.write(
                {{"Almond-Snow Fruit Boats", c.almondFp1, c.fp2, {{2, "Eier"}, {100, "Mandeln"}}},
                    {"ALMOND-SNOW FRUIT BOATS", c.capsFp1, c.fp2, {{3, "Eier"}, {50, "Zucker"}}},
                    {"Mandelkekse", 2001, twinFp2, {{1, "Ei"}}},
                    {"Mandelkekse", 2001, twinFp2, {{1, "Ei"}}}}));
        // Imported twice as the duplicate option says by default, then once replacing.
        for (int pass = 1; pass <= 3; ++pass) {
            SCOPED_TRACE(pass);
            const ImportRunResult r
                = runUnattended(file, pass == 3 ? DuplicateMode::Replace : DuplicateMode::Ignore);
            const QString messages = r.Messages.join(u'\n');
            EXPECT_EQ(r.Failed, 0) << messages.toStdString();
            if (pass < 3) {
                EXPECT_EQ(r.Imported, pass == 1 ? 3 : 0) << messages.toStdString();
                EXPECT_EQ(r.Skipped, pass == 1 ? 1 : 4) << messages.toStdString();
            } else {
                EXPECT_EQ(r.Imported + r.Replaced, 4) << messages.toStdString();
            }
            // Each recipe of the source once, with its own lines (a replacement may give a
            // recipe a new id).
            QStringList stored;
            auto rs = db->OpenRecordset(QStringLiteral(
                "SELECT k.RezTitle, z.ZutText FROM T_REZ_KOPF k JOIN T_REZ_ZUTAT z ON z.ID=k.ID "
                "WHERE k.ID<>5 AND (k.FlagDeleted=0 OR k.FlagDeleted IS NULL) ORDER BY k.ID, "
                "z.[No]"));
            for (; !rs->EOF(); rs->MoveNext())
                stored.append(rs->Fields(0).Value().toString() + QStringLiteral(": ")
                    + rs->Fields(1).Value().toString());
            stored.sort(Qt::CaseSensitive);
            EXPECT_EQ(stored.join(u'\n').toStdString(),
                "ALMOND-SNOW FRUIT BOATS: Eier\nALMOND-SNOW FRUIT BOATS: Zucker\n"
                "Almond-Snow Fruit Boats: Eier\nAlmond-Snow Fruit Boats: Mandeln\nMandelkekse: Ei");
            if (pass == 3)
                continue;
            // Nothing unnoticed: the pair kept beside each other is named in the first pass,
            // every skipped recipe with its stored duplicate (by identity the first of it, by
            // title the one with the same lines).
            if (pass == 1 && c.fp2 != 0) {
                EXPECT_TRUE(messages.contains(QStringLiteral(
                    "\"ALMOND-SNOW FRUIT BOATS\" und Rezept 6 \"Almond-Snow Fruit Boats\" aus "
                    "diesem Import haben denselben Fingerabdruck, aber verschiedene Zutaten: "
                    "Beide wurden importiert.")))
                    << messages.toStdString();
            }
            const QString skips[] = {
                QStringLiteral("\"Almond-Snow Fruit Boats\" übersprungen: Doppelt zu Rezept 6 "
                               "\"Almond-Snow Fruit Boats\""),
                c.fp2 != 0 ? QStringLiteral("\"ALMOND-SNOW FRUIT BOATS\" übersprungen: Doppelt zu "
                                            "Rezept 6 \"Almond-Snow Fruit Boats\"")
                           : QStringLiteral("\"ALMOND-SNOW FRUIT BOATS\" übersprungen: Doppelt zu "
                                            "Rezept 7 \"ALMOND-SNOW FRUIT BOATS\""),
                QStringLiteral("\"Mandelkekse\" übersprungen: Doppelt zu Rezept 8 "
                               "\"Mandelkekse\""),
            };
            for (const QString &skip : skips) {
                if (pass == 2 || skip.startsWith(QLatin1String("\"Mandelkekse"))) {
                    EXPECT_TRUE(messages.contains(skip)) << skip.toStdString() << "\n"
                                                         << messages.toStdString();
                }
            }
        }
        if (c.fp2 == 0)
            continue;
        // Against a recipe stored before the run the identity alone decides, whatever the
        // lines.
        const ImportRunResult r
            = runUnattended(inputFile(QStringLiteral("neu-") + QLatin1String(c.file),
                                c.write({{"Mandelschiffchen", 1003, c.fp2, {{4, "Eier"}}}})),
                DuplicateMode::Ignore);
        EXPECT_EQ(r.Imported, 0) << r.Messages.join(u'\n').toStdString();
        EXPECT_EQ(r.Skipped, 1) << r.Messages.join(u'\n').toStdString();
    }
}

} // namespace
