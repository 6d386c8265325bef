// The address window: editing a shop's product order (the food groups in the order the shop
// presents them) and its supplier products.
#include "addresses/ClAddress.h"
#include "addresses/ui/FrmNaehrSpezialShop.h"
#include "addresses/ui/FrmShops.h"
#include "categories/ui/FrmCatSelect.h"
#include "common/ResText.h"
#include "common/ui/FillSinkWidgets.h"
#include "platform/interaction/Interaction.h"
#include "recipes/GlobalData.h"
#include "ui_FrmShops.h"

#include <QSet>

using namespace interaction;

namespace addresses::ui {

namespace {

// Turns a list key into a product position: "I12" gives 12. An empty or malformed key gives 0,
// which callers reject with their check for numbers below 1.
qint32 productNumber(const QString &key)
{
    return key.mid(1).toInt();
}

} // namespace

void FrmShops::connectExtraCommands()
{
    connect(ui->cmd2Auf, &QPushButton::clicked, this, &FrmShops::cmd2Auf_Click);
    connect(ui->cmd2Ab, &QPushButton::clicked, this, &FrmShops::cmd2Ab_Click);
    connect(ui->cmd2Del, &QPushButton::clicked, this, &FrmShops::cmd2Del_Click);
    connect(ui->cmd2Init, &QPushButton::clicked, this, &FrmShops::cmd2Init_Click);
    connect(ui->cmd2Add, &QPushButton::clicked, this, &FrmShops::cmd2Add_Click);
    connect(ui->cmdOrderPrint, &QPushButton::clicked, this, &FrmShops::cmdOrderPrint_Click);
    connect(ui->ListProdukte, &QTreeWidget::itemClicked, this,
        [this](QTreeWidgetItem *item) { ListProdukte_ItemClick(item); });
    connect(ui->ListProdukte, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        // The click handler must run first, because it stores the key that the edit command reads.
        ListProdukte_ItemClick(item);
        cmdProductEdit_Click();
    });
    connect(ui->cmdProductAdd, &QPushButton::clicked, this, &FrmShops::cmdProductAdd_Click);
    connect(ui->cmdProductEdit, &QPushButton::clicked, this, &FrmShops::cmdProductEdit_Click);
    connect(ui->cmdProductDel, &QPushButton::clicked, this, &FrmShops::cmdProductDel_Click);
    connect(ui->cmdExport, &QPushButton::clicked, this, &FrmShops::cmdExport_Click);
    connect(ui->cmdImport, &QPushButton::clicked, this, &FrmShops::cmdImport_Click);
    connect(ui->cmdPrintShops_0, &QPushButton::clicked, this, [this] { cmdPrintShops_Click(0); });
    connect(ui->cmdPrintShops_1, &QPushButton::clicked, this, [this] { cmdPrintShops_Click(1); });
}

void FrmShops::enableExtraCommands()
{
    // These live inside the address frame, which enables and disables them as a whole.
    for (QPushButton *b :
        {ui->cmd2Init, ui->cmd2Add, ui->cmdOrderPrint, ui->cmdProductAdd, ui->cmdPrintShops_1}) {
        b->setEnabled(true);
        b->setToolTip(QString());
    }
    // Set after the loop, which empties the tooltip of this button too.
    ui->cmd2Add->setToolTip(LoadResText(3242));
    lb2Order_Click();
}

void FrmShops::lb2Order_Click()
{
    QListWidgetItem *line = ui->lb2Order->currentItem();
    // The current line of a list need not be selected, so both are checked. In a list of three,
    // index 0 cannot move up and index 2 cannot move down.
    const bool selected = line && line->isSelected();
    const int index = selected ? ui->lb2Order->row(line) : -1;
    ui->cmd2Auf->setEnabled(selected && index >= 1);
    ui->cmd2Ab->setEnabled(selected && index < ui->lb2Order->count() - 1);
    ui->cmd2Del->setEnabled(selected);
    for (QPushButton *b : {ui->cmd2Auf, ui->cmd2Ab, ui->cmd2Del})
        b->setToolTip(QString());
}

// Writes the order back as the first character of each line, from top to bottom. Whatever fills
// the list must therefore begin a line with its group letter; lines of unknown groups do so too
// and survive.
void FrmShops::lb2OrderStore()
{
    QString text;
    for (int i = 0; i < ui->lb2Order->count(); ++i)
        text += ui->lb2Order->item(i)->text().left(1);
    m_address->setStoreLocations(text);
    UpdateSaveButton();
}

void FrmShops::moveOrderLine(int delta)
{
    QListWidgetItem *line = ui->lb2Order->currentItem();
    if (!line || !line->isSelected())
        return;
    const int from = ui->lb2Order->row(line);
    const int to = from + delta;
    if (to < 0 || to >= ui->lb2Order->count())
        return;
    // Taking the line out hands it to this method until insertItem gives it back to the list. The
    // target needs no correction for the gap: moving index 1 of three down leaves two lines, and
    // inserting at 2 puts it last.
    QListWidgetItem *taken = ui->lb2Order->takeItem(from);
    ui->lb2Order->insertItem(to, taken);
    ui->lb2Order->setCurrentItem(taken);
    taken->setSelected(true);
    lb2Order_Click();
    lb2OrderStore();
}

void FrmShops::cmd2Auf_Click()
{
    moveOrderLine(-1);
}

void FrmShops::cmd2Ab_Click()
{
    moveOrderLine(1);
}

void FrmShops::cmd2Del_Click()
{
    QListWidgetItem *line = ui->lb2Order->currentItem();
    if (!line || !line->isSelected())
        return;
    // takeItem only detaches the line and passes on its ownership, so it has to be deleted here.
    delete ui->lb2Order->takeItem(ui->lb2Order->row(line));
    // Qt can make a neighbouring line current after the removal. Dropping the selection keeps a
    // second click from deleting that neighbour as well.
    ui->lb2Order->setCurrentItem(nullptr);
    ui->lb2Order->clearSelection();
    lb2Order_Click();
    lb2OrderStore();
}

void FrmShops::cmd2Init_Click()
{
    // The second button, No, is the default, and any answer but Yes leaves both list and address
    // untouched.
    if (MsgBox(LoadResText(3267) + LoadResText(3268), vbYesNo | vbDefaultButton2) != vbYes)
        return;
    lb2OrderInit();
    lb2OrderStore();
}

void FrmShops::cmd2Add_Click()
{
    // Starts with the letters already in the list and grows during the walk, so a group is offered
    // once and only if it is still absent. X and Y are not offered at all.
    QSet<QString> letters;
    for (int i = 0; i < ui->lb2Order->count(); ++i)
        letters.insert(ui->lb2Order->item(i)->text().left(1));
    const QStringList &tree = recipes::FoodTreeList();
    categories::ui::FrmCatSelect dialog(this);
    int offered = 0;
    for (qint32 i = 1; i <= tree.size(); ++i) {
        const QString letter = SplitOrderEntry(i);
        if (letter.isEmpty() || letter == u"X" || letter == u"Y" || letters.contains(letter))
            continue;
        letters.insert(letter);
        // The entry's id is its tree position counted from 1, so SelectedID can be used directly
        // to look up the chosen entry below.
        dialog.AddEntry(letter + u' ' + tree.at(i - 1).mid(10), i);
        ++offered;
    }
    if (offered == 0) {
        MsgBox(LoadResText(3266), vbOKOnly);
        return;
    }
    dialog.ScaleForm();
    orderDialogRunner()(dialog);
    const qint32 chosen = dialog.SelectedID;
    if (chosen <= 0 || chosen > tree.size())
        return;
    // Creating the line with the list as parent appends it and gives the list ownership.
    auto *line = new QListWidgetItem(
        SplitOrderEntry(chosen) + u' ' + tree.at(chosen - 1).mid(10), ui->lb2Order);
    ui->lb2Order->setCurrentItem(line);
    line->setSelected(true);
    lb2Order_Click();
    lb2OrderStore();
}

// Returns a reference to one runner shared by all callers, so assigning to it changes how later
// order dialogs are run. The default shows the dialog modally.
OrderDialogRunner &orderDialogRunner()
{
    static OrderDialogRunner runner = [](QDialog &dialog) { return dialog.exec(); };
    return runner;
}

void FrmShops::ListProdukte_ItemClick(QTreeWidgetItem *item)
{
    if (!item)
        return;
    // The delete button's tag remembers the clicked product for both editing and deleting.
    ui->cmdProductDel->setProperty("tag", item->data(0, Qt::UserRole).toString());
    ui->cmdProductEdit->setEnabled(true);
    ui->cmdProductDel->setEnabled(true);
    ui->cmdProductEdit->setToolTip(QString());
    ui->cmdProductDel->setToolTip(QString());
}

void FrmShops::cmdProductAdd_Click()
{
    FrmNaehrSpezialShop dialog(this);
    // The food search opens first, so the usual way is one choice and OK.
    dialog.cmdProdukt_Click();
    productDialogRunner()(dialog);
    if (dialog.result() != QDialog::Accepted || dialog.ValueID() <= 0)
        return;
    SpezRecord product;
    if (!dialog.ReadProduct(product))
        return;
    product.ID = 0;
    ClAddress &a = *m_address;
    // One past the current count adds the product at the end.
    a.SetSpez(a.GetSpezCount() + 1, product);
    RefreshProductList();
    UpdateSaveButton();
}

void FrmShops::cmdProductEdit_Click()
{
    const QString key = ui->cmdProductDel->property("tag").toString();
    const qint32 number = productNumber(key);
    ClAddress &a = *m_address;
    // The tag can be empty or older than the list, because RefreshProductList does not reset it,
    // so the number is checked against the current count.
    if (number < 1 || number > a.GetSpezCount())
        return;
    SpezRecord product = a.GetSpez(number);
    FrmNaehrSpezialShop dialog(this);
    dialog.ShowProduct(product);
    productDialogRunner()(dialog);
    if (dialog.result() == QDialog::Accepted && dialog.ValueID() > 0) {
        // ReadProduct fills the same record, so the id is kept aside and put back; the edited
        // product thus keeps its identity. The record is a copy, and the address changes only at
        // SetSpez, so a failed read leaves it as it was.
        const qint32 id = product.ID;
        if (!dialog.ReadProduct(product))
            return;
        product.ID = id;
        product.Waehrung = product.Waehrung.toUpper();
        a.SetSpez(number, product);
    }
    UpdateSaveButton();
    RefreshProductList();
    // The rebuild lost the selection and switched the buttons off. Editing does not move the
    // product, so the old key finds its line again.
    for (int i = 0; i < ui->ListProdukte->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = ui->ListProdukte->topLevelItem(i);
        if (item->data(0, Qt::UserRole).toString() == key) {
            ui->ListProdukte->setCurrentItem(item);
            ListProdukte_ItemClick(item);
        }
    }
}

void FrmShops::cmdProductDel_Click()
{
    const qint32 number = productNumber(ui->cmdProductDel->property("tag").toString());
    ClAddress &a = *m_address;
    if (number < 1 || number > a.GetSpezCount())
        return;
    a.DelSpez(number);
    RefreshProductList();
    // The remaining products are numbered anew, so the old key could name another one. With an
    // empty tag a further delete does nothing until a line is clicked.
    ui->cmdProductDel->setProperty("tag", QString());
    UpdateSaveButton();
}

} // namespace addresses::ui
