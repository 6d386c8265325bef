// The address window's shop extras as a user meets them: the product order and two supplier
// products set and saved (read back from the tables and shown again), vCard export and import
// of three addresses, the printouts to PDF, and the guest history opening a recipe.
#include "addresses/ClAddress.h"
#include "addresses/ui/FrmNaehrSpezialShop.h"
#include "addresses/ui/FrmShops.h"
#include "common/GoldenFile.h"
#include "common/PdfText.h"
#include "common/ScriptedAnswerer.h"
#include "common/Settings.h"
#include "common/ui/FillSinkWidgets.h"
#include "common/ui/RecipeWindows.h"
#include "database/DatabaseTemplate.h"
#include "database/WorkDatabase.h"
#include "dbopen/DbOpenFixture.h"
#include "menus/ui/FrmGastGeschichte.h"
#include "platform/dao/Dao.h"
#include "platform/printing/ui/Printers.h"
#include "recipes/GlobalData.h"
#include "recipes/clsRecipeUnit.h"
#include "ui_FrmGastGeschichte.h"
#include "ui_FrmNaehrSpezialShop.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

using namespace testing_support;
using namespace interaction;
using addresses::ui::FrmNaehrSpezialShop;
using addresses::ui::FrmShops;

namespace {

// A recipe window stand-in that records what the history asked of it.
class RecipeWindowProbe : public QWidget, public RecipeEditorWindow {
public:
    static inline qint32 shown = 0;
    static inline QWidget *opener = nullptr;
    void setRezNummer(qint32 recipeID) override { shown = recipeID; }
    void setOpener(QWidget *w) override { opener = w; }
    void makeCopy() override { }
    void markAsTemplate() override { }
};

class AddressExtras : public DbOpenFixture {
protected:
    void SetUp() override
    {
        DbOpenFixture::SetUp();
        // A German user: decimal comma, euro.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        database::openingHooks() = database::OpeningHooks {};
        recipes::globalDataHooks() = recipes::GlobalDataHooks {};
        recipes::InstallGlobalDataLoader();
        database::dbGlobals().BaseFolderMode = 0;
        database::InitDataFolder();
        static QTemporaryDir shared;
        static QString made;
        if (made.isEmpty()) {
            QString target = shared.filePath(QStringLiteral("template.db"));
            ScriptedAnswerer quiet;
            ASSERT_TRUE(database::CreateDatabaseFromTemplate(target, false, QString(), false,
                QStringLiteral("Test"), QStringLiteral(TELLARON_INIT_DIR)));
            made = target;
        }
        const QString work = path(QStringLiteral("work.db"));
        ASSERT_TRUE(QFile::copy(made, work));
        SaveSetting(QString(), QStringLiteral("Database"), work, true);
        // Every kind in the tree.
        SaveSetting(QString(), QStringLiteral("ADRESSFILTER"), QString::number(1073741951), false);
        database::OpenWorkDatabase();
        ASSERT_NE(database::WorkDatabase(), nullptr);
        exec(QStringLiteral("DELETE FROM T_ADRESSE"));
        exec(QStringLiteral("DELETE FROM T_LIEFERUNG"));
        printing::printerSource().systemPrinters = [] { return QList<printing::PrinterEntry> {}; };
        printing::printerSource().defaultName = [] { return QString(); };
        printing::ResetCurrentPrinter();
    }
    void TearDown() override
    {
        delete window;
        addresses::ui::addressWindowHooks() = addresses::ui::AddressWindowHooks {};
        addresses::ui::productDialogRunner()
            = [](FrmNaehrSpezialShop &dialog) { return dialog.exec(); };
        printing::printerSource() = printing::PrinterSource {};
        printing::ResetCurrentPrinter();
        SetGlobalRecipeUnits(nullptr);
        SetGlobalUnits(nullptr);
        database::CloseWorkDatabase();
        database::openingHooks() = database::OpeningHooks {};
        recipes::globalDataHooks() = recipes::GlobalDataHooks {};
        DbOpenFixture::TearDown();
    }

    dao::Database &db() { return *database::WorkDatabase(); }
    void exec(const QString &sql) { db().Execute(sql, dao::dbFailOnError); }
    QString text(const QString &sql)
    {
        auto rs = db().OpenRecordset(sql, dao::dbOpenSnapshot);
        return rs->EOF() ? QString() : rs->Fields(0).Value().toString();
    }
    qint32 saved(const QString &name, qint32 mask, const QString &street = QString())
    {
        ClAddress a;
        a.setNameClassic(name);
        a.setStatus(mask);
        a.setAddress(street);
        a.setPlz(QStringLiteral("D-01067"));
        a.setCity(QStringLiteral("Dresden"));
        a.setTelefon(QStringLiteral("0351 1"));
        a.setEmail(QStringLiteral("a@b.example"));
        EXPECT_TRUE(a.Save()) << a.LastError().toStdString();
        return a.id();
    }

    FrmShops *open()
    {
        window = new FrmShops;
        return window;
    }
    template<typename T> T *ctl(const char *name)
    {
        T *c = window->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    QTreeWidget *tree() { return ctl<QTreeWidget>("lbShops"); }
    void choose(const QString &key)
    {
        QTreeWidgetItem *item = fill::TreeWidgetSink::findKey(tree(), key);
        ASSERT_NE(item, nullptr) << key.toStdString();
        tree()->setCurrentItem(item);
        QApplication::processEvents();
    }
    void click(const char *name) { ctl<QPushButton>(name)->click(); }
    QListWidget *order() { return ctl<QListWidget>("lb2Order"); }
    QString orderLetters()
    {
        QString s;
        for (int i = 0; i < order()->count(); ++i)
            s += order()->item(i)->text().left(1);
        return s;
    }
    // The user fills the product dialog and presses OK (or the scripted steps refuse it).
    void scriptProduct(const QString &code, const QString &name, const QString &size,
        const QString &price, int unitIndex)
    {
        addresses::ui::productDialogRunner() = [=](FrmNaehrSpezialShop &d) {
            if (!code.isNull())
                d.ui->tbBLS->setText(code);
            d.ui->tbName->setText(name);
            d.ui->tbPackungsgroesse->setText(size);
            d.ui->tbPreis->setText(price);
            d.ui->lbUnit->setCurrentIndex(unitIndex);
            d.ui->cmdOK->click();
            if (d.result() != QDialog::Accepted)
                d.ui->cmdCancel->click();
            return d.result();
        };
    }

    FrmShops *window = nullptr;
};

TEST_F(AddressExtras, ProductOrderAndTwoProductsAreSavedAndShownAgain)
{
    const qint32 shop = saved(QStringLiteral("Feinkost Schröder"), ClAddress::Shops);
    saved(QStringLiteral("Zweiter Laden"), ClAddress::Shops);
    const QString code = text(QStringLiteral("SELECT SBLS FROM T_BLS_KEY ORDER BY ID"));
    ASSERT_FALSE(code.isEmpty());
    const QString tree = recipes::FoodTreeList().join(u'\n');
    ASSERT_FALSE(tree.isEmpty());
    open();
    ScriptedAnswerer user;
    choose(QStringLiteral("T00N%1").arg(shop));
    EXPECT_EQ(order()->count(), 0);
    EXPECT_FALSE(ctl<QPushButton>("cmdSave")->isEnabled());

    // The full list after confirming; the first order of the shop enables Save.
    user.answer(vbYes);
    click("cmd2Init");
    EXPECT_TRUE(user.last().text.startsWith(QStringLiteral("Fortfahren bedeutet")));
    const QString full = orderLetters();
    ASSERT_GE(full.size(), 3);
    EXPECT_TRUE(ctl<QPushButton>("cmdSave")->isEnabled());
    EXPECT_FALSE(ctl<QPushButton>("cmd2Auf")->isEnabled());
    // The second line moves up, the last one goes.
    order()->setCurrentRow(1);
    EXPECT_TRUE(ctl<QPushButton>("cmd2Auf")->isEnabled());
    click("cmd2Auf");
    order()->setCurrentRow(order()->count() - 1);
    EXPECT_FALSE(ctl<QPushButton>("cmd2Ab")->isEnabled());
    click("cmd2Del");
    EXPECT_FALSE(ctl<QPushButton>("cmd2Del")->isEnabled());
    QString expected = full.left(full.size() - 1);
    std::swap(expected[0], expected[1]);
    EXPECT_EQ(orderLetters(), expected);

    // Two products: a food by its typed code with German amounts, and one refused without a
    // unit before it gets one.
    scriptProduct(
        code, QStringLiteral("Apfelsaft"), QStringLiteral("1,5"), QStringLiteral("2,50"), 0);
    click("cmdProductAdd");
    user.answer(vbOK);
    scriptProduct(
        code, QStringLiteral("Ohne Einheit"), QStringLiteral("1"), QStringLiteral("3"), -1);
    click("cmdProductAdd");
    EXPECT_TRUE(user.last().text.contains(QStringLiteral("Einheit")));
    scriptProduct(code, QStringLiteral("Brot"), QStringLiteral("0.75"), QStringLiteral("3"), 1);
    click("cmdProductAdd");
    auto *products = ctl<QTreeWidget>("ListProdukte");
    ASSERT_EQ(products->topLevelItemCount(), 2);
    EXPECT_TRUE(products->topLevelItem(0)->text(1).startsWith(QStringLiteral("1,5 ")));
    EXPECT_EQ(products->topLevelItem(0)->text(3), QStringLiteral("2,5 EUR"));
    EXPECT_EQ(products->topLevelItem(0)->text(4), code);
    click("cmdSave");
    EXPECT_FALSE(ctl<QPushButton>("cmdSave")->isEnabled());
    EXPECT_EQ(text(QStringLiteral("SELECT StoreLocations FROM T_ADRESSE WHERE ID=%1").arg(shop)),
        expected);
    EXPECT_EQ(text(QStringLiteral("SELECT Name FROM T_LIEFERUNG WHERE Lieferant=%1 ORDER BY ID")
                       .arg(shop)),
        QStringLiteral("Apfelsaft"));
    EXPECT_EQ(
        text(QStringLiteral("SELECT Preis FROM T_LIEFERUNG WHERE Name='Apfelsaft'")).toDouble(),
        2.5);
    EXPECT_EQ(
        text(QStringLiteral("SELECT Menge FROM T_LIEFERUNG WHERE Name='Brot'")).toDouble(), 0.75);
    EXPECT_EQ(text(QStringLiteral("SELECT Waehrung FROM T_LIEFERUNG WHERE Name='Brot'")),
        QStringLiteral("EUR"));

    // Shown again after a reload; opening a product and pressing OK keeps its amounts.
    choose(QStringLiteral("T00N%1").arg(shop + 1));
    choose(QStringLiteral("T00N%1").arg(shop));
    EXPECT_EQ(orderLetters(), expected);
    ASSERT_EQ(products->topLevelItemCount(), 2);
    products->setCurrentItem(products->topLevelItem(0));
    emit products->itemClicked(products->topLevelItem(0), 0);
    addresses::ui::productDialogRunner() = [](FrmNaehrSpezialShop &d) {
        EXPECT_EQ(d.ui->tbPreis->text(), QStringLiteral("2,5"));
        d.ui->cmdOK->click();
        return d.result();
    };
    click("cmdProductEdit");
    click("cmdSave");
    EXPECT_EQ(
        text(QStringLiteral("SELECT Preis FROM T_LIEFERUNG WHERE Name='Apfelsaft'")).toDouble(),
        2.5);
    EXPECT_EQ(
        text(QStringLiteral("SELECT Menge FROM T_LIEFERUNG WHERE Name='Apfelsaft'")).toDouble(),
        1.5);

    // A letter no food group has stays in its place when the list is written back.
    exec(QStringLiteral("UPDATE T_ADRESSE SET StoreLocations='%1' WHERE ID=%2")
             .arg(expected.left(1) + u'~' + expected.mid(1, 1))
             .arg(shop));
    choose(QStringLiteral("T00N%1").arg(shop + 1));
    choose(QStringLiteral("T00N%1").arg(shop));
    EXPECT_EQ(order()->count(), 3);
    order()->setCurrentRow(2);
    click("cmd2Auf");
    click("cmdSave");
    EXPECT_EQ(text(QStringLiteral("SELECT StoreLocations FROM T_ADRESSE WHERE ID=%1").arg(shop)),
        expected.left(1) + expected.mid(1, 1) + u'~');
}

TEST_F(AddressExtras, ThreeAddressesGoToVCardsComeBackAndPrint)
{
    saved(QStringLiteral("Müller, Hans"), ClAddress::Shops, QStringLiteral("Markt 1; Hof"));
    saved(QStringLiteral("Weiß, Anna"), ClAddress::Guests);
    saved(QStringLiteral("Weingut Roth"), ClAddress::WineProducers);
    open();
    ScriptedAnswerer user;
    const QString folder = path(QStringLiteral("karten.d"));
    QDir().mkpath(folder);
    user.answerText(folder + QStringLiteral("/Adressen"));
    click("cmdExport");
    QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(
        files.join(u','), QStringLiteral("Adressen-0000.vcf,Adressen-0001.vcf,Adressen-0002.vcf"));
    // Exporting again asks before overwriting; No leaves the files.
    QFile::remove(folder + QStringLiteral("/Adressen-0001.vcf"));
    user.answerText(folder + QStringLiteral("/Adressen")).answer(vbNo);
    click("cmdExport");
    EXPECT_TRUE(user.last().text.contains(QStringLiteral("überschrieben")));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/Adressen-0001.vcf")));
    user.answerText(folder + QStringLiteral("/Adressen")).answer(vbYes);
    click("cmdExport");
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/Adressen-0001.vcf")));

    // Into an empty address book: each file becomes a contact person with the same fields.
    delete window;
    window = nullptr;
    exec(QStringLiteral("DELETE FROM T_ADRESSE"));
    open();
    files = QDir(folder).entryList(QDir::Files, QDir::Name);
    for (const QString &f : files) {
        user.answerText(folder + u'/' + f);
        click("cmdImport");
    }
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM T_ADRESSE WHERE AdrType=1073741824")),
        QStringLiteral("3"));
    EXPECT_EQ(text(QStringLiteral("SELECT Adresse FROM T_ADRESSE WHERE Name='Müller, Hans'")),
        QStringLiteral("Markt 1; Hof"));
    EXPECT_EQ(text(QStringLiteral("SELECT AdrPlz FROM T_ADRESSE WHERE Name='Weiß, Anna'")),
        QStringLiteral("D-01067"));
    EXPECT_EQ(text(QStringLiteral("SELECT Telefon1 FROM T_ADRESSE WHERE Name='Weingut Roth'")),
        QStringLiteral("0351 1"));
    // The last one (in tree order: shops, wine producers, guests) is chosen and shown.
    EXPECT_EQ(ctl<QLineEdit>("tb1Name")->text(), QStringLiteral("Weiß, Anna"));
    EXPECT_EQ(ctl<QTreeWidget>("lbShops")->currentItem()->parent()->text(0),
        QStringLiteral("Ansprechpersonen"));
    // A file without a card says so and saves nothing.
    QFile empty(path(QStringLiteral("leer.vcf")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.write("VERSION:2.1\r\n");
    empty.close();
    user.answerText(empty.fileName()).answer(vbOK);
    click("cmdImport");
    EXPECT_TRUE(user.last().text.contains(QStringLiteral("keine Adresse")));
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM T_ADRESSE")), QStringLiteral("3"));

    // The addresses of the chosen kind (contact persons) to PDF.
    const QString pdf = path(QStringLiteral("adressen.pdf"));
    user.answer(vbYes).answerText(pdf);
    click("cmdPrintShops_0");
    const QString printed = PdfText(pdf, true);
    EXPECT_TRUE(printed.contains(QStringLiteral("Müller")));
    EXPECT_TRUE(printed.contains(QStringLiteral("Weingut Roth")));
    EXPECT_TRUE(printed.contains(QStringLiteral("{ Ansprechpersonen }")));
    // The order of the shown address, as the window shows it.
    const QString orderPdf = path(QStringLiteral("reihenfolge.pdf"));
    user.answer(vbYes);
    click("cmd2Init");
    user.answerText(orderPdf);
    click("cmdOrderPrint");
    const QString orderText = PdfText(orderPdf, true);
    EXPECT_TRUE(orderText.contains(QStringLiteral("Weiß, Anna, Dresden")));
    EXPECT_TRUE(orderText.contains(order()->item(0)->text()));
    // The shown address with unsaved edits: asked first; No prints what is shown, unsaved.
    ctl<QLineEdit>("tb1Ort")->setText(QStringLiteral("Meißen"));
    const QString one = path(QStringLiteral("eine.pdf"));
    user.answer(vbNo).answerText(one);
    click("cmdPrintShops_1");
    EXPECT_TRUE(PdfText(one, true).contains(QStringLiteral("D-01067 Meißen")));
    EXPECT_EQ(text(QStringLiteral("SELECT AdrOrt FROM T_ADRESSE WHERE Name='Weiß, Anna'")),
        QStringLiteral("Dresden"));
}

// The street line of the address printout joins street, post code and town: a part the
// address lacks leaves no stray comma behind the others.
TEST_F(AddressExtras, AnAddressWithoutTownPrintsItsStreetWithoutAStrayComma)
{
    const struct {
        const char *name, *street, *plz, *town;
        const char *printed; // the line under the name; "" for none
    } cases[] = {
        {"Ohne Ort", "Markt 1", "", "", "Markt 1"},
        {"Nur Ort", "", "", "Meißen", "Meißen"},
        {"Ohne Postleitzahl", "Markt 2", "", "Meißen", "Markt 2, Meißen"},
        {"Zwei Zeilen", "Hof 3\r\nHinterhaus", "01067", "Dresden",
            "Hof 3, Hinterhaus, 01067 Dresden"},
        {"Leere Zeile", "Hof 4\r\n", "", "", "Hof 4"},
    };
    for (const auto &c : cases) {
        ClAddress a;
        a.setNameClassic(QString::fromUtf8(c.name));
        a.setStatus(ClAddress::Guests);
        a.setAddress(QString::fromUtf8(c.street));
        a.setPlz(QString::fromUtf8(c.plz));
        a.setCity(QString::fromUtf8(c.town));
        ASSERT_TRUE(a.Save()) << a.LastError().toStdString();
    }
    open();
    ScriptedAnswerer user;
    const QString pdf = path(QStringLiteral("ohne-ort.pdf"));
    user.answer(vbYes).answerText(pdf); // no kind chosen: every address, when asked
    click("cmdPrintShops_0");
    QStringList lines;
    for (const QString &l : PdfText(pdf, true).split(u'\n'))
        lines << l.simplified();
    for (const auto &c : cases) {
        const qsizetype at = lines.indexOf(QString::fromUtf8(c.name));
        ASSERT_GE(at, 0) << c.name << "\n" << lines.join(u'\n').toStdString();
        const QString next = lines.value(at + 1);
        EXPECT_EQ(next.toStdString(), c.printed) << c.name;
        EXPECT_FALSE(next.endsWith(u',')) << c.name;
    }
}

TEST_F(AddressExtras, CardsOfOtherProgramsAreImportedAndTheChosenOneIsShown)
{
    saved(QStringLiteral("Vorhanden, Vera"), ClAddress::ContactPersons);
    open();
    ScriptedAnswerer user;
    // A real message box runs the event loop while it is open.
    user.whenAsked = [](const Question &) { QApplication::processEvents(); };
    const QString file = path(QStringLiteral("andere.vcf"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(readFixture(QStringLiteral("addresses/vcard-mixed.vcf")));
    out.close();
    user.answerText(file).answer(vbOK);
    click("cmdImport");
    QApplication::processEvents();
    EXPECT_TRUE(user.last().text.contains(QStringLiteral("3 von 3")));
    // The last card of the file is chosen in the tree and shown beside it.
    QTreeWidgetItem *current = tree()->currentItem();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->text(0), QStringLiteral("Özdemir, Ayşe, 20097 Hamburg"));
    EXPECT_EQ(ctl<QLineEdit>("tb1Name")->text(), QStringLiteral("Özdemir, Ayşe"));
    // What the address has no box for is not lost: the hall stays with the street, the firm
    // goes into the notes.
    EXPECT_EQ(ctl<QPlainTextEdit>("tb1Adresse")->toPlainText(),
        QStringLiteral("Großmarktstraße 1-3, Halle 3"));
    EXPECT_EQ(ctl<QPlainTextEdit>("tb4Notizen")->toPlainText(),
        QStringLiteral("Firma: Feinkost Özdemir GmbH"));
    EXPECT_EQ(text(QStringLiteral("SELECT Bemerkung FROM T_ADRESSE WHERE Name='Grüßner, Jürgen'")),
        QStringLiteral(
            "Riesling vom Kalkstein\r\nLieferung nur dienstags\r\nFirma: Weingut Gr=FC=DFner"));
}

TEST_F(AddressExtras, GuestHistoryListsTheMenusAndOpensARecipe)
{
    const qint32 guest = saved(QStringLiteral("Gast, Gerda"), ClAddress::Guests);
    exec(QStringLiteral("INSERT INTO T_MENU_KOPF (MenuID,MenuTitle,MenuTree,MenuDatum) VALUES "
                        "(901,'Sommerfest',0,#07/01/2025#)"));
    exec(QStringLiteral("INSERT INTO T_MENU_GANG (MenuID,GangNr,RezID,TitelAlternativ,WeinID) "
                        "VALUES (901,1,77,'Kalte Gurkensuppe',0)"));
    exec(QStringLiteral("INSERT INTO T_MENU_GANG (MenuID,GangNr,RezID,TitelAlternativ,WeinID) "
                        "VALUES (901,2,77,'Gurkensuppe nochmal',0)"));
    exec(QStringLiteral("INSERT INTO T_MENU_GAST (MenuID,No,AdressID,Notiz) VALUES "
                        "(901,1,%1,'kein Fisch')")
             .arg(guest));
    addresses::ui::addressWindowHooks().showGuestHistory
        = [](QWidget *parent, qint32 id) { menus::ui::ShowGuestHistory(parent, id); };
    RecipeWindowFactories factories = recipeWindowFactories();
    recipeWindowFactories().createRecipeWindow = [] { return new RecipeWindowProbe; };
    QWidget *shownWindow = nullptr;
    recipeWindowFactories().showWindow = [&](QWidget *w) { shownWindow = w; };
    QStringList rows;
    menus::ui::guestHistoryRunner() = [&](menus::ui::FrmGastGeschichte &h) {
        for (int i = 0; i < h.ui->lbAnlass->topLevelItemCount(); ++i)
            rows << h.ui->lbAnlass->topLevelItem(i)->text(0) + u'|'
                    + h.ui->lbAnlass->topLevelItem(i)->text(2) + u'|'
                    + h.ui->lbAnlass->topLevelItem(i)->text(3);
        h.ui->lbAnlass->setCurrentItem(h.ui->lbAnlass->topLevelItem(0));
        h.ui->cmdOpenRezept->click();
        return h.result();
    };
    open();
    choose(QStringLiteral("T02N%1").arg(guest));
    ASSERT_TRUE(ctl<QPushButton>("cmdGastGeschichte")->isEnabled());
    click("cmdGastGeschichte");
    EXPECT_EQ(rows, QStringList {QStringLiteral("Sommerfest|Kalte Gurkensuppe|kein Fisch")});
    EXPECT_EQ(RecipeWindowProbe::shown, 77);
    EXPECT_EQ(RecipeWindowProbe::opener, window);
    delete shownWindow;
    recipeWindowFactories() = factories;
    menus::ui::guestHistoryRunner() = [](menus::ui::FrmGastGeschichte &h) { return h.exec(); };
}

// Pictures of the order page, the products page, the product dialog and the guest history,
// taken when TELLARON_SCREENSHOTS names a folder (100 % or, with QT_SCALE_FACTOR=2, 200 %).
TEST_F(AddressExtras, Screenshots)
{
    const QString folder = qEnvironmentVariable("TELLARON_SCREENSHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "set TELLARON_SCREENSHOTS to a folder to take the pictures";
    const QString suffix = qEnvironmentVariable("QT_SCALE_FACTOR") == u"2" ? QStringLiteral("-200")
                                                                           : QStringLiteral("-100");
    const auto settle = [] {
        for (int i = 0; i < 10; ++i)
            QApplication::processEvents();
    };
    const qint32 shop
        = saved(QStringLiteral("Feinkost Schröder"), ClAddress::Shops | ClAddress::Guests);
    const QString code = text(QStringLiteral("SELECT SBLS FROM T_BLS_KEY ORDER BY ID"));
    exec(QStringLiteral("INSERT INTO T_MENU_KOPF (MenuID,MenuTitle,MenuTree,MenuDatum) VALUES "
                        "(901,'Sommerfest',0,#07/01/2025 19:00:00#)"));
    exec(QStringLiteral("INSERT INTO T_MENU_GANG (MenuID,GangNr,RezID,TitelAlternativ,WeinID) "
                        "VALUES (901,1,77,'Kalte Gurkensuppe',0)"));
    exec(QStringLiteral("INSERT INTO T_MENU_GAST (MenuID,No,AdressID,Notiz) VALUES "
                        "(901,1,%1,'kein Fisch')")
             .arg(shop));
    open();
    window->resize(1000, 680);
    window->show();
    ScriptedAnswerer user;
    choose(QStringLiteral("T00N%1").arg(shop));
    user.answer(vbYes);
    click("cmd2Init");
    scriptProduct(code, QStringLiteral("Apfelsaft naturtrüb"), QStringLiteral("1,5"),
        QStringLiteral("2,50"), 0);
    click("cmdProductAdd");
    ctl<QTabWidget>("TabStrip")->setCurrentIndex(1);
    settle();
    window->grab().save(
        folder + QStringLiteral("/address-order") + suffix + QStringLiteral(".png"));
    ctl<QTabWidget>("TabStrip")->setCurrentIndex(2);
    settle();
    window->grab().save(
        folder + QStringLiteral("/address-products") + suffix + QStringLiteral(".png"));
    auto *products = ctl<QTreeWidget>("ListProdukte");
    emit products->itemClicked(products->topLevelItem(0), 0);
    addresses::ui::productDialogRunner() = [&](FrmNaehrSpezialShop &d) {
        d.show();
        settle();
        d.grab().save(folder + QStringLiteral("/product-dialog") + suffix + QStringLiteral(".png"));
        d.ui->cmdCancel->click();
        return d.result();
    };
    click("cmdProductEdit");
    menus::ui::guestHistoryRunner() = [&](menus::ui::FrmGastGeschichte &h) {
        h.show();
        settle();
        h.grab().save(folder + QStringLiteral("/guest-history") + suffix + QStringLiteral(".png"));
        return 0;
    };
    addresses::ui::addressWindowHooks().showGuestHistory
        = [](QWidget *parent, qint32 id) { menus::ui::ShowGuestHistory(parent, id); };
    window->ActivateAddress(shop);
    click("cmdGastGeschichte");
    menus::ui::guestHistoryRunner() = [](menus::ui::FrmGastGeschichte &h) { return h.exec(); };
}

} // namespace
