// The recipe window's picture, yield, category, cookbook and utensil tabs and its copies and
// relations, driven as a user does and read back from the database after reopening.
#include "editor/ui/RecipeWindowFixture.h"

#include "categories/clBook.h"
#include "common/ProgramGlobals.h"
#include "common/ResText.h"
#include "common/TestFiles.h"
#include "common/ui/RecipeWindows.h"
#include "editor/RecipeYield.h"
#include "editor/ui/FrmMenuData.h"
#include "editor/ui/UserInput.h"
#include "lexicon/LexEntryEditing.h"
#include "recipes/ClRecipe.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTreeWidget>

using namespace testing_support;
using namespace interaction;
using editor::ui::FrmMenuData;

namespace {

class RecipeWindowTabs : public RecipeWindowFixture {
protected:
    void SetUp() override
    {
        RecipeWindowFixture::SetUp();
        openWork(work);
        ASSERT_NE(database::WorkDatabase(), nullptr);
        programGlobals() = ProgramGlobals {};
        programGlobals().RecipeRing = QList<qint32>(programGlobals().RingSize, 0);
        editor::ui::recipeWindowHooks() = editor::ui::RecipeWindowHooks {};
        recipeWindowFactories() = RecipeWindowFactories {};
        editor::ui::InstallRecipeWindow();
        // The test's own categories stand in for the base data's of the same names.
        exec(QStringLiteral("DELETE FROM T_CAT WHERE CatNameD IN ('Hauptgericht', 'Dessert')"));
        const char *categories[][3] = {{"9001", "Hauptgericht", "0"}, {"9002", "Italien", "-1"},
            {"9003", "Dessert", "0"}, {"9004", "Desserts mit Obst", "0"}};
        for (const auto &c : categories)
            exec(QStringLiteral("INSERT INTO T_CAT (ID, CatNameD, ErfassungsFlag, LaenderCode, "
                                "CatType, CatParent, CatWPLevel, CatWPRepeat) VALUES "
                                "(%1, '%2', -1, %3, 1, 0, 0, 0)")
                     .arg(QString::fromLatin1(c[0]), QString::fromUtf8(c[1]),
                         QString::fromLatin1(c[2])));
        exec(QStringLiteral("INSERT INTO T_BUCH (ID, BuchTitel) VALUES (9101, 'Omas Kochbuch')"));
        exec(QStringLiteral("INSERT INTO T_BUCH (ID, BuchTitel) VALUES (9102, 'Backen')"));
        // A utensil with a German and a British English name and a description.
        exec(QStringLiteral("INSERT INTO T_INFO_KEY (ID, KEYTYPE, KEY, SprachCode) VALUES "
                            "(7001, 2, 'Zzz-Spätzlehobel', 1)"));
        exec(QStringLiteral("INSERT INTO T_INFO_KEY (ID, KEYTYPE, KEY, SprachCode) VALUES "
                            "(7001, 2, 'Spaetzle maker', 4)"));
        exec(QStringLiteral("INSERT INTO T_GERAET (ID, GerMerkmalD) VALUES "
                            "(7001, 'Hobel für Spätzle')"));
        exec(QStringLiteral("INSERT INTO T_INFO_KEY (ID, KEYTYPE, KEY, SprachCode) VALUES "
                            "(7002, 2, 'Zzz-Nudelholz', 1)"));
        yieldUnit = GlobalRecipeUnits()->id(1);
    }
    qint32 storeRecipe(const QString &title, qint32 parent = 0)
    {
        ClRecipe r;
        r.setTitle(title);
        r.setYield(4);
        r.setYieldUnitIndex(yieldUnit);
        r.setZubereitung(QStringLiteral("Alles mischen und backen."));
        r.CatAddID(9001);
        r.BookAdd(9101);
        ClIngredient flour;
        flour.setEinheitID(1);
        flour.setMenge(Currency(250));
        flour.setIngredient(QStringLiteral("Mehl"));
        r.IngredAdd(flour, 0);
        EXPECT_TRUE(r.Save()) << r.LastErrorText().toStdString();
        if (parent != 0) {
            exec(QStringLiteral("UPDATE T_REZ_KOPF SET RezParent=%1 WHERE ID=%2")
                     .arg(parent)
                     .arg(r.id()));
        }
        return r.id();
    }

    QPushButton *button(QWidget *w, const char *name) { return ctl<QPushButton>(w, name); }
    QStringList texts(QListWidget *list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    // Chooses the entry with that item data, as a click does.
    void choose(QListWidget *list, qint32 id)
    {
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->data(Qt::UserRole).toInt() == id) {
                list->setCurrentItem(list->item(i));
                return;
            }
        ADD_FAILURE() << "no entry " << id;
    }
    QTreeWidgetItem *node(QTreeWidget *tree, const QString &key)
    {
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toString() == key)
                return *it;
        return nullptr;
    }
    void addCategory(FrmMenuData *w, qint32 id)
    {
        auto *tree = ctl<QTreeWidget>(w, "TreeCat");
        QTreeWidgetItem *n = node(tree, QStringLiteral("N%1").arg(id));
        ASSERT_NE(n, nullptr) << id;
        tree->setCurrentItem(n);
        w->TreeCat_NodeClick(n);
        w->cmdCatAdd_Click();
    }
    void leave(QWidget *box)
    {
        QFocusEvent out(QEvent::FocusOut);
        QCoreApplication::sendEvent(box, &out);
    }
    QString picture(const QString &name, const QColor &color, int width, int height)
    {
        const QString file = path(name);
        writeFile(file, encodedImage(color, width, height, "PNG"));
        return file;
    }

    // Saves as the save button does (answering the question about the missing origin), closes
    // the window and opens the recipe again; null when the save failed.
    FrmMenuData *saveAndReopen(FrmMenuData *w, qint32 id, ScriptedAnswerer &user)
    {
        user.answer(vbYes); // no origin
        w->cmdApply_Click(0);
        if (!w->SaveOk()) {
            ADD_FAILURE() << "not saved";
            return nullptr;
        }
        w->cmdOK_Click();
        return open(id);
    }

    qint32 yieldUnit = 0;
};

} // namespace

TEST(RecipeYield, TypedAndPastedTextsAreReadAsTheNumericReaderDoes)
{
    using editor::ReadYield;
    using editor::YieldProblem;
    struct Case {
        const char *text;
        qint32 value;
        YieldProblem problem;
    };
    const Case cases[] = {
        {"4", 4, YieldProblem::None},
        {"4 Personen", 4, YieldProblem::None},
        {"", 0, YieldProblem::None},
        {"12,5", 12, YieldProblem::None},
        {"2.5", 2, YieldProblem::None},
        {"3.5", 4, YieldProblem::None},
        {"1 2", 12, YieldProblem::None},
        {"&H10", 16, YieldProblem::None},
        {"1e3", 1000, YieldProblem::None},
        {"abc", 0, YieldProblem::None},
        {"2147483647", 2147483647, YieldProblem::None},
        {"-3", 0, YieldProblem::Negative},
        {"2147483648", 0, YieldProblem::TooLarge},
        {"99999999999999999999", 0, YieldProblem::TooLarge},
        {"1 1/2", 0, YieldProblem::Fraction},
        {"1/2", 0, YieldProblem::Fraction},
        {"½", 0, YieldProblem::Fraction},
        {"2½ Portionen", 0, YieldProblem::Fraction},
        {"3 ¾", 0, YieldProblem::Fraction},
    };
    for (const Case &c : cases) {
        const auto r = ReadYield(QString::fromUtf8(c.text));
        EXPECT_EQ(r.value, c.value) << c.text;
        EXPECT_EQ(r.problem, c.problem) << c.text;
    }
}

TEST_F(RecipeWindowTabs, PicturesAreLoadedShownScaledExportedAndRemoved)
{
    const qint32 id = storeRecipe(QStringLiteral("Torte"));
    ScriptedAnswerer user;
    FrmMenuData *w = open(id);
    ASSERT_NE(w, nullptr);
    w->show();
    ctl<QTabWidget>(w, "TabRez")->setCurrentIndex(7);
    auto *h = ctl<QScrollBar>(w, "HScroll1");
    auto *v = ctl<QScrollBar>(w, "VScroll1");
    auto *scaled = ctl<QCheckBox>(w, "chkImgScale");
    auto *exportButton = button(w, "cmdSavePicture");
    EXPECT_FALSE(exportButton->isEnabled()); // nothing stored yet

    // A small picture needs no scroll bars.
    const QString small = picture(QStringLiteral("klein.png"), Qt::red, 40, 30);
    user.answerText(small);
    w->cmdLoadPicture_Click();
    EXPECT_FALSE(h->isVisibleTo(w));
    EXPECT_FALSE(v->isVisibleTo(w));
    EXPECT_TRUE(exportButton->isEnabled());
    EXPECT_TRUE(button(w, "cmdApply_0")->isEnabled());

    // A wide one gets the horizontal bar, scrolled to its far edge it shows its right edge.
    scaled->setChecked(true);
    w->chkImgScale_Click();
    const QString wide = picture(QStringLiteral("breit.png"), Qt::blue, 3000, 100);
    user.answerText(wide);
    w->cmdLoadPicture_Click();
    EXPECT_FALSE(scaled->isChecked()); // a new picture is shown at its natural size
    EXPECT_TRUE(h->isVisibleTo(w));
    EXPECT_FALSE(v->isVisibleTo(w));
    auto *area = ctl<QScrollArea>(w, "ImgContainer");
    h->setValue(h->maximum());
    EXPECT_EQ(area->horizontalScrollBar()->value(), area->horizontalScrollBar()->maximum());
    EXPECT_EQ(area->horizontalScrollBar()->maximum(), 3000 - area->viewport()->width());

    // The whole picture scaled into the visible area, proportions kept, bars greyed.
    scaled->setChecked(true);
    w->chkImgScale_Click();
    auto *image = ctl<QLabel>(w, "ImgBild2");
    EXPECT_TRUE(image->isVisibleTo(w));
    EXPECT_LE(image->width(), area->width());
    EXPECT_NEAR(double(image->width()) / image->height(), 30.0, 1.5);
    EXPECT_FALSE(h->isEnabled());
    scaled->setChecked(false);
    w->chkImgScale_Click();
    EXPECT_TRUE(h->isEnabled());
    EXPECT_FALSE(image->isVisibleTo(w));

    // Export writes the picture as shown, before it is saved.
    const QString exported = path(QStringLiteral("export/bild.png"));
    QDir().mkpath(path(QStringLiteral("export")));
    user.answerText(exported).answer(vbOK);
    w->cmdSavePicture_Click();
    EXPECT_EQ(readFile(exported), readFile(wide));
    EXPECT_EQ(
        user.last().text, QStringLiteral("Bild wurde in Datei \"%1\" exportiert.").arg(exported));

    // A file that is no picture is refused and the shown picture stays.
    const QString broken = path(QStringLiteral("kaputt.jpg"));
    writeFile(broken, QByteArray("keine Bilddaten"));
    user.answerText(broken).answer(vbOK);
    w->cmdLoadPicture_Click();
    EXPECT_TRUE(user.last().text.contains(QStringLiteral("Bild konnte nicht geladen werden !")));
    EXPECT_EQ(w->Recipe().Picture(1), readFile(wide));

    FrmMenuData *again = saveAndReopen(w, id, user);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(ctl<QLabel>(again, "ImgBild")->property("tag").toString(), "!png");
    EXPECT_EQ(ctl<QLabel>(again, "ImgBild")->pixmap().size(), QSize(3000, 100));
    EXPECT_TRUE(button(again, "cmdSavePicture")->isEnabled());

    // Cancelling the file choice offers to delete the picture; Yes removes it for good.
    user.cancel().answer(vbYes);
    again->cmdLoadPicture_Click();
    EXPECT_EQ(user.last().text, QStringLiteral("Soll das vorhandene Bild gelöscht werden ?"));
    EXPECT_FALSE(button(again, "cmdSavePicture")->isEnabled());
    EXPECT_TRUE(again->Recipe().Picture(1).isEmpty());
    user.answer(vbYes);
    again->cmdApply_Click(0);
    ASSERT_TRUE(again->SaveOk());
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM T_BLOB WHERE IDType=5 AND "
                                   "IDReference=%1")
                        .arg(id))
                  .toInt(),
        0);
}

TEST_F(RecipeWindowTabs, YieldTypedOrPastedIsCheckedWhenTheBoxIsLeft)
{
    const qint32 id = storeRecipe(QStringLiteral("Brot"));
    ScriptedAnswerer user;
    FrmMenuData *w = open(id);
    ASSERT_NE(w, nullptr);
    auto *box = ctl<QLineEdit>(w, "tbMenge");

    // Typing: only digits pass.
    box->setFocus();
    for (const QString &key :
        {QStringLiteral("a"), QStringLiteral(","), QStringLiteral(" "), QStringLiteral("-")}) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, key);
        QCoreApplication::sendEvent(box, &press);
    }
    EXPECT_EQ(box->text(), "4");

    struct Case {
        QString pasted;
        QString shown;
        bool refused;
    };
    const Case cases[] = {
        {QStringLiteral("12,5"), QStringLiteral("12"), false},
        {QStringLiteral("4 Personen"), QStringLiteral("4"), false},
        {QStringLiteral("-3"), QStringLiteral("4"), true},
        {QStringLiteral("99999999999"), QStringLiteral("4"), true},
        {QStringLiteral("1 1/2"), QStringLiteral("4"), true},
        {QStringLiteral("½"), QStringLiteral("4"), true},
        {QStringLiteral("6"), QStringLiteral("6"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pasted.toStdString());
        if (c.refused)
            user.answer(vbOK);
        // Pasted over the whole box with Ctrl+A, Ctrl+V.
        QGuiApplication::clipboard()->setText(c.pasted);
        box->setFocus();
        pressKey(box, Qt::Key_A, Qt::ControlModifier);
        pressKey(box, Qt::Key_V, Qt::ControlModifier);
        ASSERT_EQ(box->text(), c.pasted);
        leave(box);
        EXPECT_EQ(box->text(), c.shown);
        EXPECT_EQ(w->Recipe().Yield(), c.shown.toInt());
        if (c.refused) {
            EXPECT_TRUE(user.last().text.contains(QStringLiteral("keine gültige Menge")));
            EXPECT_TRUE(user.last().text.contains(c.pasted)) << user.last().text.toStdString();
        }
    }
    FrmMenuData *again = saveAndReopen(w, id, user);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(ctl<QLineEdit>(again, "tbMenge")->text(), "6");
}

TEST_F(RecipeWindowTabs, StyleKeysInThePreparationTextAreSavedAndShownAgain)
{
    const qint32 id = storeRecipe(QStringLiteral("Zwetschgenkuchen"));
    ScriptedAnswerer user;
    FrmMenuData *w = open(id);
    ASSERT_NE(w, nullptr);
    auto *tabs = ctl<QTabWidget>(w, "TabRez");
    clickAt(tabs->tabBar(), tabs->tabBar()->tabRect(2).center());
    ASSERT_EQ(tabs->currentIndex(), 2);
    auto *box = ctl<QTextEdit>(w, "tbZubereitung");
    box->setFocus();
    pressKey(box, Qt::Key_End, Qt::ControlModifier);
    typeText(box, QStringLiteral(" Teig fein säuerlich heiß"));

    // Each word is selected from the keyboard and given its style key.
    struct Case {
        QString word;
        int key;
        bool bold, italic, underline;
    };
    const Case cases[] = {
        {QStringLiteral("Teig"), Qt::Key_B, true, false, false},
        {QStringLiteral("fein"), Qt::Key_F, true, false, false},
        {QStringLiteral("säuerlich"), Qt::Key_K, false, true, false},
        {QStringLiteral("heiß"), Qt::Key_U, false, false, true},
    };
    for (int i = 0; i < 4; ++i) {
        // From the end of the text, word by word back to the word and over it.
        pressKey(box, Qt::Key_End, Qt::ControlModifier);
        for (int k = 0; k < 3 - i; ++k)
            pressKey(box, Qt::Key_Left, Qt::ControlModifier);
        pressKey(box, Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_EQ(box->textCursor().selectedText().trimmed(), cases[i].word);
        pressKey(box, cases[i].key, Qt::ControlModifier);
    }
    EXPECT_EQ(
        box->toPlainText(), QStringLiteral("Alles mischen und backen. Teig fein säuerlich heiß"));
    FrmMenuData *again = saveAndReopen(w, id, user);
    ASSERT_NE(again, nullptr);
    QTextDocument *text = ctl<QTextEdit>(again, "tbZubereitung")->document();
    EXPECT_EQ(
        text->toPlainText(), QStringLiteral("Alles mischen und backen. Teig fein säuerlich heiß"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.word.toStdString());
        const QTextCursor found = text->find(c.word);
        ASSERT_FALSE(found.isNull());
        const QTextCharFormat f = found.charFormat();
        EXPECT_EQ(f.fontWeight() == QFont::Bold, c.bold);
        EXPECT_EQ(f.fontItalic(), c.italic);
        EXPECT_EQ(f.fontUnderline(), c.underline);
    }
    const QTextCursor plain = text->find(QStringLiteral("backen"));
    EXPECT_NE(plain.charFormat().fontWeight(), QFont::Bold);
}

TEST_F(RecipeWindowTabs, CategoriesAreAssignedWithAPrimaryOneAndAtMostSixteen)
{
    const qint32 id = storeRecipe(QStringLiteral("Tiramisu"));
    ScriptedAnswerer user;
    FrmMenuData *w = open(id);
    ASSERT_NE(w, nullptr);
    auto *own = ctl<QListWidget>(w, "lbCat2");
    auto *primary = ctl<QComboBox>(w, "lbCatPrimary");
    auto *add = button(w, "cmdCatAdd");
    auto *tree = ctl<QTreeWidget>(w, "TreeCat");

    // An assigned category cannot be added again; countries are not offered.
    w->TreeCat_NodeClick(node(tree, QStringLiteral("N9001")));
    EXPECT_FALSE(add->isEnabled());
    EXPECT_EQ(node(tree, QStringLiteral("N9002")), nullptr);

    // The search box: four letters select, Enter adds; "*" searches inside names.
    auto *search = ctl<QLineEdit>(w, "tbCatSearch");
    search->setText(QStringLiteral("d"));
    search->setText(QStringLiteral("dess"));
    EXPECT_EQ(tree->currentItem(), node(tree, QStringLiteral("N9003")));
    EXPECT_TRUE(add->isEnabled());
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(search, &enter);
    EXPECT_EQ(texts(own), (QStringList {"Dessert", "Hauptgericht"}));
    EXPECT_EQ(primary->currentText(), "Hauptgericht");
    search->setText(QStringLiteral("*obst"));
    EXPECT_EQ(tree->currentItem(), node(tree, QStringLiteral("N9004")));

    // The primary category is chosen in its list; removing it makes the first one primary.
    primary->setCurrentIndex(primary->findText(QStringLiteral("Dessert")));
    w->lbCatPrimary_Click();
    EXPECT_EQ(w->Recipe().CatID(1), 9003);
    choose(own, 9003);
    EXPECT_TRUE(button(w, "cmdCatRemove")->isEnabled());
    w->cmdCatRemove_Click();
    EXPECT_EQ(texts(own), (QStringList {"Hauptgericht"}));
    EXPECT_EQ(primary->currentText(), "Hauptgericht");
    EXPECT_EQ(w->Recipe().CatID(1), 9001);

    // Sixteen categories at most: the seventeenth is refused with a message, not half-shown.
    for (int i = 0; i < 16; ++i)
        makeCategory(9200 + i, QStringLiteral("Sorte %1").arg(i, 2, 10, QLatin1Char('0')), false);
    for (int i = 0; i < 15; ++i)
        addCategory(w, 9200 + i);
    EXPECT_EQ(own->count(), 16);
    user.answer(vbOK);
    addCategory(w, 9215);
    EXPECT_TRUE(user.last().text.startsWith(QStringLiteral("Ein Rezept kann höchstens 16")));
    EXPECT_EQ(own->count(), 16);
    EXPECT_EQ(primary->count(), 16);

    FrmMenuData *again = saveAndReopen(w, id, user);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(ctl<QListWidget>(again, "lbCat2")->count(), 16);
    EXPECT_EQ(ctl<QComboBox>(again, "lbCatPrimary")->currentText(), "Hauptgericht");
    EXPECT_FALSE(texts(ctl<QListWidget>(again, "lbCat2")).contains("Sorte 15"));
}

TEST_F(RecipeWindowTabs, CookbooksAndUtensilsAreAssignedAndShownAfterReopening)
{
    const qint32 id = storeRecipe(QStringLiteral("Spätzle"));
    // Another recipe among the duplicates: that pseudo cookbook is still no target.
    const qint32 duplicate = storeRecipe(QStringLiteral("Spätzle (2)"));
    exec(QStringLiteral("INSERT INTO T_REZ_KOCHBUCH (RezID, BuchID) VALUES (%1, -2)")
             .arg(duplicate));
    ScriptedAnswerer user;
    FrmMenuData *w = open(id);
    ASSERT_NE(w, nullptr);
    auto *books = ctl<QListWidget>(w, "lbBuch1");
    auto *ownBooks = ctl<QListWidget>(w, "lbBuch2");
    for (int i = 0; i < books->count(); ++i)
        EXPECT_NE(books->item(i)->data(Qt::UserRole).toInt(), clBook::kDuplicatesBook);

    choose(books, 9101); // already assigned
    EXPECT_FALSE(button(w, "cmdAddBuch")->isEnabled());
    choose(books, 9102);
    ASSERT_TRUE(button(w, "cmdAddBuch")->isEnabled());
    w->cmdAddBuch_Click();
    EXPECT_EQ(texts(ownBooks), (QStringList {"Backen", "Omas Kochbuch"}));
    EXPECT_EQ(ctl<QLabel>(w, "lblBookSummary")->text(), "Backen, Omas Kochbuch");
    choose(ownBooks, 9101);
    w->cmdRemoveBuch_Click();
    EXPECT_EQ(texts(ownBooks), (QStringList {"Backen"}));

    auto *tools = ctl<QListWidget>(w, "lbGeraet1");
    auto *ownTools = ctl<QListWidget>(w, "lbGeraet2");
    choose(tools, 7001);
    ASSERT_TRUE(button(w, "cmdGeraetAdd")->isEnabled());
    w->cmdGeraetAdd_Click();
    choose(tools, 7002);
    w->cmdGeraetAdd_Click();
    EXPECT_EQ(texts(ownTools), (QStringList {"Zzz-Nudelholz", "Zzz-Spätzlehobel"}));
    choose(tools, 7001); // assigned: neither adding nor information from here
    EXPECT_FALSE(button(w, "cmdGeraetAdd")->isEnabled());
    // Names in every language and the description of the chosen utensil.
    choose(ownTools, 7001);
    EXPECT_EQ(texts(ctl<QListWidget>(w, "lbGeraetSynonyme")),
        (QStringList {"Zzz-Spätzlehobel [DE(D)]", "Spaetzle maker [EN(UK)]"}));
    EXPECT_EQ(ctl<QTextEdit>(w, "tbGeraetDescription")->toPlainText(), "Hobel für Spätzle");
    choose(ownTools, 7002); // one name, no description
    EXPECT_EQ(ctl<QListWidget>(w, "lbGeraetSynonyme")->count(), 0);
    EXPECT_FALSE(ctl<QTextEdit>(w, "tbGeraetDescription")->isVisibleTo(w));
    w->cmdGeraetRemove_Click();
    EXPECT_EQ(texts(ownTools), (QStringList {"Zzz-Spätzlehobel"}));

    FrmMenuData *again = saveAndReopen(w, id, user);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(texts(ctl<QListWidget>(again, "lbBuch2")), (QStringList {"Backen"}));
    EXPECT_EQ(texts(ctl<QListWidget>(again, "lbGeraet2")), (QStringList {"Zzz-Spätzlehobel"}));
}

// A utensil deleted from the lexicon keeps its recipe links; the recipe window shows such a link
// so the cook can see and remove it, instead of an empty line.
TEST_F(RecipeWindowTabs, AUtensilGoneFromTheLexiconIsShownAndCanBeRemoved)
{
    const qint32 id = storeRecipe(QStringLiteral("Spätzle"));
    for (const qint32 tool : {7001, 7002})
        exec(QStringLiteral("INSERT INTO T_REZ_GERAET (RezID, GeraetID) VALUES (%1, %2)")
                 .arg(id)
                 .arg(tool));
    ASSERT_TRUE(lexicon::DeleteLexEntry(*database::WorkDatabase(), 2, 7002).deleted);
    ScriptedAnswerer user;
    editor::ui::recipeWindowHooks().showUtensilInfo = [](qint32, FrmMenuData *) {};
    FrmMenuData *w = open(id);
    ASSERT_NE(w, nullptr);
    auto *tabs = ctl<QTabWidget>(w, "TabRez");
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i).remove(u'&') == QStringLiteral("Geräte"))
            tabs->setCurrentIndex(i);
    w->show();
    QApplication::processEvents();
    auto *ownTools = ctl<QListWidget>(w, "lbGeraet2");
    EXPECT_EQ(
        texts(ownTools), (QStringList {"Zzz-Spätzlehobel", "(Gerät 7002 nicht mehr vorhanden)"}));

    const QList<QListWidgetItem *> gone = ownTools->findItems(
        QStringLiteral("(Gerät 7002 nicht mehr vorhanden)"), Qt::MatchExactly);
    ASSERT_EQ(gone.size(), 1);
    const QList<QListWidgetItem *> kept
        = ownTools->findItems(QStringLiteral("Zzz-Spätzlehobel"), Qt::MatchExactly);
    ASSERT_EQ(kept.size(), 1);
    clickAt(ownTools->viewport(), ownTools->visualItemRect(kept.first()).center());
    QApplication::processEvents();
    EXPECT_TRUE(button(w, "cmdUtensilInfo")->isEnabled());
    // Nothing left in the lexicon to show for the deleted one, but its link can go.
    clickAt(ownTools->viewport(), ownTools->visualItemRect(gone.first()).center());
    QApplication::processEvents();
    EXPECT_FALSE(button(w, "cmdUtensilInfo")->isEnabled());
    ASSERT_TRUE(button(w, "cmdGeraetRemove")->isEnabled());
    button(w, "cmdGeraetRemove")->click();
    user.answer(vbYes); // no origin
    w->cmdApply_Click(0);
    ASSERT_TRUE(w->SaveOk());
    EXPECT_EQ(
        value(QStringLiteral("SELECT COUNT(*) FROM T_REZ_GERAET WHERE RezID=%1").arg(id)).toInt(),
        1);
    EXPECT_EQ(
        value(QStringLiteral("SELECT GeraetID FROM T_REZ_GERAET WHERE RezID=%1").arg(id)).toInt(),
        7001);
}

// "..." beside the source list runs the literature picker on the current source and takes the
// one chosen, also a source entered after the window opened.
TEST_F(RecipeWindowTabs, TheSourceButtonPicksASourceThroughThePicker)
{
    const qint32 id = storeRecipe(QStringLiteral("Zwiebelkuchen"));
    ScriptedAnswerer user;
    FrmMenuData *closedHook = open(id);
    ASSERT_NE(closedHook, nullptr);
    EXPECT_FALSE(button(closedHook, "cmdQuelleSelect")->isEnabled());
    closedHook->cmdCancel_Click();

    qint32 offered = 0;
    qint32 answer = -1;
    editor::ui::recipeWindowHooks().selectSource = [&](QWidget *, qint32 current) {
        offered = current;
        return answer;
    };
    FrmMenuData *w = open(id);
    ASSERT_NE(w, nullptr);
    ctl<QRadioButton>(w, "optQuellenMode_1")->click();
    ASSERT_TRUE(button(w, "cmdQuelleSelect")->isEnabled());
    exec(QStringLiteral("INSERT INTO T_LITERATUR (QuelleID,Title,Jahrgang,AutorID,VerlagID,"
                        "AusgabeNr,Rating,Fingerprint1,Fingerprint2) VALUES "
                        "(77,'Landküche',2003,0,0,'',0,0,0)"));
    // Cancelled: nothing changes.
    w->cmdQuelleSelect_Click();
    EXPECT_EQ(offered, -1);
    EXPECT_EQ(ctl<QComboBox>(w, "lbQuelle")->currentIndex(), -1);
    answer = 77;
    w->cmdQuelleSelect_Click();
    EXPECT_EQ(ctl<QComboBox>(w, "lbQuelle")->currentData().toInt(), 77);
    EXPECT_EQ(w->Recipe().SourcebookID(), 77);
    user.answer(vbYes); // no origin
    w->cmdApply_Click(0);
    ASSERT_TRUE(w->SaveOk());
    EXPECT_EQ(
        value(QStringLiteral("SELECT RezQuelleID FROM T_REZ_KOPF WHERE ID=%1").arg(id)).toInt(),
        77);
    w->cmdOK_Click();
}

// The source list names each source by its title line: two books of one title and year from
// two publishers are told apart, and a magazine issue reads year/issue.
TEST_F(RecipeWindowTabs, TheSourceListNamesPublisherYearAndIssue)
{
    exec(QStringLiteral("DELETE FROM T_LITERATUR"));
    exec(QStringLiteral("INSERT INTO T_ADRESSE (ID,Name,AdrType,ParentID,AliasID) VALUES "
                        "(9201,'Gräfe und Unzer',64,0,0)"));
    exec(QStringLiteral("INSERT INTO T_ADRESSE (ID,Name,AdrType,ParentID,AliasID) VALUES "
                        "(9202,'Dr. Oetker',64,0,0)"));
    const char *sources[][5] = {{"9301", "Das große Backbuch", "1998", "", "9201"},
        {"9302", "Das große Backbuch", "1998", "", "9202"},
        {"9303", "essen & trinken", "2000", "5", "0"}};
    for (const auto &src : sources)
        exec(QStringLiteral("INSERT INTO T_LITERATUR (QuelleID,Title,Jahrgang,AutorID,VerlagID,"
                            "AusgabeNr,Rating,Fingerprint1,Fingerprint2) VALUES "
                            "(%1,'%2',%3,0,%5,'%4',0,0,0)")
                 .arg(QString::fromLatin1(src[0]), QString::fromUtf8(src[1]),
                     QString::fromLatin1(src[2]), QString::fromLatin1(src[3]),
                     QString::fromLatin1(src[4])));
    FrmMenuData *w = open(storeRecipe(QStringLiteral("Marmorkuchen")));
    ASSERT_NE(w, nullptr);
    ctl<QRadioButton>(w, "optQuellenMode_1")->click();
    auto *list = ctl<QComboBox>(w, "lbQuelle");
    QStringList shown;
    for (int i = 0; i < list->count(); ++i)
        shown << list->itemText(i);
    EXPECT_EQ(shown,
        (QStringList {"Das große Backbuch (Gräfe und Unzer), 1998",
            "Das große Backbuch (Dr. Oetker), 1998", "essen & trinken, 2000/5"}));
    EXPECT_EQ(list->findText(QStringLiteral("Das große Backbuch (Dr. Oetker), 1998")),
        list->findData(9302));
    w->cmdCancel_Click();
}

TEST_F(RecipeWindowTabs, CopiesAndChildrenAreStoredAndEndTheWindow)
{
    const qint32 id = storeRecipe(QStringLiteral("Pfannkuchen"));
    ScriptedAnswerer user;
    QWidget opener;
    opener.setProperty("tag", QStringLiteral("REZDISPL"));

    struct Case {
        MsgBoxResult answer;
        QString title;
        qint32 parent; // -1: nothing stored
    };
    const Case cases[] = {
        {vbCancel, QStringLiteral("Pfannkuchen süss"), -1},
        {vbYes, QStringLiteral("Pfannkuchen mit Apfel"), id},
        {vbNo, QStringLiteral("Eierkuchen"), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        FrmMenuData *w = open(id);
        ASSERT_NE(w, nullptr);
        w->setOpener(&opener);
        opener.setProperty("LastRefresh", QVariant());
        EXPECT_FALSE(button(w, "cmdKopie")->isEnabled());
        ctl<QLineEdit>(w, "tbTitle")->setText(c.title);
        ASSERT_TRUE(button(w, "cmdKopie")->isEnabled());
        user.answer(c.answer);
        w->cmdKopie_Click();
        EXPECT_EQ(user.last().title, "Speichern als");
        EXPECT_EQ(user.last().style & kDefaultMask, vbDefaultButton2);
        const QVariant stored = value(
            QStringLiteral("SELECT RezParent FROM T_REZ_KOPF WHERE RezTitle='%1'").arg(c.title));
        if (c.parent < 0) {
            EXPECT_FALSE(stored.isValid());
            EXPECT_FALSE(w->isUnloaded());
            EXPECT_EQ(ctl<QLineEdit>(w, "tbTitle")->text(), c.title);
            continue;
        }
        EXPECT_EQ(stored.toInt(), c.parent);
        EXPECT_TRUE(w->isUnloaded());
        EXPECT_TRUE(opener.property("LastRefresh").toDateTime().isValid());
    }
    // The recipe the copies came from is unchanged.
    EXPECT_EQ(value(QStringLiteral("SELECT RezTitle FROM T_REZ_KOPF WHERE ID=%1").arg(id)),
        "Pfannkuchen");
}

TEST_F(RecipeWindowTabs, ForceCopyModeKeepsTheWindowWhenNothingWasStored)
{
    const qint32 id = storeRecipe(QStringLiteral("Wochenplan-Suppe"));
    ScriptedAnswerer user;
    // A weekly plan hears of the copy through the opener interface.
    struct PlanWindow : QWidget, RecipeWindowOpener {
        QList<qint32> saved;
        void recipeSaved(qint32 recipeID, const QString &, bool) override { saved << recipeID; }
    } plan;
    FrmMenuData *w = open(id);
    ASSERT_NE(w, nullptr);
    w->setOpener(&plan);
    w->SetForceCopyMode();
    EXPECT_FALSE(button(w, "cmdApply_0")->isEnabled());
    EXPECT_FALSE(button(w, "cmdOK")->isEnabled());
    EXPECT_FALSE(button(w, "cmdKopie")->isEnabled());
    ctl<QLineEdit>(w, "tbTitle")->setText(QStringLiteral("Suppe mit Einlage"));
    EXPECT_FALSE(button(w, "cmdApply_0")->isEnabled());
    ASSERT_TRUE(button(w, "cmdKopie")->isEnabled());

    // Cancelled: the window and its edits stay.
    user.answer(vbCancel);
    w->cmdKopie_Click();
    EXPECT_FALSE(w->isUnloaded());
    EXPECT_EQ(ctl<QLineEdit>(w, "tbTitle")->text(), "Suppe mit Einlage");

    // A failed write: the message, and the window goes on with the loaded recipe.
    execSqlite(work,
        "CREATE TRIGGER refuse_insert BEFORE INSERT ON T_REZ_KOPF "
        "BEGIN SELECT RAISE(ABORT, 'Schreiben verweigert'); END;");
    user.answer(vbNo).answer(vbOK);
    w->cmdKopie_Click();
    EXPECT_TRUE(
        user.last().text.startsWith("Das Rezept konnte nicht als Kopie gespeichert werden!"));
    EXPECT_FALSE(w->isUnloaded());
    EXPECT_EQ(w->Recipe().id(), id);
    EXPECT_EQ(ctl<QLineEdit>(w, "tbTitle")->text(), "Suppe mit Einlage");
    EXPECT_TRUE(button(w, "cmdKopie")->isEnabled());
    EXPECT_TRUE(plan.saved.isEmpty());

    execSqlite(work, "DROP TRIGGER refuse_insert;");
    user.answer(vbYes);
    w->cmdKopie_Click();
    EXPECT_TRUE(w->isUnloaded());
    EXPECT_EQ(value(QStringLiteral("SELECT RezParent FROM T_REZ_KOPF WHERE "
                                   "RezTitle='Suppe mit Einlage'")),
        id);
    ASSERT_EQ(plan.saved.size(), 1);
    EXPECT_EQ(
        value(
            QStringLiteral("SELECT RezParent FROM T_REZ_KOPF WHERE ID=%1").arg(plan.saved.first())),
        id);
}

TEST_F(RecipeWindowTabs, RelationsShowTheFamilyAndAParentIsNeverADescendant)
{
    const qint32 root = storeRecipe(QStringLiteral("Grundteig"));
    const qint32 child = storeRecipe(QStringLiteral("Rührteig"), root);
    const qint32 grandchild = storeRecipe(QStringLiteral("Marmorkuchen"), child);
    const qint32 single = storeRecipe(QStringLiteral("Einzelstück"));
    ScriptedAnswerer user;

    FrmMenuData *alone = open(single);
    ASSERT_NE(alone, nullptr);
    auto *lonely = ctl<QTreeWidget>(alone, "TreeRelationship");
    EXPECT_FALSE(lonely->isEnabled());
    ASSERT_EQ(lonely->topLevelItemCount(), 1);
    EXPECT_EQ(lonely->topLevelItem(0)->text(0), "<keine>");
    alone->cmdParent_Click();
    const QList<QAction *> actions = alone->parentMenu()->actions();
    EXPECT_FALSE(actions[0]->isEnabled());
    EXPECT_FALSE(actions[1]->isEnabled());
    EXPECT_FALSE(actions[2]->isEnabled());
    EXPECT_TRUE(actions[3]->isEnabled());
    alone->parentMenu()->hide();

    FrmMenuData *w = open(child);
    ASSERT_NE(w, nullptr);
    auto *tree = ctl<QTreeWidget>(w, "TreeRelationship");
    EXPECT_TRUE(tree->isEnabled());
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "Grundteig");
    EXPECT_EQ(tree->currentItem()->text(0), "Rührteig");
    EXPECT_NE(node(tree, QStringLiteral("R%1").arg(grandchild)), nullptr);

    // The own node opens nothing; the parent's node opens the parent.
    w->TreeRelationship_NodeClick(node(tree, QStringLiteral("R%1").arg(child)));
    EXPECT_EQ(tree->property("tag").toString(), "0");
    w->TreeRelationship_NodeClick(node(tree, QStringLiteral("R%1").arg(root)));
    EXPECT_EQ(tree->property("tag").toString(), QString::number(root));

    // A parent is never the recipe itself nor one of its descendants.
    for (qint32 refused : {child, grandchild}) {
        user.answerText(QString::number(refused)).answer(vbOK);
        w->CreateRelationship();
        EXPECT_TRUE(user.last().text.contains("kann nicht Elternrezept werden")) << refused;
        EXPECT_EQ(w->Recipe().rezparent(), root);
    }
    user.answerText(QStringLiteral("987654")).answer(vbOK);
    w->CreateRelationship();
    EXPECT_EQ(user.last().text, "Ein Rezept mit der ID 987654 konnte nicht gefunden werden");

    // Loosening the link and giving another parent, stored with the next save.
    user.answer(vbYes);
    w->DeleteRelationship();
    EXPECT_EQ(w->Recipe().rezparent(), 0);
    w->UpdateRelations();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "Rührteig");
    user.answerText(QString::number(single)).answer(vbYes);
    w->CreateRelationship();
    EXPECT_EQ(user.last().text,
        "Soll die Beziehung zum Elternrezept \"Einzelstück\" wirklich hergestellt werden?");
    EXPECT_EQ(w->Recipe().rezparent(), single);
    // Before the save the tree already shows the recipe, with its children, below the new parent.
    w->UpdateRelations();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "Einzelstück");
    QTreeWidgetItem *own = node(tree, QStringLiteral("R%1").arg(child));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->parent(), tree->topLevelItem(0));
    EXPECT_EQ(tree->currentItem(), own);
    EXPECT_NE(node(tree, QStringLiteral("R%1").arg(grandchild)), nullptr);
    user.answer(vbYes); // no origin
    w->cmdApply_Click(0);
    ASSERT_TRUE(w->SaveOk());
    EXPECT_EQ(
        value(QStringLiteral("SELECT RezParent FROM T_REZ_KOPF WHERE ID=%1").arg(child)), single);
    w->UpdateRelations();
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "Einzelstück");
}

TEST_F(RecipeWindowTabs, AUserFillsEveryTabAndSeesItAllAfterReopening)
{
    const qint32 id = storeRecipe(QStringLiteral("Apfelstrudel"));
    ScriptedAnswerer user;
    QWidget results;
    results.setProperty("tag", QStringLiteral("REZDISPL"));
    FrmMenuData *w = open(id);
    ASSERT_NE(w, nullptr);
    w->setOpener(&results);
    w->show();
    w->resize(w->minimumSize() + QSize(60, 40));
    const QString photo = picture(QStringLiteral("strudel.png"), QColor(200, 150, 60), 640, 480);
    user.answerText(photo);
    w->cmdLoadPicture_Click();
    addCategory(w, 9003);
    addCategory(w, 9004);
    choose(ctl<QListWidget>(w, "lbBuch1"), 9102);
    w->cmdAddBuch_Click();
    choose(ctl<QListWidget>(w, "lbGeraet1"), 7001);
    w->cmdGeraetAdd_Click();
    user.answer(vbYes); // no origin
    w->cmdApply_Click(0);
    ASSERT_TRUE(w->SaveOk());

    const QString folder = qEnvironmentVariable("TELLARON_SCREENSHOT_DIR");
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"));
    const auto shoot = [&](FrmMenuData *window, int tab, const QString &name) {
        if (folder.isEmpty())
            return;
        ctl<QTabWidget>(window, "TabRez")->setCurrentIndex(tab);
        QCoreApplication::processEvents();
        window->grab().save(QDir(folder).filePath(name + QStringLiteral("-x%1.png").arg(scale)));
    };

    // A copy and a child of the saved recipe, each from its own window.
    for (const auto &[answer, title] : {std::pair {vbNo, QStringLiteral("Birnenstrudel")},
             std::pair {vbYes, QStringLiteral("Apfelstrudel mit Nüssen")}}) {
        FrmMenuData *copy = open(id);
        ASSERT_NE(copy, nullptr);
        ctl<QLineEdit>(copy, "tbTitle")->setText(title);
        user.answer(answer);
        copy->cmdKopie_Click();
        EXPECT_TRUE(copy->isUnloaded());
    }
    w->cmdOK_Click();

    const qint32 childId = value(
        QStringLiteral("SELECT ID FROM T_REZ_KOPF WHERE RezTitle='Apfelstrudel mit Nüssen'"))
                               .toInt();
    const qint32 copyId
        = value(QStringLiteral("SELECT ID FROM T_REZ_KOPF WHERE RezTitle='Birnenstrudel'")).toInt();
    for (qint32 shown : {id, copyId, childId}) {
        SCOPED_TRACE(shown);
        FrmMenuData *again = open(shown);
        ASSERT_NE(again, nullptr);
        again->show();
        again->resize(again->minimumSize() + QSize(60, 40));
        EXPECT_EQ(ctl<QLabel>(again, "ImgBild")->pixmap().size(), QSize(640, 480));
        // Reopened, the lists show the recipe's order (the primary category first).
        QStringList categories = texts(ctl<QListWidget>(again, "lbCat2"));
        categories.sort();
        EXPECT_EQ(categories, (QStringList {"Dessert", "Desserts mit Obst", "Hauptgericht"}));
        QStringList books = texts(ctl<QListWidget>(again, "lbBuch2"));
        books.sort();
        EXPECT_EQ(books, (QStringList {"Backen", "Omas Kochbuch"}));
        EXPECT_EQ(texts(ctl<QListWidget>(again, "lbGeraet2")), (QStringList {"Zzz-Spätzlehobel"}));
        if (shown == childId) {
            auto *tree = ctl<QTreeWidget>(again, "TreeRelationship");
            EXPECT_EQ(tree->topLevelItem(0)->text(0), "Apfelstrudel");
            EXPECT_EQ(tree->currentItem()->text(0), "Apfelstrudel mit Nüssen");
            for (int tab : {0, 3, 5, 7, 8})
                shoot(again, tab, QStringLiteral("recipe-tab%1").arg(tab));
            ctl<QTabWidget>(again, "TabRez")->setCurrentIndex(7);
            ctl<QCheckBox>(again, "chkImgScale")->setChecked(true);
            again->chkImgScale_Click();
            if (!folder.isEmpty())
                again->grab().save(QDir(folder).filePath(
                    QStringLiteral("recipe-picture-scaled-x%1.png").arg(scale)));
        }
        again->cmdCancel_Click();
    }
}
