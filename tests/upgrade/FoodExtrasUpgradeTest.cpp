// The food extras (German ingredient words, grams per piece, grams per kitchen unit): a new
// database holds them from the template; a database made before gets them through its upgrade,
// and what its user entered stays.
#include "UpgradeTestSupport.h"

#include "common/AppContext.h"
#include "database/DatabaseTemplate.h"
#include "database/DatabaseVersion.h"
#include "database/FoodExtras.h"
#include "database/UpgradeSteps.h"
#include "exchange/clsZIP.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetSql.h"

#include <QDir>

using namespace database;
using namespace testing_support;

namespace {

class FoodExtrasUpgrade : public UpgradeFixture {
protected:
    void SetUp() override
    {
        UpgradeFixture::SetUp();
        db = databaseFromTemplate();
        ASSERT_TRUE(db);
    }
    QString text(const QString &sql)
    {
        auto rs = db->OpenRecordset(sql, dao::dbOpenSnapshot);
        QStringList rows;
        for (; !rs->EOF(); rs->MoveNext()) {
            QStringList cells;
            for (int i = 0; i < rs->Fields().Count(); ++i)
                cells << rs->Fields(i).Value().toString();
            rows << cells.join(u'|');
        }
        return rows.join(u'\n');
    }
    void exec(const QString &sql) { db->Execute(sql, dao::dbFailOnError); }
    // Synonyms, grams per piece and unit pairs of every food, for comparing whole tables.
    QString extras()
    {
        return text(QStringLiteral("SELECT ID,[KEY] FROM T_INFO_KEY WHERE KEYTYPE=3 ORDER BY ID,"
                                   "[KEY]"))
            + text(QStringLiteral("SELECT SBLS,GP FROM T_BLS_DAT ORDER BY SBLS"))
            + text(QStringLiteral("SELECT ID,ProduktStandardEinheit,ProduktStandardMenge,"
                                  "ProduktAlternativEinheit,ProduktAlternativMenge FROM "
                                  "T_BLS_KEY ORDER BY ID"));
    }
    QString pairs(const char *code)
    {
        return text(QStringLiteral("SELECT ProduktStandardEinheit,ProduktStandardMenge,"
                                   "ProduktAlternativEinheit,ProduktAlternativMenge FROM "
                                   "T_BLS_KEY WHERE SBLS='%1'")
                        .arg(QLatin1String(code)));
    }
    QString synonymsOf(const char *code)
    {
        return text(QStringLiteral("SELECT [KEY] FROM T_INFO_KEY INNER JOIN T_BLS_KEY ON "
                                   "T_INFO_KEY.ID=T_BLS_KEY.ID WHERE KEYTYPE=3 AND SBLS='%1' "
                                   "ORDER BY [KEY]")
                        .arg(QLatin1String(code)));
    }

    // The database as a version before made it: without the words of the list, one user's
    // word (code) added, at version 2.10.build.
    void asMadeBefore(const QByteArray &list, const char *userWord, const char *code, int build)
    {
        const QList<QStringList> words
            = FoodExtrasRows(list, {QStringLiteral("word"), QStringLiteral("SBLS")});
        ASSERT_FALSE(words.isEmpty());
        for (const QStringList &w : words)
            exec(QStringLiteral("DELETE FROM T_INFO_KEY WHERE KEYTYPE=3 AND [KEY]=%1")
                     .arg(dao::SqlQuote(w[0])));
        exec(QStringLiteral("INSERT INTO T_INFO_KEY (ID,KEYTYPE,[KEY],SprachCode,TREE) SELECT "
                            "ID,3,%1,0,'?' FROM T_BLS_KEY WHERE SBLS='%2'")
                 .arg(dao::SqlQuote(QString::fromUtf8(userWord)), QLatin1String(code)));
        exec(QStringLiteral("DELETE FROM T_VERSION"));
        exec(QStringLiteral("INSERT INTO T_VERSION (Major,Minor,Build,[Desc]) VALUES (2,10,%1,"
                            "'Erstellt')")
                 .arg(build));
    }

    std::unique_ptr<dao::Database> db;
};

} // namespace

TEST_F(FoodExtrasUpgrade, ANewDatabaseHoldsThemAndAnOlderOneGetsThemKeepingTheUsersEntries)
{
    // A new database: the words, a piece of onion, flour by the spoon (EL and TL, ids 8 and 9),
    // an onion by the spoon and by the piece unit (Stück, id 15).
    EXPECT_GT(
        text(QStringLiteral("SELECT COUNT(*) FROM T_INFO_KEY WHERE KEYTYPE=3")).toInt(), 1400);
    EXPECT_TRUE(synonymsOf("G480100").contains(QStringLiteral("Zwiebeln")));
    EXPECT_TRUE(synonymsOf("M176800").contains(QStringLiteral("Crème fraîche")));
    EXPECT_EQ(text(QStringLiteral("SELECT GP FROM T_BLS_DAT WHERE SBLS='G480100'")), "110");
    EXPECT_EQ(pairs("C214100"), "8|7.8|9|2.6");
    EXPECT_EQ(pairs("G480100"), "8|10|15|110");
    const QString shipped = extras();

    // The same database as one made before: no extras, but what its user entered.
    exec(QStringLiteral("DELETE FROM T_INFO_KEY WHERE KEYTYPE=3"));
    exec(QStringLiteral("UPDATE T_BLS_DAT SET GP=Null"));
    exec(QStringLiteral("UPDATE T_BLS_KEY SET ProduktStandardEinheit=0, ProduktStandardMenge=0, "
                        "ProduktAlternativEinheit=0, ProduktAlternativMenge=0"));
    exec(QStringLiteral("INSERT INTO T_INFO_KEY (ID,KEYTYPE,[KEY],SprachCode,TREE) SELECT ID,3,"
                        "'Sahne',0,'?' FROM T_BLS_KEY WHERE SBLS='M171500'"));
    exec(QStringLiteral("UPDATE T_BLS_DAT SET GP=150 WHERE SBLS='G480100'"));
    // Learned: a cup of flour (Tasse, id 14); the food window's empty unit box (-1).
    exec(QStringLiteral("UPDATE T_BLS_KEY SET ProduktStandardEinheit=14, ProduktStandardMenge=100, "
                        "ProduktAlternativEinheit=-1 WHERE SBLS='C214100'"));
    exec(QStringLiteral("DELETE FROM T_VERSION"));
    exec(QStringLiteral("INSERT INTO T_VERSION (Major,Minor,Build,[Desc]) VALUES (2,10,144,"
                        "'Erstellt')"));

    ASSERT_TRUE(CheckDatabaseVersion(db, false));
    EXPECT_EQ(ReadDatabaseVersion(*db), kProgramVersion);
    // The user's "Sahne" stays the coffee cream's; the shipped word is not added beside it.
    EXPECT_EQ(synonymsOf("M171500"), "Kaffeesahne\nSahne");
    EXPECT_FALSE(synonymsOf("M173800").split(u'\n').contains(QStringLiteral("Sahne")));
    EXPECT_TRUE(synonymsOf("M173800").contains(QStringLiteral("Schlagsahne")));
    // The user's grams per piece stay; the onion's piece pair takes them.
    EXPECT_EQ(text(QStringLiteral("SELECT GP FROM T_BLS_DAT WHERE SBLS='G480100'")), "150");
    EXPECT_EQ(text(QStringLiteral("SELECT GP FROM T_BLS_DAT WHERE SBLS='E111100'")), "50");
    EXPECT_EQ(pairs("G480100"), "8|10|15|150");
    // The learned cup stays; the empty slot takes the spoon.
    EXPECT_EQ(pairs("C214100"), "14|100|8|7.8");

    // Running the step again changes nothing.
    const QString once = extras();
    for (const UpgradeStep &step : UpgradeSteps()) {
        if (QLatin1String(step.version) == QLatin1String("002.10.146")) {
            UpgradeStepContext context {*db, QStringLiteral("002.10.146")};
            step.body(context);
        }
    }
    EXPECT_EQ(extras(), once);
    EXPECT_NE(once, shipped); // the user's entries made the difference
}

TEST_F(FoodExtrasUpgrade, ADatabaseOfTheVersionBeforeGetsTheNewWordsOnly)
{
    // A new database holds the words written for the liquid broths, found through them only.
    EXPECT_TRUE(synonymsOf("X416243").split(u'\n').contains(QStringLiteral("Gemüsebrühe")));
    EXPECT_TRUE(synonymsOf("W874200").split(u'\n').contains(QStringLiteral("Cocktailwürstchen")));

    // The same database as the version before made it: without those words, with the user's
    // own "Brühe" for the beef broth and the flour's spoon sizes taken out.
    asMadeBefore(ShippedFoodExtras().moreSynonyms, "Brühe", "U985200", 147);
    exec(QStringLiteral(
        "UPDATE T_BLS_KEY SET ProduktStandardEinheit=0, ProduktStandardMenge=0, "
        "ProduktAlternativEinheit=0, ProduktAlternativMenge=0 WHERE SBLS='C214100'"));

    ASSERT_TRUE(CheckDatabaseVersion(db, false));
    EXPECT_EQ(ReadDatabaseVersion(*db), kProgramVersion);
    EXPECT_TRUE(synonymsOf("X416243").split(u'\n').contains(QStringLiteral("Gemüsebrühe")));
    EXPECT_TRUE(synonymsOf("W874200").split(u'\n').contains(QStringLiteral("Cocktailwürstchen")));
    // The user's word stays theirs; sizes the user took out stay out.
    EXPECT_TRUE(synonymsOf("U985200").split(u'\n').contains(QStringLiteral("Brühe")));
    EXPECT_FALSE(synonymsOf("X416243").split(u'\n').contains(QStringLiteral("Brühe")));
    EXPECT_EQ(pairs("C214100"), "0|0|0|0");
}

TEST_F(FoodExtrasUpgrade, ADatabaseOfTheVersionBeforeGetsTheKitchenWordsAndWeights)
{
    // A new database holds the words cooks write that the lists lacked, and the corrected
    // weights: a lemon of 100 g, a spoon of crème fraîche of 15 g.
    EXPECT_TRUE(synonymsOf("F414400").split(u'\n').contains(QStringLiteral("Cranberries")));
    EXPECT_TRUE(synonymsOf("B723100").split(u'\n').contains(QStringLiteral("Laugenbrezeln")));
    EXPECT_EQ(text(QStringLiteral("SELECT GP FROM T_BLS_DAT WHERE SBLS='F601100'")), "100");
    EXPECT_TRUE(pairs("M176800").contains(QStringLiteral("|15"))) << pairs("M176800").toStdString();
    // As the version before made it: the shipped figures, the user's own for the pepper.
    exec(QStringLiteral("UPDATE T_BLS_DAT SET GP=58 WHERE SBLS='F601100'"));
    exec(QStringLiteral("UPDATE T_BLS_DAT SET GP=150 WHERE SBLS='G543100'"));
    exec(QStringLiteral("UPDATE T_BLS_KEY SET ProduktStandardMenge=12 WHERE SBLS='M176800' AND "
                        "ProduktStandardMenge=15"));
    exec(QStringLiteral("UPDATE T_BLS_KEY SET ProduktAlternativMenge=12 WHERE SBLS='M176800' AND "
                        "ProduktAlternativMenge=15"));
    ASSERT_TRUE(pairs("M176800").contains(QStringLiteral("|12")));

    // The same database as the version before made it, with the user's own "Amaretti" for the
    // marzipan macaroons.
    asMadeBefore(ShippedFoodExtras().kitchenSynonyms, "Amaretti", "D660200", 148);

    ASSERT_TRUE(CheckDatabaseVersion(db, false));
    EXPECT_EQ(ReadDatabaseVersion(*db), kProgramVersion);
    for (const auto &[code, word] : {std::pair("F414400", "Cranberries"),
             std::pair("C311000", "Grünkernflocken"), std::pair("B723100", "Laugenbrezeln"),
             std::pair("V416100", "Hühnerschnitzel"), std::pair("D660100", "Amarettini")})
        EXPECT_TRUE(synonymsOf(code).split(u'\n').contains(QString::fromUtf8(word))) << word;
    EXPECT_EQ(text(QStringLiteral("SELECT GP FROM T_BLS_DAT WHERE SBLS='F601100'")), "100");
    EXPECT_TRUE(pairs("M176800").contains(QStringLiteral("|15"))) << pairs("M176800").toStdString();
    // The user's word and weight stay theirs.
    EXPECT_TRUE(synonymsOf("D660200").split(u'\n').contains(QStringLiteral("Amaretti")));
    EXPECT_FALSE(synonymsOf("D660100").split(u'\n').contains(QStringLiteral("Amaretti")));
    EXPECT_EQ(text(QStringLiteral("SELECT GP FROM T_BLS_DAT WHERE SBLS='G543100'")), "150");
}
