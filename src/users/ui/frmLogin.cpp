#include "users/ui/frmLogin.h"

#include "common/ResText.h"
#include "common/Settings.h"
#include "common/ui/TranslateForm.h"
#include "common/ui/WindowHelpers.h"
#include "platform/interaction/Interaction.h"
#include "ui_frmLogin.h"
#include "users/ClsUser.h"
#include "users/ui/UserWindows.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>

using namespace interaction;

namespace users::ui {

frmLogin::frmLogin(ClsUser &users, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::frmLogin>())
    , m_users(users)
{
    ui->setupUi(this);
    TranslateForm(this);
    setWindowTitle(QStringLiteral("Tellaron - ") + windowTitle());
    LoginAttempts = 0;
    connect(ui->cmdOK, &QPushButton::clicked, this, &frmLogin::cmdOK_Click);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &frmLogin::cmdCancel_Click);
    connect(ui->txtUserName, &QLineEdit::textChanged, this, &frmLogin::txtUserName_Change);
    ui->txtUserName->installEventFilter(this);
    ui->txtPassword->installEventFilter(this);
    const QString last = GetSetting(QString(), QStringLiteral("LastUserID"), QString(), false);
    if (!last.isEmpty())
        ui->txtUserName->setText(last);
}

frmLogin::~frmLogin() = default;

void frmLogin::txtUserName_Change()
{
    ui->txtPassword->setEnabled(!ui->txtUserName->text().isEmpty());
}

bool frmLogin::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->txtUserName && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (!ui->txtUserName->text().isEmpty())
                ui->txtPassword->setFocus();
            return true;
        }
    }
    if (watched == ui->txtPassword && event->type() == QEvent::FocusIn)
        ui->cmdOK->setDefault(!ui->txtUserName->text().isEmpty());
    return QDialog::eventFilter(watched, event);
}

void frmLogin::cmdOK_Click()
{
    if (m_waiting)
        return;
    ++LoginAttempts;
    qint32 user = 0;
    {
        // The check takes a noticeable moment on purpose.
        WaitCursor busy;
        user = m_users.Login(ui->txtUserName->text(), ui->txtPassword->text());
    }
    if (user > 0) {
        LoginOK = true;
        accept();
        return;
    }
    MsgBox(LoadResText(3555), vbInformation, windowTitle());
    ui->txtPassword->clear();
    ui->txtUserName->setFocus();
    // No input while waiting: a guesser gets no second try before the wait is over.
    m_waiting = true;
    setEnabled(false);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    DoEvents();
    int seconds = 1;
    for (int i = 0; i < LoginAttempts; ++i)
        seconds *= 5;
    LoginWaitFor(seconds);
    QGuiApplication::restoreOverrideCursor();
    setEnabled(true);
    m_waiting = false;
    if (LoginAttempts > 2) {
        LoginOK = false;
        QDialog::reject();
        return;
    }
    ui->txtUserName->setFocus();
}

void frmLogin::cmdCancel_Click()
{
    reject();
}

void frmLogin::reject()
{
    if (m_waiting)
        return;
    LoginOK = false;
    QDialog::reject();
}

void frmLogin::closeEvent(QCloseEvent *event)
{
    if (m_waiting) {
        event->ignore();
        return;
    }
    LoginOK = false;
    QDialog::closeEvent(event);
}

} // namespace users::ui
