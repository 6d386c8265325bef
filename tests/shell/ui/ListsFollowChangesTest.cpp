// Lists of open windows follow records made elsewhere. For each stock (cookbooks, categories,
// units, addresses, sources) the windows that list it are opened from the started program, an
// entry is chosen as a user chooses it, a record is made through another window or the data
// class the program uses, and the list the window shows offers the record with the user's
// choice kept.
#include "addresses/ClAddress.h"
#include "addresses/ui/FrmShops.h"
#include "categories/ClCategory.h"
#include "categories/clBook.h"
#include "categories/ui/FrmKategorieManagement.h"
#include "common/ui/RecipeWindows.h"
#include "editor/ui/FrmMenuData.h"
#include "editor/ui/UserInput.h"
#include "exchange/ui/FrmDBImport.h"
#include "import/ui/FrmMMImport.h"
#include "literature/clLiteratur.h"
#include "literature/ui/FrmLiteratur.h"
#include "options/ui/frmOptions1.h"
#include "platform/clock/Clock.h"
#include "recipes/ClUnit.h"
#include "recipes/clsRecipeUnit.h"
#include "recipes/ui/FrmUnitManagement.h"
#include "shell/ui/ShellFixture.h"
#include "shopping/ui/FrmEinkaufsliste.h"
#include "weeklyplan/ui/FrmWPEdit.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

using testing_support::clickAt;
using testing_support::pressKey;
using testing_support::typeText;

namespace {

// A window that lists a stock: how the user opens it, the list, and what the user does first
// so that the list can be used (a box ticked, a level chosen).
struct Lister {
    const char *window;
    std::function<QWidget *()> open;
    const char *list;
    std::function<void(QWidget *window)> prepare = {};
};

class ListsFollowChanges : public testing_support::MainWindowFixture {
protected:
    template<class T> T *topLevel() const
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *found = qobject_cast<T *>(w); found && found->isVisible())
                return found;
        return nullptr;
    }
    template<class T> T *framed() const
    {
        for (QMdiSubWindow *sub : main->mdiArea()->subWindowList())
            if (auto *found = qobject_cast<T *>(sub->widget()))
                return found;
        return nullptr;
    }
    template<class T> std::function<QWidget *()> fromMenu(const char *entry, bool inFrame)
    {
        return [this, entry, inFrame]() -> QWidget * {
            main->entry(QString::fromLatin1(entry))->trigger();
            QApplication::processEvents();
            return inFrame ? static_cast<QWidget *>(framed<T>())
                           : static_cast<QWidget *>(topLevel<T>());
        };
    }
    // A box ticked or a button pressed with the space key, as from the keyboard.
    static void press(QWidget *w, const char *name)
    {
        auto *button = w->findChild<QAbstractButton *>(QString::fromLatin1(name));
        ASSERT_TRUE(button && button->isEnabled()) << name;
        pressKey(button, Qt::Key_Space);
        QApplication::processEvents();
    }
    static QList<QTreeWidgetItem *> nodes(QTreeWidget *tree)
    {
        QList<QTreeWidgetItem *> all;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            all << *it;
        return all;
    }
    // An entry as the list shows it, without the empty place an address line ends with.
    static QString shown(QString text)
    {
        while (text.endsWith(u' ') || text.endsWith(u','))
            text.chop(1);
        return text;
    }
    // A line that shows a tick box.
    static bool ticked(const QListWidgetItem *item)
    {
        return item->data(Qt::CheckStateRole).isValid();
    }
    // Every entry the list shows.
    static QStringList offered(QWidget *list)
    {
        QStringList texts;
        if (auto *combo = qobject_cast<QComboBox *>(list))
            for (int i = 0; i < combo->count(); ++i)
                texts << shown(combo->itemText(i));
        if (auto *items = qobject_cast<QListWidget *>(list))
            for (int i = 0; i < items->count(); ++i)
                texts << items->item(i)->text();
        if (auto *tree = qobject_cast<QTreeWidget *>(list))
            for (QTreeWidgetItem *node : nodes(tree))
                texts << shown(node->text(0));
        return texts;
    }
    // What the user has chosen: a box's entry, a list's ticked or selected lines, a tree's node.
    static QStringList chosen(QWidget *list)
    {
        QStringList texts;
        if (auto *combo = qobject_cast<QComboBox *>(list)) {
            if (combo->currentIndex() >= 0)
                texts << shown(combo->currentText());
        } else if (auto *items = qobject_cast<QListWidget *>(list)) {
            const bool ticks = items->count() > 0 && ticked(items->item(0));
            for (int i = 0; i < items->count(); ++i)
                if (ticks ? items->item(i)->checkState() == Qt::Checked
                          : items->item(i)->isSelected())
                    texts << items->item(i)->text();
        } else if (auto *tree = qobject_cast<QTreeWidget *>(list)) {
            if (tree->currentItem())
                texts << shown(tree->currentItem()->text(0));
        }
        return texts;
    }
    // Chooses the entry as a user does: typed into an editable box, with the arrow keys in
    // another box, clicked in a list (and ticked with the space key) or a tree.
    static void choose(QWidget *list, const QString &text)
    {
        ASSERT_TRUE(list->isEnabled()) << list->objectName().toStdString();
        if (auto *combo = qobject_cast<QComboBox *>(list)) {
            if (combo->isEditable()) {
                typeText(combo->lineEdit(), text);
            } else {
                for (int i = 0; i < combo->count(); ++i)
                    pressKey(combo, Qt::Key_Up);
                for (int i = 0; i < combo->count() && shown(combo->currentText()) != text; ++i)
                    pressKey(combo, Qt::Key_Down);
            }
        } else if (auto *items = qobject_cast<QListWidget *>(list)) {
            const QList<QListWidgetItem *> found = items->findItems(text, Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1) << text.toStdString();
            items->scrollToItem(found.first());
            clickAt(items->viewport(), items->visualItemRect(found.first()).center());

            if (ticked(found.first()))
                pressKey(items, Qt::Key_Space);
        } else if (auto *tree = qobject_cast<QTreeWidget *>(list)) {
            QTreeWidgetItem *node = nullptr;
            for (QTreeWidgetItem *n : nodes(tree))
                if (shown(n->text(0)) == text)
                    node = n;
            ASSERT_TRUE(node) << text.toStdString() << " in "
                              << offered(tree).join(u'|').toStdString();
            tree->scrollToItem(node);
            clickAt(tree->viewport(), tree->visualItemRect(node).center());
        }
        QApplication::processEvents();
    }
    // Opens the window, chooses kept, makes the record named made, and reads the list again.
    void expectFollows(const Lister &lister, const QString &kept,
        const std::function<void(const QString &)> &make, const QString &made)
    {
        SCOPED_TRACE(lister.window);
        QWidget *window = lister.open();
        ASSERT_TRUE(window);
        if (lister.prepare)
            lister.prepare(window);
        auto *list = window->findChild<QWidget *>(QString::fromLatin1(lister.list));
        ASSERT_TRUE(list) << lister.list;
        choose(list, kept);
        if (HasFatalFailure())
            return;
        ASSERT_EQ(chosen(list).join(u'|').toStdString(), kept.toStdString());
        ASSERT_FALSE(offered(list).contains(made));
        make(made);
        QApplication::processEvents();

        EXPECT_TRUE(offered(list).contains(made)) << offered(list).join(u'|').toStdString();
        EXPECT_EQ(chosen(list).join(u'|').toStdString(), kept.toStdString());
    }

    // The category manager lists the categories no recipe uses yet too.
    static void showUnusedCategories(QWidget *manager)
    {
        for (const char *filter : {"chkPrimary", "chkBenutzt"})
            if (manager->findChild<QAbstractButton *>(QString::fromLatin1(filter))->isChecked())
                press(manager, filter);
    }
    static QWidget *newPlan()
    {
        auto *plan = new weeklyplan::ui::FrmWPEdit;
        plan->SetNewMenu(Clock::Today(), 7);
        recipeWindowFactories().showWindow(plan);
        QApplication::processEvents();
        return plan;
    }
    static void makeCookbook(const QString &title)
    {
        clBook book;
        book.setTitle(title);
        book.setDescription(QStringLiteral("Im Test angelegt"));
        book.Save();
        ASSERT_GT(book.id(), 0) << title.toStdString();
    }
    // An own category for data entry, planned on the first plan level.
    static void makeCategory(const QString &name)
    {
        ClCategory category;
        category.setDescription(name);
        category.setIsEdit(true);
        category.setTypeID(1);
        category.setWplevel(1);
        category.Save();
    }
    static void makeAddress(const QString &name, qint32 kind)
    {
        ClAddress address;
        address.setNameClassic(name);
        address.setStatus(kind);
        ASSERT_TRUE(address.Save()) << address.LastError().toStdString();
    }
};

TEST_F(ListsFollowChanges, ACookbookMadeElsewhereIsOfferedWithTheChosenOneKept)
{
    makeCookbook(QStringLiteral("Backen"));
    const QList<Lister> listers {
        {"Wochenplan", [] { return newPlan(); }, "lbBook"},
        {"Kategorien", fromMenu<categories::ui::FrmKategorieManagement>("Mnu02Kategorie", false),
            "lbKochbuch"},
        {"Einstellungen", fromMenu<options::ui::frmOptions1>("Mnu01Einstellungen", false),
            "lbEditKochbuch", [](QWidget *w) { press(w, "chkEditKochbuch"); }},
        {"Rezeptimport", fromMenu<import::ui::FrmMMImport>("MnuExtraImportMealMaster", false),
            "lbKochbuch"},
        {"Datenbankimport",
            [this] {
                auto *import = new FrmDBImport(main);
                import->setAttribute(Qt::WA_DeleteOnClose);
                import->show();
                return import;
            },
            "lbKochbuch",
            [](QWidget *w) {
                // The import into a chosen cookbook.
                if (!w->findChild<QWidget *>(QStringLiteral("lbKochbuch"))->isEnabled())
                    press(w, "chkKochbuch");
            }},
    };
    for (const Lister &lister : listers)
        expectFollows(lister, QStringLiteral("Backen"), makeCookbook,
            QStringLiteral("Neu für ") + QString::fromLatin1(lister.window));
}

TEST_F(ListsFollowChanges, ACategoryMadeElsewhereIsOfferedWithTheChosenOneKept)
{
    makeCategory(QStringLiteral("Aufläufe"));
    const QList<Lister> listers {
        {"Wochenplan", [] { return newPlan(); }, "lbCat",
            [](QWidget *w) {
                // The first plan level, clicked where it is shown.
                auto *levels = w->findChild<QListWidget *>(QStringLiteral("lbLevel"));
                ASSERT_TRUE(levels && levels->count() > 0);
                ASSERT_EQ(levels->item(0)->data(Qt::UserRole).toInt(), 0);
                clickAt(levels->viewport(), levels->visualItemRect(levels->item(0)).center());
                QApplication::processEvents();
            }},
        {"Kategorien", fromMenu<categories::ui::FrmKategorieManagement>("Mnu02Kategorie", false),
            "lbCat", showUnusedCategories},
        {"Literatur", fromMenu<literature::ui::FrmLiteratur>("Mnu02Literatur", true), "lbCat",
            [](QWidget *w) { press(w, "cmdNew"); }},
    };
    for (const Lister &lister : listers)
        expectFollows(lister, QStringLiteral("Aufläufe"), makeCategory,
            QStringLiteral("Neu für ") + QString::fromLatin1(lister.window));
}

// A branch the category manager activates for data entry is offered in an open recipe window.
TEST_F(ListsFollowChanges, ABranchActivatedInTheCategoryManagerIsOfferedInTheRecipeWindow)
{
    ClCategory grill;
    grill.setDescription(QStringLiteral("Vom Smoker"));
    grill.setIsEdit(false);
    grill.setTypeID(1);
    grill.Save();
    QWidget *recipe = fromMenu<editor::ui::FrmMenuData>("Mnu01NeuBlanko", true)();
    ASSERT_TRUE(recipe);
    auto *offeredHere = recipe->findChild<QTreeWidget *>(QStringLiteral("TreeCat"));
    ASSERT_FALSE(offered(offeredHere).contains(QStringLiteral("Vom Smoker")));

    QWidget *manager = fromMenu<categories::ui::FrmKategorieManagement>("Mnu02Kategorie", false)();
    ASSERT_TRUE(manager);
    showUnusedCategories(manager);
    choose(
        manager->findChild<QTreeWidget *>(QStringLiteral("lbCat")), QStringLiteral("Vom Smoker"));
    press(manager, "cmdSelAll_1");
    ASSERT_EQ(
        count(QStringLiteral("SELECT ErfassungsFlag FROM T_CAT WHERE CatNameD='Vom Smoker'")), -1);
    QApplication::processEvents();
    EXPECT_TRUE(offered(offeredHere).contains(QStringLiteral("Vom Smoker")));
}

TEST_F(ListsFollowChanges, AUnitMadeElsewhereIsOfferedWithTheChosenOneKept)
{
    // As the unit window stores an ingredient unit, and as an import adds a yield unit.
    const auto ingredientUnit = [](const QString &name) {
        ClUnit *units = GlobalUnits();
        ASSERT_TRUE(units);
        const qint32 i = units->Add();
        units->setUnitNameD(i, name);
        units->setUnitLongD(i, name);
        units->setUnitNameE(i, name);
        units->setUnitLongE(i, name);
        units->setUS2DFactor(i, Currency(1));
        ASSERT_TRUE(units->Save()) << units->LastError().toStdString();
    };
    const auto yieldUnit = [](const QString &name) {
        clsRecipeUnit *units = GlobalRecipeUnits();
        ASSERT_TRUE(units);
        ASSERT_GT(units->NewEntry(name, name, QString()), 0);
        units->RefreshDB();
    };
    ingredientUnit(QStringLiteral("Schälchen"));
    yieldUnit(QStringLiteral("Törtchen"));
    const auto unitWindow = [this]() -> QWidget * {
        if (auto *open = framed<recipes::ui::FrmUnitManagement>())
            return open;
        user.answer(interaction::vbOK); // the note on other programs' units
        return fromMenu<recipes::ui::FrmUnitManagement>("Mnu02Unit", true)();
    };
    struct Case {
        Lister lister;
        std::function<void(const QString &)> make;
        QString kept;
        QString made; // unit names hold 16 characters
    };
    const QList<Case> cases {
        {{"Einheiten", unitWindow, "lbUnit"}, ingredientUnit, QStringLiteral("Schälchen"),
            QStringLiteral("Schöpflöffel")},
        {{"Rezepteinheiten", unitWindow, "lbRezEinheit"}, yieldUnit, QStringLiteral("Törtchen"),
            QStringLiteral("Windbeutel")},
        {{"Rezeptfenster", fromMenu<editor::ui::FrmMenuData>("Mnu01NeuBlanko", true), "tbEEinheit"},
            ingredientUnit, QStringLiteral("Schälchen"), QStringLiteral("Kelle")},
    };
    for (const Case &c : cases)
        expectFollows(c.lister, c.kept, c.make, c.made);
}

TEST_F(ListsFollowChanges, AnAddressMadeElsewhereIsOfferedWithTheChosenOneKept)
{
    struct Case {
        Lister lister;
        qint32 kind;
    };
    const QList<Case> cases {
        {{"Einkaufsliste", fromMenu<shopping::ui::FrmEinkaufsliste>("Mnu02EinkaufenListe", true),
             "lbShops"},
            ClAddress::Shops},
        {{"Literatur", fromMenu<literature::ui::FrmLiteratur>("Mnu02Literatur", true), "lbVerlag",
             [](QWidget *w) { press(w, "cmdNew"); }},
            ClAddress::Publishers},
        {{"Adressen", fromMenu<addresses::ui::FrmShops>("Mnu02EinkaufenShops", true), "lbShops"},
            ClAddress::Shops},
    };
    for (const Case &c : cases) {
        const QString window = QString::fromLatin1(c.lister.window);
        makeAddress(QStringLiteral("Alt für ") + window, c.kind);
        expectFollows(
            c.lister, QStringLiteral("Alt für ") + window,
            [&c](const QString &name) { makeAddress(name, c.kind); },
            QStringLiteral("Neu für ") + window);
    }

    // The address window keeps the shown address's unsaved edits too.
    auto *addresses = framed<addresses::ui::FrmShops>();
    ASSERT_TRUE(addresses);
    auto *phone = addresses->findChild<QLineEdit *>(QStringLiteral("tb1TelFax_0"));
    ASSERT_TRUE(phone);
    typeText(phone, QStringLiteral("0711 123"));
    auto *save = addresses->findChild<QAbstractButton *>(QStringLiteral("cmdSave"));
    ASSERT_TRUE(save && save->isEnabled());
    makeAddress(QStringLiteral("Noch ein Laden"), ClAddress::Shops);
    QApplication::processEvents();
    EXPECT_TRUE(offered(addresses->findChild<QTreeWidget *>(QStringLiteral("lbShops")))
                    .contains(QStringLiteral("Noch ein Laden")));
    EXPECT_EQ(phone->text(), QStringLiteral("0711 123"));
    EXPECT_TRUE(save->isEnabled());
}

TEST_F(ListsFollowChanges, ASourceMadeElsewhereIsListedWithTheChosenOneKept)
{
    // As the reference import stores a literature entry.
    const auto makeSource = [](const QString &title) {
        clLiteratur source;
        source.setTitle(title);
        ASSERT_TRUE(source.Save()) << source.LastError().toStdString();
    };
    makeSource(QStringLiteral("Omas Küche"));
    expectFollows({"Literatur", fromMenu<literature::ui::FrmLiteratur>("Mnu02Literatur", true),
                      "lbLiteratur"},
        QStringLiteral("Omas Küche"), makeSource, QStringLiteral("Backen mit Hefe"));
}

} // namespace
