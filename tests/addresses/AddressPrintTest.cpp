// The address printouts: address blocks with product order, supplier products and kinds, and a
// shop's product order, as pdftotext reads them (golden), and page breaks with head and foot.
#include "addresses/AddressPrint.h"
#include "AddressTestDb.h"
#include "common/GoldenFile.h"
#include "common/PdfText.h"
#include "platform/printing/PrintCanvas.h"

using namespace addresses;
using namespace testing_support;

namespace {

// Each entry has its group code padded to ten characters, followed by the name. B1 is a subgroup
// of B, and no entry has the code Q, which fillShop relies on.
const QStringList kFoodTree = {
    QStringLiteral("B         Brot und Backwaren"),
    QStringLiteral("B1        Brötchen"),
    QStringLiteral("F         Obst"),
    QStringLiteral("G         Gemüse"),
    QStringLiteral("M         Milch und Milchprodukte"),
};

class AddressPrintout : public AddressDb {
protected:
    // Titles and kinds as the printouts need them. Names are filled for seven kinds and the
    // contact persons, but the kinds at 3 to 6 are not shown, so hidden kinds are covered too.
    AddressPrintSetup setup() const
    {
        AddressPrintSetup s;
        s.caption = QStringLiteral("Adressen");
        const char *names[] = {
            "Geschäfte", "Weingüter", "Gäste", "Autoren", "Kellermeister", "Önologen", "Verlage"};
        for (int i = 0; i < 7; ++i) {
            s.typeNames[size_t(i)] = QString::fromUtf8(names[i]);
            s.typeShown[size_t(i)] = i < 3;
        }
        // Contact persons sit at index 30, far from the run of the first seven.
        s.typeNames[30] = QStringLiteral("Kontaktpersonen");
        s.typeShown[30] = true;
        s.foodTree = kFoodTree;
        return s;
    }
    // A shop with every field, a product order with a letter no group has, and two products.
    void fillShop(ClAddress &a)
    {
        a.SetDB(*db);
        a.setNameClassic(QStringLiteral("Feinkost Schröder, Anna"));
        // Two shown kinds, which give the block heading "{ Geschäfte, Gäste }" that the page-break
        // test counts.
        a.setStatus(ClAddress::Shops | ClAddress::Guests);
        a.setAddress(QStringLiteral("Hauptstraße 1\r\nHinterhaus"));
        a.setPlz(QStringLiteral("D-01067"));
        a.setCity(QStringLiteral("Dresden"));
        a.setTelefon(QStringLiteral("0351 1"));
        a.setEmail(QStringLiteral("anna@schroeder.example"));
        a.setAnsprechpartner2(QStringLiteral("Herr Weiß"));
        a.setWebSite(QStringLiteral("https://schroeder.example"));
        // Raw Currency values have four decimal places: 255000 is 25.50, and below 15000 is a
        // quantity of 1.5 and 25000 a price of 2.50.
        a.setMinBestellwert(Currency::fromRaw(255000));
        a.setWaehrung(QStringLiteral("EUR"));
        a.setKundennummer(QStringLiteral("K-17"));
        // G, B and M have a group in kFoodTree, Q has none.
        a.setStoreLocations(QStringLiteral("GQBM"));
        SpezRecord p;
        p.Name = QStringLiteral("Apfelsaft naturtrüb");
        p.Unit.ID = 5;
        p.Menge = Currency::fromRaw(15000);
        p.Preis = Currency::fromRaw(25000);
        p.Waehrung = QStringLiteral("EUR");
        p.Bemerkung = QStringLiteral("Nur im Herbst\r\nPfand 0,15");
        a.SetSpez(1, p);
        p.Name = QStringLiteral("Sauerteig");
        p.Unit.ID = 99; // no longer in the unit table
        p.Menge = Currency(1);
        p.Preis = Currency(3);
        // p is reused for the second product and would otherwise carry the first one's remark
        // along.
        p.Bemerkung.clear();
        a.SetSpez(2, p);
    }
};

} // namespace

// Compares two whole printouts with stored texts. A deliberate change to the layout therefore
// needs new golden files.
TEST_P(AddressPrintout, BlocksAndTheOrderListMatchTheirGoldenTexts)
{
    ClAddress shop;
    fillShop(shop);
    // A name longer than its column: the figures go on the next line instead of under it.
    SpezRecord milk;
    milk.Name = QStringLiteral("Weihenstephan Frische Vollmilch 3,5 %");
    milk.Unit.ID = 5;
    milk.Menge = Currency(1);
    milk.Preis = Currency::fromRaw(11900);
    milk.Waehrung = QStringLiteral("EUR");
    shop.SetSpez(3, milk);
    // The other extreme to the full shop: a guest with little more than a name, so blocks with
    // empty fields are compared as well.
    ClAddress guest;
    guest.SetDB(*db);
    guest.setNameClassic(QStringLiteral("Gast"));
    guest.setStatus(ClAddress::Guests);
    guest.setStoreLocations(QStringLiteral("B")); // not a shop: no product order printed

    const QString pdf = dir.filePath(QStringLiteral("adressen.pdf"));
    ASSERT_TRUE(printing::PrintToPdf(pdf, [&](printing::PrintCanvas &printer) {
        // The printer exists for the length of the callback, so AddressPrint is created, used and
        // finished inside it.
        AddressPrint print(printer, setup());
        print.PrintAddress(shop, -1);
        print.PrintAddress(guest, -1);
        print.Finish();
    }));
    EXPECT_TRUE(matchesGolden(
        PdfText(pdf, true).toUtf8(), QStringLiteral("addresses/print-addresses.txt")));

    const QString order = dir.filePath(QStringLiteral("reihenfolge.pdf"));
    ASSERT_TRUE(printing::PrintToPdf(order, [&](printing::PrintCanvas &printer) {
        PrintOrderList(printer, QStringLiteral("Adressen"), QStringLiteral("Feinkost Schröder"),
            QStringLiteral("Dresden"),
            {QStringLiteral("G Gemüse"), QStringLiteral("B Brot und Backwaren"),
                QStringLiteral("M Milch und Milchprodukte")});
    }));
    EXPECT_TRUE(
        matchesGolden(PdfText(order, true).toUtf8(), QStringLiteral("addresses/print-order.txt")));
}

TEST_P(AddressPrintout, LongRunsBreakPagesWithHeadAndFootOnEveryPage)
{
    ClAddress shop;
    fillShop(shop);
    // Long remarks make blocks taller than the keep-together test's seven lines.
    SpezRecord p = shop.GetSpez(1);
    // Twelve lines of remark in one product make every block longer than seven lines, so blocks
    // have to be split across pages.
    p.Bemerkung = QStringLiteral("Zeile\r\n").repeated(12);
    shop.SetSpez(1, p);
    const QString pdf = dir.filePath(QStringLiteral("lang.pdf"));
    ASSERT_TRUE(printing::PrintToPdf(pdf, [&](printing::PrintCanvas &printer) {
        AddressPrint print(printer, setup());
        for (int i = 0; i < 12; ++i)
            print.PrintAddress(shop, 0);
        print.Finish();
    }));
    // pdftotext ends each page with a form feed. Splitting there leaves an empty last part, which
    // must not count as a page without a head.
    const QStringList pages = PdfText(pdf).split(u'\f', Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 3);
    int blocks = 0;
    for (const QString &page : pages) {
        EXPECT_TRUE(page.contains(QStringLiteral("Tellaron Adressen"))) << page.toStdString();
        // The kinds stand in the heading of a block, so twelve in total means that no block was
        // lost and no heading was repeated after a page break.
        blocks += page.count(QStringLiteral("{ Geschäfte, Gäste }"));
    }
    EXPECT_EQ(blocks, 12);

    QStringList lines;
    for (int i = 1; i <= 120; ++i)
        lines << QStringLiteral("Zeile %1").arg(i);
    const QString order = dir.filePath(QStringLiteral("reihenfolge-lang.pdf"));
    ASSERT_TRUE(printing::PrintToPdf(order, [&](printing::PrintCanvas &printer) {
        PrintOrderList(printer, QStringLiteral("Adressen"), QStringLiteral("Laden"),
            QStringLiteral("Ort"), lines);
    }));
    const QString text = PdfText(order);
    // With one form feed per page, two of them prove that the list went over at least one page
    // break.
    EXPECT_GE(text.count(u'\f'), 2);
    // The line end in the search text matters: without it "Zeile 1" would also be found in "Zeile
    // 10".
    for (int i = 1; i <= 120; ++i)
        EXPECT_TRUE(text.contains(QStringLiteral("Zeile %1\n").arg(i))) << i;
}

TEST(AddressPrintTitle, ShownKindsEndWithEllipsisPastEightyCharacters)
{
    AddressPrintSetup s;
    for (int i = 0; i < 7; ++i) {
        // Each name has 19 characters ("Art0-" and 14 times x). Six shown names with five
        // separators of two characters make 124, well past eighty.
        s.typeNames[size_t(i)] = QStringLiteral("Art%1-").arg(i) + QString(14, u'x');
        s.typeShown[size_t(i)] = i != 1;
    }
    // A single kind gives its plain name, with no list and no ellipsis.
    EXPECT_EQ(ShopHeaderTitle(s, 2), s.typeNames[2]);
    const QString title = ShopHeaderTitle(s, -1);
    EXPECT_TRUE(title.endsWith(QStringLiteral(", ..."))) << title.toStdString();
    // Index 1 is the kind not shown, so its name must be absent although it would fall into the
    // visible part.
    EXPECT_FALSE(title.contains(QStringLiteral("Art1")));
    EXPECT_TRUE(title.startsWith(QStringLiteral("Art0")));
}

// The TEST_P cases above need parameter values to run; this line supplies them for the fixture.
ADDRESS_BACKENDS(AddressPrintout);
