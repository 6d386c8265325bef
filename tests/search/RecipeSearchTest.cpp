#include "common/AppContext.h"
#include "common/ErrorHandler.h"
#include "common/ScriptedAnswerer.h"
#include "database/ClFingerprint.h"
#include "recipes/ClRecipe.h"
#include "search/SearchTestDb.h"

using search::RecipeSearch;

namespace {

struct SearchCase {
    const char *definition;
    QList<qint32> ids; // sorted
};

} // namespace

class RecipeSearchTest : public SearchDb {
protected:
    void expectCases(const std::vector<SearchCase> &cases, RecipeSearch::Path path)
    {
        for (const SearchCase &c : cases) {
            RecipeSearch s(*db);
            bool noCriteria = false;
            const qint32 count = s.FindFirst(QString::fromUtf8(c.definition), 0, 0, noCriteria);
            EXPECT_EQ(count, c.ids.size()) << c.definition;
            EXPECT_EQ(s.LastPath(), path) << c.definition;
            EXPECT_EQ(sorted(allIds(s)), c.ids) << c.definition;
        }
    }
};

TEST_F(RecipeSearchTest, TitleText)
{
    expectCases(
        {
            {"5,0,1,\"apfel\"", {1, 2, 8, 10}},
            {"5,0,1,\"äpfel\"", {8, 10}},
            {"5,0,1,\"ÄPFEL\"", {8, 10}},
            {"5,0,1,\"grütze\"", {3, 4}},
            {"5,0,1,\"creme\"", {9}},
            {"5,0,1,\"apfel kuchen\"", {1, 10}},
            {"5,0,1,\"apfel kuchen\",1003", {1, 2, 8, 10}},
            {"5,0,1,\"apfel\",1001", {1, 2, 8}},
            {"5,0,1,\"apfel\",1002", {3, 4, 5, 9}},
            {"5,0,1,\"omas\"", {2}},
            {"5,0,1,\"'Omas Art'\"", {2}},
            {"5,0,1,\"zimt\"", {}},
            {"5,0,1,\"zimt\",1004", {2}},
            {"5,0,1,\"teig zimt\",1004", {2}},
            {"5,0,1,\"#5\"", {5}},
            {"5,0,1,\"#5 suppe\"", {5}},
            {"5,0,1,\"#5 apfel\"", {}},
            {"5,0,1,\"#6\"", {}},
            {"5,0,1,\"suppe suppe suppe suppe suppe nichtda\"", {5}},
            {"5,0,1,\"grütze\",1006", {3}},
            {"5,0,1,\"x' OR '1'='1\"", {}},
            {"5,0,1,\"%\"", {}},
            {"5,1,1,\"apfel\"", {1, 2}},
        },
        RecipeSearch::Path::Criteria);
}

// Both spellings are found whichever one is typed: umlaut or digraph, "ß" or "ss" (old
// archives write "Muskatnuß", today's cooks type "muskatnuss").
TEST_F(RecipeSearchTest, UmlautsAndSharpSFoundFromEitherSpelling)
{
    sql(QStringLiteral("INSERT INTO T_REZ_ZUTAT (ID,No,ZutText,ZutBLSID) VALUES "
                       "(9,2,'Muskatnuß',0)"));
    sql(QStringLiteral("INSERT INTO T_REZ_ZUTAT (ID,No,ZutText,ZutBLSID) VALUES "
                       "(5,3,'Muskatnuss, gerieben',0)"));
    expectCases(
        {
            {"5,0,1,\"grütze\"", {3, 4}},
            {"5,0,1,\"gruetze\"", {3, 4}},
            {"5,0,1,\"GRUETZE\"", {3, 4}},
            {"5,0,3,\"Muskatnuß\"", {5, 9}},
            {"5,0,3,\"muskatnuss\"", {5, 9}},
            {"5,0,3,\"MUSKAT\"", {5, 9}},
            {"5,0,3,\"aepfel\"", {1, 2, 8}},
        },
        RecipeSearch::Path::Criteria);
}

TEST_F(RecipeSearchTest, CategoriesOriginsUnitsDevicesLanguages)
{
    expectCases(
        {
            {"5,0,2,10", {1, 8}},
            {"5,0,2,10,2,30,2001,0", {1, 3, 4, 8}},
            {"5,0,2,10,2,30", {8}},
            {"5,0,2,10,2,30,2001,1", {8}},
            {"5,0,2,30,2002,1", {3, 4}},
            {"5,0,2,10,2003,1", {2, 3, 4, 5, 9, 10}},
            {"5,0,2,10,2,20,2001,0,2003,1", {3, 4, 5, 9, 10}},
            {"5,0,2,10,1005", {1}},
            {"5,2,2,30", {3, 8}},
            {"5,0,2,\"10\"", {1, 8}},
            {"5,0,4,40", {1, 3}},
            {"5,0,4,40,4001,1", {2, 4, 5, 8, 9, 10}},
            {"5,0,2004,3", {1, 2}},
            {"5,0,7,100", {1, 2}},
            {"5,0,7,100,7,101", {1, 2, 5}},
            {"5,0,7,101,7001,1", {2, 3, 4, 8, 9, 10}},
            {"5,0,4002,1", {3}},
            {"5,-3,4002,2", {7}},
            {"5,-3,1,\"apfel\"", {7}},
            {"5,0,2,20,9,45001", {1, 2}},
            {"5,0,2,20,9,45000", {1}},
            {"5,0,77,2,20", {1, 2}},
        },
        RecipeSearch::Path::Criteria);
}

TEST_F(RecipeSearchTest, IngredientsAndLiterature)
{
    expectCases(
        {
            {"5,0,3,\"äpfel\"", {1, 2, 8}},
            {"5,0,3,500", {1, 5}},
            {"5,0,3,\"500\"", {}},
            {"5,0,3,\"zucker\",3,\"vanille\"", {2, 3, 4}},
            {"5,0,3,\"zucker\",3,\"kirschen\",3002", {3}},
            {"5,0,3,\"zucker\",3,\"vanille\",3003", {1, 5, 8, 9, 10}},
            {"5,0,3,500,3,\"sahne\"", {1, 5, 9}},
            {"5,2,3,\"zucker\",3,\"kirschen\"", {2, 3}},
            {"5,2,3,\"zucker\",3,\"kirschen\",3003", {8}},
            {"5,1,5,2,3,\"zucker\"", {2, 3}},
            {"5,1,1,\"apfel\",2,20,3,\"zucker\"", {2}},
            {"5,0,8,7", {1}},
            {"5,0,8001,900", {1, 9}},
            {"5,0,8002,801", {9}},
            {"5,0,8001,902", {}},
            {"5,0,8001,999", {}},
            {"5,0,8001,999,8,8", {5}},
            {"5,0,8,0", {}},
            {"5,3,8001,900", {9}},
        },
        RecipeSearch::Path::Criteria);
}

TEST_F(RecipeSearchTest, CookbookListings)
{
    expectCases(
        {
            // Listings show templates (6) as the cookbook counts do.
            {"5,0", {1, 2, 3, 4, 5, 6, 8, 9, 10}},
            {"", {1, 2, 3, 4, 5, 6, 8, 9, 10}},
            {"5,-3", {7}},
            {"5,0,1005", {1, 3}},
            {"5,0,1006", {1, 2, 3, 5, 6, 8, 9, 10}},
            {"5,1", {1, 2, 6}},
            {"5,1,5,2", {1, 2, 3, 6, 8}},
            {"5,0,1,\"\"", {1, 2, 3, 4, 5, 6, 8, 9, 10}},
        },
        RecipeSearch::Path::Listing);

    RecipeSearch s(*db);
    bool noCriteria = false;
    EXPECT_EQ(s.FindFirst(QStringLiteral("5,0"), 0, 0, noCriteria), 9);
    EXPECT_TRUE(noCriteria);
    EXPECT_TRUE(s.FindResultList().isEmpty());
    EXPECT_EQ(s.FindResultCaption(), QStringLiteral("Alle Rezepte aus Kochbuch \"Basiskochbuch\""));

    // noCriteria passed in True lists the scope and ignores the criteria.
    noCriteria = true;
    EXPECT_EQ(s.FindFirst(QStringLiteral("5,1,2,30"), 0, 0, noCriteria), 3);
    EXPECT_EQ(s.FindFirst(QStringLiteral("5,1,5,2,1005"), 0, 0, noCriteria), 2);
    EXPECT_EQ(s.FindResultCaption(),
        QStringLiteral("Alle Rezepte aus Kochbuch \"Kuchenbuch, Desserts\" (Rezepte mit Bildern)"));
    // The cookbook argument is the first cookbook of the scope.
    noCriteria = false;
    EXPECT_EQ(s.FindFirst(QString(), 2, 0, noCriteria), 3);
}

TEST_F(RecipeSearchTest, SpecialSearches)
{
    // Recipe 1 is the current user's own; recipe 2 another user's.
    const AppContext saved = appContext();
    appContext().WindowsUserName = QStringLiteral("Anna");
    const qint32 creator = ClFingerprint().GetFingerprintAktCreator(QString(), false);
    sql(QStringLiteral("UPDATE T_REZ_KOPF SET Fingerprint2=%1 WHERE ID=1")
            .arg(qint32(quint32(creator) << 20) + 1));
    sql(QStringLiteral("UPDATE T_REZ_KOPF SET Fingerprint2=%1 WHERE ID=2")
            .arg(qint32(quint32((creator + 1) & 0xFFF) << 20) + 1));
    expectCases(
        {
            {"5,0,6,3", {8}},
            {"5,0,6,4", {6}},
            {"5,0,6,5", {1, 3}},
            {"5,1,6,5", {1}},
            {"5,0,1005,6,3", {}},
            {"5,0,6,6", {1}},
            {"5,0,6,7,\"#03/05/2024 14:07:09#\"", {2, 3}},
            {"6,7,\"#03/05/2024 14:07:09#\"", {2, 3}},
            {"5,0,6,7,\"##\"", {}},
            {"5,0,6,8,\"1-3\"", {1, 2, 3}},
            {"5,0,6,8,\"1,5,6\"", {1, 5}},
            {"5,0,6,8,\"9\"", {9}},
            {"5,0,6,8,\"9\",2,10,2001,1", {9}}, // read only up to the number item
            {"5,0,6,8,\"7\"", {}},
            {"5,0,6,8,\"\"", {}},
            {"5,-3,6,8,\"7\"", {7}},
            {"5,2,5,1,6,8,\"1-3\"", {2, 3}},
            {"5,0,6,9", {}},
            {"5,0,6,5,2,30", {1, 3}},
        },
        RecipeSearch::Path::Special);

    // The recent ring keeps its order; gone recipes are skipped, templates stay.
    RecipeSearch s(*db);
    bool noCriteria = false;
    EXPECT_EQ(s.FindFirst(QStringLiteral("5,3,6,1"), 0, 0, noCriteria), 3);
    EXPECT_EQ(s.FindResultList(), QStringLiteral("5,2,6"));
    EXPECT_FALSE(s.HasCursor());
    // The import kind includes templates and deleted recipes and ignores the scope.
    sql(QStringLiteral("UPDATE T_REZ_KOPF SET RezImportSource=4 WHERE ID IN (6,7,9)"));
    EXPECT_EQ(s.FindFirst(QStringLiteral("5,1,6,2,4"), 0, 1, noCriteria), 3);
    EXPECT_EQ(s.FindResultList(), QStringLiteral("9,7,6"));
    EXPECT_TRUE(s.FindResultCaption().isEmpty());
    appContext() = saved;
}

TEST_F(RecipeSearchTest, TemplatesSavedFromARecipeAreFoundWhateverFlagValueTheyCarry)
{
    sql(QStringLiteral("INSERT INTO T_REZ_KOPF (ID,RezTitle,Template) VALUES (11,'Alt',-1)"));
    ClRecipe t;
    t.setTitle(QStringLiteral("Vorlage Suppe"));
    t.setIsTemplate(true);
    ASSERT_TRUE(t.Save()) << t.LastErrorText().toStdString();
    EXPECT_EQ(
        db->OpenRecordset(QStringLiteral("SELECT Template FROM T_REZ_KOPF WHERE ID=%1").arg(t.id()),
              dao::dbOpenSnapshot)
            ->Fields(0)
            .Value()
            .toInt(),
        1);
    RecipeSearch s(*db);
    bool noCriteria = false;
    s.FindFirst(QStringLiteral("5,0,6,4"), 0, 0, noCriteria);
    EXPECT_EQ(sorted(allIds(s)), (QList<qint32> {6, 11, t.id()}));
    // Ordinary lists leave every template out.
    RecipeSearch all(*db);
    all.FindFirst(QStringLiteral("5,0,1,\"Vorlage\""), 0, 0, noCriteria);
    EXPECT_TRUE(allIds(all).isEmpty());
}

TEST_F(RecipeSearchTest, SortModes)
{
    RecipeSearch s(*db);
    bool noCriteria = false;
    s.FindFirst(QStringLiteral("5,0,2,10,2,30,2001,0"), 0, 0, noCriteria);
    EXPECT_EQ(s.FindResultList(), QStringLiteral("8,1,4,3"));
    s.FindFirst(QStringLiteral("5,0,2,10,2,30,2001,0"), 0, 7, noCriteria);
    EXPECT_EQ(s.FindResultList(), QStringLiteral("8,1,4,3"));
    s.FindFirst(QStringLiteral("5,0,2,10,2,30,2001,0"), 0, 1, noCriteria);
    EXPECT_EQ(s.FindResultList(), QStringLiteral("3,1,8,4"));
}

// The window takes a criteria search's rows in the order it lists them, whichever order the
// search ran in and however many rows FindNext took first.
TEST_F(RecipeSearchTest, FillRowsComeInTheOrderAskedFor)
{
    const QString definition = QStringLiteral("5,0,2,10,2,30,2001,0");
    const QList<qint32> byTitle {8, 1, 4, 3}, byNewest {3, 1, 8, 4};
    for (const qint32 searchSort : {0, 1}) {
        for (const bool fillByTitle : {true, false}) {
            for (const int skip : {0, 1}) {
                SCOPED_TRACE(testing::Message() << searchSort << ' ' << fillByTitle << ' ' << skip);
                RecipeSearch s(*db);
                bool noCriteria = false;
                ASSERT_EQ(s.FindFirst(definition, 0, searchSort, noCriteria), 4);
                QList<qint32> expected = fillByTitle ? byTitle : byNewest;
                search::ResultRow row;
                for (int i = 0; i < skip; ++i) {
                    ASSERT_EQ(s.FindNext(row), RecipeSearch::Step::FromList);
                    expected.removeOne(row.id);
                }
                search::ResultRows rows;
                ASSERT_TRUE(s.FindFillRows(rows, fillByTitle));
                QList<qint32> ids;
                for (size_t i = 0; i < rows.size(); ++i)
                    ids.append(rows.rows[i].id);
                EXPECT_EQ(ids, expected);
                // Filled again (the rows the criteria read were handed out): the same rows.
                ASSERT_TRUE(s.FindFillRows(rows, fillByTitle));
                ids.clear();
                for (size_t i = 0; i < rows.size(); ++i)
                    ids.append(rows.rows[i].id);
                EXPECT_EQ(ids, expected);
            }
        }
    }
}

// The live count asks for the number only: the same number as the search, no rows read.
TEST_F(RecipeSearchTest, CountOnlyGivesTheSearchesNumber)
{
    for (const char *definition : {"5,0,2,10,2,30,2001,0", "5,0,1,\"apfel\"", "5,0,3,\"kirschen\"",
             "5,0,1,\"zuckerwatte\"", "5,0", "5,-3", "5,1,5,2,1005"}) {
        SCOPED_TRACE(definition);
        RecipeSearch full(*db), counted(*db);
        counted.SetCountOnly(true);
        bool noCriteria = false;
        const qint32 expected = full.FindFirst(QString::fromUtf8(definition), 0, 0, noCriteria);
        noCriteria = false;
        EXPECT_EQ(counted.FindFirst(QString::fromUtf8(definition), 0, 0, noCriteria), expected);
        EXPECT_EQ(counted.LastPath(), full.LastPath());
        search::ResultRow row;
        EXPECT_EQ(counted.FindNext(row), RecipeSearch::Step::End);
    }
}

TEST_F(RecipeSearchTest, HostileDefinitionsChangeNothing)
{
    const char *hostile[] = {"5,0,2,12) OR (1=1", "5,0,6,8,\"1) OR (1=1\"",
        "5,0,6,7,\"#01/01/2024 00:00:00# OR 1=1\"", "5,0,6,2,\"x\"", "5,0,1", "5,0,4002,1e5",
        "5,0,2,99999999999", "5,0;DELETE FROM T_REZ_KOPF", "5,0,\"Kuchen",
        "5,0,6,8,\"1;DELETE FROM T_REZ_KOPF\"", "5,0,3,\"a\",3001"};
    const qint64 before = recipeCount();
    for (const char *definition : hostile) {
        testing_support::ScriptedAnswerer answers;
        answers.answer(interaction::vbOK);
        RecipeSearch s(*db);
        bool noCriteria = false;
        EXPECT_EQ(s.FindFirst(QString::fromUtf8(definition), 0, 0, noCriteria), -1) << definition;
        ASSERT_EQ(answers.asked().size(), 1) << definition;
        EXPECT_TRUE(
            answers.last().text.startsWith(QStringLiteral("Die Suchdefinition ist fehlerhaft")))
            << definition;
        EXPECT_TRUE(s.FindResultList().isEmpty());
        EXPECT_FALSE(s.HasCursor());
    }
    EXPECT_EQ(recipeCount(), before);
}

TEST_F(RecipeSearchTest, DatabaseErrorsReachTheUser)
{
    db->TableDefs()(QStringLiteral("T_REZ_KOPF")).Fields().Delete(QStringLiteral("RezSprache"));
    testing_support::ScriptedAnswerer answers;
    answers.answer(interaction::vbOK);
    RecipeSearch s(*db);
    bool noCriteria = false;
    EXPECT_EQ(s.FindFirst(QStringLiteral("5,0,2,10,4002,1"), 0, 0, noCriteria), -1);
    ASSERT_EQ(answers.asked().size(), 1);
    // The user reads the reason and where it was logged; the query text goes to the log only.
    const QString text = answers.last().text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("Zu wenig Parameter.")));
    EXPECT_TRUE(text.contains(QStringLiteral(", ausgelöst durch die Suchabfrage.")));
    EXPECT_TRUE(text.endsWith(ErrorLogPath()));
    for (const char *sqlWord : {"SELECT", "WHERE", "T_REZ_KOPF", "IN ("})
        EXPECT_FALSE(text.contains(QLatin1String(sqlWord))) << sqlWord;
    EXPECT_EQ(answers.last().icon(), interaction::vbCritical);
    QFile log(ErrorLogPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(logged.contains(QStringLiteral("#3061:")));
    EXPECT_TRUE(logged.contains(QStringLiteral("RezSprache IN (1)")));
    EXPECT_TRUE(s.FindResultList().isEmpty());
    EXPECT_TRUE(s.FindResultCaption().isEmpty());

    // Any other failure goes through the central error handler, without the query either.
    db->TableDefs().Delete(QStringLiteral("T_REZ_CAT_NDX"));
    answers.answer(interaction::vbNo);
    EXPECT_EQ(s.FindFirst(QStringLiteral("5,0,2,10"), 0, 0, noCriteria), -1);
    ASSERT_EQ(answers.asked().size(), 2);
    const QString handled = answers.last().text;
    EXPECT_TRUE(handled.startsWith(QStringLiteral("Der folgende Fehler ist aufgetreten:")));
    EXPECT_TRUE(handled.contains(QStringLiteral("Fehlerprotokoll"))) << handled.toStdString();
    for (const char *sqlWord : {"SELECT", "WHERE", "CatID IN", "T_REZ_CAT_NDX", "no such"})
        EXPECT_FALSE(handled.contains(QLatin1String(sqlWord))) << sqlWord;
    EXPECT_TRUE(s.FindResultList().isEmpty());
}

TEST_F(RecipeSearchTest, Captions)
{
    struct Case {
        const char *definition;
        const char *caption;
    };
    const Case cases[] = {
        {"5,1,2,10,2,20,2,30,2,50,2001,0,1,\"apfel\",3,\"mehl\"",
            "Suchergebnis in \"Kuchenbuch\" nach 4 Kategorien(Fingerfood,Hauptzutat,Fisch,...) und "
            "Titel(n) und "
            "Zutaten"},
        {"5,0,7,100,4,40,2004,3",
            "Suchergebnis in \"Basiskochbuch\" nach 1 Gerät(Backofen) und Herkunftsländern (Käse)  "
            "und Rezepteinheit: Stück"},
        {"5,0,8001,900", "Suchergebnis in \"Basiskochbuch\" nach Autoren"},
        {"5,0,8,7", "Suchergebnis in \"Basiskochbuch\" nach Literatur"},
        {"5,0,4002,1", "Suchergebnis in \"Basiskochbuch\" nach "},
        {"5,0,2,10,2,99", ""},
        {"5,0,6,3", ""},
    };
    RecipeSearch s(*db);
    for (const Case &c : cases) {
        bool noCriteria = false;
        s.FindFirst(QString::fromUtf8(c.definition), 0, 0, noCriteria);
        // Every search starts with an empty caption, so an old one never stays behind.
        EXPECT_EQ(s.FindResultCaption(), QString::fromUtf8(c.caption)) << c.definition;
    }
}

TEST_F(RecipeSearchTest, LongIdListsNeverSkipAStep)
{
    // 6,000 recipes: every step carries more ids than an "IN (...)" text of 32,767 characters
    // would hold.
    QList<qint32> ids;
    for (qint32 id = 100000; id < 106000; ++id)
        ids.append(id);
    db->FillIdSet(QStringLiteral("Generated"), ids);
    sql(QStringLiteral("INSERT INTO T_REZ_KOPF (ID,RezTitle) SELECT ID, 'Massenrezept' FROM "
                       "Generated"));
    sql(QStringLiteral("INSERT INTO T_REZ_CAT_NDX (ID,CatID,CatPrimary) SELECT ID, 77, -1 FROM "
                       "Generated WHERE ID Mod 2 = 0"));
    sql(QStringLiteral("INSERT INTO T_REZ_ZUTAT (ID,No,ZutText) SELECT ID, 1, 'Salz' FROM "
                       "Generated WHERE ID Mod 3 = 0"));

    RecipeSearch s(*db);
    bool noCriteria = false;
    EXPECT_EQ(s.FindFirst(QStringLiteral("5,0,1,\"massen\""), 0, 0, noCriteria), 6000);
    EXPECT_GT(s.FindResultList().size(), 32767);
    EXPECT_EQ(s.FindFirst(QStringLiteral("5,0,1,\"massen\",2,77"), 0, 0, noCriteria), 3000);
    EXPECT_EQ(
        s.FindFirst(QStringLiteral("5,0,1,\"massen\",2,77,3,\"salz\""), 0, 0, noCriteria), 1000);
    EXPECT_EQ(
        s.FindFirst(QStringLiteral("5,0,1,\"massen\",2,77,3,\"salz\",3003"), 0, 0, noCriteria),
        2000);
    EXPECT_EQ(allIds(s).size(), 2000);
}
