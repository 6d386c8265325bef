#include "users/ui/frmLoginChange.h"

#include "common/ErrorHandler.h"
#include "common/ResText.h"
#include "common/ui/TranslateForm.h"
#include "common/ui/WindowHelpers.h"
#include "platform/interaction/Interaction.h"
#include "ui_frmLoginChange.h"
#include "users/ClsUser.h"

#include <QKeyEvent>

using namespace interaction;

namespace users::ui {

frmLoginChange::frmLoginChange(ClsUser &users, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::frmLoginChange>())
    , m_users(users)
{
    ui->setupUi(this);
    TranslateForm(this);
    connect(ui->cmdOK, &QPushButton::clicked, this, &frmLoginChange::cmdOK_Click);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &frmLoginChange::cmdCancel_Click);
    connect(ui->txtPassword, &QLineEdit::textChanged, this, &frmLoginChange::txtPassword_Change);
    connect(ui->txtPwd2, &QLineEdit::textChanged, this, &frmLoginChange::txtPassword_Change);
    for (QLineEdit *box : {ui->txtUserName, ui->txtPassword, ui->txtPwd2})
        box->installEventFilter(this);
    txtPassword_Change();
}

frmLoginChange::~frmLoginChange() = default;

void frmLoginChange::txtPassword_Change()
{
    ui->cmdOK->setEnabled(ui->txtPassword->text() == ui->txtPwd2->text());
}

bool frmLoginChange::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == ui->txtUserName) {
                ui->txtPassword->setFocus();
                return true;
            }
            if (watched == ui->txtPassword) {
                ui->txtPwd2->setFocus();
                return true;
            }
        }
    }
    if (event->type() == QEvent::FocusIn)
        ui->cmdOK->setDefault(watched == ui->txtPwd2);
    return QDialog::eventFilter(watched, event);
}

void frmLoginChange::keyPressEvent(QKeyEvent *event)
{
    if (HelpKey(event, 2056))
        return;
    QDialog::keyPressEvent(event);
}

void frmLoginChange::cmdOK_Click()
{
    if (ui->txtPassword->text() != ui->txtPwd2->text())
        return;
    bool oldMatches = false;
    {
        WaitCursor busy;
        oldMatches = m_users.CheckCurrentPassword(ui->txtUserName->text());
    }
    if (!oldMatches) {
        MsgBox(QStringLiteral("Das alte Passwort ist nicht richtig. Das Passwort wurde nicht "
                              "geändert."),
            vbExclamation);
        ui->txtUserName->clear();
        ui->txtUserName->setFocus();
        return;
    }
    try {
        WaitCursor busy;
        m_users.TellaronUserPassword(ui->txtPassword->text());
    } catch (const std::exception &e) {
        const QString text = QStringLiteral("Das Passwort konnte nicht gespeichert werden:\n")
            + QString::fromUtf8(e.what());
        WriteErrorLog(ErrorInfo {0, text, QStringLiteral("frmLoginChange")});
        MsgBox(text, vbCritical);
        return;
    }
    MsgBox(LoadResText(3631), vbInformation);
    accept();
}

void frmLoginChange::cmdCancel_Click()
{
    reject();
}

} // namespace users::ui
