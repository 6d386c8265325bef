// The area trees and the entries loaded under a level: levels under the root or as roots, wine
// order, food groups, the whole level code when loading entries, one node per entry, additives
// with their E number, foods by group, recipe letters of a category.
#include "lexicon/LexTrees.h"
#include "LexiconTestDb.h"
#include "common/FillSink.h"
#include "lexicon/LexNodeKey.h"

using namespace lexicon;
using testing_support::LexiconDbFixture;

namespace {

class LexTrees : public LexiconDbFixture {
protected:
    fill::MemoryTreeSink tree;
};

TEST_P(LexTrees, LevelsHangUnderTheirParents)
{
    level(0, QStringLiteral("A"), QStringLiteral("Allgemein"));
    level(0, QStringLiteral("AB"), QStringLiteral("Unterstufe"));
    level(6, QStringLiteral("B"), QStringLiteral("Rotwein"));
    level(6, QStringLiteral("A"), QStringLiteral("Weißwein"));
    // Without the root the top level is a root; with underRoot it needs the root.
    LexFillAreaTree(*db, tree, 0, false);
    EXPECT_EQ(tree.children(QString()), QStringList {"T0A"});
    EXPECT_EQ(tree.children(QStringLiteral("T0A")), QStringList {"T0AB"});
    EXPECT_TRUE(tree.node(QStringLiteral("T0A"))->sorted);
    tree.clear();
    LexFillAreaTree(*db, tree, 0, true);
    EXPECT_EQ(tree.nodes.size(), 0u);
    tree.addNode(QString(), QStringLiteral("T6"), GetLexAreaName(6));
    LexFillAreaTree(*db, tree, 6, true);
    // Wine levels are not sorted (the table's order); the others come in code order.
    EXPECT_FALSE(tree.node(QStringLiteral("T6A"))->sorted);
    EXPECT_EQ(tree.text(QStringLiteral("T6B")), QStringLiteral("Rotwein"));
}

TEST_P(LexTrees, FoodGroupsFromAToZ)
{
    for (const char *code : {"B", "Z", "ZA", "1"})
        exec(QStringLiteral("INSERT INTO T_BLS_TREE (BLSKEY,BLSDesc) VALUES ('%1','Gruppe %1')")
                 .arg(QString::fromLatin1(code)));
    LexFillAreaTree(*db, tree, 3, false);
    EXPECT_EQ(tree.children(QString()), (QStringList {"T3B", "T3Z"}));
    food(1, "B123456", QStringLiteral("Brötchen"));
    food(2, "C100000", QStringLiteral("Getreide"));
    LexExpandNode(*db, tree, QStringLiteral("T3B"));
    EXPECT_EQ(tree.children(QStringLiteral("T3B")),
        QStringList {LexNodeKey::Food(QStringLiteral("T3B"), QStringLiteral("B123456"))});
    EXPECT_TRUE(tree.node(QStringLiteral("T3B"))->expanded);
}

TEST_P(LexTrees, EntriesOfTheWholeLevelCodeOncePerEntry)
{
    level(0, QStringLiteral("ABCDE"), QStringLiteral("Fünf"));
    level(0, QStringLiteral("ABCDEF"), QStringLiteral("Sechs"));
    name(1, 0, QStringLiteral("Auf Stufe fünf"), QStringLiteral("ABCDE"));
    name(2, 0, QStringLiteral("Tomate"), QStringLiteral("ABCDEF"), 4);
    name(2, 0, QStringLiteral("Tomate (de)"), QStringLiteral("ABCDEF"), 1);
    name(2, 0, QStringLiteral("Tomate (fr)"), QStringLiteral("ABCDEF"), 6);
    name(3, 0, QStringLiteral("-ABCDEF"), QStringLiteral("ABCDEF")); // the level's explanation
    name(5, 5, QStringLiteral("Andere Fläche"), QStringLiteral("ABCDEF"));
    tree.addNode(QString(), QStringLiteral("T0ABCDEF"), QStringLiteral("Sechs"));
    LexExpandNode(*db, tree, QStringLiteral("T0ABCDEF"));
    // The six-character level shows its own entry only, once, in the preferred language.
    const QString tomato
        = LexNodeKey::Entry(QStringLiteral("T0ABCDEF"), 2, QStringLiteral("Tomate (de)"));
    EXPECT_EQ(tree.children(QStringLiteral("T0ABCDEF")), QStringList {tomato});
    EXPECT_EQ(tree.text(tomato), QStringLiteral("Tomate (de)"));
    // An entry node loads nothing.
    LexExpandNode(*db, tree, tomato);
    EXPECT_EQ(tree.childCount(tomato), 0);
}

TEST_P(LexTrees, AdditivesShowTheirENumber)
{
    name(7, 1, QStringLiteral("Ascorbinsäure"), QStringLiteral("3"));
    name(7, 1, QStringLiteral("E300"), QStringLiteral("3"), 0);
    additive(7, QStringLiteral("E300"), QStringLiteral("3"));
    tree.addNode(QString(), QStringLiteral("T13"), QStringLiteral("Antioxidationsmittel"));
    LexExpandNode(*db, tree, QStringLiteral("T13"));
    const QString key
        = LexNodeKey::Entry(QStringLiteral("T13"), 7, QStringLiteral("Ascorbinsäure"));
    ASSERT_TRUE(tree.hasNode(key));
    EXPECT_EQ(tree.text(key), QStringLiteral("Ascorbinsäure [E300]"));
    EXPECT_EQ(tree.childCount(QStringLiteral("T13")), 2);
}

TEST_P(LexTrees, RecipesByCategoryLetter)
{
    exec(QStringLiteral("INSERT INTO T_CAT (ID,CatNameD,LaenderCode,CatType,CatParent) VALUES "
                        "(12345678,'Suppen',0,4,0)"));
    exec(QStringLiteral("INSERT INTO T_REZ_KOPF (ID,RezTitle,FlagDeleted,Template) VALUES "
                        "(345,'Apfelsuppe',0,0)"));
    exec(QStringLiteral("INSERT INTO T_REZ_KOPF (ID,RezTitle,FlagDeleted,Template) VALUES "
                        "(346,'Birnensuppe',0,0)"));
    exec(
        QStringLiteral("INSERT INTO T_REZ_CAT_NDX (ID,CatID,CatPrimary) VALUES (345,12345678,-1)"));
    exec(
        QStringLiteral("INSERT INTO T_REZ_CAT_NDX (ID,CatID,CatPrimary) VALUES (346,12345678,-1)"));
    tree.addNode(QString(), QStringLiteral("T4"), GetLexAreaName(4));
    LexFillAreaTree(*db, tree, 4, true);
    const QString category = QStringLiteral("T412345678");
    ASSERT_TRUE(tree.hasNode(category));
    EXPECT_EQ(tree.childCount(category), 27);
    // The letter node of an 8-digit category: its whole id is read back.
    const QString letterA = LexNodeKey::CategoryLetter(12345678, u'A');
    LexExpandNode(*db, tree, letterA);
    EXPECT_EQ(tree.children(letterA), QStringList {LexNodeKey::Recipe(letterA, 345)});
    const QString all = LexNodeKey::CategoryLetter(12345678, u'*');
    LexExpandNode(*db, tree, all);
    EXPECT_EQ(tree.childCount(all), 2);
}

INSTANTIATE_TEST_SUITE_P(Backends, LexTrees, ::testing::Values("File", "Server"));

} // namespace
