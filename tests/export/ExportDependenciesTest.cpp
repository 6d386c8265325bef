// Widening a selection: parent recipes (level by level, loops ended) and recipes used as
// ingredients; counting the usable recipes of an id list.
#include "ExportFixture.h"

using namespace testing_support;

namespace {

class ExportDependencies : public ExportFixture {
protected:
    void addRecipe(qint32 id, qint32 parent, bool deleted = false, bool templ = false)
    {
        exec(QStringLiteral("INSERT INTO T_REZ_KOPF (ID,RezTitle,RezParent,FlagDeleted,Template) "
                            "VALUES (%1,'R%1',%2,%3,%4)")
                 .arg(id)
                 .arg(parent)
                 .arg(deleted ? -1 : 0)
                 .arg(templ ? -1 : 0));
    }
    void uses(qint32 id, qint32 no, qint32 used)
    {
        exec(QStringLiteral(
            "INSERT INTO T_REZ_ZUTAT (ID,No,ZutRezept,ZutBLSID) VALUES (%1,%2,-1,%3)")
                 .arg(id)
                 .arg(no)
                 .arg(used));
    }
    std::pair<QString, qint32> deps(const QString &ids, bool sub, bool parents)
    {
        clsRecipeExport e;
        QString list = QStringLiteral("stale");
        qint32 count = -5;
        e.Dependencies(ids, list, sub, parents, count);
        return {list, count};
    }
};

TEST_F(ExportDependencies, ParentsAndSubRecipes)
{
    // 112 derives from 107, which derives from 103; 112 uses 140 twice; 108 uses 105.
    addRecipe(103, 0);
    addRecipe(107, 103);
    addRecipe(112, 107);
    addRecipe(140, 0);
    addRecipe(105, 0);
    addRecipe(108, 0);
    uses(112, 1, 140);
    uses(112, 2, 140);
    uses(108, 1, 105);
    using P = std::pair<QString, qint32>;
    EXPECT_EQ(deps(QString(), true, true), P(QString(), 0));
    EXPECT_EQ(deps(QStringLiteral("112"), false, true), P("107,103", 2));
    // A recipe used in two lines, or by two selected recipes, is one dependency.
    EXPECT_EQ(deps(QStringLiteral("112"), true, false), P("140", 1));
    EXPECT_EQ(deps(QStringLiteral("112"), true, true), P("107,103,140", 3));
    addRecipe(150, 0);
    uses(150, 1, 140);
    EXPECT_EQ(deps(QStringLiteral("112,150"), true, false), P("140", 1));
    EXPECT_EQ(deps(QStringLiteral("105,108"), true, false), P(QString(), 0));
    // A parent that is selected is not listed again.
    EXPECT_EQ(deps(QStringLiteral("112,107"), false, true), P("103", 1));
    // The fixture's recipes: the streusel cake derives from and uses the cake.
    EXPECT_EQ(deps(QString::number(streusel), true, true), P(QString::number(kuchen), 1));
    // Anything but whole numbers never reaches the database.
    EXPECT_EQ(deps(QStringLiteral("112) OR (1=1"), true, true), P(QString(), 0));
}

TEST_F(ExportDependencies, ParentLoopsEnd)
{
    addRecipe(21, 22);
    addRecipe(22, 23);
    addRecipe(23, 21);
    addRecipe(30, 30); // its own parent
    using P = std::pair<QString, qint32>;
    EXPECT_EQ(deps(QStringLiteral("21"), false, true), P("22,23", 2));
    EXPECT_EQ(deps(QStringLiteral("30"), true, true), P(QString(), 0));
}

TEST_F(ExportDependencies, CountOfUsableRecipes)
{
    addRecipe(50, 0, true);
    addRecipe(51, 0);
    addRecipe(52, 0);
    addRecipe(53, 0, false, true);
    clsRecipeExport e;
    qint32 count = 0;
    e.SetSQLExport(QStringLiteral("50,51,52,53"), count);
    EXPECT_EQ(count, 2);
    e.SetSQLExport(QStringLiteral("51;DROP TABLE T_REZ_KOPF"), count);
    EXPECT_EQ(count, -1);
}

} // namespace
