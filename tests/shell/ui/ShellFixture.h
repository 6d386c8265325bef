// What the main-window tests share: the shell's services installed once, the first-start
// window answered, and the program shut down and its hooks cleared after each test.
#pragma once

#include "common/AppContext.h"
#include "common/ProgramGlobals.h"
#include "common/ScriptedAnswerer.h"
#include "database/WorkDatabase.h"
#include "database/ui/FrmInitSystem.h"
#include "dbopen/DbOpenFixture.h"
#include "shell/ShellHooks.h"
#include "shell/ui/Mainform.h"
#include "shell/ui/Startup.h"
#include "shell/ui/frmSplash.h"

#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace testing_support {

class ShellFixture : public DbOpenFixture {
protected:
    void SetUp() override
    {
        DbOpenFixture::SetUp();
        programGlobals() = ProgramGlobals {};
        programGlobals().SplashMinimumMs = 0;
        shell::shellHooks() = shell::ShellHooks {};
        // Every test starts from the services as the program installs them: a test before it
        // may have replaced a hook.
        shell::ui::InstallShellServices();
        // The start page runs modally; these tests start without it.
        shell::shellHooks().showStartPage = {};
        database::openingHooks().showInitSystem = [] {
            database::ui::FrmInitSystem window;
            window.optMode[0]->click();
            window.findChild<QPushButton *>("cmdContinue")->click();
            return window.Choice();
        };
        qputenv("USER", "anna");
    }
    void TearDown() override
    {
        delete shell::ui::MainWindow();
        shell::ui::UnloadSplash();
        database::CloseWorkDatabase();
        appContext().MainWindowLoaded = false;
        shell::shellHooks() = shell::ShellHooks {};
        DbOpenFixture::TearDown();
    }

    // Runs the start-up against a new standard database; its main window.
    shell::ui::Mainform *startFresh()
    {
        user.answer(interaction::vbYes).answerText("Meine Rezepte");
        EXPECT_FALSE(shell::ui::Main().has_value());
        return shell::ui::MainWindow();
    }

    ScriptedAnswerer user;
};

} // namespace testing_support
