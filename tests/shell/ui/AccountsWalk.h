// The walks through the started program with user accounts: a supervisor "Chef" and a guest
// "Gast" without any right (password "pw" each), and a restart that logs one of them in through
// the login window.
#pragma once

#include "shell/ui/MainWindowWalk.h"
#include "users/ClsUser.h"
#include "users/PasswordHash.h"
#include "users/ui/frmLogin.h"

#include <QLineEdit>
#include <sodium.h>

namespace testing_support {

class AccountsWalk : public MainWindowWalk {
protected:
    void SetUp() override
    {
        MainWindowWalk::SetUp();
        users::SetHashLimits({crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN});
        users::ClsUser &accounts = *users::Users();
        for (const auto &[name, flags] : {std::pair {"Chef", 1}, std::pair {"Gast", 0}}) {
            const qint32 at = accounts.NewUser(QString::fromLatin1(name));
            accounts.setUserPassword(at, QStringLiteral("pw"));
            accounts.setUserflag(at, flags);
        }
        accounts.Save();
    }
    void TearDown() override
    {
        users::SetHashLimits({});
        MainWindowWalk::TearDown();
        // Nobody stays logged in for the tests that follow.
        programGlobals().User = CurrentUser {};
    }
    // The program ended and started again, the login window answered with name and "pw".
    void restartAs(const QString &name)
    {
        ModalSteps login({[name](QWidget *w) {
            auto *window = qobject_cast<users::ui::frmLogin *>(w);
            if (!window)
                return false;
            window->findChild<QLineEdit *>(QStringLiteral("txtUserName"))->setText(name);
            window->findChild<QLineEdit *>(QStringLiteral("txtPassword"))
                ->setText(QStringLiteral("pw"));
            window->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
            return true;
        }});
        restart();
        ASSERT_TRUE(login.done());
        ASSERT_EQ(programGlobals().User.TellaronUser, name);
    }
};

} // namespace testing_support
