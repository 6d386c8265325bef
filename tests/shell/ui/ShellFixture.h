// What the main-window tests share: the shell's services installed once, the first-start
// window answered, and the program shut down and its hooks cleared after each test; for the
// walks through the started program, its main window and database, and helpers that work the
// modal windows and pop-ups a command brings up.
#pragma once

#include "common/AppContext.h"
#include "common/ProgramGlobals.h"
#include "common/ScriptedAnswerer.h"
#include "database/WorkDatabase.h"
#include "database/ui/FrmInitSystem.h"
#include "dbopen/DbOpenFixture.h"
#include "platform/dao/Database.h"
#include "platform/dao/Recordset.h"
#include "shell/ShellHooks.h"
#include "shell/ui/Mainform.h"
#include "shell/ui/Startup.h"
#include "shell/ui/frmSplash.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <deque>
#include <functional>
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

// The program started on a new standard database: its main window and work database.
class MainWindowFixture : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        main = startFresh();
        ASSERT_TRUE(main);
        db = database::WorkDatabase();
        ASSERT_TRUE(db);
    }
    qint64 count(const QString &sql)
    {
        auto rs = db->OpenRecordset(sql, dao::dbOpenSnapshot);
        return rs->Fields(0).Value().toLongLong();
    }

    shell::ui::Mainform *main = nullptr;
    dao::Database *db = nullptr;
};

// Runs each action on the next modal window of its kind while the command runs.
class ModalSteps {
public:
    using Step = std::function<bool(QWidget *)>; // false: not the window it waits for yet
    explicit ModalSteps(std::deque<Step> steps)
        : m_steps(std::move(steps))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget *w = QApplication::activeModalWidget();
            if (!w || !w->isVisible() || m_steps.empty() || m_busy)
                return;
            m_busy = true;
            if (m_steps.front()(w))
                m_steps.pop_front();
            m_busy = false;
        });
        m_timer.start();
    }
    bool done() const { return m_steps.empty(); }

private:
    std::deque<Step> m_steps;
    QTimer m_timer;
    bool m_busy = false;
};

// Chooses the entry with the keyboard the next time the pop-up menu is popped up, once.
class PopupChoice {
public:
    PopupChoice(QMenu *popup, QAction *entry)
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this, popup, entry] {
            if (QApplication::activePopupWidget() != popup)
                return;
            m_timer.stop();
            popup->setActiveAction(entry);
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(popup, &enter);
            m_chosen = true;
        });
        m_timer.start();
    }
    bool chosen() const { return m_chosen; }

private:
    QTimer m_timer;
    bool m_chosen = false;
};

} // namespace testing_support
