// Loading, saving and deleting addresses with their alias rows and supplier products, the id
// rules, loops in the parent and alias chains, and the look-ups.
#include "AddressTestDb.h"

using namespace testing_support;

namespace {

// Builds fully filled addresses and counts rows directly in the tables, so the tests can compare
// what an object says with what was stored.
class AddressStorage : public AddressDb {
protected:
    // An address with every field, two aliases and two supplier products (not saved).
    void fill(ClAddress &a, qint32 aliasParent1, qint32 aliasParent2)
    {
        a.SetDB(*db);
        a.setNameClassic(QStringLiteral("Großmann, Jürgen"));
        a.setStatus(ClAddress::Shops | ClAddress::WineProducers);
        // Kept together with two kinds on purpose: the inactive state shows in the sign of the
        // stored mask.
        a.setIsInactive(true);
        a.setAddress(QStringLiteral("Weinbergweg 3\r\nHinterhaus"));
        // The dash without a country has to survive storage, although Plz() leaves it out.
        a.setPlz(QStringLiteral("-54290"));
        a.setCity(QStringLiteral("Trier"));
        a.setTelefon(QStringLiteral("0651 1234"));
        a.setTelefax(QStringLiteral("0651 1235"));
        a.setEmail(QStringLiteral("info@grossmann.example"));
        a.setWebSite(QStringLiteral("https://grossmann.example"));
        a.setNotices(QStringLiteral("Liefert nur dienstags \"frei Haus\"."));
        a.setAnsprechpartner1(QStringLiteral("Frau Özdemir"));
        a.setAnsprechpartner2(QStringLiteral("Herr Weiß"));
        a.setKundennummer(QStringLiteral("K-0815"));
        a.setMinBestellwert(Currency::fromRaw(1234567)); // 123.4567
        a.setWaehrung(QStringLiteral("EUR"));
        a.setStoreLocations(QStringLiteral("GBAC"));
        a.AddAlias(aliasParent1);
        a.AddAlias(aliasParent2);
        SpezRecord p;
        p.Name = QStringLiteral("Riesling Spätlese");
        // The reload test expects the code F110100 for this food; the second product has food 0
        // and must come back without a code.
        p.FoodID = 40;
        p.Type = 3;
        p.Unit.ID = 5;
        p.Menge = Currency::fromRaw(7500);
        p.Preis = Currency::fromRaw(129900);
        // Lower case here and the six-letter "Dollar" below show what saving makes of a currency
        // text.
        p.Waehrung = QStringLiteral("eur");
        p.Bemerkung = QStringLiteral("Jahrgang 2019");
        a.SetSpez(1, p);
        p.Name = QStringLiteral("Traubensaft");
        p.FoodID = 0;
        p.Type = 0;
        p.Unit.ID = 3;
        p.Waehrung = QStringLiteral("Dollar");
        a.SetSpez(2, p);
    }
    // The condition is put into the SQL as it stands, so it has to be valid SQL; left empty, it
    // counts the whole table.
    qint64 count(const QString &table, const QString &where = QString())
    {
        return intOf(QStringLiteral("SELECT COUNT(*) FROM ") + table
            + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where));
    }
};

} // namespace

TEST_P(AddressStorage, EveryFieldComesBackAfterAReload)
{
    const qint32 p1 = saveNew(QStringLiteral("Winzerverband"), ClAddress::WineProducers);
    const qint32 p2 = saveNew(QStringLiteral("Markt Trier"), ClAddress::Shops);
    ClAddress a;
    // The later id goes first, so the alias list proves that it keeps the order of adding and is
    // not sorted by id.
    fill(a, p2, p1);
    ASSERT_TRUE(a.Save()) << a.LastError().toStdString();
    EXPECT_FALSE(a.IsChanged());
    EXPECT_FALSE(a.IsNew());
    ASSERT_GT(a.id(), 0);
    // Shops and wine producers give the mask 3, and the inactive address stores it negated.
    // Reading turns -3 back into Status 3 with IsInactive set.
    EXPECT_EQ(
        textOf(QStringLiteral("SELECT AdrType FROM T_ADRESSE WHERE ID=%1").arg(a.id())), "-3");

    // A second object does the reading, so each value comes from the table and not from the memory
    // of a.
    ClAddress b;
    b.SetDB(*db);
    ASSERT_TRUE(b.GetID(a.id()));
    EXPECT_EQ(b.NameFamily(), QStringLiteral("Großmann"));
    EXPECT_EQ(b.NameGiven(), QStringLiteral("Jürgen"));
    EXPECT_EQ(b.Status(), 3);
    EXPECT_TRUE(b.IsInactive());
    EXPECT_EQ(b.Address(), QStringLiteral("Weinbergweg 3\r\nHinterhaus"));
    EXPECT_EQ(b.Plz(), QStringLiteral("54290"));
    // The list name shows the postal code with its dash, unlike Plz() just above.
    EXPECT_EQ(b.ListenName(false), QStringLiteral("Großmann, Jürgen, -54290 Trier"));
    EXPECT_EQ(b.ListenName(true), QStringLiteral("Jürgen Großmann, -54290 Trier"));
    EXPECT_EQ(b.Telefon(), QStringLiteral("0651 1234"));
    EXPECT_EQ(b.Telefax(), QStringLiteral("0651 1235"));
    EXPECT_EQ(b.email(), QStringLiteral("info@grossmann.example"));
    EXPECT_EQ(b.WebSite(), QStringLiteral("https://grossmann.example"));
    EXPECT_EQ(b.Notices(), QStringLiteral("Liefert nur dienstags \"frei Haus\"."));
    EXPECT_EQ(b.Ansprechpartner1(), QStringLiteral("Frau Özdemir"));
    EXPECT_EQ(b.Ansprechpartner2(), QStringLiteral("Herr Weiß"));
    EXPECT_EQ(b.Kundennummer(), QStringLiteral("K-0815"));
    EXPECT_EQ(b.MinBestellwert().raw(), 1234567);
    EXPECT_EQ(b.Waehrung(), QStringLiteral("EUR"));
    EXPECT_EQ(b.StoreLocations(), QStringLiteral("GBAC"));
    EXPECT_EQ(b.AliasList(), QStringLiteral("%1,%2").arg(p2).arg(p1));
    // The fingerprint belongs to the stored address and is not made anew on loading.
    EXPECT_EQ(b.Fingerprint().FP2(), a.Fingerprint().FP2());
    ASSERT_EQ(b.GetSpezCount(), 2);
    const SpezRecord r1 = b.GetSpez(1);
    // Save also wrote the new product ids back into a, so both objects agree.
    EXPECT_EQ(r1.ID, a.GetSpez(1).ID);
    EXPECT_GT(r1.ID, 0);
    EXPECT_EQ(r1.Name, QStringLiteral("Riesling Spätlese"));
    EXPECT_EQ(r1.BLSCode, QStringLiteral("F110100"));
    EXPECT_EQ(r1.FoodID, 40);
    EXPECT_EQ(r1.Type, 3);
    EXPECT_EQ(r1.Unit.ID, 5);
    EXPECT_EQ(r1.Unit.UnitNameD, QStringLiteral("Liter"));
    EXPECT_EQ(r1.Menge.raw(), 7500);
    EXPECT_EQ(r1.Preis.raw(), 129900);
    EXPECT_EQ(r1.Waehrung, QStringLiteral("EUR")); // stored upper-cased
    EXPECT_EQ(r1.Bemerkung, QStringLiteral("Jahrgang 2019"));
    EXPECT_EQ(r1.Supplier, a.id());
    const SpezRecord r2 = b.GetSpez(2);
    EXPECT_EQ(r2.Name, QStringLiteral("Traubensaft"));
    EXPECT_EQ(r2.Waehrung, QStringLiteral("DOL")); // cut to three characters
    EXPECT_EQ(r2.Unit.UnitNameD, QStringLiteral("Kilogramm"));
    EXPECT_EQ(r2.BLSCode, QString());

    // The alias rows carry the address's positive mask and name.
    EXPECT_EQ(listOf(QStringLiteral("SELECT AdrType FROM T_ADRESSE WHERE AliasID=%1").arg(a.id())),
        QStringLiteral("3,3"));
    // Loading an alias row's id loads the real address.
    const qint64 aliasRow
        = intOf(QStringLiteral("SELECT MIN(ID) FROM T_ADRESSE WHERE AliasID=%1").arg(a.id()));
    ClAddress c;
    c.SetDB(*db);
    // Callers may pass the id of an alias row, but must then use id() of the loaded object, which
    // is the real address.
    ASSERT_TRUE(c.GetID(qint32(aliasRow)));
    EXPECT_EQ(c.id(), a.id());
}

TEST_P(AddressStorage, EmptyStreetIsStoredAsOneBlankAndFirstAddressIsStandard)
{
    const qint32 id = saveNew(QStringLiteral("Erster"), ClAddress::Guests);
    // The first id in an empty table is 1, and that first address is marked as the standard one.
    EXPECT_EQ(id, 1);
    EXPECT_EQ(intOf(QStringLiteral("SELECT StdAdresse FROM T_ADRESSE WHERE ID=1")), 1);
    ClAddress a;
    a.SetDB(*db);
    ASSERT_TRUE(a.GetID(id));
    // saveNew set no street, and the blank is not removed on reading; a test for an empty street
    // has to allow for it.
    EXPECT_EQ(a.Address(), QStringLiteral(" "));
    // A failed load returns false without clearing the object, so the result must be checked
    // before the values are used.
    EXPECT_FALSE(a.GetID(4711)); // no row: the loaded values stay
    EXPECT_EQ(a.id(), 1);
}

// Setting the order on a loaded shop that had none must count as a change, or Save would have
// nothing to write.
TEST_P(AddressStorage, FirstProductOrderOfAShopIsSaved)
{
    const qint32 id = saveNew(QStringLiteral("Bioladen"), ClAddress::Shops);
    ClAddress a;
    a.SetDB(*db);
    ASSERT_TRUE(a.GetID(id));
    a.setStoreLocations(QStringLiteral("BCA"));
    ASSERT_TRUE(a.Save());
    ClAddress b;
    b.SetDB(*db);
    ASSERT_TRUE(b.GetID(id));
    EXPECT_EQ(b.StoreLocations(), QStringLiteral("BCA"));
}

TEST_P(AddressStorage, ReleasingAChangedAddressWritesNothing)
{
    const qint32 id = saveNew(QStringLiteral("Bleibt"), ClAddress::Shops);
    {
        // Both objects end with this block while they hold unsaved changes, one on a stored
        // address and one on a new one. Writing is left to an explicit Save.
        ClAddress a;
        a.SetDB(*db);
        ASSERT_TRUE(a.GetID(id));
        a.setNameClassic(QStringLiteral("Geändert"));
        ClAddress fresh;
        fresh.SetDB(*db);
        fresh.setNameClassic(QStringLiteral("Nie gespeichert"));
    }
    EXPECT_EQ(
        listOf(QStringLiteral("SELECT Name FROM T_ADRESSE ORDER BY ID")), QStringLiteral("Bleibt"));
}

// Address rows and alias rows share the ids of T_ADRESSE. The test uses up 2, 3 and 4, deletes
// their rows and checks that the next address does not get one of them again.
TEST_P(AddressStorage, IdsAreNeverHandedOutTwice)
{
    const qint32 a = saveNew(QStringLiteral("A"), 1);
    qint32 b = 0;
    qint32 product = 0;
    {
        ClAddress x;
        x.SetDB(*db);
        x.setNameClassic(QStringLiteral("B"));
        SpezRecord p;
        p.Name = QStringLiteral("Salz");
        x.SetSpez(1, p);
        x.AddAlias(a);
        ASSERT_TRUE(x.Save());
        b = x.id();
        product = x.GetSpez(1).ID;
        EXPECT_EQ(b, 2);
        // The address took 2, so its alias row gets 3.
        EXPECT_EQ(intOf(QStringLiteral("SELECT ID FROM T_ADRESSE WHERE AliasID=2")), 3);
        // Saving again replaces the alias row by one with a new id.
        x.setCity(QStringLiteral("Bonn"));
        ASSERT_TRUE(x.Save());
        EXPECT_EQ(intOf(QStringLiteral("SELECT ID FROM T_ADRESSE WHERE AliasID=2")), 4);
        x.RemoveAlias(a);
        ASSERT_TRUE(x.Save());
        ASSERT_TRUE(x.Delete());
    }
    // Only address 1 is left. An id taken from the highest existing row would now be 2, which is
    // what the check below rules out.
    EXPECT_EQ(count(QStringLiteral("T_ADRESSE")), 1);
    EXPECT_EQ(count(QStringLiteral("T_LIEFERUNG")), 0);
    ClAddress y;
    y.SetDB(*db);
    y.setNameClassic(QStringLiteral("C"));
    SpezRecord p;
    p.Name = QStringLiteral("Pfeffer");
    y.SetSpez(1, p);
    ASSERT_TRUE(y.Save());
    EXPECT_EQ(y.id(), 5); // 2, 3 and 4 were handed out before
    // The same rule for products: the table is empty, yet the new id lies above the deleted one.
    EXPECT_GT(y.GetSpez(1).ID, product);
}

// Save is all or nothing. The address row, the alias row and the products are changed together,
// and the fault lies in the second product alone.
TEST_P(AddressStorage, AFailingStepWritesNothing)
{
    ClAddress a;
    a.SetDB(*db);
    a.setNameClassic(QStringLiteral("Laden"));
    SpezRecord p;
    p.Name = QStringLiteral("Butter");
    a.SetSpez(1, p);
    ASSERT_TRUE(a.Save());
    const qint32 id = a.id();

    // A product name longer than its column fails the save as a whole.
    a.setCity(QStringLiteral("Neuss"));
    // With 300 characters the name does not fit, while the first product "Butter" stays valid.
    p.Name = QString(300, u'x');
    a.SetSpez(2, p);
    a.AddAlias(id + 50);
    EXPECT_FALSE(a.Save());
    EXPECT_FALSE(a.LastError().isEmpty());
    // The changes remain in the object, so it can be corrected and saved again.
    EXPECT_TRUE(a.IsChanged());
    // The new city was part of the failed save and must not have been stored on its own.
    EXPECT_EQ(textOf(QStringLiteral("SELECT AdrOrt FROM T_ADRESSE WHERE ID=%1").arg(id)), "");
    EXPECT_EQ(listOf(QStringLiteral("SELECT Name FROM T_LIEFERUNG")), QStringLiteral("Butter"));
    EXPECT_EQ(count(QStringLiteral("T_ADRESSE")), 1);

    ClAddress b;
    b.SetDB(*db);
    // Here the address row itself fails. The object stays new with id 0 and does not keep an id
    // that no row has.
    b.setNameClassic(QString(200, u'n'));
    EXPECT_FALSE(b.Save());
    EXPECT_TRUE(b.IsNew());
    EXPECT_EQ(b.id(), 0);
    EXPECT_EQ(count(QStringLiteral("T_ADRESSE")), 1);
}

TEST_P(AddressStorage, DeleteIsRefusedWhileChildrenExistAndTakesItsRows)
{
    const qint32 shop = saveNew(QStringLiteral("Großhandel"), ClAddress::Shops);
    // The person is a child of the shop by its parent id, which is the first reason to refuse a
    // deletion.
    const qint32 person = saveNew(QStringLiteral("Schmitz, Karl"), ClAddress::ContactPersons, shop);
    ClAddress a;
    a.SetDB(*db);
    ASSERT_TRUE(a.GetID(shop));
    SpezRecord p;
    p.Name = QStringLiteral("Hefe");
    a.SetSpez(1, p);
    a.AddAlias(person); // shown under the person too: an alias row under the person
    ASSERT_TRUE(a.Save());
    // The children are given as a list of ids, here the one person.
    EXPECT_EQ(a.GetChildrenID(), QString::number(person));
    EXPECT_FALSE(a.Delete());
    EXPECT_FALSE(a.LastError().isEmpty());
    // After a refusal the object still holds its address.
    EXPECT_EQ(a.id(), shop);

    ClAddress child;
    child.SetDB(*db);
    ASSERT_TRUE(child.GetID(person));
    // The alias row of the shop lies under the person: that counts as a child.
    EXPECT_FALSE(child.Delete());
    // Only the save removes the alias row from the table, so it has to come before the next
    // attempt at deleting the person.
    a.RemoveAlias(person);
    ASSERT_TRUE(a.Save());
    ASSERT_TRUE(child.Delete());
    // After a deletion the object is an empty new address again.
    EXPECT_TRUE(child.IsNew());
    EXPECT_EQ(child.id(), 0);
    // The alias names an id without an address, which is allowed. The deletion must take this
    // alias row and the product row along, so both tables end up empty.
    a.AddAlias(shop + 40);
    ASSERT_TRUE(a.Save());
    ASSERT_TRUE(a.Delete());
    EXPECT_EQ(count(QStringLiteral("T_ADRESSE")), 0);
    EXPECT_EQ(count(QStringLiteral("T_LIEFERUNG")), 0);
    ClAddress never;
    never.SetDB(*db);
    // Deleting an address that was never saved has nothing to remove and counts as success.
    EXPECT_TRUE(never.Delete());
}

TEST_P(AddressStorage, LoopsAreRefusedAndReadersStop)
{
    const qint32 top = saveNew(QStringLiteral("Oben"), 1);
    const qint32 mid = saveNew(QStringLiteral("Mitte"), 1, top);
    const qint32 low = saveNew(QStringLiteral("Unten"), 1, mid);
    ClAddress a;
    a.SetDB(*db);
    ASSERT_TRUE(a.GetID(top));
    // The two ways to close a loop: top as its own parent, and top below low, which already lies
    // below top through mid.
    for (qint32 parent : {top, low}) {
        a.ParentIDUnconditional(parent);
        // The refusal comes from Save. The rejected parent stays in the object, so the address is
        // still marked as changed, while the row checked below keeps its parent 0.
        EXPECT_FALSE(a.Save()) << parent;
        EXPECT_FALSE(a.LastError().isEmpty());
        EXPECT_TRUE(a.IsChanged());
    }
    EXPECT_EQ(intOf(QStringLiteral("SELECT ParentID FROM T_ADRESSE WHERE ID=%1").arg(top)), 0);

    // A chain of 30 ancestors is no loop; the 15-step limit of old is gone.
    qint32 parent = 0;
    // The ids follow one another here, so with the last one in parent the first of the chain is
    // parent - 29.
    for (int i = 0; i < 30; ++i)
        parent = saveNew(QStringLiteral("Ebene %1").arg(i), 1, parent);
    ClAddress deep;
    deep.SetDB(*db);
    deep.setNameClassic(QStringLiteral("Tief"));
    deep.setParentID(parent);
    EXPECT_TRUE(deep.Save());
    // A loop longer than 15 steps stored by another program is found too.
    ClAddress first;
    first.SetDB(*db);
    ASSERT_TRUE(first.GetID(parent - 29));
    // Puts the top of the chain below its 31st member. The search for a loop has to walk through
    // all 31 to find it.
    first.ParentIDUnconditional(deep.id());
    EXPECT_FALSE(first.Save());

    // Alias rows that point at each other: loading stops.
    addRow(900, QStringLiteral("Kreis A"), 1, 0, 901);
    addRow(901, QStringLiteral("Kreis B"), 1, 0, 900);
    ClAddress circle;
    circle.SetDB(*db);
    EXPECT_FALSE(circle.GetID(900));
    // Parent loops stored in the table do not trap the tree.
    exec(QStringLiteral("UPDATE T_ADRESSE SET ParentID=%1 WHERE ID=%2").arg(low).arg(top));
    fill::MemoryTreeSink tree;
    tree.addNode(QString(), QStringLiteral("T00"), QStringLiteral("Geschäfte"));
    // The call has to return at all. No member of the circle leads up to the root of the tree, so
    // top gets no node.
    circle.FillAdressTree(1, tree, true, false);
    EXPECT_FALSE(tree.hasNode(QStringLiteral("T00N%1").arg(top)));
}

// The search text matches the start of a name and ignores case, umlauts included, but does not
// fold "ue" into "ü". Characters with a meaning in LIKE patterns or in SQL quoting stand for
// themselves.
TEST_P(AddressStorage, LoadbyNameIsAPrefixWithLiteralWildcards)
{
    const struct {
        const char *name;
    } rows[] = {{"Müller, Hans"}, {"AxB Feinkost"}, {"A*B Feinkost"}, {"Gut \"Hof\" 7"},
        {"[Alt] Laden"}, {"O'Brien"}, {"Nr11 Laden"}, {"Nr#1 Laden"}, {"QRZ"}, {"Q?Z"}};
    // Each literal name comes after a name its text would match as a wildcard pattern.
    for (const auto &r : rows)
        saveNew(QString::fromUtf8(r.name), 1);
    // An example is "A*": as a pattern it would load "AxB Feinkost", which was saved first, but
    // the expected result is "A*B Feinkost". In the same way "Nr#" must pass over "Nr11 Laden" and
    // "Q?" over "QRZ". A lone "*" finds nothing, because no name starts with it.
    const struct {
        const char *search;
        const char *loaded; // nullptr: nothing found
    } cases[] = {{"müller", "Müller, Hans"}, {"MÜLLER, h", "Müller, Hans"}, {"A*", "A*B Feinkost"},
        {"Ax", "AxB Feinkost"}, {"Gut \"Hof", "Gut \"Hof\" 7"}, {"[Alt]", "[Alt] Laden"},
        {"o'b", "O'Brien"}, {"Nr#", "Nr#1 Laden"}, {"Q?", "Q?Z"}, {"Mueller", nullptr},
        {"*", nullptr}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.search);
        ClAddress a;
        a.SetDB(*db);
        const bool found = a.LoadbyName(QString::fromUtf8(c.search));
        // The result is checked before the name, so a failed search is not judged by the values of
        // an empty object.
        EXPECT_EQ(found, c.loaded != nullptr);
        if (c.loaded) {
            EXPECT_EQ(a.NameClassic(), QString::fromUtf8(c.loaded));
        }
    }
}

TEST_P(AddressStorage, LoadByFingerprintFindsTheSecondValue)
{
    ClAddress a;
    a.SetDB(*db);
    a.setNameClassic(QStringLiteral("Spur"));
    ASSERT_TRUE(a.Save());
    ClAddress b;
    b.SetDB(*db);
    // The second value is enough to find the address; the first is passed as 0 in these calls.
    EXPECT_TRUE(b.LoadByFingerprint(0, a.Fingerprint().FP2()));
    EXPECT_EQ(b.id(), a.id());
    // 0 as the second value finds nothing, and neither does a value next to the right one.
    EXPECT_FALSE(b.LoadByFingerprint(0, 0));
    EXPECT_FALSE(b.LoadByFingerprint(0, a.Fingerprint().FP2() + 1));
}

ADDRESS_BACKENDS(AddressStorage);
