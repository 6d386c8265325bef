#include "categories/ui/FrmCatSelect.h"

#include "categories/CategoryAdmin.h"
#include "common/ui/TranslateForm.h"
#include "common/ui/WindowHelpers.h"
#include "ui_FrmCatSelect.h"

#include <QApplication>
#include <QKeyEvent>

namespace categories::ui {

FrmCatSelect::FrmCatSelect(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<::Ui::FrmCatSelect>())
{
    ui->setupUi(this);
    TranslateForm(this);
    ui->lbKategorie->installEventFilter(this);
    connect(
        ui->lbKategorie, &QListWidget::currentRowChanged, this, &FrmCatSelect::lbKategorie_Click);
    connect(ui->lbKategorie, &QListWidget::itemDoubleClicked, this, [this] {
        if (ui->cmdOK->isEnabled())
            cmdOK_Click();
    });
    connect(ui->cmdOK, &QPushButton::clicked, this, &FrmCatSelect::cmdOK_Click);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &FrmCatSelect::cmdCancel_Click);
}

FrmCatSelect::~FrmCatSelect() = default;

void FrmCatSelect::AddEntry(const QString &text, qint32 id)
{
    auto *item = new QListWidgetItem(text);
    item->setData(Qt::UserRole, id);
    ui->lbKategorie->addItem(item);
}

void FrmCatSelect::lbKategorie_Click()
{
    m_buffer.clear();
    if (ui->lbKategorie->currentRow() >= 0) {
        ui->cmdOK->setEnabled(true);
        ui->cmdOK->setDefault(true);
    }
}

void FrmCatSelect::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Form_Activate();
}

void FrmCatSelect::Form_Activate()
{
    QListWidget *list = ui->lbKategorie;
    if (list->currentRow() < 0 && list->count() > 0)
        list->setCurrentRow(0);
    if (!PresetText.isEmpty()) {
        QStringList entries;
        for (int i = 0; i < list->count(); ++i)
            entries << list->item(i)->text();
        const int hit = PresetMatch(entries, PresetText);
        if (hit >= 0)
            list->setCurrentRow(hit);
    }
    list->setFocus();
}

bool FrmCatSelect::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != ui->lbKategorie || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        if (ui->cmdOK->isEnabled())
            cmdOK_Click();
        return true;
    }
    const QString text = key->text();
    if (text.isEmpty())
        return false; // arrows and the like move the selection as usual
    if (text.at(0).unicode() < 32) {
        m_buffer.clear();
        return true;
    }
    QListWidget *list = ui->lbKategorie;
    m_buffer = (m_buffer + text).toUpper();
    if (list->count() == 0)
        return true;
    if (list->currentRow() < 0)
        list->setCurrentRow(0);
    QStringList entries;
    for (int i = 0; i < list->count(); ++i)
        entries << list->item(i)->text();
    bool beep = false;
    const QString buffer = m_buffer;
    const int hit = TypeAheadNext(entries, list->currentRow(), buffer, &beep);
    m_buffer.clear();
    if (hit >= 0)
        list->setCurrentRow(hit);
    else if (beep)
        QApplication::beep();
    return true;
}

void FrmCatSelect::ScaleForm()
{
    QListWidget *list = ui->lbKategorie;
    if (list->count() > 0) {
        const QFontMetrics metrics(list->font());
        int needed = list->width();
        for (int i = 0; i < list->count(); ++i)
            needed = std::max(needed,
                metrics.horizontalAdvance(list->item(i)->text()) + 2 * list->frameWidth() + 8);
        if (list->width() < needed) {
            needed = std::min(needed, TwipsToPixels(10000));
            list->setMinimumWidth(needed);
            adjustSize();
        }
    }
}

void FrmCatSelect::cmdOK_Click()
{
    PresetText.clear();
    ui->lbKategorie->setFocus();
    const QListWidgetItem *item = ui->lbKategorie->currentItem();
    SelectedID = item ? item->data(Qt::UserRole).toInt() : -1;
    accept();
}

void FrmCatSelect::cmdCancel_Click()
{
    PresetText.clear();
    SelectedID = -1;
    reject();
}

} // namespace categories::ui
