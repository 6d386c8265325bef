// The export reads its recipes through typed queries: every value must load exactly as the
// record sets present it (Nulls, Yes/No, money amounts, dates, long texts, umlauts, the
// category order and the errors a load records).
#include "RecipeDbFixture.h"

#include "dbopen/TestDatabases.h"

#include "recipes/ClRecipe.h"
#include "recipes/RecipeReads.h"

using namespace testing_support;

namespace {

class TypedRecipeRead : public RecipeDbFixture {
protected:
    void SetUp() override
    {
        RecipeDbFixture::SetUp();
        openWork(work);
        ASSERT_NE(database::WorkDatabase(), nullptr);
    }

    // Everything a load shows, one line per value.
    static QString shown(ClRecipe &r)
    {
        QStringList out;
        auto date = [](const QDateTime &d) {
            return d.isValid() ? d.toString(Qt::ISODate) : QStringLiteral("(invalid)");
        };
        out << QStringLiteral("error %1 %2").arg(r.LastError()).arg(r.LastErrorText())
            << QStringLiteral("id %1 parent %2 wp %3")
                   .arg(r.id())
                   .arg(r.rezparent())
                   .arg(r.WPExclude())
            << QStringLiteral("fp %1").arg(r.Fingerprint().GetRID()) << r.Title()
            << r.TitleMenuCard() << r.WineDegustation() << r.SourceText()
            << QStringLiteral("yield %1 unit %2 %3")
                   .arg(r.Yield())
                   .arg(r.YieldUnitIndex())
                   .arg(r.YieldUnitText())
            << QStringLiteral("lang %1 page %2 book %3 origin %4 import %5")
                   .arg(r.LanguageID())
                   .arg(r.SourcePage())
                   .arg(r.SourcebookID())
                   .arg(r.OriginID())
                   .arg(r.ImportSource())
            << QStringLiteral("keep %1 %2 %3")
                   .arg(r.StorageTime(1))
                   .arg(r.StorageTime(2))
                   .arg(r.StorageTime(3))
            << QStringLiteral("template %1 generic %2 deleted %3 full %4")
                   .arg(r.IsTemplate())
                   .arg(r.IsGeneric())
                   .arg(r.isDeleted())
                   .arg(r.FullDataLoaded())
            << date(r.Importdate()) << date(r.PreparationTime()) << date(r.CookingTime())
            << r.Notizen() << r.Zubereitung();
        QString primary, list, origin;
        r.GetRecipeCategories(3, primary, list, origin, 20, false);
        out << QStringLiteral("cats %1 | %2 | %3").arg(primary, list, origin);
        for (qint32 i = 1; i <= r.CatCount(); ++i)
            out << QStringLiteral("cat %1 %2").arg(r.CatID(i)).arg(r.CatName(i));
        for (qint32 i = 1; i <= r.IngredCount(); ++i) {
            ClIngredient *l = r.Ingredient(i);
            out << QStringLiteral("line %1/%2 heading %3 '%4' recipe %5 amount %6/%7 unit %8 "
                                  "'%9'")
                       .arg(l->IngredNo())
                       .arg(l->RezID())
                       .arg(l->IsTrenner())
                       .arg(l->Trennzeile())
                       .arg(l->IsRecipe())
                       .arg(l->Menge().raw())
                       .arg(l->OrgMeasurement().raw())
                       .arg(l->EinheitID())
                       .arg(l->EinheitTxt())
                << QStringLiteral("  '%1' '%2' '%3' '%4' food '%5' error %6")
                       .arg(l->Ingredient(), l->Verarbeitung(), l->Zubereitung(),
                           l->ZutatVerarbeitung(), l->BLSid())
                       .arg(l->LastError());
        }
        return out.join(u'\n');
    }

    // The recipe as a record-set load and as a typed load show it.
    std::pair<QString, QString> bothLoads(qint32 id, bool *foundPlain, bool *foundTyped)
    {
        ClRecipe plain;
        *foundPlain = plain.LoadByID(id, 1, true);
        const QString a = shown(plain);
        recipes::TypedRecipeReads reads;
        const recipes::TypedRecipeReads::Use use(reads);
        EXPECT_NE(recipes::TypedRecipeReads::QueriesOf(db()), nullptr);
        ClRecipe typed;
        *foundTyped = typed.LoadByID(id, 1, true);
        return {a, shown(typed)};
    }
};

} // namespace

TEST_F(TypedRecipeRead, LoadsEveryValueAsTheRecordSetsDo)
{
    QString longText;
    while (longText.size() < 5000)
        longText += QStringLiteral("Äpfel schälen, „Öl“ erhitzen – 100 % süß; ");
    exec(QStringLiteral("INSERT INTO T_CAT (ID,CatNameD,CatType) VALUES (901,'Käse & Öl',1)"));
    exec(QStringLiteral("INSERT INTO T_CAT (ID,CatNameD,CatType) VALUES (902,'Süßspeise',1)"));
    exec(QStringLiteral("INSERT INTO T_CAT (ID,CatNameD,CatType) VALUES (903,NULL,1)"));
    // A full recipe with texts that need care.
    addRow(db(), QStringLiteral("T_REZ_KOPF"),
        {{"ID", 11}, {"RezTitle", QStringLiteral("Käsespätzle „Öl“ ß 'quoted'")},
            {"RezMenuCard", QStringLiteral("Menü: Spätzle")}, {"RezYield", 4}, {"RezYieldEinh", 1},
            {"RezZeitVorher", QDateTime(QDate(1899, 12, 30), QTime(0, 45))},
            {"RezZeitKochen", QDateTime(QDate(1899, 12, 30), QTime(1, 30))},
            {"RezNotizen", longText}, {"RezHerkunft", 0}, {"RezSprache", 2},
            {"RezQuelle", QStringLiteral("Omas Heft")}, {"RezQuelleID", 0},
            {"RezQuellePage", QStringLiteral(" 12a")}, {"RezWeinTipp", QStringLiteral("Riesling")},
            {"RezImportDate", QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9))}, {"RezImportSource", 3},
            {"RezHaltbarLagern", 7}, {"RezHaltbarKuehl", 14}, {"RezHaltbarTiefkuehl", 90},
            {"Template", 0}, {"Generic", -1}, {"FlagDeleted", 0}, {"RezParent", 11},
            {"WPExclude", 45000}, {"Fingerprint1", 123456}, {"Fingerprint2", -654321}});
    for (int piece = 1; piece <= 3; ++piece)
        exec(QStringLiteral("INSERT INTO T_REZ_ANWEIS (ID,No,AnwText) VALUES (11,%1,'Teil %1: "
                            "würzen ')")
                 .arg(piece));
    exec(QStringLiteral("INSERT INTO T_REZ_CAT_NDX (ID,CatID,CatPrimary,No) VALUES (11,901,0,2)"));
    exec(QStringLiteral("INSERT INTO T_REZ_CAT_NDX (ID,CatID,CatPrimary,No) VALUES (11,902,-1,3)"));
    exec(QStringLiteral("INSERT INTO T_REZ_CAT_NDX (ID,CatID,CatPrimary,No) VALUES (11,903,0,1)"));
    exec(QStringLiteral(
        "INSERT INTO T_REZ_CAT_NDX (ID,CatID,CatPrimary,No) VALUES (11,999,NULL,NULL)"));
    const char *const lines[] = {
        "1,-1,NULL,NULL,'  Für den Teig  ',0,NULL,'',''",
        "2,0,0.33333,1,' Mehl ',0,0,' gesiebt ',''",
        "3,0,NULL,NULL,'Salz',0,NULL,'',NULL",
        "5,0,1234.56785,999,'Zutat mit unbekannter Einheit',0,123,'fein gehackt','vorher "
        "einweichen'",
        "6,0,2,4,'Grundteig',-1,501,'',''",
        "7,0,-0.125,8,'Wasser; kalt',0,0,NULL,NULL",
    };
    for (const char *row : lines)
        exec(QStringLiteral("INSERT INTO T_REZ_ZUTAT (ID,No,ZutTrenner,ZutAnz,ZutEinh,ZutText,"
                            "ZutRezept,ZutBLSID,ZutVerarbeitung,ZutZubereitung) VALUES (11,")
            + QString::fromUtf8(row) + u')');
    // Nulls wherever a column allows one: the id columns fail the load's conversion, the
    // others take their defaults; no text, no categories, no lines.
    exec(QStringLiteral("INSERT INTO T_REZ_KOPF (ID,RezTitle) VALUES (12,NULL)"));
    // The same recipe in the recycle bin, a template, with a parent of its own id.
    exec(QStringLiteral(
        "INSERT INTO T_REZ_KOPF (ID,RezTitle,RezYield,Template,Generic,FlagDeleted,RezParent,"
        "WPExclude,Fingerprint1,Fingerprint2,RezQuellePage) VALUES (13,'Vorlage',0,-1,0,-1,13,"
        "0,1,2,'x')"));
    exec(QStringLiteral("INSERT INTO T_REZ_ANWEIS (ID,No,AnwText) VALUES (13,1,NULL)"));

    for (const qint32 id : {11, 12, 13, 14}) {
        SCOPED_TRACE(id);
        bool foundPlain = false;
        bool foundTyped = false;
        const auto [plain, typed] = bothLoads(id, &foundPlain, &foundTyped);
        EXPECT_EQ(foundTyped, foundPlain);
        EXPECT_EQ(foundPlain, id != 14);
        // An object that loaded nothing makes a fingerprint of its own.
        if (foundPlain) {
            EXPECT_EQ(typed.toStdString(), plain.toStdString());
        }
    }
}

TEST_F(TypedRecipeRead, OneRunReusesItsQueries)
{
    exec(QStringLiteral("INSERT INTO T_REZ_KOPF (ID,RezTitle,RezYield,Fingerprint1,Fingerprint2) "
                        "VALUES (21,'Erstes',2,1,1)"));
    exec(QStringLiteral("INSERT INTO T_REZ_KOPF (ID,RezTitle,RezYield,Fingerprint1,Fingerprint2) "
                        "VALUES (22,'Zweites',3,2,2)"));
    exec(QStringLiteral("INSERT INTO T_REZ_ZUTAT (ID,No,ZutAnz,ZutText) VALUES (22,1,1,'Ei')"));
    recipes::TypedRecipeReads reads;
    EXPECT_EQ(recipes::TypedRecipeReads::QueriesOf(db()), nullptr); // no Use: record sets
    ClRecipe r;
    {
        const recipes::TypedRecipeReads::Use use(reads);
        recipes::RecipeQueries *queries = recipes::TypedRecipeReads::QueriesOf(db());
        ASSERT_NE(queries, nullptr);
        ASSERT_TRUE(r.LoadByID(21, 1, true));
        EXPECT_EQ(r.IngredCount(), 0);
        ASSERT_TRUE(r.LoadByID(22, 1, true));
        EXPECT_EQ(recipes::TypedRecipeReads::QueriesOf(db()), queries);
        EXPECT_EQ(r.Title(), "Zweites");
        ASSERT_EQ(r.IngredCount(), 1);
        EXPECT_EQ(r.Ingredient(1)->Ingredient(), "Ei");
        EXPECT_TRUE(r.ReadOnly());
    }
    EXPECT_EQ(recipes::TypedRecipeReads::QueriesOf(db()), nullptr);
}
