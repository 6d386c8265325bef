/*
 * Shows the properties and version history of the work database and lets the user edit its
 * description. Form_Load fills the window once, tbComment_Change then tracks edits and the free
 * space, and cmdOK_Click writes the text back only if it was changed and is not locked. Without a
 * work database the fields are not filled and nothing is saved.
 */
#include "database/ui/FrmDBEigenschaften.h"

#include "common/ResText.h"
#include "common/ui/TranslateForm.h"
#include "common/ui/WindowHelpers.h"
#include "database/DatabaseOwnerInfo.h"
#include "database/WorkDatabase.h"
#include "platform/dao/DaoError.h"
#include "platform/interaction/Interaction.h"
#include "ui_FrmDBEigenschaften.h"

#include <QTreeWidgetItem>

namespace database::ui {

namespace {

const QString kPlacementKey = QStringLiteral("DBProperty");

// The stored reasons of the history are the program's own English words: shown in German.
QString historyActionText(const QString &stored)
{
    if (stored == QLatin1String("DB Created"))
        return QStringLiteral("Datenbank erstellt");
    // Keeps the version that follows the prefix: "Migration from 4.2" becomes "Umstellung von
    // Version 4.2". A text that matches neither form is shown as stored.
    if (const QLatin1String migration("Migration from "); stored.startsWith(migration))
        return QStringLiteral("Umstellung von Version ") + stored.mid(migration.size());
    return stored;
}

} // namespace

FrmDBEigenschaften::FrmDBEigenschaften(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<::Ui::FrmDBEigenschaften>())
{
    ui->setupUi(this);
    connect(ui->tbComment, &QLineEdit::textChanged, this, &FrmDBEigenschaften::tbComment_Change);
    connect(ui->cmdOK, &QPushButton::clicked, this, &FrmDBEigenschaften::cmdOK_Click);
    Form_Load();
}

FrmDBEigenschaften::~FrmDBEigenschaften() = default;

void FrmDBEigenschaften::Form_Load()
{
    QString key = kPlacementKey;
    RestoreFormPosition(this, key);
    TranslateForm(this);
    dao::Database *db = WorkDatabase();
    if (!db)
        return;
    // Set before the text, since the change handler computes the free characters from this limit.
    ui->tbComment->setMaxLength(DescriptionMaxLength(*db));
    const DatabaseOwnerInfo info = ReadDatabaseProperties(*db);
    ui->lblCreated->setText(info.created);
    ui->lblOwner->setText(info.creator);
    ui->tbComment->setText(info.description);
    ui->tbComment->setReadOnly(info.locked);
    ui->lblLexData->setText(info.statistics);
    ui->lblFilename->setText(info.path);
    ui->lblDBTyp->setText(info.typeText);

    // Every version row, newest first.
    for (const VersionHistoryEntry &entry : ReadVersionHistory(*db))
        new QTreeWidgetItem(
            ui->lbHistory, {entry.date, entry.version, historyActionText(entry.description)});
    AutoSizeListViewColumns(this, ui->lbHistory, false, false);
    // Filling the text above runs tbComment_Change; without this reset, OK would write back a
    // description nobody edited.
    m_changed = false;
}

void FrmDBEigenschaften::tbComment_Change()
{
    m_changed = true;
    // With a limit of 255 and 55 characters typed, 200 are shown as free.
    ui->lblccount->setText(QStringLiteral("noch %1 Zeichen frei")
                               .arg(ui->tbComment->maxLength() - ui->tbComment->text().size()));
}

void FrmDBEigenschaften::cmdOK_Click()
{
    dao::Database *db = WorkDatabase();
    if (m_changed && db && !ui->tbComment->isReadOnly()) {
        try {
            SaveDatabaseDescription(*db, ui->tbComment->text());
        } catch (const dao::Error &e) {
            interaction::MsgBox(OpeningErrorText(e.number(), e.description()),
                interaction::vbOKOnly | interaction::vbCritical);
        }
    }
    // The dialog closes after a failed save too, once the message is confirmed.
    accept();
}

// Accepting, cancelling and closing the window all pass through done, so the position is saved in
// each case.
void FrmDBEigenschaften::done(int result)
{
    QString key = kPlacementKey;
    SaveFormPosition(this, key);
    QDialog::done(result);
}

} // namespace database::ui
