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
        MsgBox(QStringLiteral("Die Änderung wurde nicht gespeichert, keine Rezepte wurden "
                              "verändert:\n")
                + result.error,
            vbExclamation);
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

struct PickAction {
    qint32 caption = 0;
    Choices choices;
    qint32 question = 0;
    qint32 progress = 0;
    std::function<BulkResult(dao::Database &, const QList<qint32> &, qint32)> run;
    std::function<QString(qint32 count)> done;
};

// The common steps of the cookbook, category and utensil items: choose, confirm, change,
// report.
void runPickAction(const PickAction &action)
{
    if (!mayChangeRecipes())
        return;
    QList<qint32> ids;
    if (!markedIds(ids))
        return;
    dao::Database *db = database::WorkDatabase();
    if (!db)
        return;
    const qint32 chosen = pickOneRunner()(LoadResText(action.caption), action.choices, -1);
    if (chosen <= 0)
        return;
    if (MsgBox(LoadResText(action.question), vbOKCancel | vbQuestion) != vbOK)
        return;
    BulkResult result;
    {
        WaitCursor wait;
        ShowStatus(qint32(ids.size()), 0, LoadResText(action.progress));
        result = action.run(*db, ids, chosen);
    }
    if (finished(result))
        MsgBox(action.done(result.count), vbInformation);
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

// The report of a pick-one item: the count between two texts.
std::function<QString(qint32)> countBetween(qint32 before, qint32 after)
{
    return [before, after](qint32 count) {
        return LoadResText(before) + QString::number(count) + LoadResText(after);
    };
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

// ---- pick-one items ----------------------------------------------------------------------

void HideRecipeActionBookAdd_Click()
{
    runPickAction({288, cookbookChoices(false), 289, 290, AddCookbook, countBetween(291, 292)});
}

void HideRecipeActionBookDel_Click()
{
    runPickAction({293, cookbookChoices(true), 294, 295, RemoveCookbook, countBetween(296, 297)});
}

void HideRecipeActionCatAdd_Click()
{
    runPickAction({298, categoryChoices(false), 299, 300, AddCategory, countBetween(301, 302)});
}

void HideRecipeActionCatDel_Click()
{
    runPickAction({303, categoryChoices(false), 304, 305, RemoveCategory, countBetween(306, 307)});
}

void HideRecipeActionToolAdd_Click()
{
    dao::Database *db = database::WorkDatabase();
    if (!db)
        return;
    runPickAction({734, UtensilChoices(*db), 735, 734, AddUtensil,
        [](qint32 count) { return withCount(736, count); }});
}

void HideRecipeActionToolDel_Click()
{
    dao::Database *db = database::WorkDatabase();
    if (!db)
        return;
    runPickAction({737, UtensilChoices(*db), 738, 737, RemoveUtensil,
        [](qint32 count) { return withCount(739, count); }});
}

void HideRecipeActionCountry_Click()
{
    if (!mayChangeRecipes())
        return;
    QList<qint32> ids;
    if (!markedIds(ids))
        return;
    dao::Database *db = database::WorkDatabase();
    if (!db)
        return;
    const qint32 chosen = pickOneRunner()(LoadResText(308), categoryChoices(true), -1);
    if (chosen <= 0)
        return;
    const int answer = MsgBox(LoadResText(310), vbYesNoCancel | vbQuestion);
    if (answer == vbCancel)
        return;
    BulkResult result;
    {
        WaitCursor wait;
        result = SetOrigin(*db, ids, chosen, answer == vbNo);
    }
    if (finished(result))
        MsgBox(LoadResText(312) + QString::number(result.count) + LoadResText(313), vbInformation);
}

void HideRecipeActionLanguage_Click()
{
    if (!mayChangeRecipes())
        return;
    QList<qint32> ids;
    if (!markedIds(ids))
        return;
    dao::Database *db = database::WorkDatabase();
    if (!db)
        return;
    const QString caption = LoadResText(382);
    const qint32 chosen
        = pickOneRunner()(caption, LanguageChoices(), programGlobals().Settings.EditSprache);
    if (chosen < 0)
        return;
    BulkResult result;
    {
        WaitCursor wait;
        ShowStatus(qint32(ids.size()), 0, caption);
        result = SetLanguage(*db, ids, chosen);
    }
    if (finished(result))
        MsgBox(QStringLiteral("Die Sprache wurde in %1 Rezepten gesetzt").arg(result.count),
            vbInformation);
}

void HideRecipeActionSource_Click()
{
    if (!mayChangeRecipes())
        return;
    QList<qint32> ids;
    if (!markedIds(ids))
        return;
    dao::Database *db = database::WorkDatabase();
    if (!db)
        return;
    const QString caption = LoadResText(248);
    const qint32 chosen = pickOneRunner()(caption, LiteratureChoices(*db), -1);
    if (chosen <= 0)
        return;
    BulkResult result;
    {
        WaitCursor wait;
        ShowStatus(qint32(ids.size()), 0, caption);
        result = SetSource(*db, ids, chosen);
    }
    if (finished(result))
        MsgBox(QStringLiteral("Die Quellenangabe wurde in %1 Rezepten gesetzt").arg(result.count),
            vbInformation);
}

// ---- hand-overs ----------------------------------------------------------------------------

void HideRecipeActionReformat_Click()
{
    editor::ui::ShowTextReformat(MainWindow(), marked());
}

void HideRecipeActionNaehrwert_Click()
{
    if (recipeActionHooks().calculateNutrients)
        recipeActionHooks().calculateNutrients(marked());
}

void HideRecipeActionBLS_Click()
{
    if (!recipeActionHooks().matchFoods)
        return;
    bool skipComplete = true;
    if (marked().contains(u','))
        skipComplete = MsgBox(LoadResText(287), vbYesNo | vbQuestion) == vbYes;
    recipeActionHooks().matchFoods(marked(), skipComplete);
}

void HideRecipeActionShoplist_Click()
{
    if (!recipeActionHooks().addRecipesToShoppingList)
        return;
    const QString ids = marked();
    marked().clear();
    recipeActionHooks().addRecipesToShoppingList(ids);
}

void HideRecipeActionMenu_Click()
{
    if (!recipeActionHooks().addRecipesToMenu)
        return;
    const QString ids = marked();
    marked().clear();
    recipeActionHooks().addRecipesToMenu(ids);
}

// ---- generic test, pictures, fingerprint -------------------------------------------------

void HideRecipeActionTest_Click()
{
    if (!mayChangeRecipes())
        return;
    QList<qint32> ids;
    if (!markedIds(ids))
        return;
    dao::Database *db = database::WorkDatabase();
    if (!db)
        return;
    if (MsgBox(LoadResText(329), vbYesNo | vbQuestion) != vbYes)
        return;
    marked().clear();
    GenericTestResult result;
    {
        WaitCursor wait;
        ShowStatus(qint32(ids.size()), 0, LoadResText(330));
        result = TestGeneric(*db, ids);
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

void HideRecipeActionExpPicture_Click()
{
    QList<qint32> ids;
    if (!markedIds(ids))
        return;
    // Offered in the user's files folder (the program's temporary folder goes when it ends),
    // then in the folder the last picture went to.
    QString offeredFolder = UserFilesFolder();
    qint32 written = 0;
    QStringList folders;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        ShowStatus(qint32(ids.size()), qint32(i), QString());
        ClRecipe recipe;
        if (!recipe.LoadByID(ids[i], 1, true) || recipe.PictureCount() < 1)
            continue;
        // The name carries the id, so the picture import finds its recipe again.
        QString title = recipe.Title().left(40).simplified();
        for (const QChar bad : QStringLiteral("\\/:*?\"<>|[]"))
            title.remove(bad);
        QString name = QDir(offeredFolder)
                           .filePath(QStringLiteral("%1 [%2].%3")
                                         .arg(title)
                                         .arg(ids[i])
                                         .arg(pictureExtension(recipe.Picture(1))));
        qint16 number = 1;
        if (ExportRecipePicture(ids[i], offeredFolder, name, number) == 1) {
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

void HideRecipeActionImpPicture_Click(QWidget *resultWindow)
{
    QPointer<QWidget> window(resultWindow);
    if (!mayChangeRecipes())
        return;
    QList<qint32> ids;
    if (!markedIds(ids))
        return;
    dao::Database *db = database::WorkDatabase();
    if (!db)
        return;
    const auto file = AskOpenFile(QString(), QString(),
        QStringLiteral("Bilder (*.jpg *.jpeg *.png *.gif *.bmp);;Alle Dateien (*)"));
    if (!file || file->isEmpty())
        return;
    const QString folder = QFileInfo(*file).absolutePath();
    PictureImportResult result;
    {
        WaitCursor wait;
        ShowStatus(100, 0, QString());
        result = ImportPictures(*db, folder, ids);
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

void HideRecipeActionFingerprint_Click()
{
    if (!mayChangeRecipes())
        return;
    const qint32 id = qRound(GetToken(marked(), QStringLiteral(",")).toDouble());
    if (id <= 0)
        return;
    if (MsgBox(QStringLiteral("Das ausgewählte Rezept wird einen neuen Fingerprint bekommen "
                              "(Datum/Erzeuger bleiben gleich). Fortfahren?"),
            vbYesNo | vbQuestion)
        != vbYes)
        return;
    dao::Database *db = database::WorkDatabase();
    if (db && !NewFingerprintSerial(*db, id))
        MsgBox(QStringLiteral("Das Rezept %1 konnte keinen neuen Fingerprint bekommen.").arg(id),
            vbExclamation);
}

// ---- deleting ------------------------------------------------------------------------------

void HideRecipeActionDel_Click(QWidget *resultWindow)
{
    if (!mayChangeRecipes())
        return;
    QPointer<QWidget> window(resultWindow);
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
    QList<qint32> ids;
    if (!markedIds(ids) || ids.isEmpty())
        return;
    dao::Database *db = database::WorkDatabase();
    if (!db)
        return;
    DeletionPlan plan;
    {
        WaitCursor wait;
        ShowStatus(count, 0, LoadResText(322) + QString::number(count) + LoadResText(323));
        plan = PlanDeletion(*db, ids);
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
        const bool ok = DeleteRecipesAtOnce(*db, deletable, toRecycleBin);
        ShowStatus(-1, -1, QString());
        if (!ok) {
            MsgBox(QStringLiteral("Die Rezepte konnten nicht gelöscht werden; es wurde nichts "
                                  "gelöscht."),
                vbExclamation);
            return;
        }
        RefreshMainStatus();
        programGlobals().LastDataChange = Clock::Now();
        if (auto *search = qobject_cast<search::ui::FrmSearchandDisplay *>(window.data()))
            search->AfterRecipesDeleted(deletable);
    }
    ShowStatus(-1, -1, QString());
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
    const std::pair<const char *, void (*)()> items[] = {
        {"HideRecipeActionBookAdd", HideRecipeActionBookAdd_Click},
        {"HideRecipeActionBookDel", HideRecipeActionBookDel_Click},
        {"HideRecipeActionCatAdd", HideRecipeActionCatAdd_Click},
        {"HideRecipeActionCatDel", HideRecipeActionCatDel_Click},
        {"HideRecipeActionToolAdd", HideRecipeActionToolAdd_Click},
        {"HideRecipeActionToolDel", HideRecipeActionToolDel_Click},
        {"HideRecipeActionCountry", HideRecipeActionCountry_Click},
        {"HideRecipeActionLanguage", HideRecipeActionLanguage_Click},
        {"HideRecipeActionSource", HideRecipeActionSource_Click},
        {"HideRecipeActionReformat", HideRecipeActionReformat_Click},
        {"HideRecipeActionTest", HideRecipeActionTest_Click},
        {"HideRecipeActionNaehrwert", HideRecipeActionNaehrwert_Click},
        {"HideRecipeActionBLS", HideRecipeActionBLS_Click},
        {"HideRecipeActionExpPicture", HideRecipeActionExpPicture_Click},
        {"HideRecipeActionShoplist", HideRecipeActionShoplist_Click},
        {"HideRecipeActionMenu", HideRecipeActionMenu_Click},
        {"HideRecipeActionFingerprint", HideRecipeActionFingerprint_Click},
    };
    for (const auto &[name, handler] : items)
        RegisterMenuCommand(QString::fromLatin1(name), handler);
    RegisterMenuCommand(QStringLiteral("HideRecipeActionDel"),
        [] { HideRecipeActionDel_Click(actionWindow().data()); });
    RegisterMenuCommand(QStringLiteral("HideRecipeActionImpPicture"),
        [] { HideRecipeActionImpPicture_Click(actionWindow().data()); });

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
    result.deleteMarked = HideRecipeActionDel_Click;
    result.addToMenu = HideRecipeActionMenu_Click;
    result.addToShoppingList = HideRecipeActionShoplist_Click;
    result.commandAvailable = [](const QString &command) {
        if (command == u"HideRecipeActionMenu")
            return bool(recipeActionHooks().addRecipesToMenu);
        if (command == u"HideRecipeActionShoplist")
            return bool(recipeActionHooks().addRecipesToShoppingList);
        return true;
    };
}

} // namespace shell::ui
