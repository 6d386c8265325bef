// Commands that write, worked as a user works them on a shared database on a server whose
// connection is cut after the server committed, the server then away for longer than the
// program waits: each tells that the outcome is not known, never that nothing was done. Once
// the server is back, the same command again learns how the first went, says so and does
// nothing twice. Skipped, visibly, without a server.
#include "categories/ClCategory.h"
#include "categories/clBook.h"
#include "categories/ui/FrmCatSelect.h"
#include "categories/ui/FrmKategorieManagement.h"
#include "categories/ui/FrmKategorieManagementNeu.h"
#include "categories/ui/FrmKochbuchEigenschaften.h"
#include "categories/ui/FrmKochbuchManag.h"
#include "common/AppContext.h"
#include "common/ErrorHandler.h"
#include "common/ModalWindow.h"
#include "common/ProgramGlobals.h"
#include "common/ScriptedAnswerer.h"
#include "common/ServerWorkDatabase.h"
#include "common/Settings.h"
#include "common/UserRights.h"
#include "common/ui/FillSinkWidgets.h"
#include "common/ui/RecipeWindows.h"
#include "editor/ui/UserInput.h"
#include "lexicon/LexNodeKey.h"
#include "lexicon/ui/FrmLexikonEdit.h"
#include "menus/ClMenu.h"
#include "menus/MenuTreeNodeKey.h"
#include "menus/ui/FrmMenuDetail.h"
#include "menus/ui/FrmMenuManagement.h"
#include "search/SearchTestDb.h"
#include "search/ui/FrmRecipeDel.h"
#include "search/ui/FrmSearchandDisplay.h"
#include "search/ui/ResultActions.h"
#include "search/ui/ResultModels.h"
#include "shell/MenuCommands.h"
#include "shell/ui/PickOneAnswer.h"
#include "shell/ui/RecipeActionMenu.h"
#include "shopping/ClShoppingList.h"
#include "shopping/ui/FrmEinkaufsliste.h"
#include "users/ClsUser.h"
#include "users/PasswordHash.h"
#include "users/ui/FrmUsermanager.h"
#include "weeklyplan/ui/FrmWPEdit.h"

#include "ui_FrmCatSelect.h"
#include "ui_FrmKategorieManagement.h"
#include "ui_FrmKategorieManagementNeu.h"
#include "ui_FrmKochbuchEigenschaften.h"
#include "ui_FrmKochbuchManag.h"
#include "ui_FrmLexikonEdit.h"
#include "ui_FrmMenuDetail.h"
#include "ui_FrmMenuManagement.h"
#include "ui_FrmRecipeDel.h"
#include "ui_FrmSearchandDisplay.h"

#include <QApplication>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTreeView>
#include <map>
#include <sodium.h>

using namespace interaction;
using namespace testing_support;

// Named, so its helpers stay apart from the folder's other tests when they build as one unit.
namespace write_outcome_on_server {

namespace {

using categories::ui::FrmCatSelect;
using categories::ui::FrmKategorieManagement;
using categories::ui::FrmKategorieManagementNeu;
using categories::ui::FrmKochbuchEigenschaften;
using categories::ui::FrmKochbuchManag;
using lexicon::ui::FrmLexikonEdit;
using menus::ui::FrmMenuDetail;
using menus::ui::FrmMenuManagement;
using search::ui::FrmRecipeDel;
using search::ui::FrmSearchandDisplay;
using shopping::ui::FrmEinkaufsliste;
using weeklyplan::ui::FrmWPEdit;

class WriteOutcomeOnServer : public SearchDb {
protected:
    void SetUp() override
    {
        SearchDb::SetUp();
        if (!serverConfigured())
            GTEST_SKIP() << kNoServerMessage;
        sql(QStringLiteral("INSERT INTO T_CAT (ID,CatNameD,ErfassungsFlag,LaenderCode,CatType,"
                           "CatParent,CatWPLevel,CatWPRepeat) VALUES "
                           "(9001,'Festtag',-1,0,1,0,0,0)"));
        server = std::make_unique<ServerWorkDatabase>(path(QStringLiteral("odbc")));
        server->copyFrom(*db,
            {QStringLiteral("T_VERSION"), QStringLiteral("T_LICENSE"), QStringLiteral("T_UNIT"),
                QStringLiteral("T_REZ_KOPFEINHEIT"), QStringLiteral("T_CAT"),
                QStringLiteral("T_REZ_KOPF"), QStringLiteral("T_BUCH"),
                QStringLiteral("T_REZ_KOCHBUCH"), QStringLiteral("T_REZ_CAT_NDX"),
                QStringLiteral("T_BLS_FDESC"), QStringLiteral("T_BLS_TREE")});
        server->openAsWorkDatabase();
        db = database::WorkDatabase();
        ASSERT_TRUE(db && db->IsServer());
        factories = recipeWindowFactories();
        actionHooks = search::ui::resultActionHooks();
        picker = shell::ui::pickOneRunner();
        search::ui::InstallSearchWindow({});
        shell::ui::InstallRecipeActions();
        ActiveCookbook().Void();
        appContext().SaveToRecycleBin = true;
    }
    void TearDown() override
    {
        lists.clear();
        categories.reset();
        cookbooks.reset();
        menuManager.reset();
        planEditor.reset();
        menuEditor.reset();
        if (FrmLexikonEdit *lexicon = FrmLexikonEdit::Instance(false)) {
            lexicon->logic().Changed = false; // no question at the end
            delete lexicon;
        }
        if (shopping) {
            shopping->List().Void(); // no question at the end
            delete shopping.data();
        }
        if (server) {
            search::ui::resultActionHooks() = actionHooks;
            shell::ui::pickOneRunner() = picker;
            recipeWindowFactories() = factories;
        }
        SearchDb::TearDown();
        server.reset();
    }

    // A window of the test's own, made once and shown.
    template<typename Window> static Window &shown(std::unique_ptr<Window> &window)
    {
        if (!window) {
            window = std::make_unique<Window>();
            window->show();
        }
        return *window;
    }
    // A dialog the user fills and confirms; when it stays open (its write failed), the user
    // closes it with its cancel button.
    template<typename Dialog>
    static void fillAndConfirm(
        std::function<void(Dialog &)> fill, const char *confirm, const char *cancel)
    {
        WhenShownModally<Dialog>([=](Dialog &d) {
            fill(d);
            d.template findChild<QPushButton *>(QString::fromLatin1(confirm))->click();
            if (d.isVisible())
                d.template findChild<QPushButton *>(QString::fromLatin1(cancel))->click();
        });
    }

    // A cookbook's recipes in a result window of its own, the recipe of that id marked.
    FrmSearchandDisplay &listAndMark(qint32 id, qint32 book = 0)
    {
        std::unique_ptr<FrmSearchandDisplay> &list = lists[book];
        if (!list) {
            list = std::make_unique<FrmSearchandDisplay>();
            list->setAttribute(Qt::WA_DeleteOnClose, false);
            list->resize(1000, 700);
            list->show();
            qint32 count = 0;
            list->SetCookbook(book, count);
            list->showResultPage();
        }
        const int row = list->resultModel().rowOfKey(QStringLiteral("R%1").arg(id));
        EXPECT_GE(row, 0) << id;
        // Clicked where the row shows.
        const QModelIndex at = list->resultModel().index(row, 0);
        list->ui->lbrez->scrollTo(at);
        testing_support::clickAt(
            list->ui->lbrez->viewport(), list->ui->lbrez->visualRect(at).center());
        // The check also marks the recipe for the commands on marked recipes.
        EXPECT_EQ(list->GetMarkedRecipeIDs(), QString::number(id));
        return *list;
    }
    static void pick(const QString &text) { testing_support::AnswerPickOneWith(text); }
    // The user clicks the category's node in the category management, unless it is shown.
    void clickCategory(qint32 id)
    {
        FrmKategorieManagement &window = shown(categories);
        if (window.CurrentCategory() && window.CurrentCategory()->id() == id)
            return;
        QTreeWidget *tree = window.ui->lbCat;
        const QString key = QStringLiteral("N%1").arg(id);
        if (!fill::TreeWidgetSink::findKey(tree, key)) {
            window.ui->chkPrimary->setChecked(false);
            window.ui->chkBenutzt->setChecked(false);
        }
        QTreeWidgetItem *node = fill::TreeWidgetSink::findKey(tree, key);
        ASSERT_TRUE(node) << id;
        tree->scrollToItem(node);
        clickAt(tree->viewport(), tree->visualItemRect(node).center());
        ASSERT_EQ(window.CurrentCategory()->id(), id);
    }
    qint64 onServer(const QString &select) { return server->value(select).toLongLong(); }

    // "Grillen" (recipe 5's primary category) merged into "Sommerküche" in the category
    // management: clicked, picked, confirmed; a failure's message answered when one comes.
    void mergeGrillen(ScriptedAnswerer &user, bool failing = true)
    {
        clickCategory(9004);
        WhenShownModally<FrmCatSelect>([](FrmCatSelect &d) {
            QListWidget *list = d.ui->lbKategorie;
            list->setCurrentItem(
                list->findItems(QStringLiteral("Sommerküche"), Qt::MatchExactly).value(0));
            d.ui->cmdOK->click();
        });
        user.answer(vbYes);
        if (failing)
            user.answer(vbOK);
        categories->ui->cmdZusammen->click();
    }
    void addCategories()
    {
        for (const char *category :
            {"9002,'Brotzeit'", "9003,'Grillabend'", "9004,'Grillen'", "9005,'Sommerküche'"})
            sql(QStringLiteral("INSERT INTO T_CAT (ID,CatNameD,ErfassungsFlag,LaenderCode,CatType,"
                               "CatParent,CatWPLevel,CatWPRepeat) VALUES (%1,-1,0,1,0,0,0)")
                    .arg(QString::fromUtf8(category)));
        sql(QStringLiteral("INSERT INTO T_REZ_CAT_NDX (ID,CatID,CatPrimary) VALUES (5,9004,-1)"));
    }

    std::unique_ptr<ServerWorkDatabase> server;
    std::map<qint32, std::unique_ptr<FrmSearchandDisplay>> lists;
    std::unique_ptr<FrmKategorieManagement> categories;
    std::unique_ptr<FrmKochbuchManag> cookbooks;
    std::unique_ptr<FrmMenuManagement> menuManager;
    std::unique_ptr<FrmWPEdit> planEditor;
    std::unique_ptr<FrmMenuDetail> menuEditor;
    QPointer<FrmEinkaufsliste> shopping;
    RecipeWindowFactories factories;
    search::ui::ResultActionHooks actionHooks;
    shell::ui::PickOne picker;
};

TEST_F(WriteOutcomeOnServer, ACommandCutAfterTheServerCommittedIsToldAsNotKnownAndNotRepeated)
{
    const struct {
        const char *name;
        QByteArray written; // what the command sends to the server before its COMMIT
        std::function<void(ScriptedAnswerer &)> work; // the user's clicks; scripts the answers
        QString probe; // a SELECT of one number that the change moves
        qint64 before, after; // its value before and once the change is stored
        QString doneText; // the command's "nothing was done"
        // What the repeated command tells; by default that the first one was stored.
        QString againText = QStringLiteral("gespeichert worden");
    } cases[] = {
        {"delete from the result list into the recycle bin", "T_REZ_KOPF",
            [this](ScriptedAnswerer &user) {
                FrmSearchandDisplay &list = listAndMark(9);
                WhenShownModally<FrmRecipeDel>([](FrmRecipeDel &d) { d.ui->cmdOK->click(); });
                user.answer(vbOK);
                list.ui->cmdRezDelete->click();
            },
            QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE ID=9 AND FlagDeleted<>0"), 0, 1,
            QStringLiteral("es wurde nichts gelöscht")},
        {"a category for the marked recipes", "T_REZ_CAT_NDX",
            [this](ScriptedAnswerer &user) {
                listAndMark(10);
                pick(QStringLiteral("Festtag"));
                user.answer(vbOK).answer(vbOK);
                shell::RunMenuCommand(QStringLiteral("HideRecipeActionCatAdd"));
            },
            QStringLiteral("SELECT COUNT(*) FROM T_REZ_CAT_NDX WHERE ID=10"), 0, 1,
            QStringLiteral("keine Rezepte wurden verändert")},
        {"take a recipe out of the recycle bin", "T_REZ_KOPF",
            [this](ScriptedAnswerer &user) {
                FrmSearchandDisplay &bin = listAndMark(7, clBook::kRecycleBin);
                user.answer(vbYes).answer(vbOK);
                bin.ui->cmdNewFullEdit_0->click();
            },
            QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE ID=7 AND FlagDeleted=0"), 0, 1,
            QStringLiteral("konnten nicht aus dem Papierkorb geholt werden")},
        {"delete a saved shopping list", "T_SHOPPING_KOPF",
            [this](ScriptedAnswerer &user) {
                if (!shopping) {
                    shopping = new FrmEinkaufsliste;
                    auto *names = shopping->findChild<QComboBox *>(QStringLiteral("lbListname"));
                    names->setCurrentIndex(names->findData(1));
                    emit names->activated(names->currentIndex());
                }
                user.answer(vbYes).answer(vbOK);
                shopping->findChild<QPushButton *>(QStringLiteral("cmdDelSavedList"))->click();
            },
            QStringLiteral("SELECT COUNT(*) FROM T_SHOPPING_KOPF WHERE ID=1"), 1, 0,
            QStringLiteral("konnte nicht gelöscht werden")},
        {"a new category in the category management", "T_CAT",
            [this](ScriptedAnswerer &user) {
                fillAndConfirm<FrmKategorieManagementNeu>(
                    [](FrmKategorieManagementNeu &d) {
                        d.ui->tbName->setText(QStringLiteral("Vorspeisen"));
                    },
                    "cmdOK", "cmdCancel");
                user.answer(vbOK);
                shown(categories).ui->cmdNeu->click();
            },
            QStringLiteral("SELECT COUNT(*) FROM T_CAT WHERE CatNameD='Vorspeisen'"), 0, 1,
            QStringLiteral("nicht angelegt"),
            // Typed again, the name is refused as one the server holds already.
            QStringLiteral("Es gibt bereits eine Kategorie")},
        {"a new cookbook in the cookbook management", "T_BUCH",
            [this](ScriptedAnswerer &user) {
                fillAndConfirm<FrmKochbuchEigenschaften>(
                    [](FrmKochbuchEigenschaften &d) {
                        d.ui->tbBuchname->setText(QStringLiteral("Sonntagsbraten"));
                        d.ui->tbBuchDesc->setPlainText(QStringLiteral("Für die Familie"));
                    },
                    "cmdSave", "cmdExit");
                user.answer(vbOK);
                shown(cookbooks).ui->cmdNeu->click();
            },
            QStringLiteral("SELECT COUNT(*) FROM T_BUCH WHERE BuchTitel='Sonntagsbraten'"), 0, 1,
            QStringLiteral("nicht gespeichert")},
        {"delete a menu in the menu management", "T_MENU_KOPF",
            [this](ScriptedAnswerer &user) {
                if (!menuManager) {
                    SaveSetting(
                        QString(), QStringLiteral("LastMenuNode"), QStringLiteral("T1"), false);
                    menuManager = std::make_unique<FrmMenuManagement>();
                    menuManager->setAttribute(Qt::WA_DeleteOnClose, false);
                    menuManager->resize(1000, 600);
                    menuManager->Form_Load();
                    menuManager->show();
                }
                menuManager->lbMenu_NodeClick(menus::MenuNodeKey(50));
                user.answer(vbYes).answer(vbOK);
                menuManager->ui->cmdDel_0->click();
            },
            QStringLiteral("SELECT COUNT(*) FROM T_MENU_KOPF WHERE MenuID=50"), 1, 0,
            QStringLiteral("nicht gelöscht"), QStringLiteral("bereits gelöscht worden")},
        {"save an entry in the lexicon's editor", "T_LEXIKON",
            [](ScriptedAnswerer &user) {
                FrmLexikonEdit *lexicon = FrmLexikonEdit::Instance(false);
                if (!lexicon) {
                    lexicon = lexicon::ui::ShowLexicon(false);
                    QApplication::processEvents();
                    ASSERT_TRUE(
                        lexicon->LexActivateKey(lexicon::LexNodeKey::Entry(QStringLiteral("T0Q"),
                                                    90001, QStringLiteral("Blanchieren")),
                            false));
                }
                lexicon->ui->tbErklaerung->setPlainText(
                    QStringLiteral("Kurz in kochendes Wasser, dann in Eiswasser geben."));
                ASSERT_TRUE(lexicon->ui->cmdSave->isEnabled());
                user.answer(vbOK);
                lexicon->ui->cmdSave->click();
            },
            QStringLiteral("SELECT COUNT(*) FROM T_LEXIKON WHERE ID=90001 AND "
                           "LexikonD<>'Kurz in kochendes Wasser geben.'"),
            0, 1, QStringLiteral("nicht gespeichert")},
        // The category management's commands on the category clicked in its tree.
        {"rename a category in the category management", "T_CAT",
            [this](ScriptedAnswerer &user) {
                clickCategory(9002);
                fillAndConfirm<FrmKategorieManagementNeu>(
                    [](FrmKategorieManagementNeu &d) {
                        d.ui->tbName->setText(QStringLiteral("Vesper"));
                    },
                    "cmdOK", "cmdCancel");
                user.answer(vbOK);
                categories->ui->cmdEdit->click();
            },
            QStringLiteral("SELECT COUNT(*) FROM T_CAT WHERE CatNameD='Vesper'"), 0, 1,
            QStringLiteral("nicht geändert")},
        {"delete a category in the category management", "T_CAT",
            [this](ScriptedAnswerer &user) {
                clickCategory(9003);
                user.answer(vbYes).answer(vbOK);
                categories->ui->cmdDel->click();
            },
            QStringLiteral("SELECT COUNT(*) FROM T_CAT WHERE ID=9003"), 1, 0,
            QStringLiteral("nicht gelöscht")},
        {"merge two categories in the category management", "T_REZ_CAT_NDX",
            [this](ScriptedAnswerer &user) { mergeGrillen(user); },
            // Recipe 5 moved from the one to the other, never in neither.
            QStringLiteral("SELECT COUNT(*) FROM T_REZ_CAT_NDX WHERE ID=5 AND CatID=9005 AND "
                           "CatPrimary<>0"),
            0, 1, QStringLiteral("nicht zusammengeführt")},
    };
    sql(QStringLiteral("INSERT INTO T_MENU_TREE (ID,Parent,Beschreibung) VALUES (1,0,'Feste')"));
    sql(QStringLiteral("INSERT INTO T_INFO_TREE ([KEY],KEYTYPE,KEYDESC) VALUES "
                       "('Q',0,'Garmethoden')"));
    sql(QStringLiteral("INSERT INTO T_INFO_KEY (ID,KEYTYPE,[KEY],SprachCode,TREE) VALUES "
                       "(90001,0,'Blanchieren',1,'Q')"));
    sql(QStringLiteral("INSERT INTO T_LEXIKON (ID,Type,Language,LexikonD) VALUES "
                       "(90001,0,1,'Kurz in kochendes Wasser geben.')"));
    sql(QStringLiteral("INSERT INTO T_MENU_KOPF (MenuID,MenuTitle,MenuTree,MenuHerkunft) VALUES "
                       "(50,'Ostermenü',1,0)"));
    sql(QStringLiteral("INSERT INTO T_SHOPPING_KOPF (ID,Owner,Bezeichnung) VALUES "
                       "(1,'','Wochenende')"));
    const QRegularExpression errorNumber(QStringLiteral("\\[\\d+\\]"));
    addCategories();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(onServer(c.probe), c.before);
        ScriptedAnswerer user;
        server->proxy().cutNextCommit(ServerProxy::Cut::AfterCommit, true, c.written);
        c.work(user);
        EXPECT_TRUE(server->proxy().cutDone());
        ASSERT_FALSE(user.asked().isEmpty());
        QString told = user.last().text;
        EXPECT_TRUE(told.contains(QStringLiteral("nicht bekannt"))) << told.toStdString();
        EXPECT_FALSE(told.contains(c.doneText)) << told.toStdString();
        EXPECT_FALSE(ShowsInternals(told)) << told.toStdString();
        EXPECT_FALSE(told.contains(errorNumber)) << told.toStdString(); // the log keeps it
        EXPECT_EQ(onServer(c.probe), c.after);

        // The server is back; the user tries again: told that the first one was stored, and
        // nothing is done twice.
        server->proxy().setAway(false);
        const qsizetype asked = user.asked().size();
        c.work(user);
        ASSERT_GT(user.asked().size(), asked);
        told = user.last().text;
        EXPECT_TRUE(told.contains(c.againText)) << told.toStdString();
        EXPECT_FALSE(told.contains(c.doneText)) << told.toStdString();
        EXPECT_FALSE(told.contains(errorNumber)) << told.toStdString();
        EXPECT_EQ(onServer(c.probe), c.after);
        // A command refused before it wrote leaves the doubt to the next write: settled here,
        // so the next case starts clean.
        if (db->CommitInDoubt() && c.againText != QStringLiteral("gespeichert worden"))
            db->SettleCommit(db->DoubtfulCommit());
        EXPECT_FALSE(db->CommitInDoubt());
    }
    // The categories the repeated delete and merge learnt were gone have left the tree.
    for (const char *key : {"N9003", "N9004"})
        EXPECT_FALSE(fill::TreeWidgetSink::findKey(categories->ui->lbCat, QString::fromLatin1(key)))
            << key;
}

// The user administration on a shared database, a supervisor logged in: a user deleted, and a
// new user saved as the window closes, each cut from the server. Told as not known; once the
// server is back, the repeated command says how the first went, the list shows what the server
// holds, and no later save (nor the program's end) stores a user twice.
TEST_F(WriteOutcomeOnServer, TheUserAdministrationCutFromItsServerStoresNothingTwice)
{
    users::SetHashLimits({crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN});
    const auto restore = qScopeGuard([] {
        users::ReleaseUsers();
        users::SetHashLimits({});
    });
    {
        users::ClsUser &accounts = users::LoadUsers();
        const qint32 chef = accounts.NewUser(QStringLiteral("Chef"));
        accounts.setUserPassword(chef, QStringLiteral("Topf"));
        accounts.setUserflag(chef, rights::Supervisor);
        accounts.setUserPassword(accounts.NewUser(QStringLiteral("Gast")), QString());
        accounts.Save();
    }
    ASSERT_GT(users::LoadUsers().Login(QStringLiteral("Chef"), QStringLiteral("Topf")), 0);
    const auto usersNamed = [this](const char *name) {
        return onServer(QStringLiteral("SELECT COUNT(*) FROM T_USER WHERE Username='%1'")
                            .arg(QLatin1String(name)));
    };
    auto manager = std::make_unique<users::ui::FrmUsermanager>(*users::Users());
    manager->show();
    const auto button = [&](const char *name) {
        return manager->findChild<QPushButton *>(QString::fromLatin1(name));
    };
    const auto entries = [&] {
        auto *list = manager->findChild<QListWidget *>(QStringLiteral("lbUserList"));
        QStringList texts;
        for (int row = 0; row < list->count(); ++row)
            texts << list->item(row)->text();
        return texts;
    };
    ScriptedAnswerer user;
    const auto deleteGast = [&] {
        auto *list = manager->findChild<QListWidget *>(QStringLiteral("lbUserList"));
        const QList<QListWidgetItem *> found
            = list->findItems(QStringLiteral("Gast"), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        list->setCurrentItem(found.first());
        user.answer(vbOK);
        button("cmdDel")->click();
    };
    const auto toldNotKnown = [&](const char *notDone) {
        ASSERT_FALSE(user.asked().isEmpty());
        const QString told = user.last().text;
        EXPECT_TRUE(told.contains(QStringLiteral("nicht bekannt"))) << told.toStdString();
        EXPECT_FALSE(told.contains(QString::fromUtf8(notDone))) << told.toStdString();
    };

    server->proxy().cutNextCommit(ServerProxy::Cut::AfterCommit, true, "T_USER");
    deleteGast();
    EXPECT_TRUE(server->proxy().cutDone());
    toldNotKnown("nicht gelöscht werden");
    EXPECT_EQ(usersNamed("Gast"), 0);
    server->proxy().setAway(false);
    deleteGast();
    EXPECT_TRUE(user.last().text.contains(QStringLiteral("gespeichert worden")))
        << user.last().text.toStdString();
    EXPECT_EQ(entries(), QStringList {QStringLiteral("Chef")});
    EXPECT_FALSE(db->CommitInDoubt());

    // A new user reaches the server when the window closes: the server commits and the answer
    // is lost, or the program's side of the connection breaks before the server committed. Told
    // as not known, then as the server holds it; the user is stored once either way.
    const struct {
        const char *name;
        ServerProxy::Cut cut;
        const char *learnt;
        bool storedAtOnce;
    } saves[] = {
        {"Koch", ServerProxy::Cut::AfterCommit, "gespeichert worden", true},
        {"Gast", ServerProxy::Cut::ProgramSideOnly, "nicht gespeichert", false},
    };
    for (const auto &save : saves) {
        SCOPED_TRACE(save.name);
        manager = std::make_unique<users::ui::FrmUsermanager>(*users::Users());
        button("cmdNeu")->click();
        manager->findChild<QLineEdit *>(QStringLiteral("tbUsername"))
            ->setText(QString::fromLatin1(save.name));
        button("cmdSave")->click();
        server->proxy().cutNextCommit(save.cut, true, "T_USER");
        user.answer(vbOK);
        manager->close();
        EXPECT_TRUE(server->proxy().cutDone());
        toldNotKnown("nicht gespeichert werden");
        server->proxy().setAway(false);
        const qsizetype asked = user.asked().size();
        user.answer(vbOK);
        manager = std::make_unique<users::ui::FrmUsermanager>(*users::Users());
        manager->close();
        ASSERT_GT(user.asked().size(), asked);
        EXPECT_TRUE(user.last().text.contains(QString::fromUtf8(save.learnt)))
            << user.last().text.toStdString();
        EXPECT_EQ(usersNamed(save.name), save.storedAtOnce ? 1 : 0);
        manager = std::make_unique<users::ui::FrmUsermanager>(*users::Users());
        manager->close();
        EXPECT_EQ(usersNamed(save.name), 1);
    }
    users::ReleaseUsers();
    EXPECT_EQ(onServer(QStringLiteral("SELECT COUNT(*) FROM T_USER")), 3);
    EXPECT_FALSE(db->CommitInDoubt());
}

// A merge the server loses half-way (the recipes' links moved, the category not yet gone) is
// stored wholly or not at all: no recipe is left in neither category, and the merge repeated
// once the server is back goes through.
TEST_F(WriteOutcomeOnServer, AMergeCutHalfWayLeavesEveryRecipeInOneOfTheCategories)
{
    addCategories();
    const QString inGrillen = QStringLiteral(
        "SELECT COUNT(*) FROM T_REZ_CAT_NDX WHERE ID=5 AND CatID=9004 AND CatPrimary<>0");
    const QString inSommerkueche = QStringLiteral(
        "SELECT COUNT(*) FROM T_REZ_CAT_NDX WHERE ID=5 AND CatID=9005 AND CatPrimary<>0");
    ScriptedAnswerer user;
    clickCategory(9004);
    // At the last statement: the category's row goes.
    server->proxy().goAwayAt("DELETE FROM \"T_CAT\"");
    mergeGrillen(user);
    ASSERT_FALSE(user.asked().isEmpty());
    EXPECT_TRUE(user.last().text.contains(QStringLiteral("nicht gespeichert")))
        << user.last().text.toStdString();
    EXPECT_FALSE(ShowsInternals(user.last().text)) << user.last().text.toStdString();
    server->proxy().setAway(false);
    EXPECT_EQ(onServer(inGrillen), 1);
    EXPECT_EQ(onServer(inSommerkueche), 0);
    EXPECT_EQ(onServer(QStringLiteral("SELECT COUNT(*) FROM T_CAT WHERE ID=9004")), 1);

    mergeGrillen(user, false);
    EXPECT_EQ(onServer(inGrillen), 0);
    EXPECT_EQ(onServer(inSommerkueche), 1);
    EXPECT_EQ(onServer(QStringLiteral("SELECT COUNT(*) FROM T_CAT WHERE ID=9004")), 0);
}

// A new weekly plan or menu whose save was left in doubt: saved again while the server is still
// away, the editor says the outcome is not known and stores nothing; once the server is back,
// the next save learns that the first one was stored and changes that plan or menu, so it is
// stored once, under the number the editor holds.
TEST_F(WriteOutcomeOnServer, ASaveLeftInDoubtIsStoredOnceWhenTheServerIsBack)
{
    const struct {
        const char *name;
        std::function<QPushButton *()> open; // the editor with its new record; its save button
        std::function<qint32()> id; // the record's number as the editor holds it
        QString where; // its rows on the server
        QString notDone; // the editor's "not saved"
    } cases[] = {
        {"a new weekly plan in its editor",
            [this] {
                planEditor = std::make_unique<FrmWPEdit>();
                planEditor->setAttribute(Qt::WA_DeleteOnClose, false);
                planEditor->SetNewMenu(QDate(2026, 3, 2), 5);
                planEditor->resize(1400, 900);
                planEditor->show();
                QApplication::processEvents();
                return planEditor->findChild<QPushButton *>(QStringLiteral("cmdSave"));
            },
            [this] { return planEditor->AktWP()->id(); },
            QStringLiteral(" FROM T_MENU_KOPF WHERE MenuTree=-3"),
            QStringLiteral("konnte nicht gespeichert werden")},
        {"a new menu in the menu editor",
            [this] {
                menuEditor = std::make_unique<FrmMenuDetail>();
                menuEditor->setAttribute(Qt::WA_DeleteOnClose, false);
                menuEditor->SetMenu(0);
                menuEditor->SetTree(1);
                menuEditor->resize(700, 560);
                menuEditor->show();
                menuEditor->ui->tbMenuTitel->setText(QStringLiteral("Sonntagsessen"));
                emit menuEditor->ui->tbMenuTitel->editingFinished();
                return menuEditor->ui->cmdSpeichern;
            },
            [this] { return menuEditor->Menu().id(); },
            QStringLiteral(" FROM T_MENU_KOPF WHERE MenuTitle='Sonntagsessen'"),
            QStringLiteral("nicht gespeichert")},
    };
    sql(QStringLiteral("INSERT INTO T_MENU_TREE (ID,Parent,Beschreibung) VALUES (1,0,'Feste')"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto rows = [&] { return onServer(QStringLiteral("SELECT COUNT(*)") + c.where); };
        ScriptedAnswerer user;
        QPushButton *save = c.open();
        ASSERT_TRUE(save->isEnabled());
        server->proxy().cutNextCommit(ServerProxy::Cut::AfterCommit, true, "T_MENU_KOPF");
        user.answer(vbOK);
        save->click();
        EXPECT_TRUE(server->proxy().cutDone());
        EXPECT_EQ(rows(), 1);
        // Still away: not known yet, and nothing is stored meanwhile.
        user.answer(vbOK);
        save->click();
        ASSERT_EQ(user.asked().size(), 2);
        for (const interaction::Question &q : user.asked()) {
            EXPECT_TRUE(q.text.contains(QStringLiteral("nicht bekannt"))) << q.text.toStdString();
            EXPECT_FALSE(q.text.contains(c.notDone)) << q.text.toStdString();
            EXPECT_FALSE(ShowsInternals(q.text)) << q.text.toStdString();
            EXPECT_FALSE(q.text.contains(QRegularExpression(QStringLiteral("\\[\\d+\\]"))))
                << q.text.toStdString();
        }
        EXPECT_EQ(rows(), 1);

        // Back: the next save goes ahead without a word, and the one after stores nothing new.
        server->proxy().setAway(false);
        save->click();
        save->click();
        EXPECT_EQ(user.asked().size(), 2) << user.last().text.toStdString();
        EXPECT_EQ(rows(), 1);
        EXPECT_EQ(c.id(), onServer(QStringLiteral("SELECT MAX(MenuID)") + c.where));
        EXPECT_FALSE(db->CommitInDoubt());
    }
}

} // namespace

} // namespace write_outcome_on_server
