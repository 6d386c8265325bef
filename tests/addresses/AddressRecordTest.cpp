// The address record in memory: name forms, postal code, type mask and parent rules, change
// flags, snapshot and cancel, clone, supplier products and aliases.
#include "AddressTestDb.h"

#include <QFile>
#include <QImage>

using namespace testing_support;

namespace {

// Adds nothing to AddressDb, but gives these tests a suite name of their own.
class AddressRecord : public AddressDb { };

} // namespace

// Pure name rules need no database.
TEST(AddressNames, ClassicSetterSplitsAtTheFirstCommaBlank)
{
    // Only a comma followed by a blank splits, so "Meier,Anna" stays one family name, and in
    // "Meier, Anna, Dr." the first comma decides. Blanks around the splitting comma are dropped. A
    // name without a split keeps its outer blanks as the family name, while the classic and
    // friendly forms are trimmed.
    const struct {
        const char *input;
        const char *family;
        const char *given;
        const char *classic;
        const char *friendly;
    } cases[] = {
        {"Müller, Hans", "Müller", "Hans", "Müller, Hans", "Hans Müller"},
        {"Müller  ,   Hans ", "Müller", "Hans", "Müller, Hans", "Hans Müller"},
        {"Weingut Klein", "Weingut Klein", "", "Weingut Klein", "Weingut Klein"},
        {"  Weingut Klein ", "  Weingut Klein ", "", "Weingut Klein", "Weingut Klein"},
        {"Meier, Anna, Dr.", "Meier", "Anna, Dr.", "Meier, Anna, Dr.", "Anna, Dr. Meier"},
        {"Meier,Anna", "Meier,Anna", "", "Meier,Anna", "Meier,Anna"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input);
        ClAddress a;
        a.setNameClassic(QString::fromUtf8(c.input));
        EXPECT_TRUE(a.IsChanged());
        EXPECT_EQ(a.NameFamily(), QString::fromUtf8(c.family));
        EXPECT_EQ(a.NameGiven(), QString::fromUtf8(c.given));
        EXPECT_EQ(a.NameClassic(), QString::fromUtf8(c.classic));
        EXPECT_EQ(a.NameFriend(), QString::fromUtf8(c.friendly));
    }
    // The same turn for a plain text, without an address object; a name with no comma comes back
    // as it is.
    EXPECT_EQ(ClAddress::TurnedName(QStringLiteral("Müller, Hans")), QStringLiteral("Hans Müller"));
    EXPECT_EQ(ClAddress::TurnedName(QStringLiteral("Müller")), QStringLiteral("Müller"));
}

TEST(AddressNames, PostalCodeWithoutCountryReadsWithoutTheDash)
{
    // A leading dash means that the country is missing, and the getter removes it with the blanks
    // after it. With a country, as in "D-53111", the dash stays.
    const struct {
        const char *stored;
        const char *shown;
    } cases[] = {{"-53111", "53111"}, {"-  53111", "53111"}, {"D-53111", "D-53111"}, {"", ""}};
    for (const auto &c : cases) {
        ClAddress a;
        a.setPlz(QString::fromLatin1(c.stored));
        EXPECT_EQ(a.Plz(), QString::fromLatin1(c.shown)) << c.stored;
    }
}

TEST(AddressNames, SettersMarkOnlyRealChangesAndTheFirstOrderCounts)
{
    ClAddress a;
    EXPECT_TRUE(a.IsNew());
    EXPECT_FALSE(a.IsChanged());
    EXPECT_EQ(a.Status(), 1); // a new address is a shop
    // Reading the preset kind must not mark the address.
    EXPECT_FALSE(a.IsChanged());
    // These values equal those of a new address, so setting them is no change.
    a.setCity(QString());
    a.setMinBestellwert(Currency());
    a.setIsInactive(false);
    EXPECT_FALSE(a.IsChanged());
    // The first product order of a shop is a change, so it is saved.
    a.setStoreLocations(QStringLiteral("ABC"));
    EXPECT_TRUE(a.IsChanged());
    ClAddress b;
    b.setCity(QStringLiteral("Bonn"));
    // A difference in case alone is still taken over: "Bonn" becomes "bonn".
    b.setCity(QStringLiteral("bonn"));
    EXPECT_EQ(b.City(), QStringLiteral("bonn"));
    EXPECT_TRUE(b.IsChanged());
}

TEST(AddressNames, AliasListTakesWholeNumbersOnly)
{
    ClAddress a;
    // Of the seven parts three remain: x is no number, 0 and -3 are not positive, and the second 7
    // is a duplicate. The blank before 9 does no harm.
    a.setAliasList(QStringLiteral("7, 9,x,0,-3,7,12"));
    EXPECT_EQ(a.AliasList(), QStringLiteral("7,9,12"));
    a.RemoveAlias(9);
    EXPECT_EQ(a.AliasList(), QStringLiteral("7,12"));
    // Clears the change flag first, so the next check shows that setting the alias list marks the
    // address by itself, even with an empty text.
    a.CancelChange();
    a.setAliasList(QString());
    EXPECT_TRUE(a.IsChanged());
    EXPECT_EQ(a.AliasList(), QString());
}

// A child takes on its parent's kinds in addition to its own. The first two blocks set parent and
// kind in opposite order and must both reach 12.
TEST_P(AddressRecord, ParentKindsAreAddedToTheMask)
{
    const qint32 guestFirm = saveNew(QStringLiteral("Gästehaus"), ClAddress::Guests);
    ClAddress a;
    a.SetDB(*db);
    a.setParentID(guestFirm);
    a.setStatus(ClAddress::Authors);
    EXPECT_EQ(a.Status(), 12);

    ClAddress b;
    b.SetDB(*db);
    b.setStatus(ClAddress::Authors);
    b.setParentID(guestFirm);
    EXPECT_EQ(b.Status(), 12);
    ASSERT_NE(b.Parent(), nullptr);
    EXPECT_EQ(b.Parent()->NameClassic(), QStringLiteral("Gästehaus"));

    ClAddress c;
    c.SetDB(*db);
    c.setStatus(ClAddress::Authors);
    // Resets the change flag, so the checks below see the effect of setParentID alone.
    c.CancelChange();
    // A negative parent becomes 0, which the address already has, so nothing changes.
    c.setParentID(-4);
    EXPECT_EQ(c.ParentID(), 0);
    EXPECT_FALSE(c.IsChanged());
    c.setParentID(999); // names no address
    EXPECT_EQ(c.ParentID(), 999);
    EXPECT_TRUE(c.IsChanged());
    // An unknown parent is not null but an empty address with id 0; callers have to test the id.
    ASSERT_NE(c.Parent(), nullptr);
    EXPECT_EQ(c.Parent()->id(), 0);
    // Set again because CancelChange above took the first setting back.
    c.setStatus(ClAddress::Authors);
    EXPECT_EQ(c.Status(), ClAddress::Authors); // an empty parent adds nothing
}

TEST_P(AddressRecord, CancelReturnsToTheLoadedState)
{
    const qint32 id = saveNew(QStringLiteral("Krämer, Eva"), ClAddress::Shops);
    ClAddress a;
    a.SetDB(*db);
    ASSERT_TRUE(a.GetID(id));
    // Touches a name, a plain field, the alias list and the products, since each of these has to
    // be returned by the cancel.
    a.setNameClassic(QStringLiteral("Anders"));
    a.setCity(QStringLiteral("Köln"));
    a.AddAlias(3);
    SpezRecord p;
    p.Name = QStringLiteral("Mehl");
    a.SetSpez(1, p);
    a.CancelChange();
    EXPECT_FALSE(a.IsChanged());
    EXPECT_FALSE(a.IsNew());
    EXPECT_EQ(a.NameClassic(), QStringLiteral("Krämer, Eva"));
    EXPECT_EQ(a.City(), QString());
    EXPECT_EQ(a.AliasList(), QString());
    EXPECT_EQ(a.GetSpezCount(), 0);

    ClAddress fresh;
    fresh.SetDB(*db);
    fresh.setNameClassic(QStringLiteral("Neu"));
    fresh.CancelChange();
    // An address that was never loaded has the empty state to go back to, and it remains new.
    EXPECT_TRUE(fresh.IsNew());
    EXPECT_EQ(fresh.NameClassic(), QString());
}

TEST_P(AddressRecord, SupplierProductsAreNumberedFromOne)
{
    ClAddress a;
    a.SetDB(*db);
    SpezRecord p;
    p.Name = QStringLiteral("Weißmehl");
    p.Unit.ID = 3;
    p.ReservedDouble = 2.5;
    // Entries count from 1, so number 0 is ignored and the list stays empty.
    a.SetSpez(0, p);
    EXPECT_EQ(a.GetSpezCount(), 0);
    a.SetSpez(2, p); // extends the list; entry 1 stays empty
    ASSERT_EQ(a.GetSpezCount(), 2);
    EXPECT_EQ(a.GetSpez(1).Name, QString());
    // Only the unit's ID was set; its name came from the unit table.
    EXPECT_EQ(a.GetSpez(2).Unit.UnitNameD, QStringLiteral("Kilogramm"));
    EXPECT_EQ(a.GetSpez(2).ReservedDouble, 2.5);
    p.Unit.ID = 77; // not in the unit table: the unit stays
    a.SetSpez(2, p);
    EXPECT_EQ(a.GetSpez(2).Unit.ID, 3);
    // Outside the list GetSpez returns a record with ID -1, which tells it from an empty entry
    // such as number 1.
    EXPECT_EQ(a.GetSpez(3).ID, -1);
    EXPECT_EQ(a.GetSpez(-1).ID, -1);
    // A number past the end returns 0 and removes nothing. For real entries the result matches the
    // count that is left: 1 after the first deletion, 0 after the last. So 0 alone does not say
    // whether something was deleted.
    EXPECT_EQ(a.DelSpez(3), 0);
    EXPECT_EQ(a.DelSpez(1), 1);
    // The entries behind a deleted one move up, so number 2 is now number 1.
    EXPECT_EQ(a.GetSpez(1).Name, QStringLiteral("Weißmehl"));
    EXPECT_EQ(a.DelSpez(1), 0);
    EXPECT_EQ(a.GetSpezCount(), 0);
}

TEST_P(AddressRecord, CloneIsANewChildWithItsOwnProducts)
{
    ClAddress a;
    a.SetDB(*db);
    a.Clone(); // no id: nothing happens
    EXPECT_TRUE(a.IsNew());
    a.setNameClassic(QStringLiteral("Hofladen, Am"));
    a.setAddress(QStringLiteral("Dorfstraße 1"));
    a.setCity(QStringLiteral("Hürth"));
    a.setStatus(ClAddress::Shops);
    SpezRecord p;
    p.Name = QStringLiteral("Eier");
    p.Unit.ID = 5;
    a.SetSpez(1, p);
    ASSERT_TRUE(a.Save());
    // Kept before Clone, which turns this same object into the copy and replaces its id and
    // fingerprint.
    const qint32 original = a.id();
    const qint32 productId = a.GetSpez(1).ID;
    const qint32 fp2 = a.Fingerprint().FP2();

    // The object becomes an unsaved child of the address it was. Street, city and products stay,
    // the name is emptied, and it does not count as changed until something is set.
    a.Clone();
    EXPECT_TRUE(a.IsNew());
    EXPECT_FALSE(a.IsChanged());
    EXPECT_EQ(a.id(), 0);
    EXPECT_EQ(a.ParentID(), original);
    EXPECT_EQ(a.NameClassic(), QString());
    EXPECT_EQ(a.Address(), QStringLiteral("Dorfstraße 1"));
    EXPECT_EQ(a.City(), QStringLiteral("Hürth"));
    ASSERT_EQ(a.GetSpezCount(), 1);
    EXPECT_NE(a.Fingerprint().FP2(), fp2);
    a.setNameClassic(QStringLiteral("Filiale"));
    ASSERT_TRUE(a.Save()) << a.LastError().toStdString();
    // The copied product is saved as a row of its own. The original's row must still exist and
    // still belong to the original, hence the count of 2 and the look at its supplier.
    EXPECT_NE(a.GetSpez(1).ID, productId);
    EXPECT_EQ(intOf(QStringLiteral("SELECT COUNT(*) FROM T_LIEFERUNG")), 2);
    EXPECT_EQ(intOf(QStringLiteral("SELECT Lieferant FROM T_LIEFERUNG WHERE ID=%1").arg(productId)),
        original);
}

TEST_P(AddressRecord, PictureTravelsAsBytes)
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    ClAddress a;
    a.SetDB(*db);
    ASSERT_TRUE(a.SetImagefromObject(image));
    QImage shown;
    QString tag;
    ASSERT_TRUE(a.GetImage2Control(shown, tag));
    // An image handed over as an object comes back with the tag "bmp".
    EXPECT_EQ(tag, QStringLiteral("bmp"));
    EXPECT_EQ(shown.size(), QSize(4, 3));

    const QString path = dir.filePath(QStringLiteral("odd.bin"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture at all");
    // Closed before it is read, so that the bytes are on disk and not in the write buffer.
    f.close();
    // Bytes that form no picture are accepted all the same; reading them back succeeds and reports
    // the tag "!".
    ASSERT_TRUE(a.SetImagefromfile(path));
    EXPECT_TRUE(a.GetImage2Control(shown, tag));
    EXPECT_EQ(tag, QStringLiteral("!"));
    // A file that cannot be read keeps the picture there is.
    EXPECT_FALSE(a.SetImagefromfile(dir.filePath(QStringLiteral("missing.jpg"))));
    EXPECT_TRUE(a.GetImage2Control(shown, tag));
    // Without a picture both outputs are reset, so the values left from the calls before must
    // disappear.
    ClAddress none;
    EXPECT_FALSE(none.GetImage2Control(shown, tag));
    EXPECT_EQ(tag, QString());
    EXPECT_TRUE(shown.isNull());
}

ADDRESS_BACKENDS(AddressRecord);
