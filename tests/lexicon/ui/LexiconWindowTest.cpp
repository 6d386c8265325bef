// The lexicon window as a user meets it: opened from the menu, the start page, the recipe
// window's utensil button and a word of the full-text editor; a term, an additive, a utensil
// with its picture, a food with its nutrient values and a recipe with its ingredients shown
// from a small fixture; the viewer in which no control changes anything; a pending edit that
// closing asks about; the opener told once.
#include "common/AppContext.h"
#include "common/ProgramGlobals.h"
#include "common/ResText.h"
#include "common/ScriptedAnswerer.h"
#include "common/Settings.h"
#include "common/ui/FillSinkWidgets.h"
#include "database/DatabaseTemplate.h"
#include "database/WorkDatabase.h"
#include "dbopen/DbOpenFixture.h"
#include "editor/EditorHooks.h"
#include "editor/ui/FrmMenuData.h"
#include "editor/ui/UserInput.h"
#include "lexicon/LexNodeKey.h"
#include "lexicon/ui/FrmDispLexikon.h"
#include "lexicon/ui/FrmLexSelect.h"
#include "lexicon/ui/FrmLexikonEdit.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetSql.h"
#include "recipes/ClRecipe.h"
#include "recipes/GlobalData.h"
#include "shell/MenuCommands.h"
#include "shell/ui/LexiconWiring.h"
#include "shell/ui/ShellIcons.h"
#include "shell/ui/frmTip.h"
#include "ui_FrmDispLexikon.h"
#include "ui_FrmLexSelect.h"
#include "ui_FrmLexikonEdit.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

using namespace testing_support;
using namespace lexicon;
using lexicon::ui::FrmLexikonEdit;

namespace {

// The food tests look this row up by key, and the nutrient values expected further down belong to
// it, so another key means new expected values.
const QString kFood = QStringLiteral("G480100"); // Speisezwiebel roh, in the template

// The user types text into a control.
void typeInto(QWidget *w, const QString &text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

// Gives every test the same starting state: its own copy of a prepared database, the lexicon wired
// to the other windows, and empty hooks. The hooks, the current user and the one lexicon window
// outlive a test body, so TearDown has to put back whatever a test may have changed there.
class LexiconWindow : public DbOpenFixture {
protected:
    void SetUp() override
    {
        DbOpenFixture::SetUp();
        // Emptied before the loader is installed and the database opened, so that a hook set by an
        // earlier test cannot act during this opening.
        database::openingHooks() = database::OpeningHooks {};
        recipes::globalDataHooks() = recipes::GlobalDataHooks {};
        recipes::InstallGlobalDataLoader();
        database::dbGlobals().BaseFolderMode = 0;
        database::InitDataFolder();
        // One database for the suite, with the fixture; each case opens a copy.
        static QTemporaryDir shared;
        // Filled only after the template is complete and closed. If a step before that fails, it
        // stays empty and the next test builds again instead of copying a half-made database.
        static QString made;
        if (made.isEmpty()) {
            QString target = shared.filePath(QStringLiteral("template.db"));
            ScriptedAnswerer quiet;
            ASSERT_TRUE(database::CreateDatabaseFromTemplate(target, false, QString(), false,
                QStringLiteral("Test"), QStringLiteral(TELLARON_INIT_DIR)));
            auto db = dao::OpenDatabase(target);
            addFixture(*db);
            // Closed before the file is copied below, so that the copies are taken from a finished
            // file.
            db->Close();
            made = target;
        }
        // Tests do write to their database, for example the changed recipe preparation. The copy
        // keeps such a change from reaching the next test.
        const QString work = path(QStringLiteral("work.db"));
        ASSERT_TRUE(QFile::copy(made, work));
        // QFile::copy takes over the permissions of its source. Owner write is added so that the
        // copy can be changed even if the template is read-only.
        QFile(work).setPermissions(QFile(work).permissions() | QFileDevice::WriteOwner);
        // OpenWorkDatabase takes no path, so the setting has to name the copy before the call.
        SaveSetting(QString(), QStringLiteral("Database"), work, true);
        database::OpenWorkDatabase();
        ASSERT_NE(database::WorkDatabase(), nullptr);
        shell::ui::InstallLexiconWiring();
    }
    // Undoes SetUp in an order that matters: the window goes first, while the database it shows is
    // still open, then the hooks and the user, then the database itself.
    void TearDown() override
    {
        // With false the look-up hands back only a window that already exists. A test that has
        // closed its window leaves nothing to do here.
        if (FrmLexikonEdit *w = FrmLexikonEdit::Instance(false)) {
            // A test may stop at a failed ASSERT with an edit pending. The flag is cleared so that
            // the window goes away with no unsaved edit to deal with.
            w->logic().Changed = false;
            delete w;
        }
        lexicon::ui::lexiconWindowHooks() = lexicon::ui::LexiconWindowHooks {};
        // Some tests set a user with or without the right to edit. The next test must not inherit
        // that right.
        programGlobals().User = CurrentUser {};
        database::CloseWorkDatabase();
        database::openingHooks() = database::OpeningHooks {};
        recipes::globalDataHooks() = recipes::GlobalDataHooks {};
        DbOpenFixture::TearDown();
    }

    // One entry of each kind, tied together by id: 90001 the term, 90002 the utensil, 90003 the
    // category, 90004 the recipe in it, 90005 the additive. The same id stands in T_INFO_KEY and
    // in the table with the details. The key functions below repeat these ids, names and the group
    // Q, so change both together.
    static void addFixture(dao::Database &db)
    {
        // dbFailOnError turns a rejected row into an error here, instead of a missing entry that
        // some later check would stumble over.
        const auto exec = [&](const QString &sql) { db.Execute(sql, dao::dbFailOnError); };
        exec(QStringLiteral("INSERT INTO T_INFO_TREE ([KEY],KEYTYPE,KEYDESC) VALUES "
                            "('Q',0,'Küchensprache')"));
        exec(QStringLiteral("INSERT INTO T_INFO_KEY (ID,KEYTYPE,[KEY],SprachCode,TREE) VALUES "
                            "(90001,0,'Blanchieren',1,'Q')"));
        // Shares id 90001 with the row before, which makes it a second name of the same term.
        // Shown under Blanchieren, the entry therefore lists exactly this one synonym.
        exec(QStringLiteral("INSERT INTO T_INFO_KEY (ID,KEYTYPE,[KEY],SprachCode,TREE) VALUES "
                            "(90001,0,'Abbrühen',1,'Q')"));
        exec(QStringLiteral("INSERT INTO T_LEXIKON (ID,Type,Language,LexikonD) VALUES "
                            "(90001,0,1,'Kurz in kochendes Wasser geben.')"));
        exec(QStringLiteral("INSERT INTO T_INFO_TREE ([KEY],KEYTYPE,KEYDESC) VALUES "
                            "('Q',2,'Schneidwerkzeuge')"));
        exec(QStringLiteral("INSERT INTO T_INFO_KEY (ID,KEYTYPE,[KEY],SprachCode,TREE) VALUES "
                            "(90002,2,'Wiegemesser',1,'Q')"));
        // A small picture made in memory, so that the test needs no image file. It is stored as
        // PNG bytes, which the window has to decode again.
        QImage picture(40, 20, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        // The picture is binary, so this row goes in through a recordset and not as SQL text like
        // the others.
        auto rs = db.OpenRecordset(QStringLiteral("T_GERAET"), dao::dbOpenDynaset);
        rs->AddNew();
        rs->Fields(QStringLiteral("ID")).setValue(90002);
        rs->Fields(QStringLiteral("KEY")).setValue(QStringLiteral("Wiegemesser"));
        rs->Fields(QStringLiteral("GerMerkmalD"))
            .setValue(QStringLiteral("Ein Messer mit zwei Griffen."));
        rs->Fields(QStringLiteral("GerBild")).setValue(png);
        rs->Fields(QStringLiteral("Language")).setValue(1);
        rs->Update();
        rs->Close();
        exec(QStringLiteral("INSERT INTO T_INFO_TREE ([KEY],KEYTYPE,KEYDESC) VALUES "
                            "('Q',1,'Testgruppe')"));
        exec(QStringLiteral("INSERT INTO T_INFO_KEY (ID,KEYTYPE,[KEY],SprachCode,TREE) VALUES "
                            "(90005,1,'Testin',1,'Q')"));
        // Gefahr is a yes/no value in the Jet manner, where -1 means true. The viewer test expects
        // the box to be ticked because of it.
        exec(QStringLiteral("INSERT INTO T_GIFT (ID,[KEY],GiftKey,Language,Gefahr,Info) VALUES "
                            "(90005,'E999','Q',1,-1,'Nur zum Testen.')"));
        exec(QStringLiteral("INSERT INTO T_CAT (ID,CatNameD,LaenderCode,CatType,CatParent) "
                            "VALUES (90003,'Suppen',0,4,0)"));
        exec(QStringLiteral("INSERT INTO T_REZ_KOPF (ID,RezTitle,FlagDeleted,Template) VALUES "
                            "(90004,'Zwiebelsuppe',0,0)"));
        // Puts recipe 90004 into category 90003. The recipe key names both ids, so without this
        // row it would point to a recipe outside that category.
        exec(QStringLiteral(
            "INSERT INTO T_REZ_CAT_NDX (ID,CatID,CatPrimary) VALUES (90004,90003,-1)"));
        // ZutTrenner -1 makes this row a heading, with text but no amount. The grid is expected to
        // show it as row 0 with only the third column filled.
        exec(QStringLiteral("INSERT INTO T_REZ_ZUTAT (ID,[No],ZutTrenner,ZutText) VALUES "
                            "(90004,1,-1,'Für die Suppe')"));
        // A plain ingredient with the amount 3, expected in row 1 as "3" in the first column and
        // "Zwiebeln" in the third.
        exec(QStringLiteral("INSERT INTO T_REZ_ZUTAT (ID,[No],ZutAnz,ZutText) VALUES "
                            "(90004,2,3,'Zwiebeln')"));
        exec(QStringLiteral(
            "INSERT INTO T_REZ_ANWEIS (ID,[No],AnwText) VALUES (90004,1,'Zwiebeln schmoren.')"));
    }

    // The digit in T0Q is the KEYTYPE of the row and the Q its group; the additive and the utensil
    // follow the same pattern with T1Q and T2Q. The name belongs to the key because id 90001 has
    // two names, and the one given here is shown as the term.
    static QString termKey()
    {
        return LexNodeKey::Entry(QStringLiteral("T0Q"), 90001, QStringLiteral("Blanchieren"));
    }
    static QString additiveKey()
    {
        return LexNodeKey::Entry(QStringLiteral("T1Q"), 90005, QStringLiteral("Testin"));
    }
    static QString utensilKey()
    {
        return LexNodeKey::Entry(QStringLiteral("T2Q"), 90002, QStringLiteral("Wiegemesser"));
    }
    // A recipe hangs below its category, so the key is built in two steps: first the part for
    // category 90003, then recipe 90004 below it.
    static QString recipeKey()
    {
        return LexNodeKey::Recipe(LexNodeKey::CategoryLetter(90003, u'Z'), 90004);
    }
    dao::Database &db() { return *database::WorkDatabase(); }
    QVariant value(const QString &sql)
    {
        auto rs = db().OpenRecordset(sql, dao::dbOpenSnapshot);
        return rs->EOF() ? QVariant() : rs->Fields(0).Value();
    }
    // Everything the window could write: the lexicon tables and the food and recipe rows.
    QString snapshot()
    {
        QStringList out;
        // A table the window learns to write to has to be added here, or the read-only test will
        // not notice a change in it.
        for (const char *table : {"T_INFO_KEY", "T_INFO_TREE", "T_LEXIKON", "T_GIFT", "T_GERAET",
                 "T_WEIN", "T_BLS_KEY", "T_REZ_KOPF", "T_REZ_ZUTAT"}) {
            auto rs = db().OpenRecordset(
                QStringLiteral("SELECT * FROM %1").arg(QString::fromLatin1(table)),
                dao::dbOpenSnapshot);
            qint64 rows = 0;
            QString sum;
            for (; !rs->EOF(); rs->MoveNext(), ++rows)
                for (int i = 0; i < rs->Fields().Count(); ++i)
                    sum += rs->Fields(i).Value().toString() + u'|';
            // Row count and hash per table keep the result short, and a failed comparison still
            // names the table that differs.
            out << QString::fromLatin1(table) + u':' + QString::number(rows) + u':'
                    + QString::number(qHash(sum));
        }
        return out.join(u' ');
    }
    // Null while no lexicon window exists, and it never creates one. Tests use that to check that
    // a window is gone; ui() follows the pointer without a check, so call it only while a window
    // is open.
    FrmLexikonEdit *window() { return FrmLexikonEdit::Instance(false); }
    ::Ui::FrmLexikonEdit *ui() { return window()->ui.get(); }
    // A cell without an item reads as empty text, so a check for an empty cell holds whether the
    // grid left the item out or set a blank one.
    QString gridCell(QTableWidget *grid, int row, int column)
    {
        QTableWidgetItem *item = grid->item(row, column);
        return item ? item->text() : QString();
    }
    // Finds a row by the text in its first column, so that the tests do not depend on the order of
    // the rows. The first match counts and -1 means none, which callers must rule out before using
    // it as an index.
    int gridRow(QTableWidget *grid, const QString &first)
    {
        for (int r = 0; r < grid->rowCount(); ++r)
            if (gridCell(grid, r, 0) == first)
                return r;
        return -1;
    }
};

// Walks one window through all kinds of entry without closing it, so each step also checks that
// the display of the entry before gives way to the new one.
TEST_F(LexiconWindow, TheViewerShowsEveryKindOfEntry)
{
    ASSERT_TRUE(shell::RunMenuCommand(QStringLiteral("LexikonView")));
    ASSERT_NE(window(), nullptr);
    EXPECT_TRUE(window()->isVisible());
    EXPECT_TRUE(window()->logic().ROMode);
    EXPECT_FALSE(ui()->cmdNeu->isEnabled());

    // A term with its synonym and explanation.
    ASSERT_TRUE(window()->LexActivateKey(termKey(), false));
    EXPECT_EQ(ui()->tbFachbegriff->text(), QStringLiteral("Blanchieren"));
    EXPECT_EQ(ui()->tbErklaerung->toPlainText(), QStringLiteral("Kurz in kochendes Wasser geben."));
    ASSERT_EQ(ui()->lbSynonym->count(), 1);
    // The list adds the language to the name, here the one for SprachCode 1.
    EXPECT_EQ(ui()->lbSynonym->item(0)->text(), QString::fromUtf8("Abbrühen [DE(D)]"));
    // The kind of entry decides the page: a term uses this one, a food FrameDetail_1 and a recipe
    // FrameDetail_2.
    EXPECT_EQ(ui()->FrameDetails->currentWidget(), ui()->FrameDetail_0);
    EXPECT_TRUE(window()->windowTitle().contains(QString::fromUtf8("Küchensprache\\Blanchieren")));
    EXPECT_TRUE(ui()->tbErklaerung->isReadOnly());

    // An additive with its data.
    ASSERT_TRUE(window()->LexActivateKey(additiveKey(), false));
    // isVisibleTo asks whether the control would show whenever the window does, so the answer does
    // not depend on the window being on the screen.
    EXPECT_TRUE(ui()->GiftAngaben->isVisibleTo(window()));
    EXPECT_EQ(ui()->tbFachbegriff->text(), QStringLiteral("Testin"));
    EXPECT_EQ(ui()->tbGiftENummer->text(), QStringLiteral("E999"));
    EXPECT_TRUE(ui()->chkGefahr->isChecked());
    EXPECT_EQ(ui()->tbErklaerung->toPlainText(), QStringLiteral("Nur zum Testen."));

    // A utensil with its picture.
    ASSERT_TRUE(window()->LexActivateKey(utensilKey(), false));
    EXPECT_EQ(ui()->tbFachbegriff->text(), QStringLiteral("Wiegemesser"));
    EXPECT_TRUE(ui()->ImgBild->isVisibleTo(window()));
    EXPECT_FALSE(ui()->ImgBild->pixmap().isNull());
    EXPECT_EQ(ui()->tbErklaerung->toPlainText(), QStringLiteral("Ein Messer mit zwei Griffen."));

    // A food with its nutrient values per 100 g.
    ASSERT_TRUE(window()->LexActivateKey(LexNodeKey::FoodHit(kFood), false));
    EXPECT_EQ(ui()->FrameDetails->currentWidget(), ui()->FrameDetail_1);
    // The grid has one row for each nutrient known to the program, including those for which this
    // food has no value.
    ASSERT_EQ(ui()->GridValue->rowCount(), int(recipes::NutrientDescriptors().size()));
    ASSERT_GT(ui()->GridValue->rowCount(), 10);
    int nonZero = 0;
    for (int r = 0; r < ui()->GridValue->rowCount(); ++r)
        nonZero += gridCell(ui()->GridValue, r, 2) != QLocale().toString(0.0, 'f', 2);
    EXPECT_GT(nonZero, 5);
    EXPECT_TRUE(window()->windowTitle().contains(QStringLiteral("Speisezwiebel")));
    // The food table knows some values only: an unknown one is shown empty, never as 0, while a
    // value below the detection limit is a real 0.
    const struct {
        const char *nutrient;
        double value; // < 0: unknown
    } shown[] = {{"Energie (Kilojoule)", 142}, {"Stärke (Stärke, Glykogen, Dextrine)", 0},
        {"Galactose", -1}, {"Wasser", 89.7}, {"Vitamin C", 7.4}};
    for (const auto &row : shown) {
        const int r = gridRow(ui()->GridValue, QString::fromUtf8(row.nutrient));
        ASSERT_GE(r, 0) << row.nutrient;
        // The expected text follows the locale with two decimals: 89.7 becomes 89.70, or 89,70
        // with a German locale. The marker -1 stands for an unknown value and expects an empty
        // cell, while 0 expects 0.00.
        EXPECT_EQ(gridCell(ui()->GridValue, r, 2),
            row.value < 0 ? QString() : QLocale().toString(row.value, 'f', 2))
            << row.nutrient;
    }

    // A recipe with its ingredients (the heading in the third column only) and preparation.
    ASSERT_TRUE(window()->LexActivateKey(recipeKey(), false));
    EXPECT_EQ(ui()->FrameDetails->currentWidget(), ui()->FrameDetail_2);
    ASSERT_EQ(ui()->GdZutat->rowCount(), 2);
    EXPECT_EQ(gridCell(ui()->GdZutat, 0, 0), QString());
    EXPECT_EQ(gridCell(ui()->GdZutat, 0, 2), QStringLiteral("Für die Suppe"));
    EXPECT_EQ(gridCell(ui()->GdZutat, 1, 0), QStringLiteral("3"));
    EXPECT_EQ(gridCell(ui()->GdZutat, 1, 2), QStringLiteral("Zwiebeln"));
    EXPECT_EQ(ui()->tbAnweisung->toPlainText(), QStringLiteral("Zwiebeln schmoren."));
    // The viewer holds the recipe itself as read-only, beyond switching off the buttons that would
    // edit it.
    EXPECT_TRUE(window()->logic().ShownRecipe->ReadOnly());
    EXPECT_FALSE(ui()->cmdPrintLexika->isEnabled());

    // Shown again, the recipe is read again: a change made elsewhere appears.
    db().Execute(QStringLiteral("UPDATE T_REZ_ANWEIS SET AnwText='Zwiebeln bräunen.' WHERE "
                                "ID=90004"),
        dao::dbFailOnError);
    // The same key as the one already shown: activating it must not stop early because nothing
    // seems to have changed.
    ASSERT_TRUE(window()->LexActivateKey(recipeKey(), false));
    EXPECT_EQ(ui()->tbAnweisung->toPlainText(), QString::fromUtf8("Zwiebeln bräunen."));
}

// The shipped content as a new user browses it: a vitamin and a mineral show their texts and
// can be printed, a wine level shows its own name (no leading dash) above its explanation.
TEST_F(LexiconWindow, ShippedEntriesShowTheirTexts)
{
    ASSERT_TRUE(shell::RunMenuCommand(QStringLiteral("LexikonView")));
    window()->resize(1150, 800);
    QTreeWidget *tree = ui()->TrClass;
    // The item is scrolled into view first, because its rectangle is in viewport coordinates and a
    // click on a point outside the viewport would not hit it. Events are processed afterwards so
    // that the display is up to date before it is checked.
    const auto clickItem = [&](QTreeWidgetItem *item) {
        tree->scrollToItem(item);
        testing_support::clickAt(tree->viewport(), tree->visualItemRect(item).center());
        QCoreApplication::processEvents();
    };
    const struct {
        int area;
        const char *level;
        const char *entry; // none: the level itself
        const char *text; // part of the text shown
    } cases[] = {{10, "Fettlösliche Vitamine", "Vitamin D", "UV-B-Licht der Sonne"},
        {11, "Mengenelemente", "Calcium", "in Knochen und Zähnen"},
        {6, "Weißwein", nullptr, "Wein aus hellen Trauben"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.level);
        QComboBox *areas = ui()->lbLexikonArea;
        // Steps towards the wanted area one key press at a time, which relies on the area numbers
        // rising down the list. From 10 to 11 it presses Down, and from 11 to 6 it presses Up
        // until 6 is current. The count limits the steps, so an area that is not there ends in the
        // failed check below and not in an endless loop.
        for (int i = 0; i < areas->count() && areas->currentData().toInt() != c.area; ++i)
            testing_support::pressKey(
                areas, areas->currentData().toInt() < c.area ? Qt::Key_Down : Qt::Key_Up);
        QCoreApplication::processEvents();
        ASSERT_EQ(areas->currentData().toInt(), c.area);
        // Without MatchRecursive only the top level is searched, which is where the levels stand.
        // The entry below needs the recursive search because it is a child.
        const QList<QTreeWidgetItem *> levels
            = tree->findItems(QString::fromUtf8(c.level), Qt::MatchExactly);
        ASSERT_EQ(levels.size(), 1);
        clickItem(levels.front());
        QString term = QString::fromUtf8(c.level);
        if (c.entry) {
            term = QString::fromUtf8(c.entry);
            // The Right key opens the current item, which the click before has made the level. On
            // an item that is already open it would move to the first child instead, hence the
            // check.
            if (!levels.front()->isExpanded())
                testing_support::pressKey(tree, Qt::Key_Right);
            const QList<QTreeWidgetItem *> entries
                = tree->findItems(term, Qt::MatchExactly | Qt::MatchRecursive);
            ASSERT_EQ(entries.size(), 1);
            clickItem(entries.front());
        }
        EXPECT_EQ(ui()->tbFachbegriff->text().toStdString(), term.toStdString());
        EXPECT_TRUE(ui()->tbErklaerung->toPlainText().contains(QString::fromUtf8(c.text)))
            << ui()->tbErklaerung->toPlainText().toStdString();
        EXPECT_TRUE(ui()->cmdPrintLexika->isEnabled());
    }
}

// Switching the area shows that area's caption, not the entry shown before.
TEST_F(LexiconWindow, AnotherAreaShowsItsOwnCaption)
{
    ASSERT_TRUE(shell::RunMenuCommand(QStringLiteral("LexikonView")));
    ASSERT_TRUE(window()->LexActivateKey(termKey(), false));
    ASSERT_TRUE(window()->windowTitle().contains(QStringLiteral("Blanchieren")));
    QComboBox *areas = ui()->lbLexikonArea;
    const int from = areas->currentIndex();
    // One press moves exactly one area down; the check after it makes sure that the area really
    // changed before the caption is judged.
    testing_support::pressKey(areas, Qt::Key_Down);
    QCoreApplication::processEvents();
    ASSERT_EQ(areas->currentIndex(), from + 1);
    EXPECT_EQ(window()->windowTitle().toStdString(),
        (QStringLiteral("Tellaron") + LoadResText(1749) + areas->currentText()).toStdString());
}

TEST_F(LexiconWindow, InTheViewerNoControlChangesAnything)
{
    shell::RunMenuCommand(QStringLiteral("LexikonView"));
    ASSERT_TRUE(window()->LexActivateKey(termKey(), false));
    // Taken before the first attempt and compared at the very end, so a write by any step in
    // between shows up, even one that leaves the controls unchanged.
    const QString before = snapshot();
    // The user tries every field and every button that is enabled.
    for (QLineEdit *e : window()->findChildren<QLineEdit *>()) {
        if (!e->isVisibleTo(window()) || !e->isEnabled())
            continue;
        typeInto(e, QStringLiteral("x"));
        EXPECT_TRUE(e->isReadOnly()) << e->objectName().toStdString();
    }
    // The danger box belongs to additives, so one has to be shown before the box can be judged.
    ASSERT_TRUE(window()->LexActivateKey(additiveKey(), false));
    EXPECT_FALSE(ui()->chkGefahr->isEnabled());
    ASSERT_TRUE(window()->LexActivateKey(termKey(), false));
    typeInto(ui()->tbErklaerung, QStringLiteral("neu"));
    EXPECT_EQ(ui()->tbErklaerung->toPlainText(), QStringLiteral("Kurz in kochendes Wasser geben."));
    EXPECT_FALSE(ui()->lbLanguage->isEnabled());
    // Which buttons are enabled depends on the kind of entry, so the round of clicks is repeated
    // for each of the five kinds.
    for (const QString &key :
        {termKey(), additiveKey(), utensilKey(), LexNodeKey::FoodHit(kFood), recipeKey()}) {
        ASSERT_TRUE(window()->LexActivateKey(key, false));
        for (QPushButton *b : window()->findChildren<QPushButton *>()) {
            // Disabled and hidden buttons are out of a user's reach. The two search buttons and
            // cmdFullEdit are left out of the round.
            if (!b->isEnabled() || !b->isVisibleTo(window()) || b == ui()->cmdSearch
                || b == ui()->cmdsearch2 || b == ui()->cmdFullEdit)
                continue;
            ScriptedAnswerer user;
            // This button is expected to show a message. The answer is queued in advance, and the
            // check for none pending after the click proves that the message really came.
            if (b == ui()->cmdFPInfo1)
                user.answer(interaction::vbOK);
            b->click();
            EXPECT_EQ(user.pending(), 0) << b->objectName().toStdString();
        }
        EXPECT_FALSE(ui()->cmdSave->isEnabled());
        EXPECT_FALSE(ui()->cmdNeu->isEnabled());
        EXPECT_FALSE(ui()->cmdDelete->isEnabled());
        EXPECT_FALSE(ui()->cmdVerbinden->isEnabled());
        EXPECT_FALSE(ui()->cmdRezEdit->isEnabled());
        EXPECT_FALSE(window()->logic().Changed);
    }
    // Other languages: the viewer shows what is there and never asks.
    {
        ScriptedAnswerer user;
        ASSERT_TRUE(window()->LexActivateKey(termKey(), false));
        // The fixture has an explanation in one language only, so this tab has to come up empty.
        // No answer is queued, and the list of questions must stay empty too.
        ui()->TabLanguage->setCurrentIndex(3);
        EXPECT_TRUE(ui()->tbErklaerung->toPlainText().isEmpty());
        EXPECT_TRUE(user.asked().isEmpty());
    }
    EXPECT_EQ(snapshot(), before);
}

// Runs one window through the whole life of an edit: refused without the right, allowed with it,
// kept on cancel, dropped by the cancel button, and discarded on closing.
TEST_F(LexiconWindow, TheEditorNeedsTheRightAndAsksBeforeDroppingAnEdit)
{
    programGlobals().User.TellaronUser = QStringLiteral("Gast");
    programGlobals().User.TellaronUserFlag = 0;
    // False asks for the editor, but with the flag at 0 the window opens read-only all the same.
    // Once the flag is 16, the same window can be switched over.
    ASSERT_TRUE(lexicon::ui::ShowLexicon(false));
    EXPECT_TRUE(window()->logic().ROMode);
    programGlobals().User.TellaronUserFlag = 16;
    window()->SetROMode(false);
    EXPECT_FALSE(window()->logic().ROMode);
    EXPECT_TRUE(ui()->cmdNeu->isEnabled());

    ASSERT_TRUE(window()->LexActivateKey(termKey(), false));
    ui()->lbLanguage->setCurrentIndex(3);
    // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex, so
    // the test sends the signal itself. The window takes it as an edit.
    emit ui()->lbLanguage->activated(3);
    EXPECT_TRUE(window()->logic().Changed);
    EXPECT_TRUE(ui()->cmdAbbruch->isEnabled());
    {
        // With the save step the question is save / discard / cancel: cancel keeps it.
        ScriptedAnswerer user;
        user.answer(interaction::vbCancel);
        // close() returning false means the window refused to close; the changed language must
        // still be there as well.
        EXPECT_FALSE(window()->close());
        EXPECT_TRUE(window()->isVisible());
        EXPECT_EQ(ui()->lbLanguage->currentIndex(), 3);
    }
    // Cancel shows the entry as stored.
    ui()->cmdAbbruch->click();
    EXPECT_FALSE(window()->logic().Changed);
    EXPECT_EQ(ui()->lbLanguage->currentData().toInt(), 1);
    // Makes an edit pending once more, so that the next close has a question to ask.
    emit ui()->lbLanguage->activated(2);
    {
        ScriptedAnswerer user;
        user.answer(interaction::vbNo);
        // A QPointer turns null when its object is destroyed, which shows that the window is
        // deleted and not merely hidden.
        QPointer<FrmLexikonEdit> w = window();
        EXPECT_TRUE(w->close());
        // A deletion through deleteLater waits for the event loop, which does not run here.
        // Sending the DeferredDelete events carries it out at once; the other tests do the same
        // wherever they check that a window is gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(w.isNull());
    }
}

TEST_F(LexiconWindow, OtherWindowsOpenItAtTheirEntry)
{
    // The start page's term of the day, in the viewer.
    ASSERT_TRUE(shell::ui::startPageHooks().openLexiconEntry);
    EXPECT_TRUE(shell::ui::startPageHooks().openLexiconEntry(termKey()));
    EXPECT_TRUE(window()->logic().ROMode);
    EXPECT_EQ(ui()->tbFachbegriff->text(), QStringLiteral("Blanchieren"));
    // A key that is not found leaves no window loaded by the look-up behind.
    delete window();
    EXPECT_FALSE(shell::ui::startPageHooks().openLexiconEntry(QStringLiteral("T0Z")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window(), nullptr);

    // The recipe window's utensil button; the recipe window is told once when it closes.
    int told = 0;
    {
        QWidget recipeWindow;
        auto &show = editor::ui::recipeWindowHooks().showUtensilInfo;
        ASSERT_TRUE(show);
        show(90002, nullptr);
        EXPECT_EQ(ui()->tbFachbegriff->text(), QStringLiteral("Wiegemesser"));
        // Registers a callback for the closing of this window. The second opening registers none,
        // so the count goes from 0 to 1 and stays at 1; a callback kept after its first use would
        // make it 2.
        window()->UnloadMel(&recipeWindow, [&] { ++told; });
        window()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(told, 1);
        show(90002, nullptr);
        window()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(told, 1);
    }

    // A word right-clicked in the full-text editor: the term picker, then the entry.
    // (The search lets events run before the picker shows, so the timer waits for it.)
    QTimer choose;
    // The picker is modal, so SelectLexiconKey does not return until it is closed. The timer is
    // therefore set up beforehand and does its work from within the picker's own event loop.
    QObject::connect(&choose, &QTimer::timeout, [&choose] {
        // The cast gives null when there is no modal window or a different one, and the timer then
        // tries again 10 ms later.
        auto *picker = qobject_cast<lexicon::ui::FrmLexSelect *>(QApplication::activeModalWidget());
        if (!picker)
            return;
        // Stopped before the picker is used, so that the timer cannot fire again while the clicks
        // below are handled.
        choose.stop();
        QTreeWidget *hits = picker->ui->lbErg;
        // The top level of the hit list holds groups and the hits are their children, so the first
        // hit is the first child of the first group.
        QTreeWidgetItem *hit
            = hits->topLevelItemCount() > 0 ? hits->topLevelItem(0)->child(0) : nullptr;
        if (!hit) {
            // Closing the picker lets SelectLexiconKey return, so the test ends with a failure
            // instead of hanging.
            picker->close();
            ADD_FAILURE() << "no hit";
            return;
        }
        hits->setCurrentItem(hit);
        // Setting the current item emits no click signal, so the signal is sent as well, as after
        // a real click on the hit.
        emit hits->itemClicked(hit, 0);
        picker->ui->cmdshow->click();
    });
    choose.start(10);
    // Upper case on purpose: the search has to find the entry whatever the case of the word in the
    // text.
    editor::SelectLexiconKey(QStringLiteral("BLANCHIEREN"));
    ASSERT_NE(window(), nullptr);
    // The first hit is the cooking technique every new database ships.
    EXPECT_EQ(ui()->tbFachbegriff->text(), QStringLiteral("blanchieren"));
    EXPECT_EQ(window()->logic().CurrentArea, 5);
    EXPECT_TRUE(ui()->tbErklaerung->toPlainText().contains(QStringLiteral("Eiswasser")));
}

// The menu entry used again brings the one window to the front instead of framing it anew.
TEST_F(LexiconWindow, OpeningAgainKeepsOneInnerWindow)
{
    QMdiArea area;
    // Stands in for a main window that frames the lexicon in an MDI area. If the second command
    // went through framing again, the area would hold two inner windows.
    lexicon::ui::lexiconWindowHooks().showWindow = [&area](QWidget *w) {
        area.addSubWindow(w)->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
    };
    ASSERT_TRUE(shell::RunMenuCommand(QStringLiteral("LexikonView")));
    // This command opens the lexicon for editing, so the one window also has to change its mode,
    // which the last check confirms.
    ASSERT_TRUE(shell::RunMenuCommand(QStringLiteral("LexikonAnsehen")));
    ASSERT_EQ(area.subWindowList().size(), 1);
    EXPECT_EQ(area.subWindowList().first()->widget(), window());
    EXPECT_FALSE(window()->logic().ROMode);
    // Deleted while the area that frames it still exists, since the area is a local and is gone
    // before TearDown runs.
    delete window();
}

// The layout keeps the window's rules: a minimum size, the tree's width cap with the names
// list beside it, four pages of one size, and the wine texts sharing their page equally.
TEST_F(LexiconWindow, LayoutRules)
{
    FrmLexikonEdit *w = lexicon::ui::ShowLexicon(true);
    // Asks for far less than the minimum, so the size found afterwards is the limit the window
    // sets itself.
    w->resize(200, 200);
    QCoreApplication::processEvents();
    EXPECT_GE(w->width(), 632);
    EXPECT_GE(w->height(), 532);
    w->resize(1600, 900);
    QCoreApplication::processEvents();
    EXPECT_EQ(ui()->TrClass->width(), 400);
    EXPECT_EQ(ui()->lbSynonym->x(),
        ui()->TrClass->geometry().right() + 1 + ui()->Line2->width()
            + 2 * ui()->layoutTop->spacing());
    // The long group names of the additives show whole where the window has room for them:
    // the tree takes the room beside the names list before anything else does.
    w->resize(900, 700);
    testing_support::pressKey(ui()->lbLexikonArea, Qt::Key_Down);
    QCoreApplication::processEvents();
    ASSERT_EQ(ui()->lbLexikonArea->currentData().toInt(), 1);
    QTreeWidget *tree = ui()->TrClass;
    ASSERT_GT(tree->topLevelItemCount(), 3);
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QModelIndex index = tree->model()->index(i, 0);
        // The left edge includes the indentation. Added to the width the name asks for, it must
        // fit the viewport, or the name would be cut off: indented by 20, a name 300 wide needs
        // 320.
        EXPECT_LE(tree->visualRect(index).left() + tree->sizeHintForIndex(index).width(),
            tree->viewport()->width())
            << tree->topLevelItem(i)->text(0).toStdString();
    }
    // With less room the tree has to give way, which shows that 400 is an upper limit and not a
    // fixed width.
    w->resize(700, 600);
    QCoreApplication::processEvents();
    EXPECT_LT(ui()->TrClass->width(), 400);
    const QRect page = ui()->FrameDetail_0->geometry();
    for (QWidget *other : {ui()->FrameDetail_1, ui()->FrameDetail_2, ui()->FrameDetail_3}) {
        // Each page is made current before it is measured, so that the layout has placed it. The
        // loop leaves FrameDetail_3 current for the checks on the wine texts.
        ui()->FrameDetails->setCurrentWidget(other);
        QCoreApplication::processEvents();
        EXPECT_EQ(other->geometry(), page) << other->objectName().toStdString();
    }
    // One pixel of difference is allowed because an odd height cannot be halved: 201 splits into
    // 100 and 101.
    EXPECT_LE(std::abs(ui()->WeinMemo->height() - ui()->WeinDegustation->height()), 1);
    // Two collapsed fields would be equally high too, so a minimum height is checked as well.
    EXPECT_GT(ui()->WeinMemo->height(), 20);
}

// The topics window opens the lexicon through its key look-up (nothing in the program opens
// the topics window itself yet).
TEST_F(LexiconWindow, TopicsWindowOpensTheChosenTopic)
{
    auto *topics = new lexicon::ui::FrmDispLexikon;
    // The window deletes itself when its exit button closes it further down, so the test does not
    // delete it.
    topics->setAttribute(Qt::WA_DeleteOnClose);
    topics->List().addNode(QString(), QStringLiteral("T0"), QStringLiteral("Fachbegriffe (2)"));
    topics->List().addNode(QStringLiteral("T0"), termKey(), QStringLiteral("Blanchieren"));
    // A well-formed key for which no entry exists, used below for the case where the look-up
    // fails.
    const QString lost = LexNodeKey::Entry(QStringLiteral("T0Z"), 99, QStringLiteral("Fort"));
    topics->List().addNode(QStringLiteral("T0"), lost, QStringLiteral("Fort"));
    topics->SetKeyWord(QStringLiteral("blanch"));
    EXPECT_EQ(topics->windowTitle(), QStringLiteral("Lexikon-Suche - blanch"));
    QTreeWidget *list = topics->ui->lbList;
    const auto click = [&](const QString &key) {
        // Sends the signal of a click directly, without scrolling to the item or computing its
        // position.
        emit list->itemClicked(fill::TreeWidgetSink::findKey(list, key), 0);
    };
    click(QStringLiteral("T0"));
    // T0 is only a heading, so there is nothing to open; the button comes on with a real entry.
    EXPECT_FALSE(topics->ui->cmdStart->isEnabled());
    click(termKey());
    ASSERT_TRUE(topics->ui->cmdStart->isEnabled());
    topics->ui->cmdStart->click();
    ASSERT_NE(window(), nullptr);
    EXPECT_TRUE(window()->logic().ROMode);
    EXPECT_EQ(ui()->tbFachbegriff->text(), QStringLiteral("Blanchieren"));

    // Another mode closes the lexicon window; the next display opens it in that mode.
    topics->ui->chkLexView->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window(), nullptr);
    topics->ui->cmdStart->click();
    ASSERT_NE(window(), nullptr);
    EXPECT_FALSE(window()->logic().ROMode);

    // A topic the lexicon cannot find: the message, and no lexicon window stays.
    click(lost);
    {
        ScriptedAnswerer user;
        // The message waits for an answer, so it is queued before the click. The text is then
        // compared with the resource, to be sure that it was this message.
        user.answer(interaction::vbOK);
        topics->ui->cmdStart->click();
        EXPECT_EQ(user.last().text, LoadResText(2655));
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window(), nullptr);

    // Closing the topics window closes the lexicon window it opened.
    click(termKey());
    topics->ui->cmdStart->click();
    ASSERT_NE(window(), nullptr);
    topics->ui->cmdExit->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window(), nullptr);

    // Without the right to edit the lexicon the read-only box cannot be switched off.
    programGlobals().User = CurrentUser {QStringLiteral("Gast"), 0};
    lexicon::ui::FrmDispLexikon guest;
    EXPECT_FALSE(guest.ui->chkLexView->isEnabled());
    programGlobals().User = CurrentUser {QStringLiteral("Koch"), 16};
    lexicon::ui::FrmDispLexikon cook;
    EXPECT_TRUE(cook.ui->chkLexView->isEnabled());
}

// Writes pictures for a person to look at and checks only that each entry can be shown. It is
// skipped unless the environment names a folder.
TEST_F(LexiconWindow, Screenshots)
{
    const QString folder = qEnvironmentVariable("TELLARON_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "TELLARON_SCREENSHOT_DIR not set";
    shell::ui::InstallShellIcons();
    // Read here only for the file name, so that runs at different scales do not overwrite each
    // other: the term at scale 1 becomes 62-term-x1.png.
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"));
    lexicon::ui::ShowLexicon(true);
    window()->resize(900, 640);
    const auto save = [&](const QString &key, const char *name) {
        // An ASSERT inside a lambda leaves only the lambda, so an entry that cannot be shown fails
        // the test but the remaining pictures are still written.
        ASSERT_TRUE(window()->LexActivateKey(key, false));
        QCoreApplication::processEvents();
        window()->grab().save(QDir(folder).filePath(
            QStringLiteral("62-%1-x%2.png").arg(QString::fromLatin1(name), scale)));
    };
    save(termKey(), "term");
    save(utensilKey(), "utensil");
    save(LexNodeKey::FoodHit(kFood), "food");
    save(recipeKey(), "recipe");
}

} // namespace
