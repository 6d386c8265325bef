/*
 * Shows the paragraph measures of a text box's selection and writes each one back when its field
 * loses the focus. setRTFControl has to run first: it wraps the box and fills the fields, and
 * before that the handlers return without doing anything. After it, the event filter leads a
 * FocusOut of a watched field to boxLeft, which writes through the wrapper and reads the outcome
 * back for display. m_filling is set during the filling, so that showing the bullet state does not
 * write it.
 */
#include "editor/ui/FrmEditorAbsatz.h"

#include "common/ui/RichTextHelpers.h"
#include "common/ui/TranslateForm.h"
#include "ui_FrmEditorAbsatz.h"

#include <QKeyEvent>
#include <QTextEdit>

using editor::ui::BulletState;
using editor::ui::CentimetreTextToTwips;
using editor::ui::TwipsToCentimetreText;

FrmEditorAbsatz::FrmEditorAbsatz(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::FrmEditorAbsatz>())
{
    ui->setupUi(this);
    TranslateForm(this);
    for (QLineEdit *box : {ui->tbHaengingIndent, ui->tbIndent, ui->tbRightIndent,
             ui->tbBulletIndent, ui->tbRightMargin, ui->tbTabCount, ui->tbTabValue})
        box->installEventFilter(this);
    connect(ui->chkBulleted, &QCheckBox::clicked, this, &FrmEditorAbsatz::chkBulleted_Click);
    connect(ui->lbTabs, &QListWidget::itemClicked, this, &FrmEditorAbsatz::lbTabs_Click);
    connect(ui->cmdFont, &QPushButton::clicked, this, &FrmEditorAbsatz::cmdFont_Click);
    connect(ui->cmdExit, &QPushButton::clicked, this, &QDialog::accept);
}

FrmEditorAbsatz::~FrmEditorAbsatz() = default;

void FrmEditorAbsatz::setRTFControl(QTextEdit *box)
{
    m_box.emplace(box);
    m_filling = true;
    ui->tbHaengingIndent->setText(TwipsToCentimetreText(m_box->SelHangingIndent()));
    ui->tbIndent->setText(TwipsToCentimetreText(m_box->SelIndent()));
    ui->tbRightIndent->setText(TwipsToCentimetreText(m_box->SelRightIndent()));
    ui->chkBulleted->setChecked(m_box->SelBullet() == BulletState::On);
    // setChecked does not emit clicked, so the handler is called by hand to fill the bullet
    // indent. With m_filling set it only reads; otherwise a mixed selection, shown here as
    // unticked, would be written as one without bullets.
    chkBulleted_Click();
    ui->tbRightMargin->setText(TwipsToCentimetreText(m_box->RightMargin()));
    ui->tbTabCount->setText(QString::number(m_box->SelTabCount()));
    // Takes the count from tbTabCount, so that field must be filled before.
    fillTabs();
    ui->cmdFont->setEnabled(!m_box->SelText().isEmpty());
    const bool locked = box->isReadOnly();
    for (QWidget *w : {static_cast<QWidget *>(ui->FrameIndent),
             static_cast<QWidget *>(ui->chkBulleted), static_cast<QWidget *>(ui->FrameBullets),
             static_cast<QWidget *>(ui->FrameMargins), static_cast<QWidget *>(ui->FrameTabs)})
        w->setEnabled(w->isEnabled() && !locked);
    m_filling = false;
}

// The layout is fixed because lbTabs_Click cuts the entry apart by position: tab 3 gives "03", a
// tab character at position 2 and the measure from position 3 on.
QString FrmEditorAbsatz::tabEntry(int index) const
{
    return QStringLiteral("%1\t%2")
        .arg(index, 2, 10, QLatin1Char('0'))
        .arg(TwipsToCentimetreText(m_box->SelTabs(index)));
}

void FrmEditorAbsatz::fillTabs()
{
    ui->lbTabs->clear();
    const int count = ui->tbTabCount->text().toInt();
    // The lower of the two counts ends the loop: 5 in the field and 3 in the text give the entries
    // 0 to 2.
    for (int i = 0; i < count && i < m_box->SelTabCount(); ++i) {
        auto *item = new QListWidgetItem(tabEntry(i), ui->lbTabs);
        item->setData(Qt::UserRole, i);
    }
}

void FrmEditorAbsatz::chkBulleted_Click()
{
    if (!m_box)
        return;
    if (!m_filling)
        m_box->setSelBullet(ui->chkBulleted->isChecked());
    // A mixed selection has no single bullet indent: its field is locked and keeps the text it
    // had.
    const bool mixed = m_box->SelBullet() == BulletState::Mixed;
    ui->tbBulletIndent->setEnabled(!mixed);
    if (!mixed)
        ui->tbBulletIndent->setText(TwipsToCentimetreText(m_box->BulletIndent()));
}

void FrmEditorAbsatz::lbTabs_Click()
{
    const QListWidgetItem *item = ui->lbTabs->currentItem();
    if (!item)
        return;
    const QString text = item->text();
    // The label holds the tab's index, "03" becoming 3; boxLeft reads it from there to know which
    // tab a new value belongs to.
    ui->lblTabNum->setText(QString::number(text.left(2).toInt()));
    QString value = text.mid(3);
    value.chop(3); // " cm"
    ui->tbTabValue->setText(value);
}

void FrmEditorAbsatz::cmdFont_Click()
{
    if (m_box)
        RTFChooseFont(m_box->box());
}

void FrmEditorAbsatz::boxLeft(QLineEdit *box)
{
    if (!m_box)
        return;
    // A plain number, so it is handled before the conversion from centimetres. A text that is no
    // number counts as 0.
    if (box == ui->tbTabCount) {
        m_box->setSelTabCount(box->text().toInt());
        box->setText(QString::number(m_box->SelTabCount()));
        fillTabs();
        return;
    }
    bool ok = false;
    const qint32 twips = CentimetreTextToTwips(box->text(), &ok);
    if (box == ui->tbTabValue) {
        const int n = ui->lblTabNum->text().toInt();
        // The list entry is made again only after the text took the value, and from the text's own
        // tab, so it shows the stored measure and not the typed one.
        if (ok && m_box->setSelTabs(n, twips) && n < ui->lbTabs->count())
            ui->lbTabs->item(n)->setText(tabEntry(n));
        return;
    }
    // A text without a number, or a negative measure the text cannot take, is not written:
    // the box shows the value the text has again.
    if (box == ui->tbHaengingIndent) {
        // Unlike the indents below, the hanging indent may be negative.
        if (ok)
            m_box->setSelHangingIndent(twips);
        box->setText(TwipsToCentimetreText(m_box->SelHangingIndent()));
    } else if (box == ui->tbIndent) {
        if (ok && twips >= 0)
            m_box->setSelIndent(twips);
        box->setText(TwipsToCentimetreText(m_box->SelIndent()));
    } else if (box == ui->tbRightIndent) {
        if (ok && twips >= 0)
            m_box->setSelRightIndent(twips);
        box->setText(TwipsToCentimetreText(m_box->SelRightIndent()));
    } else if (box == ui->tbBulletIndent) {
        if (ok && twips >= 0)
            m_box->setBulletIndent(twips);
        box->setText(TwipsToCentimetreText(m_box->BulletIndent()));
    } else if (box == ui->tbRightMargin) {
        // A right margin of 0 is refused too, while the indents accept 0.
        if (ok && twips > 0)
            m_box->setRightMargin(twips);
        box->setText(TwipsToCentimetreText(m_box->RightMargin()));
    }
}

bool FrmEditorAbsatz::eventFilter(QObject *watched, QEvent *event)
{
    auto *box = qobject_cast<QLineEdit *>(watched);
    // The event is not consumed here: the field still needs its own FocusOut.
    if (box && event->type() == QEvent::FocusOut)
        boxLeft(box);
    if (box == ui->tbTabCount && event->type() == QEvent::KeyPress) {
        // Only digits, control keys and the blank are typed into the count.
        const QString text = static_cast<QKeyEvent *>(event)->text();
        // An "a" (97) is swallowed, a "7" passes, and so does Backspace, whose code 8 is below the
        // blank.
        if (text.size() == 1) {
            const char16_t c = text[0].unicode();
            if (c > 32 && c < 256 && !(c >= u'0' && c <= u'9'))
                return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
