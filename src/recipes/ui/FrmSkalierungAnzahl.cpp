#include "recipes/ui/FrmSkalierungAnzahl.h"

#include "common/ResText.h"
#include "common/TextHelpers.h"
#include "common/ui/TranslateForm.h"
#include "platform/interaction/Interaction.h"
#include "recipes/ClRecipe.h"
#include "ui_FrmSkalierungAnzahl.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QTimer>
#include <cmath>

using namespace interaction;

FrmSkalierungAnzahl::FrmSkalierungAnzahl(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::FrmSkalierungAnzahl>())
{
    ui->setupUi(this);
    TranslateForm(this);
    m_decimals = false;
    connect(ui->cmdOK, &QPushButton::clicked, this, &FrmSkalierungAnzahl::cmdOK_Click);
    connect(ui->cmdExit, &QPushButton::clicked, this, &FrmSkalierungAnzahl::cmdExit_Click);
    ui->tbMenge->installEventFilter(this);
}

FrmSkalierungAnzahl::~FrmSkalierungAnzahl()
{
    if (m_cursorOverridden)
        QGuiApplication::restoreOverrideCursor();
}

void FrmSkalierungAnzahl::SetRecipeID(ClRecipe &recipe)
{
    if (QGuiApplication::overrideCursor() && !m_cursorOverridden) {
        QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
        m_cursorOverridden = true;
    }
    m_recipe = &recipe;
    m_unitText = recipe.YieldUnitText();
    m_amount = Currency(recipe.Yield());
    ui->tbMenge->setText(m_amount.toString());
    ui->lblOriginal->setText(ui->tbMenge->text() + u' ' + m_unitText);
    ui->lblEinheit->setText(m_unitText);
    ui->lblTitle->setText(recipe.Title());
}

void FrmSkalierungAnzahl::cmdOK_Click()
{
    QString typed = ui->tbMenge->text();
    // Where decimals are allowed, "2,5" is two and a half, not two.
    if (m_decimals)
        typed.replace(u',', u'.');
    const double value = Val(typed);
    if (!(value > 0)) {
        ui->tbMenge->setFocus();
        MsgBox(LoadResText(3306), vbCritical);
        return;
    }
    Cancelled = false;
    m_amount = Currency::fromDouble(value);
    if (!m_amount.isWhole() && !m_decimals) {
        Cancelled = true;
        MsgBox(LoadResText(3307), vbInformation);
        return;
    }
    bool scale = true;
    if (ui->chkTemporaer->isEnabled() && !ui->chkTemporaer->isChecked())
        scale = MsgBox(LoadResText(3308), vbYesNo | vbQuestion | vbDefaultButton2) == vbYes;
    m_scaled = false;
    if (scale && m_recipe) {
        const qint32 newYield = qint32(std::nearbyint(m_amount.toDouble()));
        const qint32 oldYield = m_recipe->Yield();
        m_recipe->ScaleRecipe(newYield);
        m_scaled = m_recipe->Yield() != oldYield;
    }
    leave();
    accept();
}

void FrmSkalierungAnzahl::cmdExit_Click()
{
    Cancelled = true;
    leave();
    QDialog::reject();
}

void FrmSkalierungAnzahl::leave()
{
    if (m_cursorOverridden) {
        QGuiApplication::restoreOverrideCursor();
        m_cursorOverridden = false;
    }
    m_leaving = true;
    hide();
    DoEvents();
}

void FrmSkalierungAnzahl::reject()
{
    cmdExit_Click(); // Escape is Abbruch
}

void FrmSkalierungAnzahl::closeEvent(QCloseEvent *event)
{
    // The window is left through OK or Abbruch only.
    if (!m_leaving && event->spontaneous()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

bool FrmSkalierungAnzahl::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->tbMenge && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, ui->tbMenge, [edit = ui->tbMenge] { edit->selectAll(); });
    return QDialog::eventFilter(watched, event);
}
