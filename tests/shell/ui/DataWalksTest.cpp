// Walks through the real main window as a cook takes them, read back from the database at the
// end: a book with its table of contents and a recipe citing it; an exchange database exported
// and imported into a new database; a backup, a change and the restore; a second user without
// rights and an option that outlives a restart; and a read-only database that is backed up but
// not restored.
#include "common/AppContext.h"
#include "common/MainStatus.h"
#include "common/ProgramGlobals.h"
#include "common/ScriptedAnswerer.h"
#include "common/Settings.h"
#include "common/ui/RecipeWindows.h"
#include "database/DataFolder.h"
#include "database/NewDatabase.h"
#include "database/WorkDatabase.h"
#include "database/ui/FrmDBOpen.h"
#include "editor/ui/FrmMenuData.h"
#include "exchange/ui/FrmBackup.h"
#include "exchange/ui/FrmDBImport.h"
#include "exchange/ui/FrmDBTransferInteraktiv.h"
#include "export/ui/FrmExport.h"
#include "literature/ui/FrmLiteratur.h"
#include "literature/ui/FrmLiteraturInhaltsverzeichnis.h"
#include "literature/ui/FrmTreeSelect.h"
#include "options/ui/frmOptions1.h"
#include "recipes/ClIngredient.h"
#include "recipes/ClRecipe.h"
#include "search/ui/FrmSearchandDisplay.h"
#include "search/ui/ResultModels.h"
#include "shell/ui/MainWindowWalk.h"
#include "users/PasswordHash.h"
#include "users/ui/FrmUsermanager.h"
#include "users/ui/frmLogin.h"

#include "ui_FrmDBImport.h"
#include "ui_FrmDBTransferInteraktiv.h"
#include "ui_FrmExport.h"
#include "ui_FrmSearchandDisplay.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeWidget>
#include <sodium.h>

using namespace interaction;
using testing_support::ModalSteps;

namespace {

template<typename T> T *child(QWidget *w, const char *name)
{
    T *c = w ? w->findChild<T *>(QString::fromLatin1(name)) : nullptr;
    EXPECT_NE(c, nullptr) << name;
    return c;
}
void click(QWidget *w, const char *name)
{
    if (auto *button = child<QPushButton>(w, name))
        button->click();
}
// The user types into a box and leaves it.
void type(QWidget *w, const char *name, const QString &text)
{
    QLineEdit *edit = child<QLineEdit>(w, name);
    if (!edit)
        return;
    edit->setText(text);
    emit edit->textEdited(text);
    emit edit->editingFinished();
}
// The one open window of a kind (inside the frame or on its own).
template<typename T> T *shown()
{
    for (QWidget *w : QApplication::allWidgets())
        if (auto *window = qobject_cast<T *>(w); window && window->isVisible())
            return window;
    return nullptr;
}

qint32 saveRecipe(const QString &title, const QString &preparation,
    const QList<std::pair<int, QString>> &lines = {})
{
    ClRecipe r;
    r.setTitle(title);
    r.setZubereitung(preparation);
    for (const auto &[amount, text] : lines) {
        ClIngredient line;
        line.setMenge(Currency(amount));
        line.setIngredient(text);
        r.IngredAdd(line, r.IngredCount() + 1);
    }
    EXPECT_TRUE(r.Save()) << title.toStdString();
    return r.id();
}

class DataWalk : public testing_support::MainWindowWalk {
protected:
    // The recipe window the last command opened.
    editor::ui::FrmMenuData *recipeWindow()
    {
        editor::ui::FrmMenuData *found = nullptr;
        for (QWidget *w : QApplication::allWidgets())
            if (auto *e = qobject_cast<editor::ui::FrmMenuData *>(w); e && !e->isUnloaded())
                found = e;
        return found;
    }
};

} // namespace

// Literature: a book entered in the literature manager, two recipes captured in its table of
// contents, and an existing recipe whose source is picked from the catalogue in its window.
TEST_F(DataWalk, ABookItsContentsAndARecipeCitingIt)
{
    const qint32 beans = saveRecipe(QStringLiteral("Grüne Bohnen"), QStringLiteral("Blanchieren."));
    main->entry(QStringLiteral("Mnu02Literatur"))->trigger();
    QPointer<literature::ui::FrmLiteratur> books = literature::ui::LiteratureWindow();
    ASSERT_TRUE(books);
    EXPECT_TRUE(qobject_cast<QMdiSubWindow *>(books->parentWidget())) << "inside the frame";
    click(books, "cmdNew");
    type(books, "tbTitle", QStringLiteral("Omas Küche"));
    type(books, "tbJahrgang", QStringLiteral("1998"));
    click(books, "cmdSave");
    const qint32 book = qint32(
        value(QStringLiteral("SELECT QuelleID FROM T_LITERATUR WHERE Title='Omas Küche'")).toInt());
    ASSERT_GT(book, 0);

    // "Inhalt": two recipes of the book captured with their pages.
    using Contents = literature::ui::FrmLiteraturInhaltsverzeichnis;
    QStringList captured;
    ModalSteps contentsSteps({[&](QWidget *w) {
        auto *contents = qobject_cast<Contents *>(w);
        if (!contents)
            return false;
        EXPECT_EQ(contents->QuelleID, book);
        auto *tree = child<QTreeWidget>(contents, "lbLiteratur");
        QTreeWidgetItem *source = contents->SourceNode(book);
        if (!source || !tree) {
            ADD_FAILURE() << "the book is not in the contents";
            contents->reject();
            return true;
        }
        tree->setCurrentItem(source);
        for (const auto &[title, page] :
            {std::pair {"Apfelkuchen", "12"}, std::pair {"Birnentarte", "13"}}) {
            click(contents, "cmdNeu");
            child<QLineEdit>(contents, "tbTitle")->setText(QString::fromUtf8(title));
            child<QLineEdit>(contents, "tbQuelleSeite")->setText(QString::fromLatin1(page));
            auto *category = child<QComboBox>(contents, "lbCategory_0");
            category->setCurrentIndex(category->count() > 1 ? 1 : 0);
            EXPECT_TRUE(contents->cmdOK_Click()) << title;
        }
        for (int i = 0; i < source->childCount(); ++i)
            captured << source->child(i)->text(0).trimmed();
        contents->reject();
        return true;
    }});
    click(books, "cmdVerzeichnis");
    EXPECT_TRUE(contentsSteps.done());
    EXPECT_EQ(captured, QStringList({"12 - Apfelkuchen", "13 - Birnentarte"}));

    // The recipe window: "…" beside the source picks the book from the catalogue.
    OpenRecipeEditor(beans, 0, 0);
    editor::ui::FrmMenuData *recipe = recipeWindow();
    ASSERT_TRUE(recipe);
    child<QRadioButton>(recipe, "optQuellenMode_1")->click(); // "Literatur"
    ModalSteps pickSteps({[&](QWidget *w) {
        auto *picker = qobject_cast<literature::ui::FrmTreeSelect *>(w);
        if (!picker)
            return false;
        auto *search = child<QLineEdit>(picker, "tbSearch");
        search->setText(QStringLiteral("omas"));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(search, &enter);
        EXPECT_EQ(picker->SelectedID(), book);
        click(picker, "cmdOK");
        return true;
    }});
    click(recipe, "cmdQuelleSelect");
    EXPECT_TRUE(pickSteps.done());
    EXPECT_EQ(child<QComboBox>(recipe, "lbQuelle")->currentData().toInt(), book);
    EXPECT_TRUE(child<QPushButton>(recipe, "cmdApply_0")->isEnabled());
    click(recipe, "cmdOK");

    // Read back: the three recipes cite the book; the reopened recipe window shows it.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE RezQuelleID=%1 AND "
                                   "RezTitle IN ('Apfelkuchen','Birnentarte','Grüne Bohnen')")
                        .arg(book)),
        3);
    EXPECT_EQ(value(QStringLiteral("SELECT RezQuellePage FROM T_REZ_KOPF WHERE "
                                   "RezTitle='Birnentarte'"))
                  .toString(),
        QStringLiteral("13"));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    OpenRecipeEditor(beans, 0, 0);
    recipe = recipeWindow();
    ASSERT_TRUE(recipe);
    EXPECT_TRUE(child<QComboBox>(recipe, "lbQuelle")->currentText().contains(u"Omas Küche"));
}

// Exchange: the recipes found in the search window exported as an exchange database, the
// program started on a new database and the archive imported there through the review.
TEST_F(DataWalk, AnExchangeDatabaseCarriesTheRecipesIntoANewDatabase)
{
    saveRecipe(QStringLiteral("Linsensuppe"), QStringLiteral("Linsen weich kochen."),
        {{200, QStringLiteral("Linsen")}, {1, QStringLiteral("Zwiebel")}});
    saveRecipe(QStringLiteral("Kartoffelsuppe"), QStringLiteral("Alles pürieren."),
        {{500, QStringLiteral("Kartoffeln")}});
    const QString archive = path(QStringLiteral("Austausch.zip"));

    main->entry(QStringLiteral("Mnu01Suchen"))->trigger();
    auto *search = shown<search::ui::FrmSearchandDisplay>();
    ASSERT_TRUE(search);
    search->ui->tbSearchtext->setText(QStringLiteral("suppe"));
    emit search->ui->tbSearchtext->textEdited(QStringLiteral("suppe"));
    search->FlushLiveCount();
    search->ui->cmdSearch->click();
    ASSERT_EQ(search->resultModel().rowCount(), 2);
    ModalSteps exportSteps({[&](QWidget *w) {
        auto *dialog = qobject_cast<FrmExport *>(w);
        if (!dialog)
            return false;
        const auto items = dialog->controls().lbExportMode->findItems(
            QStringLiteral("Tellaron Datenbank"), Qt::MatchExactly);
        if (items.size() != 1) {
            ADD_FAILURE() << "no exchange format";
            dialog->reject();
            return true;
        }
        dialog->controls().lbExportMode->setCurrentItem(items.first());
        dialog->controls().tbFilename->setText(archive);
        dialog->tbFilename_LostFocus();
        user.answer(vbOK); // "Der Transfer-Vorgang ist abgeschlossen"
        dialog->controls().cmdStart->click();
        return true;
    }});
    search->ui->cmdAllExport->click();
    EXPECT_TRUE(exportSteps.done());
    ASSERT_TRUE(QFile::exists(archive));

    // A new database: the old one put aside, the program started again as on the first day.
    const QString first = db->Name();
    ASSERT_TRUE(main->close());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(QFile::rename(first, path(QStringLiteral("alt.db"))));
    programGlobals() = ProgramGlobals {};
    programGlobals().SplashMinimumMs = 0;
    SaveSetting(QString(), QStringLiteral("Database"), QString(), true);
    main = startFresh();
    ASSERT_TRUE(main);
    db = database::WorkDatabase();
    ASSERT_TRUE(db);
    ASSERT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF")), 0);

    // "Tellaron Kochbuch": the archive chosen, the review confirmed.
    user.answerText(archive);
    main->entry(QStringLiteral("MnuExtraImportKochbuch"))->trigger();
    auto *import = shown<FrmDBImport>();
    ASSERT_TRUE(import);
    EXPECT_EQ(import->controls().lblRezAnz->text(), QStringLiteral("2"));
    ModalSteps reviewSteps({[&](QWidget *w) {
        auto *review = qobject_cast<FrmDBTransferInteraktiv *>(w);
        if (!review)
            return false;
        EXPECT_EQ(review->model().rowCount(), 2);
        review->controls().cmdGo->click();
        return true;
    }});
    user.answer(vbOK); // the closing message
    import->controls().cmdStart->click();
    EXPECT_TRUE(reviewSteps.done());

    // The same recipes, lines and preparation in the new database.
    db = database::WorkDatabase();
    QStringList titles;
    {
        auto rs = db->OpenRecordset(
            QStringLiteral("SELECT ID,RezTitle FROM T_REZ_KOPF ORDER BY RezTitle"),
            dao::dbOpenSnapshot);
        while (!rs->EOF()) {
            ClRecipe r;
            ASSERT_TRUE(r.LoadByID(rs->Fields(0).Value().toInt()));
            QStringList lines;
            for (qint32 i = 1; i <= r.IngredCount(); ++i)
                lines << r.Ingredient(i)->Ingredient();
            titles << r.Title() + u':' + lines.join(u',') + u':' + r.Zubereitung().trimmed();
            rs->MoveNext();
        }
    }
    EXPECT_EQ(titles,
        QStringList({"Kartoffelsuppe:Kartoffeln:Alles pürieren.",
            "Linsensuppe:Linsen,Zwiebel:Linsen weich kochen."}));
}

// Backup: backed up from "Datensicherung", a recipe renamed and one added, the backup
// restored: the change is gone, the rest is back, and the main window counts what is there.
TEST_F(DataWalk, ABackupRestoredUndoesTheChange)
{
    const qint32 soup = saveRecipe(QStringLiteral("Suppe"), QStringLiteral("Kochen."));
    RefreshMainStatus();
    ModalSteps backupSteps({[&](QWidget *w) {
        auto *window = qobject_cast<FrmBackup *>(w);
        if (!window)
            return false;
        user.answer(vbOK);
        click(window, "cmdStart_0");
        EXPECT_TRUE(user.last().text.startsWith(u"Die Datensicherung wurde"));
        window->close();
        return true;
    }});
    main->entry(QStringLiteral("MenuExtraBackup"))->trigger();
    ASSERT_TRUE(backupSteps.done());

    db->Execute(
        QStringLiteral("UPDATE T_REZ_KOPF SET RezTitle='Suppe, versalzen' WHERE ID=%1").arg(soup),
        dao::dbFailOnError);
    saveRecipe(QStringLiteral("Neuer Eintopf"), QStringLiteral("Schmoren."));
    RefreshMainStatus();
    EXPECT_EQ(main->panel(QStringLiteral("RezepteAnzahl"))->text(), QStringLiteral("Rezepte: 2"));

    ModalSteps restoreSteps({[&](QWidget *w) {
        auto *window = qobject_cast<FrmBackup *>(w);
        if (!window)
            return false;
        child<QTabWidget>(window, "TabStrip")->setCurrentIndex(1);
        auto *list = child<QTreeWidget>(window, "lstBackups");
        if (list->topLevelItemCount() != 1) {
            ADD_FAILURE() << "backups listed: " << list->topLevelItemCount();
            window->close();
            return true;
        }
        list->setCurrentItem(list->topLevelItem(0));
        user.answer(vbYes).answer(vbOK);
        click(window, "cmdStart_1");
        return true;
    }});
    main->entry(QStringLiteral("MenuExtraBackup"))->trigger();
    ASSERT_TRUE(restoreSteps.done());
    // Every window closed for the restore; what came back is said.
    EXPECT_TRUE(user.last().text.contains(u"wurde zurückgeladen"))
        << user.last().text.toStdString();
    EXPECT_TRUE(user.last().text.contains(u"enthält jetzt 1 Rezepte"));

    db = database::WorkDatabase();
    ASSERT_TRUE(db);
    EXPECT_EQ(
        value(QStringLiteral("SELECT RezTitle FROM T_REZ_KOPF WHERE ID=%1").arg(soup)).toString(),
        QStringLiteral("Suppe"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE RezTitle='Neuer "
                                   "Eintopf'")),
        0);
    EXPECT_EQ(main->panel(QStringLiteral("RezepteAnzahl"))->text(), QStringLiteral("Rezepte: 1"));
    // The restored recipe opens in its window with its old title.
    OpenRecipeEditor(soup, 0, 0);
    editor::ui::FrmMenuData *recipe = recipeWindow();
    ASSERT_TRUE(recipe);
    EXPECT_EQ(child<QLineEdit>(recipe, "tbTitle")->text(), QStringLiteral("Suppe"));
}

// On a database the user may not write, a backup is still made, but the restore refuses
// before it asks, and the database stays as it is. The file is made immutable, which holds for
// root too; where that is not allowed the case is skipped.
TEST_F(DataWalk, AReadOnlyDatabaseIsBackedUpButNotRestored)
{
    saveRecipe(QStringLiteral("Suppe"), QStringLiteral("Kochen."));
    const QString file = db->Name();
    ASSERT_TRUE(main->close());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), file}) != 0)
        GTEST_SKIP() << "chattr +i is not allowed here";
    const auto unlock = qScopeGuard([file] {
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), file});
    });
    programGlobals() = ProgramGlobals {};
    programGlobals().SplashMinimumMs = 0;
    user.answer(vbOK); // the read-only warning
    EXPECT_FALSE(shell::ui::Main().has_value());
    main = shell::ui::MainWindow();
    ASSERT_TRUE(main);
    db = database::WorkDatabase();
    ASSERT_TRUE(db && !db->Updatable());
    ASSERT_TRUE(main->entry(QStringLiteral("MenuExtraBackup"))->isEnabled());

    ModalSteps steps({
        [&](QWidget *w) {
            auto *window = qobject_cast<FrmBackup *>(w);
            if (!window)
                return false;
            user.answer(vbOK);
            click(window, "cmdStart_0");
            window->close();
            return true;
        },
        [&](QWidget *w) {
            auto *window = qobject_cast<FrmBackup *>(w);
            if (!window)
                return false;
            child<QTabWidget>(window, "TabStrip")->setCurrentIndex(1);
            auto *list = child<QTreeWidget>(window, "lstBackups");
            if (list->topLevelItemCount() == 1) {
                list->setCurrentItem(list->topLevelItem(0));
                user.answer(vbOK);
                click(window, "cmdStart_1");
            } else {
                ADD_FAILURE() << "backups listed: " << list->topLevelItemCount();
            }
            window->close();
            return true;
        },
    });
    main->entry(QStringLiteral("MenuExtraBackup"))->trigger();
    main->entry(QStringLiteral("MenuExtraBackup"))->trigger();
    EXPECT_TRUE(steps.done());
    EXPECT_TRUE(user.last().text.contains(u"schreibgeschützt")) << user.last().text.toStdString();
    EXPECT_EQ(database::WorkDatabase(), db) << "the database was not closed";
    EXPECT_FALSE(QFile::exists(file + QStringLiteral(".BAK")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE RezTitle='Suppe'")), 1);
}

// Users: a supervisor and a guest who may only print are made in the user administration;
// after a restart the guest logs in, reads a recipe without being able to change it, and the
// entries that need rights are off.
TEST_F(DataWalk, AGuestWithoutRightsSeesARecipeReadOnly)
{
    users::SetHashLimits({crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN});
    const auto limits = qScopeGuard([] { users::SetHashLimits({}); });
    const qint32 soup = saveRecipe(QStringLiteral("Linsensuppe"), QStringLiteral("Kochen."));

    main->entry(QStringLiteral("MenuExtraUser"))->trigger();
    auto *manager = shown<users::ui::FrmUsermanager>();
    ASSERT_TRUE(manager);
    const auto addUser = [&](const QString &name, const QString &password, QList<int> boxes) {
        click(manager, "cmdNeu");
        child<QLineEdit>(manager, "tbUsername")->setText(name);
        child<QLineEdit>(manager, "tbPwd1")->setText(password);
        child<QLineEdit>(manager, "tbPwd2")->setText(password);
        for (int i : boxes)
            child<QCheckBox>(manager, QStringLiteral("chkFlags_%1").arg(i).toLatin1().constData())
                ->setChecked(true);
        click(manager, "cmdSave");
    };
    // The first user switches the accounts on (asked) and is always a supervisor (told).
    user.answer(vbYes).answer(vbOK);
    addUser(QStringLiteral("Chef"), QStringLiteral("Topf"), {});
    addUser(QStringLiteral("Gast"), QStringLiteral("g"), {7});
    EXPECT_EQ(user.pending(), 0);
    manager->close();
    EXPECT_EQ(value(QStringLiteral("SELECT Flags FROM T_USER WHERE Username='Gast'")).toInt(), 128);

    ModalSteps loginSteps({[&](QWidget *w) {
        auto *login = qobject_cast<users::ui::frmLogin *>(w);
        if (!login)
            return false;
        child<QLineEdit>(login, "txtUserName")->setText(QStringLiteral("Gast"));
        child<QLineEdit>(login, "txtPassword")->setText(QStringLiteral("g"));
        click(login, "cmdOK");
        return true;
    }});
    restart();
    ASSERT_TRUE(loginSteps.done());
    EXPECT_EQ(programGlobals().User.TellaronUser, QStringLiteral("Gast"));
    EXPECT_TRUE(main->panel(QStringLiteral("User"))->text().contains(u"Gast"));
    for (const char *off : {"MenuExtraUser", "Mnu01NeuBlanko", "Mnu02Unit"})
        EXPECT_FALSE(main->entry(QString::fromLatin1(off))->isEnabled()) << off;

    OpenRecipeEditor(soup, 0, 0);
    editor::ui::FrmMenuData *recipe = recipeWindow();
    ASSERT_TRUE(recipe);
    EXPECT_TRUE(recipe->isReadOnly());
    EXPECT_EQ(child<QLineEdit>(recipe, "tbTitle")->text(), QStringLiteral("Linsensuppe"));
    EXPECT_FALSE(child<QPushButton>(recipe, "cmdApply_0")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(recipe, "cmdOK")->isEnabled());
    child<QLineEdit>(recipe, "tbTitle")->setText(QStringLiteral("Linsensuppe, geändert"));
    click(recipe, "cmdOK");
    EXPECT_EQ(
        value(QStringLiteral("SELECT RezTitle FROM T_REZ_KOPF WHERE ID=%1").arg(soup)).toString(),
        QStringLiteral("Linsensuppe"));
}

// Options: the toolbar switched off and the Meal-Master line break changed in "Einstellungen";
// both hold at once and again after the program is closed and started.
TEST_F(DataWalk, AChangedOptionOutlivesARestart)
{
    ASSERT_TRUE(main->toolbar()->isVisible());
    main->entry(QStringLiteral("Mnu01Einstellungen"))->trigger();
    auto *options = shown<options::ui::frmOptions1>();
    ASSERT_TRUE(options);
    ASSERT_TRUE(child<QCheckBox>(options, "chkToolbar")->isChecked());
    child<QCheckBox>(options, "chkToolbar")->click();
    child<QLineEdit>(options, "tbMMEBreak")->setText(QStringLiteral("99"));
    click(options, "cmdOK");
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(shown<options::ui::frmOptions1>());
    EXPECT_FALSE(main->toolbar()->isVisible()) << "in force at once";

    restart();
    EXPECT_FALSE(main->toolbar()->isVisible());
    main->entry(QStringLiteral("Mnu01Einstellungen"))->trigger();
    options = shown<options::ui::frmOptions1>();
    ASSERT_TRUE(options);
    EXPECT_FALSE(child<QCheckBox>(options, "chkToolbar")->isChecked());
    EXPECT_EQ(child<QLineEdit>(options, "tbMMEBreak")->text(), QStringLiteral("99"));
    click(options, "cmdCancel");
}

// Another database chosen while a new recipe is still being edited: cancelling the recipe's
// save question keeps the recipe, its database and the settings; saving writes the recipe into
// the database it was entered in before the other one opens.
TEST_F(DataWalk, ASwitchWaitsForTheRecipeBeingEdited)
{
    const QString home = db->Name();
    const QString club = path(QStringLiteral("Vereinsküche Süd/Club Rezepte.db"));
    QDir().mkpath(QFileInfo(club).absolutePath());
    user.answerText(QStringLiteral("Kochclub"));
    ASSERT_TRUE(
        database::CreateNewDatabase(club, false, QString(), database::ProgramFolder(), false));
    const auto chooseClub = [&](bool staysOpen) {
        ModalSteps steps({[&](QWidget *w) {
            auto *chooser = qobject_cast<database::ui::FrmDBOpen *>(w);
            if (!chooser)
                return false;
            child<QLineEdit>(chooser, "tbAlgDatenbank")->setText(club);
            click(chooser, "cmdOK");
            EXPECT_EQ(chooser->isVisible(), staysOpen);
            if (chooser->isVisible())
                click(chooser, "cmdCancel");
            return true;
        }});
        main->entry(QStringLiteral("Mnu01DBOpen"))->trigger();
        EXPECT_TRUE(steps.done());
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };

    main->entry(QStringLiteral("Mnu01NeuBlanko"))->trigger();
    QPointer<editor::ui::FrmMenuData> recipe = recipeWindow();
    ASSERT_TRUE(recipe);
    type(recipe, "tbTitle", QStringLiteral("Vereinsgulasch"));
    user.answer(vbCancel);
    chooseClub(true);
    ASSERT_TRUE(recipe) << "the recipe being edited stays";
    EXPECT_EQ(child<QLineEdit>(recipe, "tbTitle")->text(), QStringLiteral("Vereinsgulasch"));
    ASSERT_TRUE(database::WorkDatabase());
    EXPECT_EQ(database::WorkDatabase()->Name(), home);
    EXPECT_EQ(GetSetting(QString(), QStringLiteral("Database"), QString(), true), home);
    EXPECT_TRUE(GetSetting(QString(), QStringLiteral("DBLastUse1"), QString(), true).isEmpty());

    user.answer(vbYes);
    chooseClub(false);
    EXPECT_FALSE(recipe);
    ASSERT_TRUE(database::WorkDatabase());
    EXPECT_EQ(database::WorkDatabase()->Name(), club);
    EXPECT_EQ(GetSetting(QString(), QStringLiteral("DBLastUse1"), QString(), true), home);
    const QString sql
        = QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE RezTitle='Vereinsgulasch'");
    for (const auto &[file, expected] : {std::pair {home, 1}, std::pair {club, 0}}) {
        auto other = dao::OpenDatabase(file, false, true);
        auto rs = other->OpenRecordset(sql, dao::dbOpenSnapshot);
        EXPECT_EQ(rs->Fields(0).Value().toInt(), expected) << file.toStdString();
        rs->Close();
        other->Close();
    }
}
