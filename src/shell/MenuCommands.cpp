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
    constexpr qint32 Everyone = kNoRight;
    static const QHash<QString, qint32> table = {
        // Sub-menus: their entries decide.
        {QStringLiteral("Menu01"), Everyone},
        {QStringLiteral("Menu02"), Everyone},
        {QStringLiteral("MenuImport"), Everyone},
        {QStringLiteral("MnuExtraS"), Everyone},
        {QStringLiteral("Mnu02Trash"), Everyone},
        {QStringLiteral("MnuExtraDupe"), Everyone},
        {QStringLiteral("MnuFenster"), Everyone},
        {QStringLiteral("MnuHilfe"), Everyone},
        {QStringLiteral("HideTools"), Everyone},
        {QStringLiteral("Hidelbrez"), Everyone},
        {QStringLiteral("HideRecipeAction"), Everyone},
        {QStringLiteral("HideLexikonPrint"), Everyone},
        {QStringLiteral("HideParentRecipe"), Everyone},
        // Looking, searching, printing and the windows whose own buttons ask for the rights
        // (cookbooks, options, the backup's restore, the archives in the backup folder).
        {QStringLiteral("Mnu01Suchen"), Everyone},
        {QStringLiteral("Mnu01DBProperties"), Everyone},
        {QStringLiteral("Mnu01Druckereinrichtung"), Everyone},
        {QStringLiteral("Mnu01Einstellungen"), Everyone},
        {QStringLiteral("Mnu01Beenden"), Everyone},
        {QStringLiteral("Mnu02Kochbuch"), Everyone},
        {QStringLiteral("Mnu02FloskelInfo"), Everyone},
        {QStringLiteral("Mnu02Icons"), Everyone},
        {QStringLiteral("MenuExtraBackup"), Everyone},
        {QStringLiteral("LexikonView"), Everyone},
        {QStringLiteral("MenuExtraShowQuickbar"), Everyone},
        {QStringLiteral("Mnu02TrashView"), Everyone},
        {QStringLiteral("MnUExtraDupeView"), Everyone},
        {QStringLiteral("MenuExtraZIP"), Everyone},
        {QStringLiteral("MnuFCascaded"), Everyone},
        {QStringLiteral("MnuFVertikal"), Everyone},
        {QStringLiteral("MnuFHorizontal"), Everyone},
        {QStringLiteral("MnuHilfeContent"), Everyone},
        {QStringLiteral("MnuHilfeAboutbox"), Everyone},
        {QStringLiteral("MnuHilfeInfoFile"), Everyone},
        {QStringLiteral("MnuHilfeOverview"), Everyone},
        {QStringLiteral("MnuHilfeHandbuch"), Everyone},
        {QStringLiteral("MnuHilfeOnlineSupport"), Everyone},
        {QStringLiteral("MnuHilfeOnlineTest"), Everyone}, // hidden for other users instead
        {QStringLiteral("MnuHilfeOnlineNewsletter"), Everyone},
        // Data open to every user: the windows write what no right guards (foods, menus,
        // addresses, shopping lists, the literature catalogue).
        {QStringLiteral("Mnu02Zutaten"), Everyone},
        {QStringLiteral("Mnu02Menue"), Everyone},
        {QStringLiteral("Mnu02EinkaufenShops"), Everyone},
        {QStringLiteral("Mnu02EinkaufenListe"), Everyone},
        {QStringLiteral("Mnu02Literatur"), Everyone},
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
        // Another work database decides over every login and every user's data, as a restore
        // does: the supervisor.
        {QStringLiteral("Mnu01DBOpen"), Supervisor},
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
        // The text pop-up only holds the looked-up word; its entries are never chosen.
        {QStringLiteral("HideRTF"), Everyone},
        {QStringLiteral("HideRTFFont"), Everyone},
        {QStringLiteral("HideRTFColor"), Everyone},
        {QStringLiteral("HideRTFBold"), Everyone},
        {QStringLiteral("HideRTFKursiv"), Everyone},
        {QStringLiteral("HideRTFUnderline"), Everyone},
        {QStringLiteral("HideRTFStrikeThru"), Everyone},
        {QStringLiteral("HideRTFBullet"), Everyone},
        {QStringLiteral("HideRTFCopy"), Everyone},
        {QStringLiteral("HideRTFPaste"), Everyone},
        {QStringLiteral("HideRTFLexikon"), Everyone},
        {QStringLiteral("HideRezOpen"), Everyone},
        {QStringLiteral("HideRezMark"), Everyone},
        {QStringLiteral("HideRezUnmark"), Everyone},
        {QStringLiteral("HideRezMarkAll"), Everyone},
        {QStringLiteral("HideRezMarkdel"), Everyone},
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
        {QStringLiteral("HideRecipeActionNaehrwert"), Everyone},
        {QStringLiteral("HideRecipeActionShoplist"), Everyone},
        {QStringLiteral("HideRecipeActionMenu"), Everyone},
        {QStringLiteral("HideLexikonPrintEinzeln"), Everyone},
        {QStringLiteral("HideLexikonExportEinzeln"), Everyone},
        {QStringLiteral("HideLexikonPrintFollowing"), Everyone},
        {QStringLiteral("HideLexikonPrintEnd"), Everyone},
        {QStringLiteral("HideLexikonPrintClipboard"), Everyone},
        {QStringLiteral("HideParentRecipeShowParent"), Everyone},
        {QStringLiteral("HideParentRecipeShowChild"), Everyone},
        {QStringLiteral("HideParentRecipeDeleteRelationship"), ChangeRecipes},
        {QStringLiteral("HideParentRecipeCreateRelationship"), ChangeRecipes},
    };
    // A command nobody named is the supervisor's until its right is written down.
    return table.value(name, Supervisor);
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
