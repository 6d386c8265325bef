#include "RecipeDbFixture.h"

#include "recipes/ClRecipe.h"
#include "recipes/RecipeHelpers.h"

#include <sqlite3.h>

using namespace testing_support;

namespace {

class RecycleBin : public RecipeDbFixture {
protected:
    void SetUp() override
    {
        RecipeDbFixture::SetUp();
        openWork(work);
        ASSERT_NE(database::WorkDatabase(), nullptr);
        for (int id : {4, 5, 7, 9})
            addRecipe(id);
    }
    // A recipe with a row in every table a purge empties.
    void addRecipe(int id)
    {
        exec(QStringLiteral("INSERT INTO T_REZ_KOPF (ID,RezTitle) VALUES (%1,'R%1')").arg(id));
        exec(QStringLiteral("INSERT INTO T_REZ_ZUTAT (ID,No,ZutAnz,ZutText) VALUES (%1,1,1,'Salz')")
                 .arg(id));
        exec(QStringLiteral("INSERT INTO T_REZ_CAT_NDX (ID,CatID,CatPrimary,No) VALUES (%1,3,-1,1)")
                 .arg(id));
        exec(QStringLiteral("INSERT INTO T_REZ_ANWEIS (ID,No,AnwText) VALUES (%1,0,'x')").arg(id));
        exec(QStringLiteral("INSERT INTO T_REZ_KOCHBUCH (RezID,BuchID) VALUES (%1,1)").arg(id));
        exec(QStringLiteral("INSERT INTO T_REZ_GERAET (RezID,GeraetID) VALUES (%1,2)").arg(id));
        exec(QStringLiteral("INSERT INTO T_REZ_KOPFGEFRIER (KopfID) VALUES (%1)").arg(id));
        exec(QStringLiteral(
            "INSERT INTO T_BLOB (ID,IDReference,IDType,IDNum,Property) VALUES (%1,%1,5,1,0)")
                 .arg(id));
    }
    int rowsOf(int id)
    {
        int n = 0;
        for (const char *q :
            {"T_REZ_KOPF WHERE ID", "T_REZ_ZUTAT WHERE ID", "T_REZ_CAT_NDX WHERE ID",
                "T_REZ_ANWEIS WHERE ID", "T_REZ_KOCHBUCH WHERE RezID", "T_REZ_GERAET WHERE RezID",
                "T_REZ_KOPFGEFRIER WHERE KopfID", "T_BLOB WHERE IDType=5 AND IDReference"})
            n += value(
                QStringLiteral("SELECT COUNT(*) FROM %1=%2").arg(QString::fromLatin1(q)).arg(id))
                     .toInt();
        return n;
    }
    int deletedFlag(int id)
    {
        return value(QStringLiteral("SELECT FlagDeleted FROM T_REZ_KOPF WHERE ID=%1").arg(id))
            .toInt();
    }
};

} // namespace

TEST_F(RecycleBin, MoveRestoreAndPurge)
{
    ClRecipe r;
    EXPECT_FALSE(r.Delete(true, QString())); // no list and no recipe
    EXPECT_FALSE(r.Undelete(QString()));
    QString failed;
    EXPECT_TRUE(r.Delete(true, QStringLiteral("4,5"), &failed));
    EXPECT_EQ(failed, "");
    EXPECT_EQ(deletedFlag(4), -1);
    EXPECT_EQ(deletedFlag(5), -1);
    EXPECT_EQ(rowsOf(4), 8);
    EXPECT_FALSE(r.Delete(true, QStringLiteral("7,404"), &failed));
    EXPECT_EQ(failed, "404");
    EXPECT_EQ(deletedFlag(7), -1);

    EXPECT_TRUE(r.Undelete(QStringLiteral("4,7")));
    EXPECT_EQ(deletedFlag(4), 0);
    EXPECT_EQ(deletedFlag(7), 0);

    ASSERT_TRUE(r.LoadByID(5));
    EXPECT_TRUE(r.Delete(false, QString()));
    EXPECT_EQ(rowsOf(5), 0);
    EXPECT_EQ(rowsOf(4), 8);
    EXPECT_EQ(r.Title(), "R5"); // the object keeps what it loaded
    EXPECT_TRUE(r.Delete(false, QStringLiteral("5"))); // already gone: nothing to do

    EXPECT_FALSE(r.Delete(false, QStringLiteral("4) OR (1=1")));
    EXPECT_EQ(rowsOf(4), 8);

    // Anything but whole numbers in a list is refused before any statement runs.
    ASSERT_TRUE(r.Delete(true, QStringLiteral("4")));
    for (const char *list : {"4) OR (1=1", "4,x", "4;7", "4.5"}) {
        SCOPED_TRACE(list);
        EXPECT_FALSE(r.Undelete(QString::fromLatin1(list)));
        EXPECT_EQ(deletedFlag(4), -1);
        EXPECT_FALSE(r.Delete(true, QString::fromLatin1(list).replace(u'4', u'7')));
        EXPECT_EQ(deletedFlag(7), 0);
    }
}

TEST_F(RecycleBin, PurgeIsAllOrNothing)
{
    // The header delete is refused: every other table keeps its rows too.
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open(work.toUtf8().constData(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw,
                  "CREATE TRIGGER refuse_purge BEFORE DELETE ON T_REZ_KOPF "
                  "BEGIN SELECT RAISE(ABORT, 'refused'); END;",
                  nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(raw);
    ClRecipe r;
    QString failed;
    EXPECT_FALSE(r.Delete(false, QStringLiteral("4,9"), &failed));
    EXPECT_EQ(failed, "4,9");
    EXPECT_NE(r.LastError(), 0);
    EXPECT_EQ(rowsOf(4), 8);
    EXPECT_EQ(rowsOf(9), 8);
}

TEST_F(RecycleBin, DependenciesThroughEveryUsingRow)
{
    // 5 is used by 7 and 9; 4 stands in two menu courses; 25 is used by 29, which a menu serves.
    for (const auto &[user, used] :
        std::initializer_list<std::pair<int, int>> {{7, 5}, {9, 5}, {29, 25}})
        exec(QStringLiteral("INSERT INTO T_REZ_ZUTAT (ID,No,ZutAnz,ZutText,ZutRezept,ZutBLSID) "
                            "VALUES (%1,2,1,'Teig',-1,%2)")
                 .arg(user)
                 .arg(used));
    for (int menu : {1, 2})
        exec(
            QStringLiteral("INSERT INTO T_MENU_GANG (MenuID,GangNr,RezID,WeinID) VALUES (%1,1,4,0)")
                .arg(menu));
    exec(QStringLiteral("INSERT INTO T_MENU_GANG (MenuID,GangNr,RezID,WeinID) VALUES (3,1,29,0)"));
    const struct {
        const char *list;
        bool menus;
        qint32 count;
        const char *users, *inMenus, *free;
    } cases[] = {
        {"5", false, 2, "7,9", "", ""},
        {"5,7", false, 1, "9", "", "7"},
        {"5,7,9", false, 0, "", "", "5,7,9"},
        {"4,9", true, 1, "", "4", "9"},
        {"4,0", false, 0, "", "", "4"},
        {"25,29", false, 0, "", "", "25,29"},
        // 29 stays for its menu, so 25 stays for 29.
        {"25,29", true, 2, "29", "29", ""},
    };
    ClRecipe r;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.list);
        QString users, inMenus, free;
        EXPECT_EQ(r.CheckDependency(QString::fromLatin1(c.list), 1, c.menus, users, inMenus, free),
            c.count);
        EXPECT_EQ(users, QString::fromLatin1(c.users));
        EXPECT_EQ(inMenus, QString::fromLatin1(c.inMenus));
        EXPECT_EQ(free, QString::fromLatin1(c.free));
    }
    QString users, inMenus, free;
    EXPECT_EQ(r.CheckDependency(QStringLiteral("5;DROP"), 1, true, users, inMenus, free), -1);
    EXPECT_EQ(r.CheckDependency(QString(), 1, true, users, inMenus, free), 0);
}

TEST_F(RecycleBin, EmptyingTheBinPurgesThroughTheRecipe)
{
    ClRecipe r;
    ASSERT_TRUE(r.Delete(true, QStringLiteral("4,9")));
    ScriptedAnswerer user;
    user.answer(interaction::vbYes);
    EXPECT_TRUE(recipes::EmptyTrash(-3, interaction::vbYesNo));
    EXPECT_EQ(rowsOf(4), 0);
    EXPECT_EQ(rowsOf(9), 0);
    EXPECT_EQ(rowsOf(5), 8);
}
