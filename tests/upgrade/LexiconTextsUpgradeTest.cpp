// The texts of the vitamins and minerals reach a database made before them through its upgrade;
// the user's own text stays, and an entry of the lexicon content the user deleted after the
// content came does not return.
#include "UpgradeTestSupport.h"

#include "database/DatabaseTemplate.h"
#include "database/DatabaseVersion.h"
#include "platform/dao/Dao.h"

using namespace database;
using namespace testing_support;

namespace {

class LexiconTextsUpgrade : public UpgradeFixture {
protected:
    QString column(const char *sql)
    {
        auto rs = db->OpenRecordset(QString::fromUtf8(sql), dao::dbOpenSnapshot);
        QStringList rows;
        for (; !rs->EOF(); rs->MoveNext())
            rows << rs->Fields(0).Value().toString();
        return rows.join(u'|');
    }
    void exec(const char *sql) { db->Execute(QString::fromUtf8(sql), dao::dbFailOnError); }

    std::unique_ptr<dao::Database> db;
};

} // namespace

TEST_F(LexiconTextsUpgrade, ADatabaseOfTheLastVersionGetsTheTextsAndNothingElse)
{
    prepareTemplateWork();
    QString target = path();
    ASSERT_TRUE(CreateDatabaseFromTemplate(
        target, false, QString(), true, QStringLiteral("Test"), QStringLiteral(TELLARON_INIT_DIR)));
    db = dao::OpenDatabase(path());
    const char *const texts = "SELECT COUNT(*) FROM T_LEXIKON WHERE Type IN (10,11)";
    const QString shipped = column(texts);
    ASSERT_EQ(shipped, QStringLiteral("29"));

    // As a database of the last version: no texts of the vitamins and minerals; its user wrote
    // one himself and deleted a term the lexicon content had brought.
    exec("DELETE FROM T_LEXIKON WHERE Type IN (10,11)");
    exec("INSERT INTO T_LEXIKON (ID,Type,Language,LexikonD) SELECT ID,10,1,'Meine Notiz' FROM "
         "T_INFO_KEY WHERE KEYTYPE=10 AND [KEY]='Vitamin C'");
    exec("DELETE FROM T_LEXIKON WHERE Type=0 AND ID IN (SELECT ID FROM T_INFO_KEY WHERE "
         "KEYTYPE=0 AND [KEY]='abschrecken')");
    exec("DELETE FROM T_INFO_KEY WHERE KEYTYPE=0 AND ID IN (SELECT ID FROM T_INFO_KEY WHERE "
         "KEYTYPE=0 AND [KEY]='abschrecken')");
    exec("DELETE FROM T_VERSION");
    exec("INSERT INTO T_VERSION (Major,Minor,Build,[Desc]) VALUES (2,10,147,'Erstellt')");

    ASSERT_TRUE(CheckDatabaseVersion(db, false));
    EXPECT_EQ(ReadDatabaseVersion(*db), kProgramVersion);
    EXPECT_EQ(column(texts), shipped);
    EXPECT_EQ(column("SELECT LexikonD FROM T_LEXIKON INNER JOIN T_INFO_KEY ON "
                     "T_LEXIKON.ID=T_INFO_KEY.ID AND T_LEXIKON.Type=T_INFO_KEY.KEYTYPE WHERE "
                     "KEYTYPE=10 AND [KEY]='Vitamin C'"),
        QStringLiteral("Meine Notiz"));
    EXPECT_EQ(column("SELECT COUNT(*) FROM T_INFO_KEY WHERE KEYTYPE=0 AND [KEY]='abschrecken'"),
        QStringLiteral("0"));
}
