#include "database/ui/FrmDBUpgrade.h"

#include "common/AppContext.h"
#include "common/ui/TranslateForm.h"
#include "database/SchemaVersion.h"
#include "database/UpgradeHooks.h"
#include "platform/interaction/Interaction.h"

#include "ui_FrmDBUpgrade.h"

namespace database::ui {

using namespace interaction;

FrmDBUpgrade::FrmDBUpgrade(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<::Ui::FrmDBUpgrade>())
{
    ui->setupUi(this);
    TranslateForm(this);
    connect(ui->chkBackup, &QCheckBox::clicked, this, [this] { chkBackup_Click(); });
    connect(ui->chkOptimise, &QCheckBox::clicked, this, [this] { chkOptimise_Click(); });
    connect(ui->cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(ui->cmdIgnore, &QPushButton::clicked, this, [this] { cmdIgnore_Click(); });
    connect(ui->cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

FrmDBUpgrade::~FrmDBUpgrade() = default;

QString FrmDBUpgrade::ViewVersion(const QString &version)
{
    return database::ViewVersion(version);
}

static void setBold(QWidget *w, bool bold)
{
    QFont f = w->font();
    f.setBold(bold);
    w->setFont(f);
}

void FrmDBUpgrade::Prepare(const QString &DBVersion, bool OptimiseFlag, bool isDatabaseFile)
{
    m_isDatabaseFile = isDatabaseFile;
    const QString db = ViewVersion(DBVersion).trimmed();
    const QString prog = ViewVersion(ProgramVersionText()).trimmed();
    ui->lblDBVersion->setText(db);
    ui->lblProgVersion->setText(prog);
    if (db.left(3) != prog.left(3)) {
        ui->chkBackup->setChecked(true);
        setBold(ui->chkBackup, true);
    }
    if (db.left(7) != prog.left(7))
        setBold(ui->chkBackup, true);
    if (!isDatabaseFile) {
        for (QCheckBox *box : {ui->chkBackup, ui->chkOptimise}) {
            box->setChecked(false);
            setBold(box, false);
            box->setEnabled(false);
        }
    } else {
        ui->chkOptimise->setChecked(OptimiseFlag);
    }
    m_answer = AnswerUpdate;
}

qint32 FrmDBUpgrade::UpdateQuestion(
    const QString &DBVersion, bool OptimiseFlag, bool isDatabaseFile)
{
    Prepare(DBVersion, OptimiseFlag, isDatabaseFile);
    // Above the splash window, which stays on top during start-up.
    setWindowFlag(Qt::WindowStaysOnTopHint, appContext().SplashLoaded);
    exec();
    return m_answer;
}

bool FrmDBUpgrade::backupChecked() const
{
    return ui->chkBackup->isChecked();
}

bool FrmDBUpgrade::optimiseChecked() const
{
    return ui->chkOptimise->isChecked();
}

void FrmDBUpgrade::chkBackup_Click()
{
    if (!ui->chkBackup->isChecked())
        ui->chkOptimise->setChecked(false);
}

void FrmDBUpgrade::chkOptimise_Click()
{
    if (ui->chkOptimise->isChecked())
        ui->chkBackup->setChecked(true);
}

void FrmDBUpgrade::cmdOK_Click()
{
    if (!m_isDatabaseFile) {
        const QString text
            = QStringLiteral(
                  "Warnung: Upgrade von Datenbanken auf einem Datenbankserver (ODBC) kann mit "
                  "diesem "
                  "Programmstand leider aktuell nicht sichergestellt werden! Es kann ausserdem "
                  "kein "
                  "Backup der Datenbank angefertig werden, dies muss vorher manuell mit der "
                  "Datenbankserversoftware durchgeführt werden.")
            + QLatin1Char('\n')
            + QStringLiteral("Es wird empfohlen, den Tellaron Support vor der Durchführung zu "
                             "befragen.")
            + QStringLiteral("\n\n") + QStringLiteral("Wirklich fortfahren?");
        if (MsgBox(text, vbYesNo | vbDefaultButton2 | vbCritical,
                QStringLiteral("ODBC Datenbank-Upgrade"))
            != vbYes)
            return;
        ui->chkBackup->setChecked(false);
    }
    m_answer = AnswerUpdate;
    done(QDialog::Accepted);
}

void FrmDBUpgrade::cmdIgnore_Click()
{
    if (MsgBox(QStringLiteral("Sicher? Die Funktionsfähigkeit dieser Datenbank mit dem aktuellen "
                              "Programm kann nicht sichergestellt werden und es kann zu "
                              "unvorhersehbaren Effekten kommen!"),
            vbYesNo | vbDefaultButton2 | vbQuestion)
        != vbYes)
        return;
    m_answer = AnswerIgnore;
    done(QDialog::Accepted);
}

void FrmDBUpgrade::cmdCancel_Click()
{
    m_answer = AnswerCancel;
    done(QDialog::Rejected);
}

void FrmDBUpgrade::reject()
{
    cmdCancel_Click();
}

void InstallUpgradeWindow()
{
    upgradeHooks().updateQuestion = [](const UpgradeQuestion &q) {
        FrmDBUpgrade window;
        UpgradeAnswer a;
        a.answer = window.UpdateQuestion(q.databaseVersion, q.optimiseFlag, q.isDatabaseFile);
        a.backup = window.backupChecked();
        a.optimise = window.optimiseChecked();
        return a;
    };
}

} // namespace database::ui
