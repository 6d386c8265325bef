// The one rule that enables main-menu commands: handler, rights and writability together.
#include "shell/MenuCommands.h"

#include <gtest/gtest.h>

using namespace shell;

namespace {

class MenuRights : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char *name : kCommands)
            RegisterMenuCommand(QString::fromLatin1(name), [] {});
    }
    void TearDown() override
    {
        for (const char *name : kCommands)
            RegisterMenuCommand(QString::fromLatin1(name), {});
    }
    static constexpr const char *kCommands[]
        = {"Mnu02Kategorie", "Mnu02Unit", "LexikonAnsehen", "Mnu01NeuBlanko", "MenuExtraUser",
            "MenuExtraChangePwd", "Mnu02Kochbuch", "MnuExtraImportKochbuch"};
};

} // namespace

TEST_F(MenuRights, RightsAndWritabilityDecideTogether)
{
    const UserRights nobody;
    const UserRights admin {true, 1};
    const UserRights cook {true, (1 << 1) | (1 << 5)};
    struct Case {
        const char *command;
        UserRights rights;
        bool writable;
        bool enabled;
    } cases[] = {
        {"Mnu02Kategorie", cook, true, true},
        {"Mnu01Neu", cook, true, true},
        {"Mnu01NeuBlanko", cook, true, true},
        {"Mnu02Unit", cook, true, false},
        {"LexikonAnsehen", cook, true, false},
        {"MenuExtraUser", cook, true, false},
        {"MenuExtraChangePwd", cook, true, false},
        {"Mnu02Kochbuch", cook, true, true},
        {"MenuExtraUser", admin, true, true},
        {"MenuExtraChangePwd", admin, true, true},
        {"Mnu02Unit", nobody, true, true},
        // A read-only database disables the writing commands, whoever is logged in...
        {"Mnu02Unit", admin, false, false},
        {"MnuExtraImportKochbuch", nobody, false, false},
        {"Mnu01Neu", nobody, false, false},
        // ...but not the others.
        {"Mnu02Kochbuch", nobody, false, true},
        // A denied right stays denied on a writable database.
        {"Mnu02Unit", cook, false, false},
        // Commands whose window does not exist stay disabled.
        {"MenuExtraZIP", admin, true, false},
    };
    for (const Case &c : cases) {
        CommandContext context;
        context.rights = c.rights;
        context.writable = c.writable;
        EXPECT_EQ(CommandEnabled(QString::fromLatin1(c.command), context), c.enabled)
            << c.command << " rights " << c.rights.flags << " writable " << c.writable;
    }
}

TEST_F(MenuRights, VisibilityAndSpecialCookbooks)
{
    const UserRights nobody;
    const UserRights cook {true, 1 << 5};
    EXPECT_FALSE(CommandVisible("MenuExtraChangePwd", nobody));
    EXPECT_TRUE(CommandVisible("MenuExtraChangePwd", cook));
    EXPECT_FALSE(CommandVisible("MnuHilfeOnlineTest", cook));
    EXPECT_TRUE(CommandVisible("MnuHilfeOnlineTest", UserRights {true, 1}));
    EXPECT_TRUE(CommandVisible("MnuHilfeOnlineTest", nobody));

    CommandContext context;
    EXPECT_FALSE(CommandEnabled("Mnu02Trash", context));
    EXPECT_FALSE(CommandEnabled("MnuExtraDupe", context));
    context.trashHasRecipes = true;
    EXPECT_TRUE(CommandEnabled("Mnu02Trash", context));
    EXPECT_FALSE(CommandEnabled("MnuExtraDupe", context));
}

TEST_F(MenuRights, HandlersRunByName)
{
    int runs = 0;
    RegisterMenuCommand("Mnu02Kochbuch", [&] { ++runs; });
    EXPECT_TRUE(RunMenuCommand("Mnu02Kochbuch"));
    EXPECT_FALSE(RunMenuCommand("mnu02kochbuch"));
    EXPECT_EQ(runs, 1);
    RegisterMenuCommand("Mnu02Kochbuch", {});
    EXPECT_FALSE(HasMenuCommand("Mnu02Kochbuch"));
}
