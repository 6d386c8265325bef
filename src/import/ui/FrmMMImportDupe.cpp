#include "import/ui/FrmMMImportDupe.h"

#include "common/OutsidePrograms.h"
#include "common/UserRights.h"
#include "common/ui/TranslateForm.h"
#include "common/ui/WindowHelpers.h"
#include "ui_FrmMMImportDupe.h"

#include <QKeyEvent>
#include <QLayout>
#include <QStyle>

#include <algorithm>

namespace import::ui {

namespace {
const QString kPlacementKey = QStringLiteral("MMDupeDialog");
constexpr qint32 kHelpTopic = 503;
} // namespace

FrmMMImportDupe::FrmMMImportDupe(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<::Ui::FrmMMImportDupe>())
{
    ui->setupUi(this);
    TranslateForm(this);
    QFont bold = ui->lblTitle_0->font();
    bold.setBold(true);
    ui->lblTitle_0->setFont(bold);
    ui->lblTitle_1->setFont(bold);
    ui->lblTip->setFont(bold);
    const int icon = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    ui->ImgInfo->setPixmap(
        style()->standardIcon(QStyle::SP_MessageBoxInformation, nullptr, this).pixmap(icon, icon));
    connect(ui->cmdIgnore, &QPushButton::clicked, this, &FrmMMImportDupe::cmdIgnore_Click);
    connect(ui->cmdReplace, &QPushButton::clicked, this, &FrmMMImportDupe::cmdReplace_Click);
    // Replacing the stored recipe changes it.
    ui->cmdReplace->setEnabled(hasRight(rights::ChangeRecipes));
    connect(ui->cmdDupeBook, &QPushButton::clicked, this, &FrmMMImportDupe::cmdDupeBook_Click);
    connect(
        ui->cmdImportieren, &QPushButton::clicked, this, &FrmMMImportDupe::cmdImportieren_Click);
    connect(ui->cmdAbort, &QPushButton::clicked, this, &FrmMMImportDupe::cmdAbort_Click);
    CenterForm(this);
    QString key = kPlacementKey;
    RestoreFormPosition(this, key);
}

FrmMMImportDupe::~FrmMMImportDupe() = default;

DuplicateReply FrmMMImportDupe::Ask(const DuplicateQuestion &q)
{
    ui->lblTip->clear();
    ui->lblTitle_0->setText(q.NewTitle);
    ui->lblTitle_1->setText(q.KnownTitle);
    ui->lblFingerprint_0->setText(q.NewFingerprintText);
    ui->lblFingerprint_1->setText(q.KnownFingerprintText);
    ui->lblTip->setText(q.Tip);
    fitToTexts();
    m_answered = false;
    exec();
    if (!m_answered)
        return DuplicateReply {kDupeIgnore, false};
    return DuplicateReply {DupeAnswer, ui->chkNeverAgain->isChecked()};
}

void FrmMMImportDupe::fitToTexts()
{
    // Word-wrapped labels give the window no minimum height, and it comes back at its saved
    // size (half as large when it was placed at a smaller scale factor): without growing it,
    // the known recipe's cookbooks would be cut off.
    QLayout *box = layout();
    if (!box)
        return;
    box->activate();
    const int width = std::max(this->width(), box->totalMinimumSize().width());
    const int height = std::max(this->height(), box->totalHeightForWidth(width));
    if (width != this->width() || height != this->height()) {
        resize(width, height);
        FitToScreen(this);
    }
}

void FrmMMImportDupe::answer(qint32 value)
{
    DupeAnswer = value;
    m_answered = true;
    accept();
}

void FrmMMImportDupe::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Form_Activate();
}

void FrmMMImportDupe::Form_Activate()
{
    // The focus starts on the button answered last.
    switch (DupeAnswer) {
    case kDupeIgnore:
        ui->cmdIgnore->setFocus();
        break;
    case kDupeReplace:
        ui->cmdReplace->setFocus();
        break;
    case kDupeIntoDuplicatesBook:
        ui->cmdDupeBook->setFocus();
        break;
    case kDupeImport:
        ui->cmdImportieren->setFocus();
        break;
    default:
        break;
    }
}

void FrmMMImportDupe::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1 && !(event->modifiers() & Qt::ShiftModifier)) {
        ShowHelpTopic(kHelpTopic);
        return;
    }
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cmdAbort_Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void FrmMMImportDupe::done(int result)
{
    QString key = kPlacementKey;
    SaveFormPosition(this, key);
    QDialog::done(result);
}

} // namespace import::ui
