#include "search/SearchTestDb.h"

#include "common/FillSink.h"
#include "common/TextHelpers.h"

using search::RecipeSearch;
using search::ResultList;
using search::ResultRow;
using Step = search::RecipeSearch::Step;

namespace {

QStringList keys(const ResultList &items)
{
    QStringList out;
    for (const auto &item : items.items())
        out.append(item.key);
    return out;
}

} // namespace

class SearchResultTest : public SearchDb {
protected:
    qint32 find(RecipeSearch &s, const char *definition, qint32 sortMode = 0)
    {
        bool noCriteria = false;
        return s.FindFirst(QString::fromUtf8(definition), 0, sortMode, noCriteria);
    }
};

TEST_F(SearchResultTest, IterationOverAListAndACursor)
{
    RecipeSearch s(*db);
    ASSERT_EQ(find(s, "5,0,2,10,2,30,2001,0"), 4);
    ResultRow row;
    QList<qint32> ids;
    while (s.FindNext(row) == Step::FromList)
        ids.append(row.id);
    EXPECT_EQ(ids, (QList<qint32> {8, 1, 4, 3}));
    EXPECT_EQ(s.FindNext(row), Step::End);
    EXPECT_TRUE(s.FindFirstAgain());
    EXPECT_EQ(s.FindResultList(), QStringLiteral("8,1,4,3"));
    ASSERT_EQ(s.FindNext(row), Step::FromList);
    EXPECT_EQ(row.id, 8);
    EXPECT_EQ(s.FindResultList(), QStringLiteral("1,4,3"));

    // A listing leaves the list empty: FindFirst stands on the first row, FindNext goes on
    // from the second.
    ASSERT_EQ(find(s, "5,2"), 3);
    EXPECT_EQ(s.LastPath(), RecipeSearch::Path::Listing);
    ASSERT_TRUE(s.CurrentRow());
    EXPECT_EQ(s.CurrentRow()->id, 8);
    ASSERT_EQ(s.FindNext(row), Step::FromCursor);
    EXPECT_EQ(row.id, 2);
    EXPECT_EQ(row.title, QStringLiteral("Apfelstrudel"));
    ASSERT_EQ(s.FindNext(row), Step::FromCursor);
    EXPECT_EQ(row.id, 3);
    EXPECT_EQ(s.FindNext(row), Step::End);
    s.FindFirstAgain();
    EXPECT_EQ(s.CurrentRow()->id, 8);

    // The children of a recipe, by title.
    ASSERT_TRUE(s.HasChilds(3));
    EXPECT_EQ(s.CurrentRow()->id, 4);
    EXPECT_EQ(s.CurrentRow()->parent, 3);
    EXPECT_EQ(s.FindNext(row), Step::End);
    EXPECT_FALSE(s.HasChilds(4));

    RecipeSearch fresh(*db);
    EXPECT_EQ(fresh.FindNext(row), Step::End);
}

TEST_F(SearchResultTest, ResultListHoldsEachRecipeOnce)
{
    RecipeSearch s(*db);
    ResultList list;
    EXPECT_FALSE(s.FindFillList(list, true, false));

    ASSERT_EQ(find(s, "5,0,1005"), 2);
    ASSERT_TRUE(s.FindFillList(list, true, false));
    ASSERT_EQ(keys(list), (QStringList {QStringLiteral("R1"), QStringLiteral("R3")}));
    EXPECT_EQ(list.items()[0].text, QStringLiteral("Apfelkuchen"));
    EXPECT_EQ(list.items()[0].subItems, (QStringList {QString(), QStringLiteral("*")}));

    // Attachments of another kind, or of another owner with the same number, are no picture.
    ASSERT_EQ(find(s, "5,0,1,\"schlafrock suppe\",1003"), 2);
    list.selectedKey = QStringLiteral("R5");
    ASSERT_TRUE(s.FindFillList(list, true, true));
    EXPECT_EQ(keys(list), (QStringList {QStringLiteral("R8"), QStringLiteral("R5")}));
    EXPECT_EQ(list.selectedKey, QStringLiteral("R5"));
    for (const auto &item : list.items())
        EXPECT_EQ(item.subItems, (QStringList {QString(), QString()})) << qPrintable(item.key);

    ASSERT_EQ(find(s, "5,0,1,\"grütze\""), 2);
    list.selectedKey = QStringLiteral("R5");
    ASSERT_TRUE(s.FindFillList(list, true, true));
    EXPECT_EQ(keys(list), (QStringList {QStringLiteral("R4"), QStringLiteral("R3")}));
    EXPECT_EQ(list.items()[0].subItems, (QStringList {QStringLiteral(">"), QString()}));
    EXPECT_TRUE(list.selectedKey.isEmpty());
    // The list stays with the search; by last change puts recipe 3 first.
    ASSERT_TRUE(s.FindFillList(list, false, false));
    EXPECT_EQ(keys(list), (QStringList {QStringLiteral("R3"), QStringLiteral("R4")}));
}

TEST(ResultListTest, KeysStayUniqueAcrossBothWaysOfAdding)
{
    auto item = [](const char *key, const char *text) {
        return search::ResultListItem {QString::fromUtf8(key), QString::fromUtf8(text), {}};
    };
    ResultList list;
    list.addUnique(item("R1", "Apfelkuchen"));
    list.addUnique(item("R2", "Birnen"));
    // Items added without a look-up are found, and their keys refuse a second item.
    EXPECT_TRUE(list.contains(QStringLiteral("R2")));
    EXPECT_FALSE(list.add(item("R1", "doppelt")));
    EXPECT_TRUE(list.add(item("R3", "Kirschen")));
    list.addUnique(item("R4", "Pflaumen"));
    ASSERT_NE(list.find(QStringLiteral("R4")), nullptr);
    EXPECT_EQ(list.find(QStringLiteral("R4"))->text, QStringLiteral("Pflaumen"));
    EXPECT_EQ(list.find(QStringLiteral("R1"))->text, QStringLiteral("Apfelkuchen"));
    EXPECT_EQ(keys(list),
        (QStringList {QStringLiteral("R1"), QStringLiteral("R2"), QStringLiteral("R3"),
            QStringLiteral("R4")}));

    const std::vector<search::ResultListItem> taken = list.takeItems();
    EXPECT_EQ(taken.size(), 4u);
    EXPECT_EQ(list.size(), 0);
    EXPECT_FALSE(list.contains(QStringLiteral("R1")));
    EXPECT_TRUE(list.add(item("R1", "wieder")));
}

// Keys kept as ids give back their text, and only their usual form is one: any other text stays
// a key of its own, found by the same text.
TEST(ResultListTest, KeysKeptAsIdsReadAsTheirText)
{
    using search::ResultKey;
    for (const char *text :
        {"R1", "R2147483647", "R0", "R012", "R-3", "R2147483648", "R", "X5", "r7", "R12a", ""}) {
        SCOPED_TRACE(text);
        const ResultKey key(QString::fromUtf8(text));
        EXPECT_EQ(key.toString(), QString::fromUtf8(text));
        EXPECT_EQ(key, ResultKey(key.toString()));
        EXPECT_EQ(key.isEmpty(), *text == 0);
    }
    EXPECT_EQ(ResultKey(QStringLiteral("R42")), ResultKey::ofRecipe(42));
    EXPECT_EQ(ResultKey::ofRecipe(42).recipeId(), 42);
    EXPECT_EQ(ResultKey::ofRecipe(-4).toString(), QStringLiteral("R-4"));
    EXPECT_FALSE(ResultKey(QStringLiteral("R042")) == ResultKey::ofRecipe(42));

    ResultList list;
    list.addUnique({ResultKey::ofRecipe(7), QStringLiteral("Apfel"), {}});
    list.addUnique({QStringLiteral("R07"), QStringLiteral("Birne"), {}});
    EXPECT_EQ(list.find(QStringLiteral("R7"))->text, QStringLiteral("Apfel"));
    EXPECT_EQ(list.find(QStringLiteral("R07"))->text, QStringLiteral("Birne"));
    EXPECT_FALSE(list.add({QStringLiteral("R7"), QString(), {}}));
}

TEST_F(SearchResultTest, IdListsOfAnyLengthAndImportTimes)
{
    RecipeSearch s(*db);
    QStringList ids;
    for (int i = 1; i <= 9000; ++i)
        ids.append(QString::number(i));
    const QString longList = ids.join(u',');
    ASSERT_GT(longList.size(), 32767);
    ASSERT_TRUE(s.FindIDList(longList, 0));
    ResultList list;
    ASSERT_TRUE(s.FindFillList(list, true, false));
    EXPECT_EQ(list.size(), 10); // templates and deleted recipes of a given list included
    EXPECT_TRUE(s.FindResultList().isEmpty());

    EXPECT_FALSE(s.FindIDList(QStringLiteral("1,2) OR (1=1"), 0));
    EXPECT_FALSE(s.HasCursor());
    EXPECT_FALSE(s.FindIDList(QStringLiteral("99"), 0));

    const QDateTime imported(QDate(2024, 3, 5), QTime(14, 7, 9));
    ASSERT_TRUE(s.FindImportDate(imported, 0));
    EXPECT_EQ(s.CurrentRow()->id, 2);
    EXPECT_FALSE(s.FindImportDate(imported.addSecs(1), 0));

    fill::MemoryListSink combo;
    combo.addItem(QStringLiteral("alt"), 1);
    ASSERT_TRUE(s.FillImportdate(combo));
    EXPECT_FALSE(s.HasCursor());
    // Two recipes share the newest time; hand-entered recipes are left out.
    ASSERT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.items[0].text, ShortDateText(QDate(2024, 3, 5)) + QStringLiteral(" 14:07:09"));
    EXPECT_EQ(combo.items[0].id, QDate(1899, 12, 30).daysTo(QDate(2024, 3, 6)));
    EXPECT_EQ(combo.items[1].text, ShortDateText(QDate(2023, 1, 2)));
    EXPECT_EQ(combo.items[1].id, QDate(1899, 12, 30).daysTo(QDate(2023, 1, 2)));
    EXPECT_EQ(search::ImportTimeText(imported), combo.items[0].text);
}

TEST_F(SearchResultTest, FlatTreeOfAResult)
{
    RecipeSearch s(*db);
    ASSERT_TRUE(s.FindIDList(QStringLiteral("1,3,4"), 1));
    fill::MemoryTreeSink tree;
    ASSERT_TRUE(s.FindFillTree(tree));
    ASSERT_EQ(tree.children(QString()), (QStringList {QStringLiteral("R3"), QStringLiteral("R1")}));
    EXPECT_EQ(tree.children(QStringLiteral("R3")), QStringList {QStringLiteral("R4")});
    EXPECT_EQ(tree.node(QStringLiteral("R3"))->text, QStringLiteral("Rote Grütze [*]"));
    EXPECT_EQ(tree.node(QStringLiteral("R1"))->text, QStringLiteral("Apfelkuchen [*]"));
}

TEST_F(SearchResultTest, FamilyTrees)
{
    recipe(20, QStringLiteral("Oma-Torte"));
    recipe(21, QStringLiteral("Oma-Torte leicht"), QStringLiteral("RezParent=20"));
    recipe(22, QStringLiteral("Oma-Torte vegan"), QStringLiteral("RezParent=20"));
    recipe(23, QStringLiteral("Oma-Torte vegan mini"), QStringLiteral("RezParent=22"));
    recipe(30, QStringLiteral("Waise"), QStringLiteral("RezParent=99"));
    recipe(31, QStringLiteral("Enkel der Waise"), QStringLiteral("RezParent=30"));
    recipe(40, QStringLiteral("Henne"), QStringLiteral("RezParent=41"));
    recipe(41, QStringLiteral("Ei"), QStringLiteral("RezParent=40"));
    recipe(50, QStringLiteral("Selbst"), QStringLiteral("RezParent=50"));

    struct Case {
        qint32 recipeId, ownId, ownParent;
        QStringList nodes; // key:parentKey
        const char *selected;
    };
    const Case cases[] = {
        {0, 23, 22, {"R20:", "R21:R20", "R22:R20", "R23:R22"}, "R23"},
        {22, 23, 22, {"R22:", "R23:R22"}, "R23"},
        // An unsaved move within the family: shown at the new place only.
        {0, 23, 21, {"R20:", "R21:R20", "R23:R21", "R22:R20"}, "R23"},
        {0, 20, 0, {"R20:", "R21:R20", "R22:R20", "R23:R22"}, "R20"},
        {0, 31, 30, {"R99:", "R30:R99", "R31:R30"}, "R31"},
        {0, 30, 99, {"R99:", "R30:R99", "R31:R30"}, "R30"},
        {0, 40, 41, {"R41:", "R40:R41"}, "R40"},
        {0, 50, 50, {"R50:"}, "R50"},
    };
    RecipeSearch s(*db);
    for (const Case &c : cases) {
        fill::MemoryTreeSink tree;
        QString selected;
        ASSERT_TRUE(s.FindParentTree(tree, c.recipeId, c.ownId, c.ownParent, &selected)) << c.ownId;
        QStringList nodes;
        for (const auto &node : tree.nodes) {
            nodes.append(node.key + u':' + node.parentKey);
            EXPECT_TRUE(node.expanded);
        }
        EXPECT_EQ(nodes, c.nodes) << c.ownId;
        EXPECT_EQ(selected, QString::fromUtf8(c.selected)) << c.ownId;
    }
    fill::MemoryTreeSink tree;
    s.FindParentTree(tree, 0, 31, 30);
    EXPECT_EQ(tree.node(QStringLiteral("R99"))->text, QStringLiteral("Unbekanntes Rezept #99"));
    EXPECT_FALSE(s.FindParentTree(tree, 0, 0, 0));
}

TEST_F(SearchResultTest, ChildrenAreListedOnceWithTheirOwnPictures)
{
    // 1 has two pictures; 5 shares its number with another owner's attachment; 8 has an
    // attachment of another kind only.
    recipe(60, QStringLiteral("Grundrezept"));
    sql(QStringLiteral("UPDATE T_REZ_KOPF SET RezParent=60 WHERE ID IN (1,5,8)"));
    RecipeSearch s(*db);
    ASSERT_TRUE(s.HasChilds(60));
    QMap<qint32, bool> children;
    auto take = [&](const ResultRow &r) {
        EXPECT_FALSE(children.contains(r.id)) << "child " << r.id << " listed twice";
        children.insert(r.id, r.picture);
    };
    ASSERT_TRUE(s.CurrentRow());
    take(*s.CurrentRow());
    ResultRow row;
    while (s.FindNext(row) != Step::End)
        take(row);
    EXPECT_EQ(children, (QMap<qint32, bool> {{1, true}, {5, false}, {8, false}}));
}
