// The address window as a user meets it: the stored filter and the tree, a new shop with a
// parent and an alias typed in field by field, switching with its save (and its refusal),
// the postal-code text, deleting, the copied supplier products, ActivateAddress with inherited
// kinds, mail and web links, and the phrase keys. Every case reads T_ADRESSE back.
#include "addresses/ui/FrmShops.h"
#include "addresses/ClAddress.h"
#include "common/AppContext.h"
#include "common/ErrorHandler.h"
#include "common/ScriptedAnswerer.h"
#include "common/Settings.h"
#include "common/ui/FillSinkWidgets.h"
#include "database/DatabaseTemplate.h"
#include "database/WorkDatabase.h"
#include "dbopen/DbOpenFixture.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetSql.h"
#include "recipes/ClUnit.h"
#include "recipes/GlobalData.h"
#include "recipes/clsRecipeUnit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTreeWidget>

using namespace testing_support;
using namespace interaction;
using addresses::ui::FrmShops;

namespace {

// Gives each case its own database file and drives the window through its real widgets. SetUp
// copies a template database, opens the copy and empties the two tables; a case then adds rows
// with addRow(), calls open(), and works through choose(), click() and box(). Rows have to be in
// the table before open() if the first tree is to show them. value() and text() read the result
// back with SQL, so a case checks the stored data as well as the boxes. TearDown deletes the
// window before it closes the database.
class AddressWindow : public DbOpenFixture {
protected:
    void SetUp() override
    {
        DbOpenFixture::SetUp();
        // Hooks are process-wide, so a case starts from default ones whatever ran before it. The
        // loader goes in after the reset, so the reset cannot take it out again.
        database::openingHooks() = database::OpeningHooks {};
        recipes::globalDataHooks() = recipes::GlobalDataHooks {};
        recipes::InstallGlobalDataLoader();
        database::dbGlobals().BaseFolderMode = 0;
        database::InitDataFolder();
        // One database from the template for the whole suite; each case works on a copy.
        static QTemporaryDir shared;
        static QString made;
        // The path is remembered only after the template was built. If the build fails, the ASSERT
        // leaves SetUp with the string still empty, and the next case tries again.
        if (made.isEmpty()) {
            QString target = shared.filePath(QStringLiteral("template.db"));
            // Answers for the time of the build only; a case that expects questions makes a
            // ScriptedAnswerer of its own.
            ScriptedAnswerer quiet;
            ASSERT_TRUE(database::CreateDatabaseFromTemplate(target, false, QString(), false,
                QStringLiteral("Test"), QStringLiteral(TELLARON_INIT_DIR)));
            made = target;
        }
        const QString work = path(QStringLiteral("work.db"));
        // QFile::copy does not overwrite, so path() has to lead to a folder that holds no work.db
        // yet.
        ASSERT_TRUE(QFile::copy(made, work));
        // OpenWorkDatabase() takes no path, so the setting has to name the copy before the call.
        SaveSetting(QString(), QStringLiteral("Database"), work, true);
        database::OpenWorkDatabase();
        ASSERT_NE(database::WorkDatabase(), nullptr);
        // With both tables empty, the ids that cases pass to addRow() are free and a COUNT(*)
        // covers only rows the case itself caused.
        exec(QStringLiteral("DELETE FROM T_ADRESSE"));
        exec(QStringLiteral("DELETE FROM T_LIEFERUNG"));
    }
    void TearDown() override
    {
        // Runs first, while the database and the unit lists still exist for the window. GoogleTest
        // calls TearDown even when SetUp failed, and deleting the null pointer of a case without a
        // window does nothing.
        delete window;
        addresses::ui::addressWindowHooks() = addresses::ui::AddressWindowHooks {};
        SetGlobalRecipeUnits(nullptr);
        SetGlobalUnits(nullptr);
        database::CloseWorkDatabase();
        database::openingHooks() = database::OpeningHooks {};
        recipes::globalDataHooks() = recipes::GlobalDataHooks {};
        DbOpenFixture::TearDown();
    }

    // Valid only between the ASSERT in SetUp and the close in TearDown, since the pointer is
    // dereferenced unchecked.
    dao::Database &db() { return *database::WorkDatabase(); }
    void exec(const QString &sql) { db().Execute(sql, dao::dbFailOnError); }
    // First field of the first row. Without a row the result is an invalid QVariant, which reads
    // as 0 or as empty text, so a missing row and an empty field look the same to the caller.
    QVariant value(const QString &sql)
    {
        auto rs = db().OpenRecordset(sql, dao::dbOpenSnapshot);
        return rs->EOF() ? QVariant() : rs->Fields(0).Value();
    }
    QString text(const QString &sql) { return value(sql).toString(); }
    // The type is a sum of bits, and bit n belongs to the tree branch Tnn: 1 gives T00 (shops), 2
    // gives T01 (wine producers), 4 gives T02 (guests), 8 gives T03 (authors). A sum such as 3
    // stands for two kinds at once. A nonzero alias makes the row an alias entry for that address
    // id.
    void addRow(qint32 id, const QString &name, qint32 type, qint32 parent = 0,
        const QString &plz = QString(), const QString &city = QString(), qint32 alias = 0)
    {
        // Each arg() fills the lowest marker left, so the calls must follow the column order,
        // where AliasID comes before AdrPlz although alias is the last parameter. The last arg()
        // takes two texts in one pass, so a percent sign in the postal code cannot catch the city.
        exec(QStringLiteral("INSERT INTO T_ADRESSE (ID,Name,AdrType,ParentID,AliasID,AdrPlz,"
                            "AdrOrt) VALUES (%1,%2,%3,%4,%5,%6,%7)")
                 .arg(id)
                 .arg(dao::SqlQuote(name))
                 .arg(type)
                 .arg(parent)
                 .arg(alias)
                 .arg(dao::SqlQuote(plz), dao::SqlQuote(city)));
    }

    // Creates the window without showing it; cases that need focus, layout or painting call show()
    // themselves. An earlier window is not deleted here, so a case that opens a second one has to
    // delete the first.
    FrmShops *open()
    {
        window = new FrmShops;
        return window;
    }
    // Finds a control by object name and type. EXPECT records a miss but does not end the case, so
    // a caller that wants to go on after a miss has to check for null.
    template<typename T> T *ctl(const char *name)
    {
        T *c = window->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    QLineEdit *box(const char *name) { return ctl<QLineEdit>(name); }
    QTreeWidget *tree() { return ctl<QTreeWidget>("lbShops"); }
    // Keys are built from branch, letter and row id: T00 is the type entry itself, T00N1 the
    // address with ID 1 below it, T00A4 the alias row with ID 4. Gives null when the tree has no
    // such entry.
    QTreeWidgetItem *node(const QString &key) { return fill::TreeWidgetSink::findKey(tree(), key); }
    // The user clicks a tree entry.
    void choose(const QString &key)
    {
        QTreeWidgetItem *item = node(key);
        // An ASSERT in a helper leaves only the helper. The case runs on with the old selection,
        // and its later checks fail as well.
        ASSERT_NE(item, nullptr) << key.toStdString();
        tree()->setCurrentItem(item);
        // The window takes the choice once the tree's change is complete.
        QApplication::processEvents();
    }
    void click(const char *name) { ctl<QPushButton>(name)->click(); }
    QString currentKey() { return fill::TreeWidgetSink::keyOf(tree()->currentItem()); }
    // The user picks the line of the combo box whose item data is id.
    void pickParent(qint32 id)
    {
        auto *combo = ctl<QComboBox>("lbParentlist");
        const int index = combo->findData(id);
        ASSERT_GE(index, 0);
        // Setting the index in code does not emit activated(), which Qt keeps for a choice by the
        // user, so the signal is sent by hand on the next line.
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    // Texts come in tree order, so comparing the list checks the order of the branches as well as
    // which ones are there.
    QStringList rootTexts()
    {
        QStringList out;
        for (int i = 0; i < tree()->topLevelItemCount(); ++i)
            out << tree()->topLevelItem(i)->text(0);
        return out;
    }

    FrmShops *window = nullptr;
};

TEST_F(AddressWindow, StoredFilterBuildsTheTreeAndClosingKeepsIt)
{
    addRow(1, QStringLiteral("Markt, Frischer"), 1, 0, QStringLiteral("D-53111"),
        QStringLiteral("Bonn"));
    addRow(2, QStringLiteral("Weingut, Altes"), 2);
    addRow(3, QStringLiteral("Koch, Hans"), 8);
    addRow(4, QStringLiteral("Domaine Château Sérac"), 2);
    open();
    // First start: shops, wine producers and guests.
    EXPECT_EQ(rootTexts(),
        QStringList({QStringLiteral("Lieferanten/Geschäfte"), QStringLiteral("Weinproduzenten"),
            QStringLiteral("Gäste")}));
    ASSERT_NE(node(QStringLiteral("T00N1")), nullptr);
    // Name first, then postal code and city behind a comma. The comma inside the name parts family
    // name and given name.
    EXPECT_EQ(
        node(QStringLiteral("T00N1"))->text(0), QStringLiteral("Markt, Frischer, D-53111 Bonn"));
    // Without a given name, postal code or city: the name alone, no dangling comma.
    ASSERT_NE(node(QStringLiteral("T01N4")), nullptr);
    EXPECT_EQ(node(QStringLiteral("T01N4"))->text(0), QStringLiteral("Domaine Château Sérac"));
    // Address 3 has type 8, and the authors' branch is not part of the first filter.
    EXPECT_EQ(node(QStringLiteral("T03N3")), nullptr);
    EXPECT_FALSE(ctl<QWidget>("FrameAdresse")->isEnabled());
    EXPECT_EQ(window->CurrentTypeIndex, -1);

    // Authors shown, shops hidden, given names first.
    ctl<QCheckBox>("chkFilter_3")->click();
    ctl<QCheckBox>("chkFilter_0")->click();
    ctl<QCheckBox>("chkNamensdarstellung")->click();
    ASSERT_NE(node(QStringLiteral("T03N3")), nullptr);
    // With the box checked, "Koch, Hans" is turned round at its comma and loses it.
    EXPECT_EQ(node(QStringLiteral("T03N3"))->text(0), QStringLiteral("Hans Koch"));
    EXPECT_EQ(node(QStringLiteral("T00N1")), nullptr);
    window->close();
    // The first filter is 1 + 2 + 4 = 7. Checking authors adds 8, unchecking shops takes 1 away,
    // which leaves 14. The minus sign stands for the checked order-of-names box.
    EXPECT_EQ(GetSetting(QString(), QStringLiteral("ADRESSFILTER"), QString(), false),
        QStringLiteral("-14"));
    // open() below puts a new window into the pointer, so TearDown deletes only that second one.
    delete window;

    // The negative value comes back as the mask (guests and authors) and the checked
    // order-of-names box.
    SaveSetting(QString(), QStringLiteral("ADRESSFILTER"), QStringLiteral("-12"), false);
    open();
    // The stored -12 splits into the sign for the names box and the mask 12 = 4 + 8, guests and
    // authors.
    EXPECT_EQ(window->FilterMask, 12);
    EXPECT_TRUE(ctl<QCheckBox>("chkNamensdarstellung")->isChecked());
    EXPECT_EQ(rootTexts(),
        QStringList({QStringLiteral("Gäste"), QStringLiteral("Rezept- /Buchautoren")}));
    window->close();
    EXPECT_EQ(GetSetting(QString(), QStringLiteral("ADRESSFILTER"), QString(), false),
        QStringLiteral("-12"));
}

TEST_F(AddressWindow, NewShopWithParentAndAliasIsStoredAndShownAgain)
{
    addRow(10, QStringLiteral("Handelskette, Große"), 1);
    addRow(11, QStringLiteral("Gast, Gerda"), 4);
    open();
    ScriptedAnswerer user;
    // Starting from a type entry gives the new address that kind: T00 ticks box 0. Starting from
    // an address also copies data from it, which another case covers.
    choose(QStringLiteral("T00"));
    click("cmdNeu");
    // The tree is locked while a new address is being entered and is free again after the save.
    EXPECT_FALSE(tree()->isEnabled());
    EXPECT_TRUE(ctl<QWidget>("FrameAdresse")->isEnabled());
    EXPECT_TRUE(ctl<QCheckBox>("chkFilterAdr_0")->isChecked());
    // The amount is typed and shown with the decimal sign of the running locale, so a fixed comma
    // or point would fail on other machines.
    const QString decimal = QLocale().decimalPoint();
    box("tb1Name")->setText(QStringLiteral("Markt, Frischer"));
    ctl<QPlainTextEdit>("tb1Adresse")->setPlainText(QStringLiteral("Hauptstraße 1\nHinterhof"));
    box("tb1Land")->setText(QStringLiteral("D"));
    box("tb1PLZ")->setText(QStringLiteral("53111"));
    box("tb1Ort")->setText(QStringLiteral("Bonn"));
    box("tb1TelFax_0")->setText(QStringLiteral("0228 1"));
    box("tb1TelFax_1")->setText(QStringLiteral("0228 2"));
    box("tb1EMail")->setText(QStringLiteral("info@markt.example"));
    box("tb1Web")->setText(QStringLiteral("https://markt.example"));
    box("tb1Kundnum")->setText(QStringLiteral("K-17"));
    // The text behind the number is dropped: "12,5 EUR" is stored as 12.5 and later shown with two
    // decimals as "12,50".
    box("tb1MinBestell")->setText(QStringLiteral("12") + decimal + QStringLiteral("5 EUR"));
    // Typed in small letters, shown and stored in capitals.
    box("tb1Currency")->setFocus();
    for (const char *key : {"e", "u", "r"}) {
        // The event carries only its text, with key code 0, and so reaches the box like a typed
        // letter. setText() would go past the key handling that makes the capitals.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromLatin1(key));
        QApplication::sendEvent(box("tb1Currency"), &press);
    }
    EXPECT_EQ(box("tb1Currency")->text(), QStringLiteral("EUR"));
    box("tbAnsprechperson1")->setText(QStringLiteral("Frau Özdemir"));
    box("tbAnsprechperson2")->setText(QStringLiteral("Herr Weiß"));
    ctl<QPlainTextEdit>("tb4Notizen")->setPlainText(QStringLiteral("dienstags"));
    // Adds wine producer (2) to the shop bit (1), which is why AdrType is expected to be 3 below.
    ctl<QCheckBox>("chkFilterAdr_1")->click();
    pickParent(10);
    // The alias: chosen in the alias tree on its page.
    ctl<QTabWidget>("TabStrip")->setCurrentIndex(5);
    QTreeWidgetItem *guest
        = fill::TreeWidgetSink::findKey(ctl<QTreeWidget>("AliasTree"), QStringLiteral("T02N11"));
    ASSERT_NE(guest, nullptr);
    // Finding an entry does not click it, so the handler is called directly; it enables the button
    // that adds the alias.
    window->AliasTree_NodeClick(guest);
    ASSERT_TRUE(ctl<QPushButton>("cmdAliasAdd")->isEnabled());
    click("cmdAliasAdd");
    ASSERT_TRUE(ctl<QPushButton>("cmdSave")->isEnabled());
    click("cmdSave");
    EXPECT_TRUE(tree()->isEnabled());
    EXPECT_FALSE(ctl<QPushButton>("cmdSave")->isEnabled());

    // Alias rows live in the same table, so AliasID=0 picks the address itself. If nothing was
    // saved, value() gives 0 and the ASSERT stops before the field checks.
    const qint32 id = value(QStringLiteral("SELECT ID FROM T_ADRESSE WHERE Name='Markt, Frischer' "
                                           "AND AliasID=0"))
                          .toInt();
    ASSERT_GT(id, 0);
    const QString row = QStringLiteral(" FROM T_ADRESSE WHERE ID=%1").arg(id);
    // The box works with plain line feeds, the table holds CR LF. Reading the address back further
    // down turns them into line feeds again.
    EXPECT_EQ(
        text(QStringLiteral("SELECT Adresse") + row), QStringLiteral("Hauptstraße 1\r\nHinterhof"));
    // Country and code come from two boxes and are stored in one column, joined by a dash.
    EXPECT_EQ(text(QStringLiteral("SELECT AdrPlz") + row), QStringLiteral("D-53111"));
    EXPECT_EQ(text(QStringLiteral("SELECT AdrOrt") + row), QStringLiteral("Bonn"));
    EXPECT_EQ(text(QStringLiteral("SELECT Telefon1") + row), QStringLiteral("0228 1"));
    EXPECT_EQ(text(QStringLiteral("SELECT Fax1") + row), QStringLiteral("0228 2"));
    EXPECT_EQ(text(QStringLiteral("SELECT EMail") + row), QStringLiteral("info@markt.example"));
    EXPECT_EQ(
        text(QStringLiteral("SELECT Homepage") + row), QStringLiteral("https://markt.example"));
    EXPECT_EQ(text(QStringLiteral("SELECT KundNummer") + row), QStringLiteral("K-17"));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT MinBestell") + row).toDouble(), 12.5);
    EXPECT_EQ(text(QStringLiteral("SELECT Currency") + row), QStringLiteral("EUR"));
    EXPECT_EQ(text(QStringLiteral("SELECT AnsprechPartner") + row), QStringLiteral("Frau Özdemir"));
    EXPECT_EQ(text(QStringLiteral("SELECT AnsprechPartner2") + row), QStringLiteral("Herr Weiß"));
    EXPECT_EQ(text(QStringLiteral("SELECT Bemerkung") + row), QStringLiteral("dienstags"));
    EXPECT_EQ(value(QStringLiteral("SELECT ParentID") + row).toInt(), 10);
    EXPECT_EQ(value(QStringLiteral("SELECT AdrType") + row).toInt(), 3);
    // The alias is a row of its own: AliasID names the new address, ParentID the guest it is shown
    // under.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM T_ADRESSE WHERE AliasID=%1 AND "
                                   "ParentID=11")
                        .arg(id))
                  .toInt(),
        1);
    // The tree shows it under its parent in both kinds, and as an alias under the guest.
    EXPECT_NE(node(QStringLiteral("T00N%1").arg(id)), nullptr);
    EXPECT_EQ(node(QStringLiteral("T00N%1").arg(id))->parent(), node(QStringLiteral("T00N10")));

    // Away and back: the boxes show what was stored.
    choose(QStringLiteral("T00N10"));
    EXPECT_EQ(box("tb1Name")->text(), QStringLiteral("Handelskette, Große"));
    choose(QStringLiteral("T00N%1").arg(id));
    EXPECT_EQ(box("tb1Name")->text(), QStringLiteral("Markt, Frischer"));
    EXPECT_EQ(ctl<QPlainTextEdit>("tb1Adresse")->toPlainText(),
        QStringLiteral("Hauptstraße 1\nHinterhof"));
    EXPECT_EQ(box("tb1Land")->text(), QStringLiteral("D"));
    EXPECT_EQ(box("tb1PLZ")->text(), QStringLiteral("53111"));
    EXPECT_EQ(box("tb1MinBestell")->text(), QStringLiteral("12") + decimal + QStringLiteral("50"));
    EXPECT_EQ(box("tbAnsprechperson1")->text(), QStringLiteral("Frau Özdemir"));
    EXPECT_EQ(box("tbAnsprechperson2")->text(), QStringLiteral("Herr Weiß"));
    EXPECT_EQ(ctl<QComboBox>("lbParentlist")->currentData().toInt(), 10);
    ASSERT_EQ(ctl<QListWidget>("lbAlias")->count(), 1);
    // The list names the address the alias hangs under, not the alias itself.
    EXPECT_EQ(ctl<QListWidget>("lbAlias")->item(0)->text(), QStringLiteral("Gast, Gerda"));
    // The parent's kind is part of the mask for good.
    EXPECT_TRUE(ctl<QCheckBox>("chkFilterAdr_0")->isChecked());
    // Parent 10 has kind 1, so box 0 is inherited and locked. Kind 2 was chosen for this address
    // itself, so box 1 stays free.
    EXPECT_FALSE(ctl<QCheckBox>("chkFilterAdr_0")->isEnabled());
    EXPECT_TRUE(ctl<QCheckBox>("chkFilterAdr_1")->isEnabled());
    EXPECT_FALSE(ctl<QPushButton>("cmdSave")->isEnabled());
    // The whole way from new to saved and back raised no message.
    EXPECT_EQ(user.asked().size(), 0);
}

TEST_F(AddressWindow, SwitchingSavesAndARefusedSaveKeepsTheEdits)
{
    addRow(1, QStringLiteral("Alpha"), 1);
    addRow(2, QStringLiteral("Beta"), 1);
    open();
    // Shown, so the tree's view follows every change of its items.
    window->show();
    ScriptedAnswerer user;
    choose(QStringLiteral("T00N1"));
    box("tb1Ort")->setText(QStringLiteral("Köln"));
    ASSERT_TRUE(ctl<QPushButton>("cmdSave")->isEnabled());
    // Choosing another address saves the pending edit first and only then loads the new one.
    choose(QStringLiteral("T00N2"));
    EXPECT_EQ(
        text(QStringLiteral("SELECT AdrOrt FROM T_ADRESSE WHERE ID=1")), QStringLiteral("Köln"));
    EXPECT_EQ(currentKey(), QStringLiteral("T00N2"));
    EXPECT_EQ(box("tb1Name")->text(), QStringLiteral("Beta"));

    // No name: the switch is refused with a message, the address stays with its edits.
    box("tb1Ort")->setText(QStringLiteral("Bonn"));
    box("tb1Name")->setText(QString());
    // Answers have to be queued before the action, because the message comes up inside choose().
    user.answer(vbOK);
    choose(QStringLiteral("T00N1"));
    // A count of one also shows that the earlier switch from Alpha to Beta saved without asking.
    ASSERT_EQ(user.asked().size(), 1);
    EXPECT_TRUE(user.last().text.contains(QStringLiteral("keinen Namen")));
    EXPECT_EQ(currentKey(), QStringLiteral("T00N2"));
    EXPECT_EQ(box("tb1Ort")->text(), QStringLiteral("Bonn"));
    EXPECT_EQ(
        text(QStringLiteral("SELECT Name FROM T_ADRESSE WHERE ID=2")), QStringLiteral("Beta"));
    // The refused save wrote nothing at all, not even the valid city.
    EXPECT_EQ(text(QStringLiteral("SELECT AdrOrt FROM T_ADRESSE WHERE ID=2")), QString());

    // A type entry asks before the edits go; No keeps them.
    user.answer(vbNo);
    // Leaving for a type entry does not try to save, unlike a switch to another address: it asks
    // whether to drop the edits.
    choose(QStringLiteral("T00"));
    EXPECT_EQ(currentKey(), QStringLiteral("T00N2"));
    EXPECT_EQ(box("tb1Ort")->text(), QStringLiteral("Bonn"));
    user.answer(vbYes);
    choose(QStringLiteral("T00"));
    EXPECT_EQ(currentKey(), QStringLiteral("T00"));
    EXPECT_EQ(box("tb1Ort")->text(), QString());
    EXPECT_FALSE(ctl<QWidget>("FrameAdresse")->isEnabled());
    EXPECT_EQ(
        text(QStringLiteral("SELECT Name FROM T_ADRESSE WHERE ID=2")), QStringLiteral("Beta"));

    // Closing with a failing save asks; No keeps the window open.
    choose(QStringLiteral("T00N2"));
    box("tb1Name")->setText(QString());
    user.answer(vbNo);
    // close() returns false when the window turns the close event down. The empty name makes the
    // save fail, which brings up the question.
    EXPECT_FALSE(window->close());
    user.answer(vbYes);
    EXPECT_TRUE(window->close());
    EXPECT_EQ(
        text(QStringLiteral("SELECT Name FROM T_ADRESSE WHERE ID=2")), QStringLiteral("Beta"));
}

TEST_F(AddressWindow, PostalCodeTextKeepsItsForm)
{
    addRow(1, QStringLiteral("Ohne Land"), 1, 0, QStringLiteral("-12-34"), QStringLiteral("A"));
    addRow(2, QStringLiteral("Schweiz"), 1, 0, QStringLiteral("CH-8001"), QStringLiteral("Zürich"));
    addRow(3, QStringLiteral("Bloß Zahl"), 1, 0, QStringLiteral("80331"), QStringLiteral("M"));
    open();
    // The text is split at its first dash only: "-12-34" gives an empty country and the code
    // "12-34", "CH-8001" gives CH and 8001. Rows 1 and 3 both show an empty country, although only
    // one is stored with a dash.
    const struct {
        qint32 id;
        const char *country;
        const char *code;
        const char *stored;
    } cases[]
        = {{1, "", "12-34", "-12-34"}, {2, "CH", "8001", "CH-8001"}, {3, "", "80331", "80331"}};
    for (const auto &c : cases) {
        choose(QStringLiteral("T00N%1").arg(c.id));
        EXPECT_EQ(box("tb1Land")->text(), QString::fromUtf8(c.country)) << c.id;
        EXPECT_EQ(box("tb1PLZ")->text(), QString::fromUtf8(c.code)) << c.id;
        // Another field edited and saved: the postal-code text stays as stored.
        box("tb1Ort")->setText(box("tb1Ort")->text() + QStringLiteral("x"));
        // Saving here leaves no edit pending, so the next round's choose() does not have to save
        // anything.
        click("cmdSave");
        EXPECT_FALSE(ctl<QPushButton>("cmdSave")->isEnabled()) << c.id;
        EXPECT_EQ(text(QStringLiteral("SELECT AdrPlz FROM T_ADRESSE WHERE ID=%1").arg(c.id)),
            QString::fromUtf8(c.stored))
            << c.id;
    }
    // An edit of the code writes country, "-" and code.
    choose(QStringLiteral("T00N1"));
    box("tb1PLZ")->setText(QStringLiteral("53111"));
    click("cmdSave");
    // The country box is empty but the dash is still written, so an edited "12-34" becomes
    // "-53111" and not "53111".
    EXPECT_EQ(
        text(QStringLiteral("SELECT AdrPlz FROM T_ADRESSE WHERE ID=1")), QStringLiteral("-53111"));
}

TEST_F(AddressWindow, DeleteSaysWhyItIsRefusedAndRemovesALeaf)
{
    addRow(1, QStringLiteral("Mutter"), 1);
    addRow(2, QStringLiteral("Tochter"), 1, 1);
    open();
    ScriptedAnswerer user;
    choose(QStringLiteral("T00N1"));
    // Two answers for one click: Yes to the question, then OK to the message that an address with
    // others below it cannot go.
    user.answer(vbYes).answer(vbOK);
    click("cmdDel");
    ASSERT_EQ(user.asked().size(), 2);
    EXPECT_EQ(
        user.asked().at(0).text, QStringLiteral("Soll diese Adresse wirklich gelöscht werden ?"));
    EXPECT_TRUE(user.last().text.contains(QStringLiteral("untergeordnet")));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM T_ADRESSE")).toInt(), 2);

    choose(QStringLiteral("T00N2"));
    user.answer(vbNo);
    click("cmdDel");
    // Still two rows after No; the same click with Yes then removes the child.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM T_ADRESSE")).toInt(), 2);
    user.answer(vbYes);
    click("cmdDel");
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM T_ADRESSE WHERE ID=2")).toInt(), 0);
    EXPECT_EQ(node(QStringLiteral("T00N2")), nullptr);
    EXPECT_NE(node(QStringLiteral("T00N1")), nullptr);
    EXPECT_EQ(box("tb1Name")->text(), QString());
    // The deleted child's fixed kind does not stay fixed for the empty address.
    EXPECT_TRUE(ctl<QCheckBox>("chkFilterAdr_0")->isEnabled());
}

TEST_F(AddressWindow, NewCopiesTheSupplierProductsAsRowsOfTheirOwn)
{
    addRow(1, QStringLiteral("Lieferant"), 1);
    // Lieferant=1 ties the product to address 1. The fixed ID 7 lets the last check tell the
    // original from its copy.
    exec(QStringLiteral("INSERT INTO T_LIEFERUNG (ID,Lieferant,Nahrungsmittel,Name,Type) "
                        "VALUES (7,1,0,'Äpfel',0)"));
    open();
    choose(QStringLiteral("T00N1"));
    ASSERT_EQ(ctl<QTreeWidget>("ListProdukte")->topLevelItemCount(), 1);
    EXPECT_EQ(ctl<QTreeWidget>("ListProdukte")->topLevelItem(0)->text(0), QStringLiteral("Äpfel"));
    click("cmdNeu");
    EXPECT_EQ(box("tb1Name")->text(), QString());
    // The address that was selected becomes the parent of the new one.
    EXPECT_EQ(ctl<QComboBox>("lbParentlist")->currentData().toInt(), 1);
    box("tb1Name")->setText(QStringLiteral("Filiale"));
    click("cmdSave");
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM T_LIEFERUNG")).toInt(), 2);
    // One original and one copy, and the copy must have an ID of its own.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(DISTINCT ID) FROM T_LIEFERUNG")).toInt(), 2);
    // Row 7 still belongs to address 1, so the product was copied and not moved to the new
    // address.
    EXPECT_EQ(value(QStringLiteral("SELECT Lieferant FROM T_LIEFERUNG WHERE ID=7")).toInt(), 1);
}

TEST_F(AddressWindow, ActivateAddressShowsTheStoredKindsWithoutAChange)
{
    addRow(1, QStringLiteral("Weingut"), 2);
    // Type 18 is 16 for the address itself plus 2, which it shares with its parent, address 1. The
    // checks below therefore expect box 4 checked, and box 1 checked but locked.
    addRow(2, QStringLiteral("Kellermeister, Karl"), 16 | 2, 1);
    addRow(3, QStringLiteral("Gast, Gustav"), 4);
    open();
    ScriptedAnswerer user;
    choose(QStringLiteral("T02N3"));
    EXPECT_TRUE(ctl<QCheckBox>("chkFilterAdr_2")->isChecked());
    window->ActivateAddress(2);
    EXPECT_EQ(box("tb1Name")->text(), QStringLiteral("Kellermeister, Karl"));
    // The guest box of the address shown before must not stay checked.
    EXPECT_FALSE(ctl<QCheckBox>("chkFilterAdr_2")->isChecked());
    EXPECT_TRUE(ctl<QCheckBox>("chkFilterAdr_4")->isChecked());
    EXPECT_TRUE(ctl<QCheckBox>("chkFilterAdr_1")->isChecked());
    EXPECT_FALSE(ctl<QCheckBox>("chkFilterAdr_1")->isEnabled());
    // Filling the boxes and locking the inherited kind must not count as an edit, or merely
    // looking at an address would lead to a save.
    EXPECT_FALSE(window->CurrentAddress().IsChanged());
    EXPECT_FALSE(ctl<QPushButton>("cmdSave")->isEnabled());
    // An address shown by its id leaves no tree entry selected.
    EXPECT_EQ(tree()->currentItem(), nullptr);
    // An unknown id changes nothing.
    window->ActivateAddress(99);
    EXPECT_EQ(box("tb1Name")->text(), QStringLiteral("Kellermeister, Karl"));
    // Shown again with an unsaved edit: saved first, then shown as saved.
    box("tb1Ort")->setText(QStringLiteral("Bernkastel"));
    window->ActivateAddress(2);
    EXPECT_EQ(box("tb1Ort")->text(), QStringLiteral("Bernkastel"));
    EXPECT_EQ(text(QStringLiteral("SELECT AdrOrt FROM T_ADRESSE WHERE ID=2")),
        QStringLiteral("Bernkastel"));
    EXPECT_FALSE(ctl<QPushButton>("cmdSave")->isEnabled());

    // Unchecking the last own box makes it a contact person.
    window->ActivateAddress(3);
    ctl<QCheckBox>("chkFilterAdr_2")->click();
    EXPECT_TRUE(ctl<QCheckBox>("chkFilterAdr_30")->isChecked());
    EXPECT_EQ(window->CurrentAddress().Status(), ClAddress::ContactPersons);
    // Cancel brings back the stored kind, 4, in place of the one the unchecked box led to.
    click("cmdCancel");
    EXPECT_EQ(window->CurrentAddress().Status(), 4);
    EXPECT_EQ(user.asked().size(), 0);
    // Nothing marks a default address, so its button is not offered.
    EXPECT_FALSE(ctl<QPushButton>("cmdDefault")->isEnabled());
    // The window was not shown in this case, so isVisible() would be false for every control.
    // isHidden() tells whether the button itself was hidden.
    EXPECT_TRUE(ctl<QPushButton>("cmdDefault")->isHidden());
}

TEST_F(AddressWindow, MailAndWebOpenOnlyTheirOwnKindOfAddress)
{
    addRow(1, QStringLiteral("Laden"), 1);
    open();
    choose(QStringLiteral("T00N1"));
    ScriptedAnswerer user;
    const struct {
        const char *button;
        const char *field;
        const char *text;
        const char *expected; // start of the one message shown
    } cases[] = {
        {"cmdSendEMail", "tb1EMail", "@laden.de", "Es liegt sicherlich keine gültige EMail"},
        {"cmdSendEMail", "tb1EMail", "info@laden.de", "Das standardmässige Email-Programm"},
        {"cmdstartbrowser", "tb1Web", "laden", "Es liegt sicherlich keine gültige Web"},
        {"cmdstartbrowser", "tb1Web", "file:///etc/passwd.txt", "Es werden nur Webseiten"},
        {"cmdstartbrowser", "tb1Web", "javascript:alert(1).de", "Es werden nur Webseiten"},
        {"cmdstartbrowser", "tb1Web", "www.laden.de", "Der Web-Browser wird jetzt"},
        {"cmdstartbrowser", "tb1Web", "https://laden.de/a?b", "Der Web-Browser wird jetzt"},
    };
    for (const auto &c : cases) {
        // The text is not saved before the click, so the button works with the entry as it stands.
        box(c.field)->setText(QString::fromUtf8(c.text));
        // Confirmations are cancelled, so nothing starts.
        user.answer(vbCancel);
        click(c.button);
        EXPECT_TRUE(user.last().text.startsWith(QString::fromUtf8(c.expected)))
            << c.text << ": " << user.last().text.toStdString();
    }
}

TEST_F(AddressWindow, PhraseKeysTypeIntoTheFocusedBoxAndTheTreeSurvivesASave)
{
    addRow(1, QStringLiteral("Oben"), 1);
    addRow(2, QStringLiteral("Unten"), 1, 1);
    addRow(3, QStringLiteral("Gast"), 4);
    // Address 3 is shown under address 1 as well.
    addRow(4, QStringLiteral("Gast"), 1, 1, QString(), QString(), 3);
    // The digit on the key is the index: Alt+5 types entry 5.
    appContext().FloskelText[5] = QStringLiteral("frei Haus");
    open();
    window->show();
    // Qt reports a focus widget only for the active window, so without show() and this call the
    // focus check below would fail.
    QApplication::setActiveWindow(window);
    choose(QStringLiteral("T00N1"));
    // The key holds the alias row's own ID, 4, and not the 3 of the address it stands for.
    ASSERT_NE(node(QStringLiteral("T00A4")), nullptr);
    box("tb1Ort")->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), box("tb1Ort"));
    EXPECT_TRUE(window->Form_KeyDown(Qt::Key_5, Qt::AltModifier));
    EXPECT_EQ(box("tb1Ort")->text(), QStringLiteral("frei Haus"));
    // Other modifiers are no phrase key.
    EXPECT_FALSE(window->Form_KeyDown(Qt::Key_5, Qt::AltModifier | Qt::ControlModifier));
    click("cmdSave");
    EXPECT_EQ(text(QStringLiteral("SELECT AdrOrt FROM T_ADRESSE WHERE ID=1")),
        QStringLiteral("frei Haus"));
    // The saved address's entry came back with its child and its alias entry.
    ASSERT_NE(node(QStringLiteral("T00N1")), nullptr);
    // Saving renews the entry of address 1, and whatever hangs below it has to come back with it.
    EXPECT_EQ(node(QStringLiteral("T00N2"))->parent(), node(QStringLiteral("T00N1")));
    EXPECT_EQ(node(QStringLiteral("T00A4"))->parent(), node(QStringLiteral("T00N1")));
    EXPECT_EQ(currentKey(), QStringLiteral("T00N1"));
    // F5 rebuilds the tree.
    addRow(5, QStringLiteral("Neu"), 1);
    // Row 5 was inserted past the window by SQL, so only a rebuild from the table can show it.
    EXPECT_TRUE(window->Form_KeyDown(Qt::Key_F5, Qt::NoModifier));
    EXPECT_NE(node(QStringLiteral("T00N5")), nullptr);
}

// Pictures of the window for a look by eye: skipped unless TELLARON_SCREENSHOTS names a
// folder. Run under a real display with "-platform xcb" (and QT_SCALE_FACTOR=2 for 200 %).
// Maximized in a small frame (a scaled screen) the form scrolls: no box is squeezed below the
// height its text needs.
TEST_F(AddressWindow, ASmallWindowScrollsInsteadOfSqueezingItsBoxes)
{
    open();
    window->show();
    window->resize(500, 300);
    // The resize is laid out through events; without this the heights below could still be the old
    // ones.
    QApplication::processEvents();
    auto *scroll = window->findChild<QScrollArea *>(QStringLiteral("contentScroll"));
    ASSERT_NE(scroll, nullptr);
    for (const char *name : {"tb1Name", "tb1TelFax_0", "tb1EMail", "tb1Web"}) {
        QLineEdit *edit = box(name);
        ASSERT_NE(edit, nullptr);
        // minimumSizeHint() follows the font and style in use, so the check holds at any scaling
        // without a fixed pixel value.
        EXPECT_GE(edit->height(), edit->minimumSizeHint().height()) << name;
    }
    scroll->ensureWidgetVisible(box("tb1Web"));
    // Maps the box's top left corner into the coordinates of the viewport, which has to be one of
    // its ancestors. An overlap is enough for the check, as the box may be wider than the visible
    // part.
    const QRect shown(box("tb1Web")->mapTo(scroll->viewport(), QPoint()), box("tb1Web")->size());
    EXPECT_TRUE(scroll->viewport()->rect().intersects(shown));
}

TEST_F(AddressWindow, Screenshots)
{
    const QString folder = qEnvironmentVariable("TELLARON_SCREENSHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "set TELLARON_SCREENSHOTS to a folder to take the pictures";
    addRow(1, QStringLiteral("Handelskette, Große"), 1, 0, QStringLiteral("D-53111"),
        QStringLiteral("Bonn"));
    addRow(2, QStringLiteral("Markt, Frischer"), 3, 1, QStringLiteral("D-53113"),
        QStringLiteral("Bonn"));
    addRow(3, QStringLiteral("Weingut Müller, Hans"), 2, 0, QStringLiteral("-54290"),
        QStringLiteral("Trier"));
    addRow(4, QStringLiteral("Gast, Gerda"), 4, 0, QStringLiteral("CH-8001"),
        QStringLiteral("Zürich"));
    // An alias row for address 2 below guest 4, so that the alias page has something to show.
    addRow(5, QStringLiteral("Markt, Frischer"), 4, 4, QString(), QString(), 2);
    exec(QStringLiteral("UPDATE T_ADRESSE SET Adresse='Marktplatz 1', Telefon1='0228 1', "
                        "EMail='info@markt.example', Homepage='https://markt.example', "
                        "KundNummer='K-17', MinBestell=12.5, Currency='EUR', "
                        "AnsprechPartner='Frau Özdemir' WHERE ID=2"));
    open();
    window->resize(1000, 680);
    window->show();
    choose(QStringLiteral("T00N2"));
    // Only the exact text "2" gives the -200 name; any other value, or none, gives -100.
    const QString suffix = qEnvironmentVariable("QT_SCALE_FACTOR") == u"2" ? QStringLiteral("-200")
                                                                           : QStringLiteral("-100");
    // Layout and painting can post further events, so several rounds let the window settle before
    // it is grabbed.
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    // The folder has to exist already, because saving a pixmap does not create one.
    window->grab().save(
        folder + QStringLiteral("/address-window") + suffix + QStringLiteral(".png"));
    // Index 5 is the page with the alias tree; after the change the window has to settle again.
    ctl<QTabWidget>("TabStrip")->setCurrentIndex(5);
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    window->grab().save(
        folder + QStringLiteral("/address-window-alias") + suffix + QStringLiteral(".png"));
}

} // namespace
