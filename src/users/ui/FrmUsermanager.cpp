#include "users/ui/FrmUsermanager.h"

#include "common/AppContext.h"
#include "common/ErrorHandler.h"
#include "common/ProgramGlobals.h"
#include "common/ResText.h"
#include "common/Settings.h"
#include "common/UserRights.h"
#include "common/WriteOutcome.h"
#include "common/ui/ScrollableContent.h"
#include "common/ui/TranslateForm.h"
#include "common/ui/WindowHelpers.h"
#include "database/WorkDatabase.h"
#include "options/OptionPages.h"
#include "options/SettingsTable.h"
#include "platform/interaction/Interaction.h"
#include "ui_FrmUsermanager.h"
#include "users/ClsUser.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <array>

using namespace interaction;

namespace users::ui {

namespace {

// The description's room in the administration (the table holds more).
constexpr int kDescriptionLength = 24;

// notKnown: the headline when the server's answer to the write was lost.
void reportFailure(const QString &what, const std::exception &e, const WriteOutcome &outcome,
    const QString &notKnown)
{
    MsgBox(outcome.text(e, what, notKnown), vbCritical);
}

} // namespace

FrmUsermanager::FrmUsermanager(ClsUser &users, QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::FrmUsermanager>())
    , m_users(users)
{
    ui->setupUi(this);
    chkFlags = {ui->chkFlags_0, ui->chkFlags_1, ui->chkFlags_2, ui->chkFlags_3, ui->chkFlags_4,
        ui->chkFlags_5, ui->chkFlags_6, ui->chkFlags_7, ui->chkFlags_8, ui->chkFlags_9,
        ui->chkFlags_10, ui->chkFlags_11};
    connect(ui->lbUserList, &QListWidget::itemSelectionChanged, this,
        &FrmUsermanager::lbUserList_Click);
    connect(ui->cmdNeu, &QPushButton::clicked, this, &FrmUsermanager::cmdNeu_Click);
    connect(ui->cmdEdit, &QPushButton::clicked, this, &FrmUsermanager::cmdEdit_Click);
    connect(ui->cmdDel, &QPushButton::clicked, this, &FrmUsermanager::cmdDel_Click);
    connect(ui->cmdSave, &QPushButton::clicked, this, &FrmUsermanager::cmdSave_Click);
    connect(ui->chkFlags_0, &QCheckBox::toggled, this, &FrmUsermanager::chkFlags0_Click);
    for (QLineEdit *box : {ui->tbUsername, ui->tbPwd1, ui->tbPwd2})
        connect(box, &QLineEdit::textChanged, this, &FrmUsermanager::entryChanged);
    Form_Load();
    fitNarrowRoom();
}

void FrmUsermanager::fitNarrowRoom()
{
    // A narrow main window (a large scale factor on a small screen): the entries go one below
    // the other, then the rights in two columns, so the window fits the area's width and its
    // buttons stay in view; it scrolls down instead.
    const auto tooWide
        = [this] { return layout()->totalMinimumSize().width() > InnerWindowContentWidth(this); };
    if (!tooWide())
        return;
    const std::array<QWidget *, 8> entries = {ui->Label2, ui->tbUsername, ui->Label5, ui->tbDesc,
        ui->Label3, ui->tbPwd1, ui->Label4, ui->tbPwd2};
    for (QWidget *w : entries)
        ui->layoutEntries->removeWidget(w);
    for (int i = 0; i < int(entries.size()); ++i)
        ui->layoutEntries->addWidget(entries[i], i / 2, i % 2);
    ForgetCachedSizes(this);
    if (!tooWide())
        return;
    const int rows = (int(chkFlags.size()) + 1) / 2;
    for (QCheckBox *box : chkFlags)
        ui->layoutFlags->removeWidget(box);
    for (int i = 0; i < int(chkFlags.size()); ++i)
        ui->layoutFlags->addWidget(chkFlags[i], i % rows, i / rows);
    ForgetCachedSizes(this);
}

FrmUsermanager::~FrmUsermanager() = default;

void FrmUsermanager::Form_Load()
{
    TranslateForm(this);
    setFrameEnabled(false);
    ui->cmdEdit->setEnabled(false);
    ui->cmdDel->setEnabled(false);
    fillList();
}

void FrmUsermanager::fillList()
{
    for (qint32 i = 1; !m_users.Username(i).isEmpty(); ++i) {
        auto *item = new QListWidgetItem(entryText(i), ui->lbUserList);
        item->setData(Qt::UserRole, i);
    }
}

QString FrmUsermanager::entryText(qint32 index) const
{
    const QString desc = m_users.UserDesc(index);
    return desc.isEmpty() ? m_users.Username(index)
                          : m_users.Username(index) + QStringLiteral(" [") + desc + u']';
}

qint32 FrmUsermanager::supervisorCount() const
{
    qint32 n = 0;
    for (qint32 i = 1; !m_users.Username(i).isEmpty(); ++i)
        if (m_users.Userflag(i) & rights::Supervisor)
            ++n;
    return n;
}

void FrmUsermanager::setFrameEnabled(bool enabled)
{
    ui->FrameUserData->setEnabled(enabled);
}

void FrmUsermanager::lbUserList_Click()
{
    for (QLineEdit *box : {ui->tbUsername, ui->tbDesc, ui->tbPwd1, ui->tbPwd2})
        box->clear();
    for (QCheckBox *box : chkFlags)
        box->setChecked(false);
    setFrameEnabled(false);
    const QList<QListWidgetItem *> selected = ui->lbUserList->selectedItems();
    if (selected.isEmpty())
        return;
    SelectedUser = selected.first()->data(Qt::UserRole).toInt();
    ui->cmdEdit->setEnabled(true);
    ui->cmdDel->setEnabled(true);
    ui->tbUsername->setText(m_users.Username(SelectedUser));
    ui->tbDesc->setText(m_users.UserDesc(SelectedUser));
    const qint32 flags = m_users.Userflag(SelectedUser);
    for (int i = 0; i < int(chkFlags.size()); ++i)
        chkFlags[i]->setChecked((flags & (qint32(1) << i)) != 0);
    ui->chkFlags_0->setEnabled(true);
    chkFlags0_Click();
}

void FrmUsermanager::chkFlags0_Click()
{
    // A supervisor passes every test: his other boxes say nothing.
    const bool supervisor = ui->chkFlags_0->isChecked();
    for (int i = 1; i < int(chkFlags.size()); ++i)
        chkFlags[i]->setEnabled(!supervisor);
}

void FrmUsermanager::entryChanged()
{
    ui->cmdSave->setEnabled(
        !ui->tbUsername->text().isEmpty() && ui->tbPwd1->text() == ui->tbPwd2->text());
}

void FrmUsermanager::cmdEdit_Click()
{
    setFrameEnabled(true);
    ui->tbUsername->setEnabled(false);
    ui->tbDesc->setFocus();
}

void FrmUsermanager::cmdNeu_Click()
{
    const bool first = ui->lbUserList->count() == 0;
    if (first
        && MsgBox(LoadResText(3601) + u'\n' + LoadResText(3602),
               vbYesNo | vbQuestion | vbDefaultButton2)
            != vbYes)
        return;
    ui->lbUserList->clearSelection();
    ui->lbUserList->setCurrentItem(nullptr);
    lbUserList_Click();
    setFrameEnabled(true);
    ui->tbUsername->setEnabled(true);
    for (QCheckBox *box : chkFlags) {
        box->setChecked(false);
        box->setEnabled(true);
    }
    if (first) {
        // The first user is always a supervisor, so somebody can manage the users.
        ui->chkFlags_0->setChecked(true);
        ui->chkFlags_0->setEnabled(false);
    }
    chkFlags0_Click();
    ui->cmdSave->setEnabled(false);
    ui->tbUsername->setFocus();
    SelectedUser = 0;
}

void FrmUsermanager::cmdSave_Click()
{
    const bool isNew = SelectedUser == 0;
    if (!IsUsableName(ui->tbUsername->text())) {
        MsgBox(QStringLiteral("Der Benutzername darf nicht leer sein."), vbInformation);
        ui->tbUsername->setFocus();
        return;
    }
    // A longer description is not cut without a word: the user shortens it. One stored longer
    // (by an older version) stays as long as it is not edited.
    const QString desc = ui->tbDesc->text();
    if (desc.size() > kDescriptionLength && desc != m_users.UserDesc(SelectedUser)) {
        MsgBox(QStringLiteral("Die Beschreibung darf höchstens %1 Zeichen lang sein; sie hat %2 "
                              "Zeichen. Bitte kürzen.")
                   .arg(kDescriptionLength)
                   .arg(desc.size()),
            vbInformation);
        ui->tbDesc->setFocus();
        ui->tbDesc->setSelection(kDescriptionLength, int(desc.size()) - kDescriptionLength);
        return;
    }
    if (ui->lbUserList->count() == 0) {
        if (MsgBox(LoadResText(3603), vbOKCancel | vbExclamation) != vbOK)
            return;
        AppContext &ctx = appContext();
        if (!ctx.SaveUserRelevant) {
            ctx.SaveUserRelevant = true;
            SaveSetting(
                QString(), QStringLiteral("SaveUserRelevant"), QStringLiteral("TRUE"), true);
            // The per-user store may hold older values than the settings file did.
            options::ProgramSettingsStore store;
            options::StorePersonalSettings(store);
            options::SaveTextSnippets(ctx.FloskelText);
            MsgBox(LoadResText(3604), vbInformation);
            if (ctx.WindowsUserName.isEmpty())
                MsgBox(LoadResText(3605) + u'\n' + LoadResText(3606), vbInformation);
        }
    }
    qint32 flags = 0;
    for (int i = 0; i < int(chkFlags.size()); ++i)
        if (chkFlags[i]->isChecked())
            flags |= qint32(1) << i;
    if (!isNew && (m_users.Userflag(SelectedUser) & rights::Supervisor)
        && !(flags & rights::Supervisor) && supervisorCount() == 1) {
        // Without a supervisor nobody could manage the users again.
        MsgBox(QStringLiteral("Dies ist der letzte Systemverwalter. Das Recht "
                              "\"Systemverwalter\" kann ihm nicht entzogen werden"),
            vbInformation);
        return;
    }
    const WriteOutcome outcome(database::WorkDatabase());
    try {
        if (isNew) {
            const qint32 index = m_users.NewUser(ui->tbUsername->text());
            if (index == 0) {
                MsgBox(LoadResText(3607), vbInformation);
                ui->tbUsername->setFocus();
                return;
            }
            SelectedUser = index;
        }
        if (ui->tbUsername->isEnabled())
            m_users.setUsername(SelectedUser, ui->tbUsername->text());
        if (!ui->tbPwd1->text().isEmpty() || ui->tbUsername->isEnabled())
            m_users.setUserPassword(SelectedUser, ui->tbPwd1->text());
        m_users.setUserDesc(SelectedUser, ui->tbDesc->text());
        m_users.setUserflag(SelectedUser, flags);
    } catch (const std::exception &e) {
        reportFailure(QStringLiteral("Der Benutzer konnte nicht übernommen werden."), e, outcome,
            QStringLiteral("Ob der Benutzer übernommen wurde, ist nicht bekannt."));
        return;
    }
    if (isNew) {
        auto *item = new QListWidgetItem(entryText(SelectedUser), ui->lbUserList);
        item->setData(Qt::UserRole, SelectedUser);
        ui->lbUserList->setCurrentItem(item);
    } else if (QListWidgetItem *item = ui->lbUserList->currentItem()) {
        item->setText(entryText(SelectedUser));
        lbUserList_Click();
    }
    setFrameEnabled(false);
    ui->lbUserList->setFocus();
}

void FrmUsermanager::cmdDel_Click()
{
    QListWidgetItem *item = ui->lbUserList->currentItem();
    if (!item || !item->isSelected())
        return;
    const qint32 index = item->data(Qt::UserRole).toInt();
    if (index == m_users.CurrentIndex()) {
        MsgBox(QStringLiteral("Der angemeldete Benutzer kann seinen eigenen Eintrag nicht "
                              "löschen."),
            vbInformation);
        return;
    }
    if ((m_users.Userflag(index) & rights::Supervisor) && ui->lbUserList->count() > 1) {
        if (supervisorCount() == 1) {
            MsgBox(LoadResText(3599), vbInformation);
            return;
        }
        if (MsgBox(LoadResText(3600), vbYesNo | vbQuestion | vbDefaultButton2) != vbYes)
            return;
    }
    if (ui->lbUserList->count() == 1
        && MsgBox(
               QStringLiteral("Dies ist der einzige Benutzer. Ohne ihn wird künftig kein "
                              "Benutzer-Login mehr verlangt. Soll er wirklich gelöscht werden ?"),
               vbYesNo | vbQuestion | vbDefaultButton2)
            != vbYes)
        return;
    const WriteOutcome outcome(database::WorkDatabase());
    const qint32 countBefore = m_users.Count();
    try {
        m_users.DeleteUser(index);
    } catch (const std::exception &e) {
        reportFailure(QStringLiteral("Der Benutzer konnte nicht gelöscht werden."), e, outcome,
            QStringLiteral("Ob der Benutzer gelöscht wurde, ist nicht bekannt."));
        // Refused because it learnt that an earlier deletion is stored: that user goes.
        if (m_users.Count() != countBefore) {
            ui->lbUserList->clear();
            fillList();
            lbUserList_Click();
            ui->cmdEdit->setEnabled(false);
            ui->cmdDel->setEnabled(false);
        }
        return;
    }
    delete item;
    // The records behind the removed one moved down by one.
    for (int row = 0; row < ui->lbUserList->count(); ++row) {
        QListWidgetItem *other = ui->lbUserList->item(row);
        const qint32 n = other->data(Qt::UserRole).toInt();
        if (n > index)
            other->setData(Qt::UserRole, n - 1);
    }
    ui->lbUserList->clearSelection();
    ui->lbUserList->setCurrentItem(nullptr);
    lbUserList_Click();
    ui->cmdEdit->setEnabled(false);
    ui->cmdDel->setEnabled(false);
}

void FrmUsermanager::keyPressEvent(QKeyEvent *event)
{
    if (HelpKey(event, 535))
        return;
    QWidget::keyPressEvent(event);
}

void FrmUsermanager::closeEvent(QCloseEvent *event)
{
    const WriteOutcome outcome(database::WorkDatabase());
    try {
        m_users.Save();
    } catch (const std::exception &e) {
        reportFailure(QStringLiteral("Die Benutzerdaten konnten nicht gespeichert werden."), e,
            outcome, QStringLiteral("Ob die Benutzerdaten gespeichert wurden, ist nicht bekannt."));
    }
    QWidget::closeEvent(event);
    if (onClosed)
        onClosed();
}

} // namespace users::ui
