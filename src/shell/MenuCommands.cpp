#include "shell/MenuCommands.h"

#include "common/UserRights.h"
#include "shell/ShellGlobals.h"

#include <QHash>

namespace shell {

namespace {

QHash<QString, std::function<void()>> &handlers()
{
    static QHash<QString, std::function<void()>> map;
    return map;
}

// Sub-menus that are enabled by their state alone; their items carry the handlers.
bool isSubMenu(const QString &name)
{
    static const QStringList menus = {QStringLiteral("Mnu01Neu"), QStringLiteral("Mnu02Trash"),
        QStringLiteral("MnuExtraDupe"), QStringLiteral("TeamSpecials")};
    return menus.contains(name);
}

} // namespace

void RegisterMenuCommand(const QString &name, std::function<void()> handler)
{
    if (handler)
        handlers().insert(name, std::move(handler));
    else
        handlers().remove(name);
}

bool HasMenuCommand(const QString &name)
{
    return handlers().contains(name);
}

bool RunMenuCommand(const QString &name)
{
    const auto it = handlers().constFind(name);
    if (it == handlers().constEnd())
        return false;
    // Entries are disabled without the right, but pop-ups and other windows reach the
    // commands by name too.
    if (!RightsAllow(name, CurrentRights())) {
        TellMissingRight();
        return false;
    }
    // A copy: the handler may register commands again while it runs.
    const std::function<void()> handler = it.value();
    handler();
    return true;
}

qint32 RequiredRights(const QString &name)
{
    using namespace rights;
    static const QHash<QString, qint32> table = {
        // Entering and importing recipes.
        {QStringLiteral("Mnu01Neu"), NewRecipes},
        {QStringLiteral("Mnu01NeuBlanko"), NewRecipes},
        {QStringLiteral("Mnu01NeuTemplate"), NewRecipes},
        {QStringLiteral("RezepteNeu"), NewRecipes},
        {QStringLiteral("MnuExtraImportMealMaster"), NewRecipes},
        {QStringLiteral("MnuExtraImportMealMasterClipbrd"), NewRecipes},
        {QStringLiteral("MnuExtraImportCalcMenu"), NewRecipes},
        {QStringLiteral("MnuExtraImportKochbuch"), NewRecipes},
        {QStringLiteral("MnuExtraImportGeneric"), NewRecipes},
        // Master data.
        {QStringLiteral("Mnu02Kategorie"), Categories},
        {QStringLiteral("Mnu02Unit"), Units},
        {QStringLiteral("LexikonAnsehen"), Lexicon},
        // Deleting recipes for good needs what deleting a recipe needs.
        {QStringLiteral("Mnu02TrashEmpty"), ChangeRecipes},
        {QStringLiteral("MnuExtraDupeKill"), ChangeRecipes},
        // Users and the maintenance commands: the supervisor.
        {QStringLiteral("MenuExtraUser"), Supervisor},
        {QStringLiteral("MenuExtraChangePwd"), ChangePassword},
        {QStringLiteral("TeamSpecials"), Supervisor},
        {QStringLiteral("SpecialsLexDel"), Supervisor},
        {QStringLiteral("SpecialsDupe1"), Supervisor},
        {QStringLiteral("SpecialsOrphan"), Supervisor},
        {QStringLiteral("MenuExtraFP"), Supervisor},
        {QStringLiteral("MnuExtraTeamDBInitExport"), Supervisor},
        {QStringLiteral("MnuExtraTeamPictureCleanup"), Supervisor},
        // The pop-ups on marked recipes and the recipe window's parent menu.
        {QStringLiteral("HideRecipeActionBookDel"), ChangeRecipes},
        {QStringLiteral("HideRecipeActionBookAdd"), ChangeRecipes},
        {QStringLiteral("HideRecipeActionCatDel"), ChangeRecipes},
        {QStringLiteral("HideRecipeActionCatAdd"), ChangeRecipes},
        {QStringLiteral("HideRecipeActionToolDel"), ChangeRecipes},
        {QStringLiteral("HideRecipeActionToolAdd"), ChangeRecipes},
        {QStringLiteral("HideRecipeActionLanguage"), ChangeRecipes},
        {QStringLiteral("HideRecipeActionSource"), ChangeRecipes},
        {QStringLiteral("HideRecipeActionCountry"), ChangeRecipes},
        {QStringLiteral("HideRecipeActionReformat"), ChangeRecipes},
        {QStringLiteral("HideRecipeActionTest"), ChangeRecipes},
        {QStringLiteral("HideRecipeActionBLS"), ChangeRecipes},
        {QStringLiteral("HideRecipeActionDel"), ChangeRecipes},
        {QStringLiteral("HideRecipeActionImpPicture"), ChangeRecipes},
        {QStringLiteral("HideRecipeActionFingerprint"), ChangeRecipes},
        {QStringLiteral("HideRecipeActionExpPicture"), ExportRecipes},
        {QStringLiteral("HideParentRecipeDeleteRelationship"), ChangeRecipes},
        {QStringLiteral("HideParentRecipeCreateRelationship"), ChangeRecipes},
    };
    return table.value(name, 0);
}

bool NeedsWritableDatabase(const QString &name)
{
    static const QStringList names = {QStringLiteral("Mnu01Neu"), QStringLiteral("Mnu01NeuBlanko"),
        QStringLiteral("Mnu02Unit"), QStringLiteral("MnuExtraImportMealMaster"),
        QStringLiteral("MnuExtraImportKochbuch"), QStringLiteral("MnuExtraImportMealMasterClipbrd"),
        QStringLiteral("MnuExtraImportGeneric"), QStringLiteral("LexikonAnsehen"),
        QStringLiteral("RezepteNeu"), QStringLiteral("MenuExtraUser"),
        QStringLiteral("MenuExtraChangePwd"), QStringLiteral("SpecialsLexDel"),
        // They delete or import without asking the database first.
        QStringLiteral("MnuExtraImportCalcMenu"), QStringLiteral("Mnu02TrashEmpty"),
        QStringLiteral("MnuExtraDupeKill"), QStringLiteral("SpecialsOrphan"),
        QStringLiteral("MnuExtraTeamPictureCleanup")};
    return names.contains(name);
}

bool RightsAllow(const QString &name, const UserRights &rights)
{
    const qint32 needed = RequiredRights(name);
    return needed == 0 || hasRight(rights.loggedIn, rights.flags, needed);
}

bool CommandVisible(const QString &name, const UserRights &rights)
{
    if (name == u"MenuExtraChangePwd")
        return rights.loggedIn;
    if (name == u"MnuHilfeOnlineTest")
        return rights.isAdministrator();
    return true;
}

bool CommandEnabled(const QString &name, const CommandContext &context)
{
    if (name == u"Mnu02Trash")
        return context.trashHasRecipes;
    if (name == u"MnuExtraDupe")
        return context.duplicatesHaveRecipes;
    if (!isSubMenu(name) && !HasMenuCommand(name))
        return false;
    if (!RightsAllow(name, context.rights))
        return false;
    return context.writable || !NeedsWritableDatabase(name);
}

UserRights CurrentRights()
{
    const CurrentUser &user = programGlobals().User;
    return UserRights {!user.TellaronUser.isEmpty(), user.TellaronUserFlag};
}

} // namespace shell
