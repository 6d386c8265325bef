// The user accounts as a user meets them: the first user created in the administration, the
// login at the next opening, three wrong logins, the own password changed, a user without the
// change right reading a recipe, and a database with the older password form.
#include "editor/ui/RecipeWindowFixture.h"

#include "common/AppContext.h"
#include "common/ModalWindow.h"
#include "common/ProgramGlobals.h"
#include "common/ResText.h"
#include "common/Settings.h"
#include "database/ProgramEnd.h"
#include "database/ui/FrmDBOpen.h"
#include "editor/RecipeEditing.h"
#include "options/SettingsTable.h"
#include "recipes/ClRecipe.h"
#include "shell/MenuCommands.h"
#include "shell/UnattendedRun.h"
#include "shell/ui/UsersWiring.h"
#include "users/ClsUser.h"
#include "users/PasswordHash.h"
#include "users/ui/FrmUsermanager.h"
#include "users/ui/UserWindows.h"
#include "users/ui/frmLogin.h"
#include "users/ui/frmLoginChange.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <sodium.h>

using namespace testing_support;
using namespace interaction;
using users::ui::frmLogin;
using users::ui::frmLoginChange;
using users::ui::FrmUsermanager;

namespace {

class UserWindows : public RecipeWindowFixture {
protected:
    void SetUp() override
    {
        RecipeWindowFixture::SetUp();
        users::SetHashLimits({crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN});
        users::ui::SetLoginWait([this](int seconds) {
            waits << seconds;
            if (onWait)
                onWait();
        });
        shell::ui::InstallUserWindows();
        programGlobals().RecipeRing = QList<qint32>(programGlobals().RingSize, 0);
        editor::ui::recipeWindowHooks() = editor::ui::RecipeWindowHooks {};
        recipeWindowFactories() = RecipeWindowFactories {};
        editor::ui::InstallRecipeWindow();
    }
    void TearDown() override
    {
        users::ReleaseUsers();
        users::ui::SetLoginWait({});
        users::SetHashLimits({});
        shell::RegisterMenuCommand(QStringLiteral("MenuExtraUser"), {});
        shell::RegisterMenuCommand(QStringLiteral("MenuExtraChangePwd"), {});
        RecipeWindowFixture::TearDown();
    }

    // Runs act on the modal dialog of type T once it is shown.
    // Events may run before the dialog shows (the opening lets them run), so this looks
    // until it is there.
    template<typename T> void whenShown(std::function<void(T *)> act)
    {
        testing_support::WhenShownModally<T>([act](T &dialog) { act(&dialog); });
    }
    // Opens the work database again, answering the login with name and password.
    void reopenAs(const QString &name, const QString &password)
    {
        database::CloseWorkDatabase();
        whenShown<frmLogin>([name, password](frmLogin *d) {
            d->findChild<QLineEdit *>(QStringLiteral("txtUserName"))->setText(name);
            d->findChild<QLineEdit *>(QStringLiteral("txtPassword"))->setText(password);
            d->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
        });
        openWork(work);
    }
    static void type(QWidget *w, const char *name, const QString &text)
    {
        w->findChild<QLineEdit *>(QString::fromLatin1(name))->setText(text);
    }
    static QPushButton *button(QWidget *w, const char *name)
    {
        return w->findChild<QPushButton *>(QString::fromLatin1(name));
    }
    static QCheckBox *box(QWidget *w, int i)
    {
        return w->findChild<QCheckBox *>(QStringLiteral("chkFlags_%1").arg(i));
    }
    std::unique_ptr<FrmUsermanager> manager()
    {
        return std::make_unique<FrmUsermanager>(*users::Users());
    }
    // Creates a user through the window as a user does.
    void addUser(FrmUsermanager &w, const QString &name, const QString &pwd, QList<int> boxes)
    {
        button(&w, "cmdNeu")->click();
        type(&w, "tbUsername", name);
        type(&w, "tbPwd1", pwd);
        type(&w, "tbPwd2", pwd);
        for (int i : boxes)
            box(&w, i)->setChecked(true);
        button(&w, "cmdSave")->click();
    }

    QList<int> waits;
    std::function<void()> onWait;
};

TEST_F(UserWindows, FirstUserLoginFailuresPasswordChangeAndReadOnlyGuest)
{
    openWork(work);
    ASSERT_NE(database::WorkDatabase(), nullptr);
    EXPECT_TRUE(programGlobals().User.TellaronUser.isEmpty());
    const qint32 recipe = [] {
        ClRecipe r;
        r.setTitle(QStringLiteral("Linsensuppe"));
        EXPECT_TRUE(r.Save());
        return r.id();
    }();

    // The first user: two questions, always a supervisor, personal settings switched on.
    appContext().SaveUserRelevant = false;
    appContext().WindowsUserName.clear();
    {
        ScriptedAnswerer answers;
        answers.answer(vbYes).answer(vbOK).answer(vbOK).answer(vbOK);
        auto w = manager();
        button(w.get(), "cmdNeu")->click();
        EXPECT_TRUE(box(w.get(), 0)->isChecked());
        EXPECT_FALSE(box(w.get(), 0)->isEnabled());
        EXPECT_FALSE(box(w.get(), 6)->isEnabled());
        type(w.get(), "tbUsername", QStringLiteral("Chef"));
        type(w.get(), "tbPwd1", QStringLiteral("Topf"));
        EXPECT_FALSE(button(w.get(), "cmdSave")->isEnabled());
        type(w.get(), "tbPwd2", QStringLiteral("Topf"));
        EXPECT_TRUE(button(w.get(), "cmdSave")->isEnabled());
        button(w.get(), "cmdSave")->click();
        ASSERT_EQ(answers.asked().size(), 4);
        EXPECT_EQ(answers.asked()[0].text, LoadResText(3601) + u'\n' + LoadResText(3602));
        EXPECT_EQ(answers.asked()[0].style & kDefaultMask, vbDefaultButton2);
        EXPECT_EQ(answers.asked()[1].text, LoadResText(3603));
        EXPECT_EQ(answers.asked()[2].text, LoadResText(3604));
        EXPECT_EQ(answers.asked()[3].text, LoadResText(3605) + u'\n' + LoadResText(3606));
        // The guest may print but not change recipes.
        addUser(*w, QStringLiteral("Gast"), QStringLiteral("g"), {7});
        auto *list = w->findChild<QListWidget *>(QStringLiteral("lbUserList"));
        ASSERT_EQ(list->count(), 2);
        EXPECT_EQ(list->item(1)->text(), QStringLiteral("Gast"));
        w->close();
    }
    EXPECT_EQ(GetSetting(QString(), QStringLiteral("SaveUserRelevant"), QString(), true),
        QStringLiteral("TRUE"));
    EXPECT_EQ(value(QStringLiteral("SELECT Flags FROM T_USER WHERE Username='Chef'")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT Flags FROM T_USER WHERE Username='Gast'")).toInt(), 128);

    // The next opening asks for the login.
    reopenAs(QStringLiteral(" chef"), QStringLiteral("Topf"));
    EXPECT_EQ(programGlobals().User.TellaronUser, QStringLiteral("Chef"));
    EXPECT_TRUE(waits.isEmpty());

    // Three wrong entries end the program, after waits of 5, 25 and 125 seconds during which
    // the dialog takes no input.
    database::CloseWorkDatabase();
    {
        ScriptedAnswerer answers;
        answers.answer(vbOK).answer(vbOK).answer(vbOK);
        QList<bool> enabledWhileWaiting;
        onWait = [&] {
            auto *d = qobject_cast<frmLogin *>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            enabledWhileWaiting << d->isEnabled();
            const quint8 attempts = d->LoginAttempts;
            button(d, "cmdOK")->click();
            d->cmdOK_Click();
            QMetaObject::invokeMethod(d, "reject");
            EXPECT_EQ(d->LoginAttempts, attempts);
            EXPECT_TRUE(d->isVisible());
        };
        whenShown<frmLogin>([](frmLogin *d) {
            for (int i = 0; i < 3; ++i) {
                type(d, "txtUserName", QStringLiteral("Chef"));
                type(d, "txtPassword", QStringLiteral("falsch"));
                button(d, "cmdOK")->click();
            }
        });
        EXPECT_THROW(openWork(work), database::ProgramEnd);
        onWait = nullptr;
        EXPECT_EQ(waits, (QList<int> {5, 25, 125}));
        EXPECT_EQ(enabledWhileWaiting, (QList<bool> {false, false, false}));
        ASSERT_EQ(answers.asked().size(), 3);
        EXPECT_EQ(answers.asked()[0].text, LoadResText(3555));
        EXPECT_EQ(answers.asked()[0].title, QStringLiteral("Tellaron - Login"));
    }
    waits.clear();

    // A correct entry at the second try is accepted.
    database::CloseWorkDatabase();
    {
        ScriptedAnswerer answers;
        answers.answer(vbOK);
        whenShown<frmLogin>([](frmLogin *d) {
            type(d, "txtUserName", QStringLiteral("Chef"));
            type(d, "txtPassword", QStringLiteral("topf"));
            button(d, "cmdOK")->click();
            type(d, "txtUserName", QStringLiteral("Chef"));
            type(d, "txtPassword", QStringLiteral("Topf"));
            button(d, "cmdOK")->click();
        });
        openWork(work);
        EXPECT_EQ(waits, (QList<int> {5}));
        EXPECT_EQ(programGlobals().User.TellaronUser, QStringLiteral("Chef"));
    }

    // The own password: a wrong old one is refused, the right one lets the new one in.
    {
        ScriptedAnswerer answers;
        answers.answer(vbOK).answer(vbOK);
        whenShown<frmLoginChange>([](frmLoginChange *d) {
            type(d, "txtPassword", QStringLiteral("Kelle"));
            EXPECT_FALSE(button(d, "cmdOK")->isEnabled());
            type(d, "txtPwd2", QStringLiteral("Kelle"));
            EXPECT_TRUE(button(d, "cmdOK")->isEnabled());
            type(d, "txtUserName", QStringLiteral("Pfanne"));
            button(d, "cmdOK")->click();
            EXPECT_TRUE(d->isVisible());
            type(d, "txtUserName", QStringLiteral("Topf"));
            button(d, "cmdOK")->click();
        });
        users::ui::ShowChangePassword(nullptr);
        ASSERT_EQ(answers.asked().size(), 2);
        EXPECT_NE(answers.asked()[0].text, LoadResText(3631));
        EXPECT_EQ(answers.asked()[1].text, LoadResText(3631));
    }
    reopenAs(QStringLiteral("Chef"), QStringLiteral("Kelle"));
    EXPECT_EQ(programGlobals().User.TellaronUser, QStringLiteral("Chef"));

    // The guest reads the recipe but cannot save it, and may not open the administration.
    reopenAs(QStringLiteral("gast"), QStringLiteral("g"));
    EXPECT_EQ(programGlobals().User.TellaronUser, QStringLiteral("Gast"));
    EXPECT_FALSE(editor::canChangeRecipes());
    editor::ui::FrmMenuData *window = open(recipe);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isReadOnly());
    EXPECT_FALSE(ctl<QPushButton>(window, "cmdApply_0")->isEnabled());
    {
        ScriptedAnswerer answers;
        answers.answer(vbOK).answer(vbOK);
        EXPECT_EQ(users::ui::ShowUserManager({}), nullptr);
        users::ui::ShowChangePassword(nullptr);
        EXPECT_EQ(answers.asked().size(), 2);
    }
}

TEST_F(UserWindows, OlderPasswordFormLogsInAndIsReplacedByTheHash)
{
    {
        // Written as the older program wrote it.
        auto db = dao::OpenDatabase(work);
        auto rs
            = db->OpenRecordset(QStringLiteral("T_USER"), dao::dbOpenDynaset, dao::dbAppendOnly);
        rs->AddNew();
        rs->Fields(QStringLiteral("ID")).setValue(1);
        rs->Fields(QStringLiteral("Username")).setValue(QStringLiteral("Oma"));
        rs->Fields(QStringLiteral("Pwd"))
            .setValue(users::ScramblePassword(QStringLiteral("Oma"), QStringLiteral("Strudel")));
        rs->Fields(QStringLiteral("Flags")).setValue(1);
        rs->Update();
        rs->Close();
        db->Close();
    }
    reopenAs(QStringLiteral("oma"), QStringLiteral("Strudel"));
    EXPECT_EQ(programGlobals().User.TellaronUser, QStringLiteral("Oma"));
    EXPECT_TRUE(users::IsPasswordHash(value(QStringLiteral("SELECT Pwd FROM T_USER")).toString()));
    reopenAs(QStringLiteral("Oma"), QStringLiteral("Strudel"));
    EXPECT_EQ(programGlobals().User.TellaronUser, QStringLiteral("Oma"));
}

TEST_F(UserWindows, AdministrationGuardsItsSupervisorsAndItsOwnRecord)
{
    openWork(work);
    auto w = manager();
    {
        ScriptedAnswerer answers;
        answers.answer(vbYes).answer(vbOK);
        // A blank name is refused with a message before anything is asked.
        button(w.get(), "cmdNeu")->click();
        type(w.get(), "tbUsername", QStringLiteral("   "));
        answers.answer(vbOK);
        button(w.get(), "cmdSave")->click();
        EXPECT_EQ(w->findChild<QListWidget *>(QStringLiteral("lbUserList"))->count(), 0);
        type(w.get(), "tbUsername", QStringLiteral("O'Brien"));
        button(w.get(), "cmdSave")->click();
        EXPECT_EQ(answers.asked().size(), 3);
    }
    {
        ScriptedAnswerer answers;
        answers.answer(vbOK); // 3607
        addUser(*w, QStringLiteral("Koch"), QStringLiteral("k"), {6});
        addUser(*w, QStringLiteral("koch"), QStringLiteral("x"), {});
        EXPECT_EQ(answers.last().text, LoadResText(3607));
    }
    auto *list = w->findChild<QListWidget *>(QStringLiteral("lbUserList"));
    ASSERT_EQ(list->count(), 2);
    // The only supervisor keeps bit 1 and cannot be deleted.
    {
        ScriptedAnswerer answers;
        answers.answer(vbOK).answer(vbOK);
        list->setCurrentRow(0);
        button(w.get(), "cmdEdit")->click();
        box(w.get(), 0)->setChecked(false);
        button(w.get(), "cmdSave")->click();
        EXPECT_EQ(users::Users()->Userflag(1), 1);
        list->setCurrentRow(0);
        button(w.get(), "cmdDel")->click();
        EXPECT_EQ(answers.last().text, LoadResText(3599));
    }
    // Another supervisor: deleting asks, No being the default.
    {
        ScriptedAnswerer answers;
        answers.answer(vbNo);
        list->setCurrentRow(1);
        button(w.get(), "cmdEdit")->click();
        box(w.get(), 0)->setChecked(true);
        button(w.get(), "cmdSave")->click();
        list->setCurrentRow(0);
        button(w.get(), "cmdDel")->click();
        EXPECT_EQ(answers.last().text, LoadResText(3600));
        EXPECT_EQ(answers.last().style & kDefaultMask, vbDefaultButton2);
        EXPECT_EQ(list->count(), 2);
    }
    w->close();
    EXPECT_EQ(value(QStringLiteral("SELECT Username FROM T_USER WHERE ID=1")).toString(),
        QStringLiteral("O'Brien"));
    // Logged in as Koch: his own record stays; deleting the only other user is allowed.
    reopenAs(QStringLiteral("Koch"), QStringLiteral("k"));
    w = manager();
    list = w->findChild<QListWidget *>(QStringLiteral("lbUserList"));
    {
        ScriptedAnswerer answers;
        answers.answer(vbOK).answer(vbYes);
        list->setCurrentRow(1);
        button(w.get(), "cmdDel")->click();
        EXPECT_EQ(list->count(), 2);
        list->setCurrentRow(0);
        button(w.get(), "cmdDel")->click();
        EXPECT_EQ(list->count(), 1);
        EXPECT_EQ(list->item(0)->text(), QStringLiteral("Koch"));
    }
    // Selecting the remaining entry shows its own user.
    list->setCurrentRow(0);
    EXPECT_EQ(
        w->findChild<QLineEdit *>(QStringLiteral("tbUsername"))->text(), QStringLiteral("Koch"));
    w->close();
}

// A description longer than its room is refused with a word, never cut; one stored longer
// before stays whole while it is not edited.
TEST_F(UserWindows, ADescriptionLongerThanItsRoomIsRefusedNotCut)
{
    openWork(work);
    auto w = manager();
    auto *desc = w->findChild<QLineEdit *>(QStringLiteral("tbDesc"));
    const QString tooLong = QStringLiteral("Partnerin mit Kochrechten"); // 25 characters
    {
        ScriptedAnswerer answers;
        answers.answer(vbYes).answer(vbOK); // the first user: 3601, then the refusal
        button(w.get(), "cmdNeu")->click();
        type(w.get(), "tbUsername", QStringLiteral("Anna"));
        type(w.get(), "tbDesc", tooLong);
        button(w.get(), "cmdSave")->click();
        ASSERT_EQ(answers.asked().size(), 2);
        EXPECT_EQ(answers.last().text,
            "Die Beschreibung darf höchstens 24 Zeichen lang sein; sie hat 25 Zeichen. Bitte "
            "kürzen.");
        EXPECT_EQ(desc->text(), tooLong);
        EXPECT_EQ(desc->selectedText(), "n");
        EXPECT_EQ(w->findChild<QListWidget *>(QStringLiteral("lbUserList"))->count(), 0);
        answers.answer(vbOK); // 3603
        type(w.get(), "tbDesc", tooLong.left(24));
        button(w.get(), "cmdSave")->click();
        EXPECT_EQ(users::Users()->UserDesc(1), tooLong.left(24));
    }
    w->close();
    const QString stored = QStringLiteral("Beschreibung aus einer älteren Version");
    users::Users()->setUserDesc(1, stored);
    w = manager();
    desc = w->findChild<QLineEdit *>(QStringLiteral("tbDesc"));
    w->findChild<QListWidget *>(QStringLiteral("lbUserList"))->setCurrentRow(0);
    EXPECT_EQ(desc->text(), stored);
    button(w.get(), "cmdEdit")->click();
    box(w.get(), 6)->setChecked(true);
    button(w.get(), "cmdSave")->click();
    w->close();
    EXPECT_EQ(users::Users()->UserDesc(1), stored);
    EXPECT_TRUE(users::Users()->Userflag(1) & 64);
}

TEST_F(UserWindows, OnlyUserIsDeletedAfterAQuestion)
{
    openWork(work);
    auto w = manager();
    ScriptedAnswerer answers;
    answers.answer(vbYes).answer(vbOK);
    addUser(*w, QStringLiteral("Solo"), QString(), {});
    auto *list = w->findChild<QListWidget *>(QStringLiteral("lbUserList"));
    answers.answer(vbNo).answer(vbYes);
    list->setCurrentRow(0);
    button(w.get(), "cmdDel")->click();
    EXPECT_EQ(list->count(), 1);
    list->setCurrentRow(0);
    button(w.get(), "cmdDel")->click();
    EXPECT_EQ(list->count(), 0);
    w->close();
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM T_USER")).toInt(), 0);
}

TEST_F(UserWindows, UnattendedRunEndsWhereALoginWouldBeNeeded)
{
    {
        auto db = dao::OpenDatabase(work);
        db->Execute(
            QStringLiteral("INSERT INTO T_USER (ID,Username,Pwd,Flags) VALUES (1,'A','',1)"));
        db->Close();
    }
    {
        shell::UnattendedRun run(QStringLiteral("/IMPORT"));
        EXPECT_THROW(openWork(work), database::ProgramEnd);
    }
    QFile log(ErrorLogPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(QStringLiteral("Benutzeranmeldung")));
}

TEST_F(UserWindows, SwitchingTheDatabaseSavesTheOpenAdministrationIntoItsOwnDatabase)
{
    // Users entered in the administration reach the database only when the window closes, and
    // switching databases closes it: both ways of the chooser must save them first, into the
    // database they belong to.
    const QString second = makeWorkDatabase(QStringLiteral("Zweitküche.db"));
    const QString created = path(QStringLiteral("Neue Küche.db"));
    using Switch = std::function<void(database::ui::FrmDBOpen &, ScriptedAnswerer &)>;
    const std::vector<std::pair<const char *, Switch>> ways {
        {"OK with another file",
            [&](database::ui::FrmDBOpen &chooser, ScriptedAnswerer &) {
                type(&chooser, "tbAlgDatenbank", second);
                button(&chooser, "cmdOK")->click();
            }},
        {"a new database", [&](database::ui::FrmDBOpen &chooser, ScriptedAnswerer &answers) {
             answers.answerText(created).answer(vbYes).answerText(QStringLiteral("Neu"));
             answers.answer(vbYes);
             button(&chooser, "cmdCreate")->click();
         }}};
    for (const auto &[way, switchDatabase] : ways) {
        SCOPED_TRACE(way);
        const QString first = makeWorkDatabase(QStringLiteral("Küche %1.db").arg(way));
        openWork(first);
        QPointer<QWidget> window = users::ui::ShowUserManager({});
        ASSERT_NE(window, nullptr);
        {
            ScriptedAnswerer answers;
            answers.answer(vbYes).answer(vbOK);
            addUser(*qobject_cast<FrmUsermanager *>(window.data()), QStringLiteral("Köchin Ümit"),
                QStringLiteral("Rühr ei"), {6});
        }
        {
            ScriptedAnswerer answers;
            database::ui::FrmDBOpen chooser;
            switchDatabase(chooser, answers);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(window.isNull());
            for (const auto &asked : answers.asked())
                EXPECT_FALSE(asked.text.contains(QStringLiteral("Benutzerdaten")))
                    << asked.text.toStdString();
        }
        EXPECT_NE(database::WorkDatabase()->Name(), first);
        auto old = dao::OpenDatabase(first, false, true);
        auto rs = old->OpenRecordset(
            QStringLiteral("SELECT Username, Flags FROM T_USER"), dao::dbOpenSnapshot);
        ASSERT_FALSE(rs->EOF());
        EXPECT_EQ(rs->Fields(0).Value().toString(), QStringLiteral("Köchin Ümit"));
        EXPECT_EQ(rs->Fields(1).Value().toInt(), 65);
        rs->Close();
        old->Close();
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM T_USER")).toInt(), 0);
    }
}

TEST_F(UserWindows, FirstUserKeepsTheSettingsTheSettingsFileHeld)
{
    // Personal settings went to the settings file while the per-user store held older values;
    // the first user switches the per-user store on, and the next start must still find what
    // the user set last.
    openWork(work);
    appContext().WindowsUserName = QStringLiteral("koch");
    appContext().SaveUserRelevant = true;
    SaveSetting(QString(), QStringLiteral("ExportUmlautConvert"), QStringLiteral("1"), false);
    SaveSetting(QString(), QStringLiteral("Floskel1"), QStringLiteral("Prise Salz"), false);
    appContext().SaveUserRelevant = false;
    programGlobals().Settings.ExportUmlautConvert = 0;
    SaveSetting(QString(), QStringLiteral("ExportUmlautConvert"), QStringLiteral("0"), false);
    appContext().FloskelText[1] = QStringLiteral("Messerspitze Muskat");
    SaveSetting(
        QString(), QStringLiteral("Floskel1"), QStringLiteral("Messerspitze Muskat"), false);
    {
        ScriptedAnswerer answers;
        answers.answer(vbYes).answer(vbOK).answer(vbOK);
        auto w = manager();
        addUser(*w, QStringLiteral("Chefin"), QStringLiteral("ä b"), {});
        EXPECT_EQ(answers.last().text, LoadResText(3604));
        w->close();
    }
    ASSERT_TRUE(appContext().SaveUserRelevant);
    programGlobals().Settings.ExportUmlautConvert = 1;
    options::ProgramSettingsStore store;
    options::ReadCurrentSettings(store);
    EXPECT_EQ(programGlobals().Settings.ExportUmlautConvert, 0);
    EXPECT_EQ(GetSetting(QString(), QStringLiteral("Floskel1"), QString(), false),
        QStringLiteral("Messerspitze Muskat"));
    appContext().WindowsUserName.clear();
}

} // namespace
