#include "nutrition/ui/FrmNaehrNew.h"

#include "categories/CategoryDb.h"
#include "common/ErrorHandler.h"
#include "common/ResText.h"
#include "common/ui/TranslateForm.h"
#include "nutrition/FoodCode.h"
#include "nutrition/FoodSearch.h"
#include "platform/interaction/Interaction.h"
#include "ui_FrmNaehrNew.h"

#include <QEvent>

using namespace interaction;

namespace nutrition::ui {

FrmNaehrNew::FrmNaehrNew(QWidget *parent, dao::Database *db)
    : QDialog(parent)
    , ui(std::make_unique<::Ui::FrmNaehrNew>())
    , m_db(db)
{
    ui->setupUi(this);
    TranslateForm(this);
    ui->tbBLS->installEventFilter(this);
    connect(ui->tbBLS, &QLineEdit::textEdited, this, [this] { tbBLS_Change(); });
    connect(ui->cmdOK, &QPushButton::clicked, this, &FrmNaehrNew::cmdOK_Click);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &FrmNaehrNew::cmdCancel_Click);
}

FrmNaehrNew::~FrmNaehrNew() = default;

void FrmNaehrNew::SetTemplate(const QString &level, const QString &name, const QString &code)
{
    ui->lblEbene->setText(level);
    ui->lblVorlage->setText(name);
    ui->tbBLS->setText(code);
    ui->tbBLS->setProperty("tag", code);
}

QString FrmNaehrNew::Code() const
{
    return ui->tbBLS->text();
}

QString FrmNaehrNew::Name() const
{
    return ui->tbBezeichnung->text();
}

bool FrmNaehrNew::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->tbBLS && event->type() == QEvent::FocusOut)
        tbBLS_LostFocus();
    return QDialog::eventFilter(watched, event);
}

void FrmNaehrNew::tbBLS_Change()
{
    ui->lblBLSInfo->clear();
}

void FrmNaehrNew::tbBLS_LostFocus()
{
    const QString upper = ui->tbBLS->text().toUpper();
    if (upper != ui->tbBLS->text())
        ui->tbBLS->setText(upper);
    ui->lblBLSInfo->setText(DescribeBLSCode(upper));
}

void FrmNaehrNew::cmdCancel_Click()
{
    reject();
}

void FrmNaehrNew::reject()
{
    ui->tbBLS->clear();
    QDialog::reject();
}

void FrmNaehrNew::acceptIfNamed()
{
    if (ui->tbBezeichnung->text().isEmpty()) {
        MsgBox(LoadResText(3916));
        ui->tbBezeichnung->setFocus();
        return;
    }
    accept();
}

void FrmNaehrNew::cmdOK_Click()
{
    // Enter presses this button while the code box still has the focus: capitals first.
    tbBLS_LostFocus();
    FoodCodeCheck check;
    try {
        check = CheckNewFoodCode(categories::DatabaseOrWork(m_db),
            ui->tbBLS->property("tag").toString(), ui->tbBLS->text());
    } catch (const std::exception &e) {
        HandleError(e, false, QStringLiteral("FrmNaehrNew.cmdOK_Click"));
        return;
    }
    if (check.rule == 0) {
        acceptIfNamed();
        return;
    }
    if (check.code != ui->tbBLS->text())
        ui->tbBLS->setText(check.code);
    if (check.selectionStart >= 0)
        ui->tbBLS->setSelection(check.selectionStart, check.selectionLength);
    ui->tbBLS->setFocus();
    const QString text = LoadResText(3917) + u'\n' + check.problem;
    // A code of the wrong length or one in use cannot be kept: the code is the key of the
    // food's nutrient values and a fixed-width part of tree keys and grape shares.
    if (check.hard()) {
        MsgBox(text, vbOKOnly | vbExclamation);
        return;
    }
    if (MsgBox(text, vbOKCancel | vbExclamation | vbDefaultButton2) == vbOK)
        acceptIfNamed();
}

} // namespace nutrition::ui
