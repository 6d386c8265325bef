// The address window's commands on the shown address: new, save, cancel, delete, aliases,
// parent, picture, recipe search, mail, web site, guest history, and ActivateAddress.
#include "addresses/ClAddress.h"
#include "addresses/ui/FrmShops.h"
#include "common/OutsidePrograms.h"
#include "common/ProgramGlobals.h"
#include "common/ResText.h"
#include "common/Status.h"
#include "common/TextHelpers.h"
#include "common/ui/FillSinkWidgets.h"
#include "common/ui/PictureBox.h"
#include "common/ui/RecipeWindows.h"
#include "common/ui/WindowHelpers.h"
#include "database/WorkDatabase.h"
#include "platform/clock/Clock.h"
#include "platform/dao/Dao.h"
#include "platform/interaction/Interaction.h"
#include "recipes/ClRecipe.h"
#include "search/RecipeFinder.h"
#include "ui_FrmShops.h"

#include <QFileInfo>

using namespace interaction;

namespace addresses::ui {

void FrmShops::ActivateAddress(qint32 id)
{
    try {
        ClAddress probe;
        if (!probe.GetID(id))
            return;
    } catch (const dao::Error &) {
        return;
    }
    // Edits of the address shown before are saved first, as a switch in the tree does; the
    // address is read after that, so it may be the one just saved.
    if (CanSave() && !ShopSave()) {
        MsgBox(m_saveProblem, vbExclamation);
        return;
    }
    auto loaded = std::make_unique<ClAddress>();
    try {
        if (!loaded->GetID(id))
            return;
    } catch (const dao::Error &) {
        return;
    }
    m_address = std::move(loaded);
    // No tree entry stands for the address now.
    m_currentNodeKey.clear();
    m_selecting = true;
    ui->lbShops->setCurrentItem(nullptr);
    ui->lbShops->clearSelection();
    m_selecting = false;
    // The boxes follow the address without counting as the user's change.
    Loading = true;
    setTypeBoxes(m_address->Status());
    Loading = false;
    setAddressFrameEnabled(true);
    ShowAddress();
    RefreshProductList();
    fillOrderList();
    ui->cmdDel->setEnabled(writableDatabase());
    ui->lbShops->setEnabled(true);
    Loading = false;
}

void FrmShops::cmdNeu_Click()
{
    setAddressFrameEnabled(true);
    ClAddress &a = *m_address;
    a.Clone();
    qint32 mask = 0;
    for (int bit = 0; bit <= kLastBit; ++bit)
        if (QCheckBox *box = chkFilterAdr[size_t(bit)]; box && box->isChecked())
            mask |= qint32(1) << bit;
    a.setStatus(mask);
    Loading = true;
    setTypeBoxes(a.Status());
    lb2OrderInit();
    ShowAddress();
    Loading = false;
    ui->cmdSearch->setEnabled(false);
    ui->cmdCancel->setEnabled(true);
    ui->lbShops->setEnabled(false);
}

void FrmShops::cmdSave_Click()
{
    if (!CanSave()) {
        ui->lbShops->setEnabled(true);
        return;
    }
    if (!ShopSave()) {
        // The tree stays disabled after New, so the user can correct and save or cancel.
        MsgBox(m_saveProblem, vbExclamation);
        return;
    }
    if (CanSave())
        return;
    programGlobals().LastDataChange = Clock::Now();
    ui->lbShops->setEnabled(true);
    updateKindControls();
}

void FrmShops::cmdCancel_Click()
{
    m_address->CancelChange();
    ui->lbShops->setEnabled(true);
    ui->lbShops->setFocus();
    if (QTreeWidgetItem *node = ui->lbShops->currentItem()) {
        lbShops_NodeClick(node);
        return;
    }
    // No entry chosen (an address shown through ActivateAddress): show it as stored.
    Loading = true;
    setTypeBoxes(m_address->Status());
    ShowAddress();
    RefreshProductList();
    fillOrderList();
    Loading = false;
}

void FrmShops::cmdDel_Click()
{
    if (MsgBox(LoadResText(3270), vbYesNo | vbQuestion | vbDefaultButton2) != vbYes)
        return;
    ClAddress &a = *m_address;
    if (!a.Delete()) {
        // Refused because of child addresses, or the database failed: the user learns why.
        MsgBox(a.LastError().isEmpty() ? QStringLiteral("Die Adresse konnte nicht gelöscht werden.")
                                       : a.LastError(),
            vbExclamation);
        return;
    }
    m_address = std::make_unique<ClAddress>();
    m_parentBits = 0;
    applyParentLocks();
    fillParentList(0);
    Loading = true;
    ShowAddress();
    RefreshProductList();
    ui->lb2Order->clear();
    Loading = false;
    RefreshAddressTree();
    m_currentNodeKey.clear();
    ui->cmdDel->setEnabled(false);
    ui->lbShops->setEnabled(true);
    updateKindControls();
}

bool FrmShops::ShopSave()
{
    ClAddress &a = *m_address;
    m_saveProblem.clear();
    ui->TabStrip->setCurrentIndex(0);
    if (ui->tb1Name->text().trimmed().isEmpty()) {
        ui->tb1Name->setFocus();
        m_saveProblem = QStringLiteral("Die Adresse hat keinen Namen und wurde nicht "
                                       "gespeichert. Bitte zuerst einen Namen eingeben.");
        return false;
    }
    QStringList ids;
    for (int i = 0; i < ui->lbAlias->count(); ++i)
        ids << QString::number(ui->lbAlias->item(i)->data(Qt::UserRole).toInt());
    if (ids.join(u',') != a.AliasList())
        a.setAliasList(ids.join(u','));
    const bool aliases = !AliasText.isEmpty() || !a.AliasList().isEmpty();
    if (!a.Save()) {
        m_saveProblem
            = QStringLiteral("Die Adresse konnte nicht gespeichert werden:\n") + a.LastError();
        return false;
    }
    fillParentList(a.ParentID());
    updateTreeAfterSave(aliases);
    AliasText.clear();
    m_aliasTreeStale = true;
    ui->cmdDel->setEnabled(writableDatabase());
    UpdateSaveButton();
    return true;
}

void FrmShops::updateTreeAfterSave(bool aliases)
{
    ClAddress &a = *m_address;
    const qint32 id = a.id();
    const bool classic = !ui->chkNamensdarstellung->isChecked();
    if (aliases) {
        // Alias rows are written anew with every save, so their entries are rebuilt whole.
        RefreshAddressTree();
        QString shown;
        for (int bit = 0; bit <= kLastBit; ++bit) {
            const QString key = QStringLiteral("T%1N%2").arg(bit, 2, 10, QLatin1Char('0')).arg(id);
            if (fill::TreeWidgetSink::findKey(ui->lbShops, key))
                shown = key;
        }
        if (!shown.isEmpty()) {
            m_selecting = true;
            QTreeWidgetItem *item = fill::TreeWidgetSink::findKey(ui->lbShops, shown);
            for (QTreeWidgetItem *up = item->parent(); up; up = up->parent())
                up->setExpanded(true);
            ui->lbShops->setCurrentItem(item);
            m_selecting = false;
            m_currentNodeKey = shown;
        }
        return;
    }
    m_selecting = true;
    ui->lbShops->clearSelection();
    TreeNodeDel(id);
    fill::TreeWidgetSink sink(ui->lbShops);
    try {
        a.ReloadTreeEntry(id, a.NameClassic(), a.StoredPlz(), a.City(), a.ParentID(), a.Status(),
            FilterMask, sink, classic, false, true);
        // The entries are appended: their places among their siblings come from sorting.
        for (int bit = 0; bit <= kLastBit; ++bit) {
            const QString key = QStringLiteral("T%1N%2").arg(bit, 2, 10, QLatin1Char('0')).arg(id);
            if (QTreeWidgetItem *item = sink.item(key)) {
                if (item->parent())
                    item->parent()->sortChildren(0, Qt::AscendingOrder);
                m_currentNodeKey = key;
            }
        }
        qint32 depth = 1;
        a.ReloadTree(id, FilterMask, sink, classic, depth, false);
    } catch (const dao::Error &) {
        // The tree stays as it is; F5 rebuilds it.
    }
    if (QTreeWidgetItem *item = fill::TreeWidgetSink::findKey(ui->lbShops, m_currentNodeKey))
        ui->lbShops->setCurrentItem(item);
    m_selecting = false;
}

void FrmShops::TreeNodeDel(qint32 addressId)
{
    QHash<QString, QTreeWidgetItem *> index;
    for (QTreeWidgetItemIterator it(ui->lbShops); *it; ++it)
        index.insert(fill::TreeWidgetSink::keyOf(*it), *it);
    const auto forget = [&index](QTreeWidgetItem *top) {
        QList<QTreeWidgetItem *> stack {top};
        while (!stack.isEmpty()) {
            QTreeWidgetItem *item = stack.takeLast();
            index.remove(fill::TreeWidgetSink::keyOf(item));
            for (int i = 0; i < item->childCount(); ++i)
                stack.append(item->child(i));
        }
    };
    // Each address leaves every group it is in, its children (also those met under another
    // group) with it; alias entries go with the node they stand under. A stored loop ends at
    // an address already handled.
    QList<qint32> pending {addressId};
    QSet<qint32> done;
    while (!pending.isEmpty() && done.size() < ClAddress::kMaxWalk) {
        const qint32 id = pending.takeLast();
        if (done.contains(id))
            continue;
        done.insert(id);
        for (int bit = 0; bit <= kLastBit; ++bit) {
            const QString key = QStringLiteral("T%1N%2").arg(bit, 2, 10, QLatin1Char('0')).arg(id);
            QTreeWidgetItem *item = index.value(key);
            if (!item)
                continue;
            for (int i = 0; i < item->childCount(); ++i) {
                const QString child = fill::TreeWidgetSink::keyOf(item->child(i));
                if (child.mid(3, 1) == u"N")
                    pending.append(child.mid(4).toInt());
            }
            forget(item);
            delete item;
        }
    }
}

void FrmShops::AliasTree_NodeClick(QTreeWidgetItem *node)
{
    const QString key = fill::TreeWidgetSink::keyOf(node);
    const qsizetype n = key.indexOf(u'N');
    if (n < 0) {
        ui->cmdAliasAdd->setEnabled(false);
        return;
    }
    qsizetype end = n + 1;
    while (end < key.size() && key.at(end).isDigit())
        ++end;
    const qint32 id = key.mid(n + 1, end - n - 1).toInt();
    bool listed = id == m_address->id();
    for (int i = 0; i < ui->lbAlias->count() && !listed; ++i)
        listed = ui->lbAlias->item(i)->data(Qt::UserRole).toInt() == id;
    if (listed) {
        ui->cmdAliasAdd->setEnabled(false);
        return;
    }
    ui->AliasTree->setProperty("tag", QString::number(id));
    ui->cmdAliasAdd->setEnabled(true);
}

void FrmShops::cmdAliasAdd_Click()
{
    const qint32 id = ui->AliasTree->property("tag").toString().toInt();
    ClAddress target;
    try {
        if (!target.GetID(id) || target.id() != id)
            return;
    } catch (const dao::Error &) {
        return;
    }
    auto *line = new QListWidgetItem(target.NameClassic(), ui->lbAlias);
    line->setData(Qt::UserRole, id);
    m_address->AddAlias(id);
    ui->cmdAliasAdd->setEnabled(false);
    UpdateSaveButton();
}

void FrmShops::lbAlias_Click()
{
    ui->cmdAliasRemove->setEnabled(
        ui->lbAlias->currentItem() != nullptr && ui->lbAlias->currentItem()->isSelected());
}

void FrmShops::cmdAliasRemove_Click()
{
    QListWidgetItem *line = ui->lbAlias->currentItem();
    if (!line)
        return;
    m_address->RemoveAlias(line->data(Qt::UserRole).toInt());
    delete line;
    ui->cmdAliasRemove->setEnabled(false);
    UpdateSaveButton();
}

void FrmShops::lbParentlist_Click()
{
    if (Loading)
        return;
    ClAddress &a = *m_address;
    int index = ui->lbParentlist->currentIndex();
    if (index >= 0 && a.id() > 0 && ui->lbParentlist->itemData(index).toInt() == a.id()) {
        ui->lbParentlist->setCurrentIndex(0);
        index = 0;
    }
    a.setParentID(index >= 0 ? ui->lbParentlist->itemData(index).toInt() : 0);
    // The new parent's kinds show as fixed boxes.
    Loading = true;
    setTypeBoxes(a.Status());
    Loading = false;
    UpdateSaveButton();
}

void FrmShops::cmd5LoadPic_Click()
{
    LoadPictureFile(ui->PictureAdresse);
    const QString tag = ui->PictureAdresse->property("tag").toString();
    const QFileInfo file(tag);
    // A file just chosen is taken as it is; a removed picture leaves the address without one.
    if (!tag.isEmpty() && file.isAbsolute() && file.isFile())
        m_address->SetImagefromfile(tag);
    else if (tag.isEmpty())
        m_address->RemovePicture();
    UpdateSaveButton();
}

void FrmShops::cmdSearch_Click()
{
    ClAddress &a = *m_address;
    const qint32 mask = a.Status();
    QString definition;
    if (mask & ClAddress::Publishers)
        definition = QStringLiteral("5,0,8002,%1").arg(a.id());
    else if (mask & ClAddress::Authors)
        definition = QStringLiteral("5,0,8001,%1").arg(a.id());
    else
        return;
    dao::Database *db = database::WorkDatabase();
    if (!db)
        return;
    QTreeWidgetItem *node = fill::TreeWidgetSink::findKey(ui->lbShops, m_currentNodeKey);
    const QString nodeText
        = node && m_currentNodeKey.mid(4).toInt() == a.id() ? node->text(0) : a.ListenName(false);
    qint32 found = 0;
    ClRecipe recipe;
    search::RecipeFinder finder(recipe, *db);
    {
        WaitCursor wait(true);
        ShowStatus(100, 0, LoadResText(2745) + nodeText + LoadResText(2746));
        bool noCriteria = false;
        found = finder.FindFirst(definition, 0, 0, noCriteria);
        ShowStatus(-1, -1, QString());
    }
    if (found <= 0)
        return;
    bool newWindow = true;
    QWidget *window = nullptr;
    ShowRecipeList(finder.Search().FindResultList(), 0, finder.Search().FindResultCaption(),
        definition, newWindow, window);
}

void FrmShops::cmdSendEMail_Click()
{
    const QString text = ui->tb1EMail->text();
    if (!IsEMailAddress(text)) {
        MsgBox(LoadResText(3284), vbOKOnly);
        return;
    }
    // SendMail builds the mailto: address itself, so the text cannot name another scheme.
    SendMail(text);
}

void FrmShops::cmdstartbrowser_Click()
{
    const QString text = ui->tb1Web->text();
    if (text.size() < 6 || !text.contains(u'.')) {
        MsgBox(LoadResText(3285), vbOKOnly);
        return;
    }
    // Addresses arrive from vCard files: only web pages are opened, never other schemes.
    const QUrl url = WebPageUrl(text);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https")) {
        MsgBox(QStringLiteral("Es werden nur Webseiten (http:// oder https://) geöffnet:\n") + text,
            vbExclamation);
        return;
    }
    OpenURL(text);
}

void FrmShops::cmdGastGeschichte_Click()
{
    if (addressWindowHooks().showGuestHistory && m_address->id() > 0)
        addressWindowHooks().showGuestHistory(this, m_address->id());
}

} // namespace addresses::ui
