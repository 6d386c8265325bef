// The maintenance specials on a real work database: orphaned recipe pictures, lexicon keys
// without text, and lexicon names that duplicate food names.
#include "shell/Maintenance.h"
#include "recipes/RecipeDbFixture.h"

using namespace testing_support;
using namespace interaction;

namespace {

class Specials : public RecipeDbFixture {
protected:
    void SetUp() override
    {
        RecipeDbFixture::SetUp();
        openWork(work);
        for (const char *table :
            {"T_INFO_KEY", "T_GIFT", "T_GERAET", "T_LEXIKON", "T_BLS_KEY", "T_BLOB", "T_REZ_KOPF"})
            exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    }
    void key(qint32 id, qint32 area, const QString &name)
    {
        exec(
            QStringLiteral("INSERT INTO T_INFO_KEY (ID,KEYTYPE,KEY,SprachCode) VALUES (%1,%2,%3,0)")
                .arg(id)
                .arg(area)
                .arg(dao::SqlQuote(name)));
    }
    qint64 count(const QString &sql) { return value(sql).toLongLong(); }
    QStringList keys()
    {
        QStringList out;
        auto rs = db().OpenRecordset(
            QStringLiteral("SELECT ID,KEYTYPE,KEY FROM T_INFO_KEY ORDER BY KEYTYPE,ID,KEY"),
            dao::dbOpenSnapshot);
        for (; !rs->EOF(); rs->MoveNext())
            out << QStringLiteral("%1/%2 %3")
                       .arg(rs->Fields(1).Value().toInt())
                       .arg(rs->Fields(0).Value().toInt())
                       .arg(rs->Fields(2).Value().toString());
        return out;
    }
};

// A deleted recipe's three pictures go (and the count says 3); pictures of existing recipes,
// of recipes in the recycle bin and attachments of other owner kinds stay. No deletes nothing.
TEST_F(Specials, PictureCleanUpDeletesOnlyPicturesOfMissingRecipes)
{
    exec(QStringLiteral("INSERT INTO T_REZ_KOPF (ID,RezTitle) VALUES (1,'Da')"));
    exec(QStringLiteral(
        "INSERT INTO T_REZ_KOPF (ID,RezTitle,FlagDeleted) VALUES (2,'Papierkorb',-1)"));
    const char *blobs[]
        = {"1,1,5,1", "2,2,5,1", "9,9,5,1", "9,9,5,2", "9,9,5,3", "10,9,3,1", "11,12,5,1"};
    for (const char *b : blobs)
        exec(QStringLiteral(
            "INSERT INTO T_BLOB (ID,IDReference,IDType,IDNum,Property) VALUES (%1,0)")
                 .arg(QLatin1String(b)));
    {
        ScriptedAnswerer user;
        user.answer(vbNo);
        EXPECT_EQ(shell::CleanUpOrphanPictures(db()), -1);
        EXPECT_EQ(user.last().style & vbDefaultButton2, vbDefaultButton2);
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM T_BLOB")), 7);

    ScriptedAnswerer user;
    user.answer(vbYes).answer(vbOK);
    EXPECT_EQ(shell::CleanUpOrphanPictures(db()), 4);
    EXPECT_EQ(user.last().text,
        QStringLiteral("Es wurden 4 Bilder gelöscht, die zu keinem Rezept mehr gehören"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM T_BLOB WHERE IDType=5")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM T_BLOB WHERE IDType=3")), 1);

    user.answer(vbYes).answer(vbOK);
    EXPECT_EQ(shell::CleanUpOrphanPictures(db()), 0);
    EXPECT_EQ(user.last().text,
        QStringLiteral("Es wurden 0 Bilder gelöscht, die zu keinem Rezept mehr gehören"));
}

// Keys without text in areas 1, 2, 5 and 6 are counted by their name rows and deleted only
// after Yes; No leaves every key; areas 3 and 4 are not searched.
TEST_F(Specials, OrphanLexiconKeysAreCountedThenDeletedOnYes)
{
    key(1, 1, QStringLiteral("E 100"));
    key(1, 1, QStringLiteral("Kurkumin")); // a synonym of the same entry
    exec(QStringLiteral("INSERT INTO T_GIFT (ID,KEY) VALUES (1,'E100')")); // Info is Null
    key(2, 1, QStringLiteral("E 200"));
    exec(QStringLiteral("INSERT INTO T_GIFT (ID,KEY,Info) VALUES (2,'E200','Sorbinsäure')"));
    key(3, 2, QStringLiteral("Wok")); // no T_GERAET row
    key(4, 5, QStringLiteral("Blanchieren"));
    exec(QStringLiteral("INSERT INTO T_LEXIKON (ID,Type,Language,LexikonD) VALUES (4,5,0,'Kurz')"));
    key(5, 6, QStringLiteral("Riesling"));
    key(6, 3, QStringLiteral("Apfel"));
    key(7, 4, QStringLiteral("Kuchen"));
    const QStringList before = keys();

    qint64 rows = 0;
    const QList<shell::LexiconKey> found = shell::FindOrphanLexiconKeys(db(), &rows);
    EXPECT_EQ(found, QList<shell::LexiconKey>({{1, 1}, {3, 2}, {5, 6}}));
    EXPECT_EQ(rows, 4);

    {
        ScriptedAnswerer user;
        user.answer(vbNo);
        EXPECT_EQ(shell::RemoveOrphanLexiconKeys(db()), 0);
        EXPECT_EQ(user.last().text,
            QStringLiteral("Es wurden 4 verwaiste Lexikoneinträge aufgespürt. Sollen diese "
                           "Einträge nun gelöscht werden ? "));
        EXPECT_EQ(db().TransactionLevel(), 0) << "no transaction waits for the answer";
    }
    EXPECT_EQ(keys(), before);

    ScriptedAnswerer user;
    user.answer(vbYes);
    EXPECT_EQ(shell::RemoveOrphanLexiconKeys(db()), 4);
    EXPECT_EQ(keys(),
        QStringList({QStringLiteral("1/2 E 200"), QStringLiteral("3/6 Apfel"),
            QStringLiteral("4/7 Kuchen"), QStringLiteral("5/4 Blanchieren")}));

    user.answer(vbOK);
    EXPECT_EQ(shell::RemoveOrphanLexiconKeys(db()), 0);
    EXPECT_EQ(
        user.last().text, QStringLiteral("Es wurden keine verwaisten Lexikoneinträge aufgespürt."));
}

// An entry that got its text after the question is not deleted with the others.
TEST_F(Specials, OrphanDeletionSparesEntriesThatGotATextMeanwhile)
{
    key(1, 1, QStringLiteral("E 100"));
    key(3, 2, QStringLiteral("Wok"));
    qint64 rows = 0;
    const QList<shell::LexiconKey> found = shell::FindOrphanLexiconKeys(db(), &rows);
    ASSERT_EQ(rows, 2);
    exec(QStringLiteral("INSERT INTO T_GERAET (ID,KEY,GerMerkmalD) VALUES (3,'Wok','Pfanne')"));
    EXPECT_EQ(shell::DeleteOrphanLexiconKeys(db(), found), 1);
    EXPECT_EQ(keys(), QStringList({QStringLiteral("2/3 Wok")}));
}

// The duplicate report lists lexicon names equal to a food name, case ignored; a food name
// with a wildcard matches only itself.
TEST_F(Specials, DuplicateReportListsLexiconNamesThatAreFoodNames)
{
    key(1, 5, QStringLiteral("apfel"));
    key(2, 2, QStringLiteral("Mixer"));
    key(3, 6, QStringLiteral("Birne*"));
    exec(QStringLiteral("INSERT INTO T_BLS_KEY (ID,SBLS,ST) VALUES (1,'F110000','Apfel')"));
    exec(QStringLiteral("INSERT INTO T_BLS_KEY (ID,SBLS,ST) VALUES (2,'X000000','*')"));
    exec(QStringLiteral("INSERT INTO T_BLS_KEY (ID,SBLS,ST) VALUES (3,'F120000','Birne*')"));
    EXPECT_EQ(shell::LexiconFoodDuplicateReport(db()),
        QStringLiteral("Lex-Typ\tSchlüssel\tSBLS\r\n\r\n\r\nKochtechnik\tapfel\tF110000\tApfel"
                       "\r\nWein\tBirne*\tF120000\tBirne*"));
    exec(QStringLiteral("DELETE FROM T_BLS_KEY"));
    EXPECT_EQ(shell::LexiconFoodDuplicateReport(db()), QString());
}

} // namespace
