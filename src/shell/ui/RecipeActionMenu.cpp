#include "shell/ui/RecipeActionMenu.h"

#include "categories/ClCategory.h"
#include "categories/clBook.h"
#include "categories/ui/FrmCatSelect.h"
#include "common/AppContext.h"
#include "common/ErrorHandler.h"
#include "common/FillSink.h"
#include "common/IdLists.h"
#include "common/MainStatus.h"
#include "common/Pictures.h"
#include "common/ProgramGlobals.h"
#include "common/ResText.h"
#include "common/Status.h"
#include "common/ui/RecipeWindows.h"
#include "common/ui/WindowHelpers.h"
#include "database/WorkDatabase.h"
#include "editor/RecipeEditing.h"
#include "editor/ui/EditorWindows.h"
#include "editor/ui/FrmMenuData.h"
#include "editor/ui/ParentRecipeMenu.h"
#include "platform/clock/Clock.h"
#include "platform/dao/Database.h"
#include "platform/dao/Recordset.h"
#include "platform/dao/Transaction.h"
#include "platform/interaction/Interaction.h"
#include "platform/interaction/SaveProposal.h"
#include "recipes/ClRecipe.h"
#include "recipes/RecipeHelpers.h"
#include "search/ui/FrmDeleteRecipe.h"
#include "search/ui/FrmRecipeDel.h"
#include "search/ui/FrmSearchandDisplay.h"
#include "search/ui/ResultActions.h"
#include "shell/MenuCommands.h"
#include "shell/ui/Mainform.h"

#include "ui_FrmDeleteRecipe.h"
#include "ui_FrmRecipeDel.h"

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <vector>

using namespace interaction;

namespace shell::ui {

namespace {

QPointer<editor::ui::FrmMenuData> &parentMenuWindow()
{
    static QPointer<editor::ui::FrmMenuData> window;
    return window;
}

QPointer<QWidget> &actionWindow()
{
    static QPointer<QWidget> window;
    return window;
}

QString &marked()
{
    return appContext().MarkedRecipes;
}

// The marked ids as numbers; anything else in the list is refused with a message.
bool markedIds(QList<qint32> &ids)
{
    if (ParseIdList(marked(), ids))
        return true;
    MsgBox(QStringLiteral("Die Liste der Rezepte enthält ungültige Einträge: ") + marked(),
        vbExclamation);
    return false;
}

// The same rule as the recipe window's: a writable database and, for a logged-in user, the
// right to change recipes. The items are reachable from buttons too, so they check it here.
bool mayChangeRecipes()
{
    if (editor::canChangeRecipes())
        return true;
    MsgBox(QStringLiteral("Die Rezepte können nicht verändert werden: Die Datenbank ist "
                          "schreibgeschützt oder Ihnen fehlt das Recht \"Rezepte verändern\"."),
        vbExclamation);
    return false;
}

QString withCount(qint32 text, qint32 count)
{
    return LoadResText(text).replace(QStringLiteral("|1"), QString::number(count));
}

// The end of every action: the progress display ends, a refusal of the database is shown,
// and the main status bar follows the changes.
bool finished(const BulkResult &result)
{
    ShowStatus(-1, -1, QString());
    if (!result.ok) {
        MsgBox(result.error, vbExclamation);
        if (result.mayHaveChanged)
            RefreshMainStatus();
        return false;
    }
    RefreshMainStatus();
    return true;
}

Choices listChoices(const fill::MemoryListSink &sink)
{
    Choices choices;
    for (const auto &item : sink.items)
        choices.append({item.text, item.id});
    return choices;
}

Choices cookbookChoices(bool withDuplicates)
{
    Choices choices;
    if (withDuplicates)
        choices.append({clBook::DefaultName(clBook::kDuplicatesBook), clBook::kDuplicatesBook});
    clBook books;
    for (qint32 i = 1; i <= books.Count(); ++i) {
        clBook &book = books.Index(i);
        choices.append({book.Title(), book.id()});
    }
    return choices;
}

Choices categoryChoices(bool countries)
{
    ClCategory category;
    fill::MemoryListSink sink;
    ClCategory::ListFilter filter;
    filter.country = countries ? -1 : 0;
    filter.type = 1;
    filter.subLevels = true;
    category.FillListbox(sink, filter);
    return listChoices(sink);
}

QString pictureExtension(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QString format = QString::fromLatin1(QImageReader::imageFormat(&buffer));
    if (format == u"jpeg")
        format = QStringLiteral("jpg");
    return format.isEmpty() ? QStringLiteral("jpg") : format;
}

// The main window leaves its hidden pop-up entries to their owners: the chosen item runs its
// command here (the external-tool items have their own connection).
void runChosen(QAction *chosen)
{
    if (!chosen || chosen->objectName().contains(u'_'))
        return;
    const QString name = chosen->objectName();
    try {
        RunMenuCommand(name);
    } catch (const std::exception &e) {
        HandleError(e, false, name);
    }
}

void showResultList(const QString &ids, const QString &caption)
{
    bool newWindow = true;
    QWidget *window = nullptr;
    ShowRecipeList(ids, 0, caption, QString(), newWindow, window);
}

// ---- the items -----------------------------------------------------------------------------

// What an item makes sure of before it acts.
enum class Needs {
    Nothing, // it hands the marked list on as it is
    Recipes, // the marked recipes as numbers, and the work database
    ChangeRecipes, // the same, and the right to change recipes on a writable database
};

// What the item acts on.
struct Marked {
    QList<qint32> ids;
    dao::Database *db = nullptr;
    QWidget *window = nullptr; // the result window the items were chosen from, or null
};

// The cookbook, category, utensil, origin, language and source items: choose one, confirm
// when there is a question, change the recipes, report.
struct Pick {
    qint32 caption = 0;
    std::function<Choices(dao::Database &)> choices;
    qint32 (*preset)() = nullptr; // the entry chosen when the dialog opens
    qint32 least = 1; // the smallest id that is a choice (lower: cancelled)
    qint32 question = 0; // 0: none; Cancel ends the item
    int buttons = vbOKCancel;
    qint32 progress = 0; // status text while the recipes change; 0: none
    std::function<BulkResult(dao::Database &, const QList<qint32> &, qint32 chosen, int answer)>
        run;
    std::function<QString(qint32 count)> done;
};

void pick(const Pick &item, const Marked &m)
{
    const qint32 chosen = pickOneRunner()(
        LoadResText(item.caption), item.choices(*m.db), item.preset ? item.preset() : -1);
    if (chosen < item.least)
        return;
    int answer = vbOK;
    if (item.question != 0) {
        answer = MsgBox(LoadResText(item.question), item.buttons | vbQuestion);
        if (answer == vbCancel)
            return;
    }
    BulkResult result;
    {
        WaitCursor wait;
        if (item.progress != 0)
            ShowStatus(qint32(m.ids.size()), 0, LoadResText(item.progress));
        result = item.run(*m.db, m.ids, chosen, answer);
    }
    if (finished(result))
        MsgBox(item.done(result.count), vbInformation);
}

template<BulkResult (*Change)(dao::Database &, const QList<qint32> &, qint32)>
BulkResult withChosen(dao::Database &db, const QList<qint32> &ids, qint32 chosen, int)
{
    return Change(db, ids, chosen);
}

// The report of a pick-one item: the count between two texts.
std::function<QString(qint32)> countBetween(qint32 before, qint32 after)
{
    return [before, after](qint32 count) {
        return LoadResText(before) + QString::number(count) + LoadResText(after);
    };
}

std::function<QString(qint32)> countIn(qint32 text)
{
    return [text](qint32 count) { return withCount(text, count); };
}

std::function<QString(qint32)> countFormat(const char *text)
{
    return [text](qint32 count) { return QString::fromUtf8(text).arg(count); };
}

Choices cookbooks(dao::Database &)
{
    return cookbookChoices(false);
}

Choices cookbooksAndDuplicates(dao::Database &)
{
    return cookbookChoices(true);
}

Choices categories(dao::Database &)
{
    return categoryChoices(false);
}

Choices countries(dao::Database &)
{
    return categoryChoices(true);
}

Choices languages(dao::Database &)
{
    return LanguageChoices();
}

qint32 ownLanguage()
{
    return programGlobals().Settings.EditSprache;
}

void testGeneric(const Marked &m)
{
    if (MsgBox(LoadResText(329), vbYesNo | vbQuestion) != vbYes)
        return;
    marked().clear();
    GenericTestResult result;
    {
        WaitCursor wait;
        ShowStatus(qint32(m.ids.size()), 0, LoadResText(330));
        result = TestGeneric(*m.db, m.ids);
    }
    if (!finished(result))
        return;
    const qint32 lost = result.count - qint32(result.becameGeneric.size());
    const QString lostLine = lost > 0
        ? QStringLiteral("%1 Rezepte haben den Status \"Generisch\" verloren.").arg(lost)
        : QString();
    if (!result.becameGeneric.isEmpty()) {
        QString text = LoadResText(332) + QString::number(result.becameGeneric.size())
            + LoadResText(333) + QStringLiteral("\r\n");
        if (!lostLine.isEmpty())
            text += lostLine + QStringLiteral("\r\n");
        if (MsgBox(text + LoadResText(334), vbYesNo | vbQuestion) == vbYes)
            showResultList(JoinIds(result.becameGeneric), LoadResText(335));
    } else if (lost > 0) {
        MsgBox(lostLine, vbInformation);
    } else {
        MsgBox(LoadResText(331), vbInformation);
    }
}

void exportPictures(const Marked &m)
{
    // Offered in the user's files folder (the program's temporary folder goes when it ends),
    // then in the folder the last picture went to.
    QString offeredFolder = UserFilesFolder();
    qint32 written = 0;
    QStringList folders;
    for (qsizetype i = 0; i < m.ids.size(); ++i) {
        const qint32 id = m.ids[i];
        ShowStatus(qint32(m.ids.size()), qint32(i), QString());
        ClRecipe recipe;
        if (!recipe.LoadByID(id, 1, true) || recipe.PictureCount() < 1)
            continue;
        // The name carries the id, so the picture import finds its recipe again.
        QString title = recipe.Title().left(40).simplified();
        for (const QChar bad : QStringLiteral("\\/:*?\"<>|[]"))
            title.remove(bad);
        QString name = QDir(offeredFolder)
                           .filePath(QStringLiteral("%1 [%2].%3")
                                         .arg(title)
                                         .arg(id)
                                         .arg(pictureExtension(recipe.Picture(1))));
        qint16 number = 1;
        if (ExportRecipePicture(id, offeredFolder, name, number) == 1) {
            ++written;
            offeredFolder = QFileInfo(name).absolutePath();
            const QString folder = QDir::toNativeSeparators(offeredFolder);
            if (!folders.contains(folder))
                folders << folder;
        }
    }
    ShowStatus(-1, -1, QString());
    // The message names the folders really written to.
    MsgBox(
        LoadResText(391)
            .replace(QStringLiteral("|1"), QString::number(written))
            .replace(QStringLiteral("|2"),
                folders.isEmpty() ? QDir::toNativeSeparators(offeredFolder) : folders.join(u"; ")),
        vbInformation);
}

void importPictures(const Marked &m)
{
    QPointer<QWidget> window(m.window);
    const auto file = AskOpenFile(QString(), QString(),
        QStringLiteral("Bilder (*.jpg *.jpeg *.png *.gif *.bmp);;Alle Dateien (*)"));
    if (!file || file->isEmpty())
        return;
    const QString folder = QFileInfo(*file).absolutePath();
    PictureImportResult result;
    {
        WaitCursor wait;
        ShowStatus(100, 0, QString());
        result = ImportPictures(*m.db, folder, m.ids);
    }
    if (!finished(result))
        return;
    if (auto *search = qobject_cast<search::ui::FrmSearchandDisplay *>(window.data()))
        search->AfterPicturesImported(result.changed);
    const qint64 difference = result.sizeDifference;
    QString text
        = LoadResText(346)
              .replace(QStringLiteral("|1"), QString::number(result.count))
              .replace(QStringLiteral("|2"), QLocale(QLocale::German).toString(qAbs(difference)))
              .replace(QStringLiteral("|3"), LoadResText(difference > 0 ? 341 : 342));
    if (!result.skipped.isEmpty())
        text += QStringLiteral("\r\nNicht übernommen (kein Bild im Format JPEG, PNG, GIF oder "
                               "BMP): ")
            + result.skipped.join(QStringLiteral(", "));
    if (!result.tooLarge.isEmpty())
        text += QStringLiteral("\r\nNicht übernommen (größer als %1 MBytes): ")
                    .arg(kLargestPictureFile / 1048576)
            + result.tooLarge.join(QStringLiteral(", "));
    MsgBox(text, vbInformation);
}

void newFingerprint(const Marked &m)
{
    const qint32 id = m.ids.value(0);
    if (id <= 0)
        return;
    if (MsgBox(QStringLiteral("Das ausgewählte Rezept wird einen neuen Fingerprint bekommen "
                              "(Datum/Erzeuger bleiben gleich). Fortfahren?"),
            vbYesNo | vbQuestion)
        != vbYes)
        return;
    if (!NewFingerprintSerial(*m.db, id))
        MsgBox(QStringLiteral("Das Rezept %1 konnte keinen neuen Fingerprint bekommen.").arg(id),
            vbExclamation);
}

void deleteRecipes(const Marked &m)
{
    QPointer<QWidget> window(m.window);
    const qint32 count = MarkedCount(marked());
    bool toRecycleBin = true;
    {
        search::ui::FrmRecipeDel options(MainWindow());
        options.setWindowTitle(
            LoadResText(316) + QString::number(count) + LoadResText(317) + LoadResText(315));
        // Recipes listed from the recycle bin can only go for good: moving them into it again
        // would change nothing after the user confirmed.
        if (const auto *list = qobject_cast<search::ui::FrmSearchandDisplay *>(window.data());
            list && list->scopeBookID() == clBook::kRecycleBin) {
            options.ui->chkTray->setChecked(false);
            options.ui->chkTray->setEnabled(false);
        }
        options.exec();
        if (!options.OK)
            return;
        toRecycleBin = options.toRecycleBin();
    }
    if (m.ids.isEmpty())
        return;
    DeletionPlan plan;
    {
        WaitCursor wait;
        ShowStatus(count, 0, LoadResText(322) + QString::number(count) + LoadResText(323));
        plan = PlanDeletion(*m.db, m.ids);
    }
    QString deletable = plan.deletable;
    if (plan.blocked > 0) {
        ShowStatus(-1, -1, QString());
        search::ui::FrmDeleteRecipe blocked(MainWindow());
        blocked.ui->lblStatus->setText(QString::number(plan.blocked) + LoadResText(324)
            + QString::number(count) + LoadResText(325));
        blocked.LinkedList = plan.linkedList();
        blocked.exec();
        if (!blocked.OK)
            showResultList(blocked.LinkedList, LoadResText(326));
        if (blocked.continueDeleting())
            marked() = deletable;
        else
            deletable.clear();
    }
    if (!deletable.isEmpty()) {
        WaitCursor wait;
        QString failure;
        const bool ok = DeleteRecipesAtOnce(*m.db, deletable, toRecycleBin, &failure);
        ShowStatus(-1, -1, QString());
        if (!ok) {
            MsgBox(failure, vbExclamation);
            RefreshMainStatus();
            return;
        }
        RefreshMainStatus();
        programGlobals().LastDataChange = Clock::Now();
        if (auto *search = qobject_cast<search::ui::FrmSearchandDisplay *>(window.data()))
            search->AfterRecipesDeleted(deletable);
    }
    ShowStatus(-1, -1, QString());
}

void matchFoods(const Marked &)
{
    if (!recipeActionHooks().matchFoods)
        return;
    bool skipComplete = true;
    if (marked().contains(u','))
        skipComplete = MsgBox(LoadResText(287), vbYesNo | vbQuestion) == vbYes;
    recipeActionHooks().matchFoods(marked(), skipComplete);
}

// The shopping list and the menu take the marked recipes over; the list is empty afterwards.
void handOver(const std::function<void(const QString &)> &to)
{
    if (!to)
        return;
    const QString ids = marked();
    marked().clear();
    to(ids);
}

struct RecipeAction {
    const char *name;
    Needs needs;
    std::function<void(const Marked &)> act;
};

std::function<void(const Marked &)> picking(const Pick &item)
{
    return [item](const Marked &m) { pick(item, m); };
}

// Every item of the "Management" pop-up, in menu order.
const std::vector<RecipeAction> &recipeActions()
{
    constexpr Needs Change = Needs::ChangeRecipes;
    static const std::vector<RecipeAction> actions = {
        {"HideRecipeActionBookDel", Change,
            picking({.caption = 293,
                .choices = cookbooksAndDuplicates,
                .question = 294,
                .progress = 295,
                .run = withChosen<RemoveCookbook>,
                .done = countBetween(296, 297)})},
        {"HideRecipeActionBookAdd", Change,
            picking({.caption = 288,
                .choices = cookbooks,
                .question = 289,
                .progress = 290,
                .run = withChosen<AddCookbook>,
                .done = countBetween(291, 292)})},
        {"HideRecipeActionCatDel", Change,
            picking({.caption = 303,
                .choices = categories,
                .question = 304,
                .progress = 305,
                .run = withChosen<RemoveCategory>,
                .done = countBetween(306, 307)})},
        {"HideRecipeActionCatAdd", Change,
            picking({.caption = 298,
                .choices = categories,
                .question = 299,
                .progress = 300,
                .run = withChosen<AddCategory>,
                .done = countBetween(301, 302)})},
        {"HideRecipeActionToolDel", Change,
            picking({.caption = 737,
                .choices = UtensilChoices,
                .question = 738,
                .progress = 737,
                .run = withChosen<RemoveUtensil>,
                .done = countIn(739)})},
        {"HideRecipeActionToolAdd", Change,
            picking({.caption = 734,
                .choices = UtensilChoices,
                .question = 735,
                .progress = 734,
                .run = withChosen<AddUtensil>,
                .done = countIn(736)})},
        {"HideRecipeActionLanguage", Change,
            picking({.caption = 382,
                .choices = languages,
                .preset = ownLanguage,
                .least = 0,
                .progress = 382,
                .run = withChosen<SetLanguage>,
                .done = countFormat("Die Sprache wurde in %1 Rezepten gesetzt")})},
        {"HideRecipeActionSource", Change,
            picking({.caption = 248,
                .choices = LiteratureChoices,
                .progress = 248,
                .run = withChosen<SetSource>,
                .done = countFormat("Die Quellenangabe wurde in %1 Rezepten gesetzt")})},
        {"HideRecipeActionCountry", Change,
            picking({.caption = 308,
                .choices = countries,
                .question = 310,
                .buttons = vbYesNoCancel,
                .run = [](dao::Database &db, const QList<qint32> &ids, qint32 chosen,
                           int answer) { return SetOrigin(db, ids, chosen, answer == vbNo); },
                .done = countBetween(312, 313)})},
        {"HideRecipeActionReformat", Needs::Nothing,
            [](const Marked &) { editor::ui::ShowTextReformat(MainWindow(), marked()); }},
        {"HideRecipeActionTest", Change, testGeneric},
        {"HideRecipeActionNaehrwert", Needs::Nothing,
            [](const Marked &) {
                if (recipeActionHooks().calculateNutrients)
                    recipeActionHooks().calculateNutrients(marked());
            }},
        {"HideRecipeActionBLS", Needs::Nothing, matchFoods},
        {"HideRecipeActionDel", Change, deleteRecipes},
        {"HideRecipeActionExpPicture", Needs::Recipes, exportPictures},
        {"HideRecipeActionImpPicture", Change, importPictures},
        {"HideRecipeActionShoplist", Needs::Nothing,
            [](const Marked &) { handOver(recipeActionHooks().addRecipesToShoppingList); }},
        {"HideRecipeActionMenu", Needs::Nothing,
            [](const Marked &) { handOver(recipeActionHooks().addRecipesToMenu); }},
        {"HideRecipeActionFingerprint", Change, newFingerprint},
    };
    return actions;
}

// The one handler of every item: what the item needs, then the item.
void runAction(const RecipeAction &action, QWidget *window)
{
    if (action.needs == Needs::ChangeRecipes && !mayChangeRecipes())
        return;
    Marked m;
    m.window = window;
    if (action.needs != Needs::Nothing) {
        if (!markedIds(m.ids))
            return;
        m.db = database::WorkDatabase();
        if (!m.db)
            return;
    }
    action.act(m);
}

void runAction(const char *name, QWidget *window)
{
    for (const RecipeAction &action : recipeActions())
        if (qstrcmp(action.name, name) == 0)
            return runAction(action, window);
}

} // namespace

RecipeActionHooks &recipeActionHooks()
{
    static RecipeActionHooks hooks;
    return hooks;
}

PickOne &pickOneRunner()
{
    static PickOne runner = [](const QString &caption, const Choices &choices, qint32 preset) {
        categories::ui::FrmCatSelect dialog(MainWindow());
        dialog.setWindowTitle(caption);
        for (const auto &[text, id] : choices) {
            dialog.AddEntry(text, id);
            if (id == preset)
                dialog.PresetText = text;
        }
        dialog.ScaleForm();
        dialog.exec();
        return dialog.SelectedID;
    };
    return runner;
}

// ---- the pop-up ---------------------------------------------------------------------------

void ShowRecipeActionMenu(QWidget *resultWindow, bool forAll, const QPoint &at)
{
    Mainform *main = MainWindow();
    QMenu *menu = main ? main->menu(QStringLiteral("HideRecipeAction")) : nullptr;
    if (!menu)
        return;
    actionWindow() = resultWindow;
    main->entry(QStringLiteral("HideRecipeActionImpPicture"))->setVisible(forAll);
    main->entry(QStringLiteral("HideRecipeActionFingerprint"))->setVisible(!forAll);
    const RecipeActionHooks &hooks = recipeActionHooks();
    const std::pair<const char *, bool> later[]
        = {{"HideRecipeActionMenu", bool(hooks.addRecipesToMenu)},
            {"HideRecipeActionShoplist", bool(hooks.addRecipesToShoppingList)},
            {"HideRecipeActionBLS", bool(hooks.matchFoods)},
            {"HideRecipeActionNaehrwert", bool(hooks.calculateNutrients)}};
    for (const auto &[name, wired] : later) {
        if (QAction *item = main->entry(QString::fromLatin1(name)))
            item->setEnabled(wired && item->isEnabled());
    }
    // Right-aligned to the mouse position, as the design pops it up.
    runChosen(menu->exec(at - QPoint(menu->sizeHint().width(), 0)));
}

// ---- parent and child recipes --------------------------------------------------------------

// The commands are the recipe window's own; the menu only chooses them.
void HideParentRecipeShowParent_Click(editor::ui::FrmMenuData &window)
{
    window.ShowParentRecipe();
}

void HideParentRecipeShowChild_Click(editor::ui::FrmMenuData &window)
{
    window.ShowChildRecipes();
}

void HideParentRecipeDeleteRelationship_Click(editor::ui::FrmMenuData &window)
{
    window.DeleteRelationship();
}

void HideParentRecipeCreateRelationship_Click(editor::ui::FrmMenuData &window)
{
    window.CreateRelationship();
}

void ShowParentRecipeMenu(editor::ui::FrmMenuData &window, const QPoint &at)
{
    Mainform *main = MainWindow();
    QMenu *menu = main ? main->menu(QStringLiteral("HideParentRecipe")) : nullptr;
    if (!menu)
        return;
    parentMenuWindow() = &window;
    ClRecipe &recipe = window.Recipe();
    const bool hasParent = recipe.rezparent() > 0;
    const UserRights user = CurrentRights();
    const auto offer = [&](const QString &name, bool possible) {
        main->entry(name)->setEnabled(possible && RightsAllow(name, user));
    };
    offer(QStringLiteral("HideParentRecipeShowParent"), hasParent);
    offer(QStringLiteral("HideParentRecipeDeleteRelationship"), hasParent);
    offer(QStringLiteral("HideParentRecipeShowChild"), recipe.id() > 0 && recipe.HasChilds(-1));
    offer(QStringLiteral("HideParentRecipeCreateRelationship"), !hasParent && recipe.id() > 0);
    runChosen(menu->exec(at));
}

// ---- installation --------------------------------------------------------------------------

void InstallRecipeActions()
{
    for (const RecipeAction &action : recipeActions())
        RegisterMenuCommand(QString::fromLatin1(action.name),
            [&action] { runAction(action, actionWindow().data()); });

    const std::pair<const char *, void (*)(editor::ui::FrmMenuData &)> parentItems[] = {
        {"HideParentRecipeShowParent", HideParentRecipeShowParent_Click},
        {"HideParentRecipeShowChild", HideParentRecipeShowChild_Click},
        {"HideParentRecipeDeleteRelationship", HideParentRecipeDeleteRelationship_Click},
        {"HideParentRecipeCreateRelationship", HideParentRecipeCreateRelationship_Click},
    };
    for (const auto &[name, handler] : parentItems)
        RegisterMenuCommand(QString::fromLatin1(name), [handler] {
            if (editor::ui::FrmMenuData *window = parentMenuWindow().data())
                handler(*window);
        });
    editor::ui::parentRecipeMenu() = ShowParentRecipeMenu;

    search::ui::ResultActionHooks &result = search::ui::resultActionHooks();
    result.management = ShowRecipeActionMenu;
    result.deleteMarked = [](QWidget *window) { runAction("HideRecipeActionDel", window); };
    result.addToMenu = [] { runAction("HideRecipeActionMenu", nullptr); };
    result.addToShoppingList = [] { runAction("HideRecipeActionShoplist", nullptr); };
    result.commandAvailable = [](const QString &command) {
        if (command == u"HideRecipeActionMenu")
            return bool(recipeActionHooks().addRecipesToMenu);
        if (command == u"HideRecipeActionShoplist")
            return bool(recipeActionHooks().addRecipesToShoppingList);
        return true;
    };
}

} // namespace shell::ui
