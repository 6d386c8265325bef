// The address lists and trees: keys, texts, kinds, aliases and inactive addresses, read back
// from memory sinks.
#include "AddressTestDb.h"

using namespace testing_support;

namespace {

class AddressTree : public AddressDb {
protected:
    // A small address book:
    //  1 Gemüsehof Sonne (shop, -53111 Bonn) with contact person 2 Berg, Bernd (bit 30)
    //  3 Weingut Rebe (wine producer and shop, D-54290 Trier)
    //  4 Alt, Otto: inactive guest; 5 Gast, Gerda: guest under 1 (whose kind lacks bit 2)
    //  6 alias row of 5 under 3; 7 alias row of 2 at the top level; 8 type 0 (a shop)
    void fixture()
    {
        addRow(1, QStringLiteral("Gemüsehof Sonne"), 1, 0, 0, QStringLiteral("-53111"),
            QStringLiteral("Bonn"));
        addRow(2, QStringLiteral("Berg, Bernd"), 1 << 30, 1);
        addRow(3, QStringLiteral("Weingut Rebe"), 3, 0, 0, QStringLiteral("D-54290"),
            QStringLiteral("Trier"));
        addRow(4, QStringLiteral("Alt, Otto"), -4);
        addRow(5, QStringLiteral("Gast, Gerda"), 4, 1, 0, QString(), QStringLiteral("Köln"));
        addRow(6, QStringLiteral("Gast, Gerda"), 4, 3, 5);
        addRow(7, QStringLiteral("Berg, Bernd"), 1 << 30, 0, 2);
        addRow(8, QStringLiteral("Null-Laden"), 0);
    }
    void groups(fill::MemoryTreeSink &tree, std::initializer_list<int> bits)
    {
        for (int bit : bits)
            tree.addNode(QString(), QStringLiteral("T%1").arg(bit, 2, 10, QLatin1Char('0')),
                QStringLiteral("Gruppe %1").arg(bit));
    }
    static QString dump(const fill::MemoryTreeSink &tree)
    {
        QStringList lines;
        for (const auto &n : tree.nodes)
            lines << n.parentKey + QStringLiteral(" > ") + n.key + QStringLiteral(" | ") + n.text;
        return lines.join(u'\n');
    }
};

} // namespace

TEST_P(AddressTree, KeysAndTextsOfTheAddressWindowTree)
{
    fixture();
    fill::MemoryTreeSink tree;
    groups(tree, {0, 1, 2, 30});
    ClAddress a;
    a.SetDB(*db);
    a.FillAdressTree(-1, tree, true, false);
    EXPECT_EQ(dump(tree),
        QStringLiteral(" > T00 | Gruppe 0\n"
                       " > T01 | Gruppe 1\n"
                       " > T02 | Gruppe 2\n"
                       " > T30 | Gruppe 30\n"
                       "T02 > T02N4 | Alt, Otto\n"
                       "T00 > T00N8 | Null-Laden\n"
                       "T00 > T00N1 | Gemüsehof Sonne, 53111 Bonn\n"
                       "T02 > T02N5 | Gast, Gerda,  Köln\n"
                       "T30 > T30N2 | Berg, Bernd\n"
                       "T00 > T00N3 | Weingut Rebe, D-54290 Trier\n"
                       "T01 > T01N3 | Weingut Rebe, D-54290 Trier"));
    // No node for the alias rows: 6 lies under 3, which has no node in group 2; 7 has no parent.
    EXPECT_FALSE(tree.hasNode(QStringLiteral("T02A6")));
    EXPECT_FALSE(tree.hasNode(QStringLiteral("T30A7")));
    EXPECT_TRUE(tree.node(QStringLiteral("T00N1"))->sorted);

    // Turned names, and an alias under a parent shown in its group.
    fill::MemoryTreeSink turned;
    groups(turned, {1, 2});
    exec(QStringLiteral("UPDATE T_ADRESSE SET AdrType=6 WHERE ID=3"));
    a.FillAdressTree(ClAddress::WineProducers | ClAddress::Guests, turned, false, false);
    const auto *alias = turned.node(QStringLiteral("T02A6"));
    ASSERT_NE(alias, nullptr);
    EXPECT_EQ(alias->parentKey, QStringLiteral("T02N3"));
    EXPECT_EQ(alias->text, QStringLiteral("Gerda Gast [Alias]"));
    EXPECT_TRUE(turned.children(QStringLiteral("T02A6")).isEmpty());
    EXPECT_EQ(turned.node(QStringLiteral("T02N5"))->text, QStringLiteral("Gerda Gast,  Köln"));
    // Without aliases.
    fill::MemoryTreeSink plain;
    groups(plain, {1, 2});
    a.FillAdressTree(6, plain, true, true);
    EXPECT_FALSE(plain.hasNode(QStringLiteral("T02A6")));
}

TEST_P(AddressTree, WithoutGroupNodesTopLevelGoesToTheRoot)
{
    fixture();
    fill::MemoryTreeSink tree;
    ClAddress a;
    a.SetDB(*db);
    a.FillAdressTree(ClAddress::Guests, tree, true, false);
    // The guest picker: 4 at the root; 5's parent has no node, so 5 is not shown.
    EXPECT_EQ(tree.children(QString()), QStringList {QStringLiteral("T02N4")});
    EXPECT_FALSE(tree.hasNode(QStringLiteral("T02N5")));
    // A shop and guest under mask 5 gets a node in both groups.
    exec(QStringLiteral("UPDATE T_ADRESSE SET AdrType=5 WHERE ID=1"));
    fill::MemoryTreeSink both;
    groups(both, {0, 2});
    a.FillAdressTree(5, both, true, false);
    EXPECT_TRUE(both.hasNode(QStringLiteral("T00N1")));
    EXPECT_TRUE(both.hasNode(QStringLiteral("T02N1")));
    EXPECT_EQ(both.node(QStringLiteral("T02N5"))->parentKey, QStringLiteral("T02N1"));
}

TEST_P(AddressTree, SixteenLevelsAreShownAndNoMore)
{
    for (qint32 id = 1; id <= 17; ++id)
        addRow(id, QStringLiteral("Ebene %1").arg(id), 1, id - 1);
    fill::MemoryTreeSink tree;
    groups(tree, {0});
    ClAddress a;
    a.SetDB(*db);
    a.FillAdressTree(1, tree, true, false);
    EXPECT_TRUE(tree.hasNode(QStringLiteral("T00N16")));
    EXPECT_FALSE(tree.hasNode(QStringLiteral("T00N17")));
    // Adding one entry: selected and made visible.
    fill::MemoryTreeSink one;
    groups(one, {0});
    EXPECT_TRUE(
        a.ReloadTreeEntry(1, QStringLiteral("Ebene 1"), {}, {}, 0, 1, 1, one, true, false, false));
    EXPECT_TRUE(
        a.ReloadTreeEntry(2, QStringLiteral("Ebene 2"), {}, {}, 1, 1, 1, one, true, false, true));
    EXPECT_EQ(one.selectedKey, QStringLiteral("T00N2"));
    EXPECT_TRUE(one.node(QStringLiteral("T00N1"))->expanded);
    EXPECT_FALSE(a.ReloadTreeEntry(
        2, QStringLiteral("Ebene 2"), {}, {}, 1, 1, 1, one, true, false, true)); // key exists
    EXPECT_FALSE(a.ReloadTreeEntry(
        9, QStringLiteral("Gast"), {}, {}, 0, 4, 1, one, true, false, false)); // other kind
}

TEST_P(AddressTree, ComboListsLeaveOutAliasesAndInactiveAddresses)
{
    fixture();
    ClAddress a;
    a.SetDB(*db);
    fill::MemoryListSink box;
    a.FillAdresslist(-1, box, 2, true, true, false, true);
    QStringList texts;
    QList<qint32> ids;
    for (const auto &item : box.items) {
        texts << item.text;
        ids << item.id;
    }
    EXPECT_EQ(texts,
        (QStringList {QStringLiteral("** keine Unterordnung **"), QStringLiteral("Berg, Bernd"),
            QStringLiteral("Gast, Gerda, Köln"), QStringLiteral("Gemüsehof Sonne, 53111 Bonn"),
            QStringLiteral("Null-Laden"), QStringLiteral("Weingut Rebe, D-54290 Trier")}));
    EXPECT_EQ(ids, (QList<qint32> {0, 2, 5, 1, 8, 3}));
    EXPECT_EQ(box.selected, 1);

    // Mask 0 means shops; -1 keeps the selection; the empty entry; turned names.
    box.selected = 5; // Weingut Rebe
    a.FillAdresslist(0, box, -1, false, true, true, false);
    ASSERT_EQ(box.count(), 4);
    EXPECT_EQ(box.items[0].text, QString());
    EXPECT_EQ(box.items[1].text, QStringLiteral("Gemüsehof Sonne, 53111 Bonn"));
    EXPECT_EQ(box.items[3].id, 3);
    EXPECT_EQ(box.selected, 3);
    a.FillAdresslist(ClAddress::Guests, box, 5, false, true, false, false);
    ASSERT_EQ(box.count(), 1);
    EXPECT_EQ(box.items[0].text, QStringLiteral("Gerda Gast, Köln"));
    EXPECT_EQ(box.selected, 0);
}

ADDRESS_BACKENDS(AddressTree);
