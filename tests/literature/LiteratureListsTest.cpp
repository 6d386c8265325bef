// The fill routines read back through memory sinks: keys, texts, order and selection.
#include "LiteratureTestDb.h"

using namespace testing_support;

namespace {

// Fixture whose sources differ in what the fill routines must tell apart: several issues of one
// title, several years without an issue, and publishers that are named, nameless, absent or
// without a row. Each test fills a memory sink and compares what arrived there.
class LiteratureLists : public LiteratureDb {
protected:
    void SetUp() override
    {
        LiteratureDb::SetUp();
        if (IsSkipped())
            return;
        addRow(7, QStringLiteral("Kochverlag"), ClAddress::Publishers);
        // Publisher 8 exists but has an empty name, while 99, used by source 6, has no row at all.
        // Both must be shown like a missing name.
        addRow(8, QStringLiteral(""), ClAddress::Publishers);
        addSource(1, QStringLiteral("Kochen heute"), 7, 1998, QStringLiteral("1"));
        addSource(2, QStringLiteral("Kochen heute"), 7, 1998, QStringLiteral("2"));
        addSource(3, QStringLiteral("Backbuch"), 7, 1997);
        addSource(4, QStringLiteral("Backbuch"), 7, 1999);
        addSource(5, QStringLiteral("Einzelheft"), 0, 2001, QStringLiteral("4"));
        addSource(6, QStringLiteral("Ohne Verlag"), 99, 0);
        addSource(9, QStringLiteral("Namenlos"), 8, 2000);
        // A Null issue number must count as no issue, just like the empty one of source 3.
        exec(QStringLiteral("UPDATE T_LITERATUR SET AusgabeNr=Null WHERE QuelleID=4"));
        addCategory(11, QStringLiteral("Backen"));
        addCategory(12, QStringLiteral("Zeitschriften"));
        exec(QStringLiteral(
            "INSERT INTO T_LITERATUR_Cat_Ndx (ID,CatID,CatPrimary) VALUES (3,11,True)"));
        // Source 4 has 12 as primary category and 11 as a second one, so a filter on 11 finds it
        // only when other than primary links count.
        exec(QStringLiteral(
            "INSERT INTO T_LITERATUR_Cat_Ndx (ID,CatID,CatPrimary) VALUES (4,12,True)"));
        exec(QStringLiteral(
            "INSERT INTO T_LITERATUR_Cat_Ndx (ID,CatID,CatPrimary) VALUES (4,11,False)"));
    }
    // "key|text" of every node in the order added, children indented by their parent's key.
    static QStringList nodes(const fill::MemoryTreeSink &tree)
    {
        QStringList out;
        for (const auto &n : tree.nodes)
            out << (n.parentKey.isEmpty() ? QString() : n.parentKey + QStringLiteral(" > ")) + n.key
                    + u'|' + n.text;
        return out;
    }
};

} // namespace

TEST_P(LiteratureLists, ListItemsAreTitleLines)
{
    // A title line leaves out what is missing: no brackets without a publisher name, no year when
    // it is 0, and a slash only before an issue.
    auto s = source();
    fill::MemoryListSink list;
    qint32 all = 0;
    s->FillLiteraturlist(list, 4, all);
    QStringList texts;
    for (const auto &item : list.items)
        texts << QString::number(item.id) + u'|' + item.text;
    EXPECT_EQ(texts,
        QStringList({"3|Backbuch (Kochverlag), 1997", "4|Backbuch (Kochverlag), 1999",
            "5|Einzelheft, 2001/4", "1|Kochen heute (Kochverlag), 1998/1",
            "2|Kochen heute (Kochverlag), 1998/2", "9|Namenlos, 2000", "6|Ohne Verlag"}));
    // The selection is a position in the list, not an ID: source 4 is the second item, hence 1.
    EXPECT_EQ(list.selected, 1);

    // Publisher 7 has the four sources 1 to 4. The ID -1 matches none of them, so nothing is
    // selected.
    fill::MemoryListSink one;
    qint32 publisher = 7;
    s->FillLiteraturlist(one, -1, publisher);
    EXPECT_EQ(one.items.size(), 4u);
    EXPECT_EQ(one.selected, -1);
}

TEST_P(LiteratureLists, ListIssuesCountInOrder)
{
    // Added out of order on purpose. Sorted as text, "10" and "11" would come before "2"; an issue
    // that is not a number belongs after the numbers.
    const QStringList issues {"10", "2", "Sonderheft", "1", "11"};
    for (int i = 0; i < issues.size(); ++i)
        addSource(20 + i, QStringLiteral("Kochen heute"), 7, 1999, issues[i]);
    const struct {
        const char *what;
        qint32 publisher;
    } cases[] = {{"every source by title", 0}, {"one publisher's sources", 7}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto s = source();
        fill::MemoryListSink list;
        qint32 publisher = c.publisher;
        s->FillLiteraturlist(list, -1, publisher);
        QStringList shown;
        // Source 4 is from 1999 too, but has no issue and so no slash after the year; the filter
        // leaves it out.
        for (const auto &item : list.items)
            if (item.text.contains(QStringLiteral("1999/")))
                shown << item.text.section(u'/', 1);
        EXPECT_EQ(shown, QStringList({"1", "2", "10", "11", "Sonderheft"}));
    }
}

TEST_P(LiteratureLists, SourceTreeGroupsIssuesUnderTheirTitle)
{
    auto s = source();
    fill::MemoryTreeSink tree;
    qint32 selected = 2;
    s->FillLiteraturTree(tree, selected, 0, false, true);
    // Sources of the same title and publisher share a title node that has the key of the first
    // one, here P3 for sources 3 and 4. The children add year and issue to their own key, which
    // keeps P3 and "P3 - 1997" apart. A title with a single source gets no children and shows its
    // year only together with an issue.
    EXPECT_EQ(nodes(tree),
        QStringList({"P3|Backbuch (Kochverlag)", "P3 > P3 - 1997|1997", "P3 > P4 - 1999|1999",
            "P5|Einzelheft, 2001/4", "P1|Kochen heute (Kochverlag)", "P1 > P1 - 1998/1|1998/1",
            "P1 > P2 - 1998/2|1998/2", "P9|Namenlos", "P6|Ohne Verlag"}));
    EXPECT_EQ(tree.selectedKey, "P2 - 1998/2");
    EXPECT_TRUE(tree.node(QStringLiteral("P1"))->sorted);
    // The first row of a group is chosen by its own node, not by the title node.
    fill::MemoryTreeSink headRow;
    qint32 first = 1;
    s->FillLiteraturTree(headRow, first, 0, false, true);
    EXPECT_EQ(headRow.selectedKey, "P1 - 1998/1");

    // Only the root keys are compared. Without issues, sources 1, 2 and 5 drop out. Category 11
    // finds sources 3 and 4, which share root P3; as primary category it finds source 3 alone,
    // under the same key. Category 0 does not filter by category, and a negative one matches
    // nothing.
    const struct {
        const char *what;
        qint32 category;
        bool primaryOnly;
        bool withIssues;
        QStringList roots;
    } cases[] = {
        {"without issues", 0, false, false, {"P3", "P9", "P6"}},
        {"category", 11, false, true, {"P3"}},
        {"primary category", 11, true, true, {"P3"}},
        {"every primary", 0, true, true, {"P3"}},
        {"negative category", -5, false, true, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        fill::MemoryTreeSink t;
        qint32 none = -1;
        s->FillLiteraturTree(t, none, c.category, c.primaryOnly, c.withIssues);
        EXPECT_EQ(t.children(QString()), c.roots);
        EXPECT_TRUE(t.selectedKey.isEmpty());
    }
    fill::MemoryTreeSink single;
    qint32 none = -1;
    // Only source 4 has category 12. With source 3 filtered out there is no group, so it stands
    // under its own key P4.
    s->FillLiteraturTree(single, none, 12, false, true);
    EXPECT_EQ(nodes(single), QStringList({"P4|Backbuch (Kochverlag)"}));
}

TEST_P(LiteratureLists, ContentsTreeShowsRecipesByPage)
{
    addRecipe(500, QStringLiteral("Zopf"), 3, QStringLiteral("123"));
    addRecipe(501, QStringLiteral("Brot"), 3, QStringLiteral("7"));
    addRecipe(502, QStringLiteral("Ohne Seite"), 3, QString());
    addRecipe(503, QStringLiteral("Gelöscht"), 3, QStringLiteral("9"));
    // A recipe marked as deleted must not appear in the tree, though its row still exists.
    exec(QStringLiteral("UPDATE T_REZ_KOPF SET FlagDeleted=1 WHERE ID=503"));
    auto s = source();
    fill::MemoryTreeSink tree;
    qint32 publisher = 7;
    qint32 quelle = 3;
    s->FillLiteraturInhalt(tree, publisher, quelle);
    // The sink keeps the order of adding, so page 123 comes before page 7 here. The sorted flag
    // checked below leaves the order to the tree, where the padded page numbers put 7 before 123.
    // A recipe without a page shows its title only.
    EXPECT_EQ(nodes(tree),
        QStringList({"V7|Kochverlag", "V7 > T3,7|Backbuch", "T3,7 > R500|  123 - Zopf",
            "T3,7 > R501|    7 - Brot", "T3,7 > R502|Ohne Seite"}));
    EXPECT_TRUE(tree.node(QStringLiteral("V7"))->expanded);
    EXPECT_TRUE(tree.node(QStringLiteral("T3,7"))->sorted);

    // Every source in title order: a publisher met again keeps its one node.
    fill::MemoryTreeSink all;
    qint32 anyPublisher = 0;
    qint32 anySource = 0;
    s->FillLiteraturInhalt(all, anyPublisher, anySource);
    // The order follows the first title of each publisher: Backbuch, Einzelheft, Namenlos, Ohne
    // Verlag. "Kochen heute" comes after Einzelheft but goes under the existing V7, which
    // therefore ends up with four children.
    EXPECT_EQ(all.children(QString()), QStringList({"V7", "V0", "V8", "V99"}));
    // Publisher 0 means that none was given and has its own text; a nameless publisher and one
    // without a row share another.
    EXPECT_EQ(all.node(QStringLiteral("V0"))->text, "(undefinierter Verlag)");
    EXPECT_EQ(all.node(QStringLiteral("V8"))->text, "<unspezifiziert>");
    EXPECT_EQ(all.node(QStringLiteral("V99"))->text, "<unspezifiziert>");
    // Year and issue are added only for a source that has an issue; Backbuch of 1997 has none and
    // shows the bare title.
    EXPECT_EQ(all.node(QStringLiteral("T1,7"))->text, "Kochen heute, 1998/1");
    EXPECT_EQ(all.node(QStringLiteral("T3,7"))->text, "Backbuch");
    EXPECT_EQ(all.children(QStringLiteral("V7")).size(), 4);
}

LITERATURE_BACKENDS(LiteratureLists);
