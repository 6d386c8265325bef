#include "database/ui/FrmDBEigenschaften.h"

#include "common/ResText.h"
#include "common/ui/TranslateForm.h"
#include "common/ui/WindowHelpers.h"
#include "database/DatabaseOwnerInfo.h"
#include "database/WorkDatabase.h"
#include "platform/dao/Database.h"
#include "platform/interaction/Interaction.h"
#include "ui_FrmDBEigenschaften.h"

#include <QLocale>

namespace database::ui {

namespace {

const QString kPlacementKey = QStringLiteral("DBProperty");

int descriptionSize(dao::Database &db)
{
    try {
        dao::TableDefs tables = db.TableDefs();
        if (dao::TableDef *table = tables.find(QStringLiteral("T_LICENSE")))
            if (dao::Field *field = table->Fields().find(QStringLiteral("Description")))
                if (field->Size() > 0)
                    return field->Size();
    } catch (const dao::Error &) {
    }
    return 255;
}

QString versionText(const QVariant &major, const QVariant &minor, const QVariant &build)
{
    return major.toString() + u'.' + (QStringLiteral("00") + minor.toString()).right(2)
        + QStringLiteral(" Build ") + build.toString();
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
    ui->tbComment->setMaxLength(descriptionSize(*db));
    DatabaseOwnerInfo info;
    try {
        info = GetDatabaseOwnerInfo(db);
    } catch (const dao::Error &) {
        // No origin table: shown like a database without an origin record.
        info.description = LoadResText(4357);
        info.path = dbGlobals().WorkDatabasePath;
        info.typeText = dbGlobals().DatabaseTypeText;
    }
    ui->lblCreated->setText(info.created);
    ui->lblOwner->setText(info.creator);
    ui->tbComment->setText(info.description);
    ui->tbComment->setReadOnly(info.locked);
    ui->lblLexData->setText(info.statistics);
    ui->lblFilename->setText(info.path);
    ui->lblDBTyp->setText(info.typeText);

    // Every version row, newest first.
    try {
        auto rs = db->OpenRecordset(QStringLiteral("SELECT * FROM T_VERSION ORDER BY [Date] Desc"),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        for (; !rs->EOF(); rs->MoveNext()) {
            auto *row = new QTreeWidgetItem(ui->lbHistory);
            const QVariant date = rs->Fields(QStringLiteral("Date")).Value();
            row->setText(0,
                date.typeId() == QMetaType::QDateTime
                    ? QLocale().toString(date.toDateTime(), QLocale::ShortFormat)
                    : date.toString());
            row->setText(1,
                versionText(rs->Fields(QStringLiteral("Major")).Value(),
                    rs->Fields(QStringLiteral("Minor")).Value(),
                    rs->Fields(QStringLiteral("Build")).Value()));
            row->setText(2, rs->Fields(QStringLiteral("Desc")).Value().toString());
        }
        rs->Close();
    } catch (const dao::Error &) {
        // No version table: an empty history.
    }
    AutoSizeListViewColumns(this, ui->lbHistory, false, false);
    m_changed = false;
}

void FrmDBEigenschaften::tbComment_Change()
{
    m_changed = true;
    ui->lblccount->setText(
        QString::number(ui->tbComment->maxLength() - ui->tbComment->text().size()));
}

void FrmDBEigenschaften::cmdOK_Click()
{
    dao::Database *db = WorkDatabase();
    if (m_changed && db && !ui->tbComment->isReadOnly()) {
        try {
            auto rs = db->OpenRecordset(QStringLiteral("SELECT * FROM T_LICENSE"));
            if (!rs->EOF()) {
                rs->Edit();
                rs->Fields(QStringLiteral("Description")).setValue(ui->tbComment->text());
                rs->Update();
            }
            rs->Close();
        } catch (const dao::Error &e) {
            interaction::MsgBox(OpeningErrorText(e.number(), e.description()),
                interaction::vbOKOnly | interaction::vbCritical);
        }
    }
    accept();
}

void FrmDBEigenschaften::done(int result)
{
    QString key = kPlacementKey;
    SaveFormPosition(this, key);
    QDialog::done(result);
}

} // namespace database::ui
