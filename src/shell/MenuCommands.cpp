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
    // A copy: the handler may register commands again while it runs.
    const std::function<void()> handler = it.value();
    handler();
    return true;
}

int RequiredRightBit(const QString &name)
{
    static const QHash<QString, int> bits = {
        {QStringLiteral("Mnu02Kategorie"), 1},
        {QStringLiteral("Mnu02Unit"), 3},
        {QStringLiteral("LexikonAnsehen"), 4},
        {QStringLiteral("SpecialsLexDel"), 4},
        {QStringLiteral("Mnu01Neu"), 5},
        {QStringLiteral("Mnu01NeuBlanko"), 5},
        {QStringLiteral("Mnu01NeuTemplate"), 5},
        {QStringLiteral("RezepteNeu"), 5},
        {QStringLiteral("MenuExtraChangePwd"), 9},
    };
    return bits.value(name, -1);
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
    if (name == u"MenuExtraUser")
        return hasRight(rights.loggedIn, rights.flags, rights::Supervisor);
    const int bit = RequiredRightBit(name);
    return bit < 0 || hasRight(rights.loggedIn, rights.flags, qint32(1) << bit);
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
