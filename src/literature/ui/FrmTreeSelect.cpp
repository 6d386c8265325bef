#include "literature/ui/FrmTreeSelect.h"

#include "addresses/ClAddress.h"
#include "common/FillSink.h"
#include "common/ResText.h"
#include "common/ui/FillSinkWidgets.h"
#include "common/ui/TranslateForm.h"
#include "common/ui/WindowHelpers.h"
#include "database/WorkDatabase.h"
#include "literature/TreePick.h"
#include "literature/clLiteratur.h"
#include "literature/ui/FrmLiteraturInhaltsverzeichnis.h"
#include "platform/dao/Dao.h"
#include "platform/interaction/Interaction.h"
#include "ui_FrmTreeSelect.h"

#include <QCloseEvent>
#include <QKeyEvent>

using namespace interaction;

namespace literature::ui {

namespace {

// Passes every node on to the tree and notes the keys in the order they were added; the
// tree itself may sort them.
class RecordingSink final : public fill::TreeSink {
public:
    RecordingSink(fill::TreeWidgetSink &tree, QStringList &order)
        : m_tree(tree)
        , m_order(order)
    {
    }
    void clear() override
    {
        m_tree.clear();
        m_order.clear();
    }
    bool addNode(const QString &parentKey, const QString &key, const QString &text) override
    {
        const bool added = m_tree.addNode(parentKey, key, text);
        if (added)
            m_order << key;
        return added;
    }
    bool hasNode(const QString &key) const override { return m_tree.hasNode(key); }
    bool insertBefore(const QString &siblingKey, const QString &key, const QString &text) override
    {
        const bool added = m_tree.insertBefore(siblingKey, key, text);
        if (added)
            m_order << key;
        return added;
    }
    int childCount(const QString &key) const override { return m_tree.childCount(key); }
    QString text(const QString &key) const override { return m_tree.text(key); }
    void setText(const QString &key, const QString &text) override { m_tree.setText(key, text); }
    void setImage(const QString &key, const QString &image, const QString &selected) override
    {
        m_tree.setImage(key, image, selected);
    }
    QStringList childKeys(const QString &key) const override { return m_tree.childKeys(key); }
    QString parentKey(const QString &key) const override { return m_tree.parentKey(key); }
    bool removeNode(const QString &key) override
    {
        const bool removed = m_tree.removeNode(key);
        if (removed)
            m_order.removeAll(key);
        return removed;
    }
    void setSorted(const QString &key) override { m_tree.setSorted(key); }
    void setSortedByNumber(const QString &key) override { m_tree.setSortedByNumber(key); }
    void setExpanded(const QString &key, bool expanded) override
    {
        m_tree.setExpanded(key, expanded);
    }
    void reveal(const QString &key, bool select) override { m_tree.reveal(key, select); }

private:
    fill::TreeWidgetSink &m_tree;
    QStringList &m_order;
};

} // namespace

FrmTreeSelect::FrmTreeSelect(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::FrmTreeSelect>())
{
    ui->setupUi(this);
    TranslateForm(this);
    RestoreFormPosition(this, m_placementKey);
    connect(ui->lbTree, &QTreeWidget::itemClicked, this,
        [this](QTreeWidgetItem *node) { lbTree_NodeClick(node); });
    connect(ui->lbTree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *node) {
        lbTree_NodeClick(node);
        cmdOK_Click();
    });
    connect(ui->tbSearch, &QLineEdit::textChanged, this, [this] { tbSearch_Change(); });
    connect(ui->cmdSearch, &QPushButton::clicked, this, [this] { cmdSearch_Click(); });
    connect(ui->cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(ui->cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(ui->cmdInhalt, &QPushButton::clicked, this, [this] { cmdInhalt_Click(); });
    ui->tbSearch->installEventFilter(this);
}

FrmTreeSelect::~FrmTreeSelect() = default;

void FrmTreeSelect::SetLiteratur(qint32 quelleId)
{
    setWindowTitle(LoadResText(4603));
    m_guests = false;
    m_keyStart = 2;
    ui->lbTree->clear();
    m_order.clear();
    m_last = nullptr;
    dao::Database *db = database::WorkDatabase();
    if (!db)
        return;
    try {
        fill::TreeWidgetSink tree(ui->lbTree);
        RecordingSink sink(tree, m_order);
        clLiteratur catalogue;
        qint32 select = quelleId;
        catalogue.FillLiteraturTree(sink, select, 0, false, true);
    } catch (const dao::Error &e) {
        MsgBox(
            QStringLiteral("Die Literaturliste konnte nicht gelesen werden:\n") + e.description(),
            vbExclamation);
    }
}

void FrmTreeSelect::SetGaeste(qint32 guestId)
{
    ui->cmdInhalt->hide();
    setWindowTitle(LoadResText(4604));
    m_guests = true;
    m_keyStart = 5;
    ui->lbTree->clear();
    m_order.clear();
    m_last = nullptr;
    dao::Database *db = database::WorkDatabase();
    if (!db)
        return;
    try {
        fill::TreeWidgetSink tree(ui->lbTree);
        RecordingSink sink(tree, m_order);
        ClAddress addresses;
        addresses.FillAdressTree(ClAddress::Guests, sink, true, false);
    } catch (const dao::Error &e) {
        MsgBox(QStringLiteral("Die Gäste konnten nicht gelesen werden:\n") + e.description(),
            vbExclamation);
    }
    if (guestId <= 0)
        return;
    // The guest's own node, not one of its aliases in another group.
    const QString key = QStringLiteral("T02N") + QString::number(guestId);
    if (QTreeWidgetItem *node = fill::TreeWidgetSink::findKey(ui->lbTree, key)) {
        ui->lbTree->scrollToItem(node);
        ui->lbTree->setCurrentItem(node);
        choose(node);
    }
}

void FrmTreeSelect::choose(QTreeWidgetItem *node)
{
    m_last = node;
    const QString key = fill::TreeWidgetSink::keyOf(node);
    if (m_guests) {
        dao::Database *db = database::WorkDatabase();
        qint32 id = -1;
        try {
            id = db ? TreePickGuestId(*db, key) : -1;
        } catch (const dao::Error &) {
            id = -1;
        }
        m_selectedId = id;
    } else {
        m_selectedId = TreePickKeyNumber(key, m_keyStart);
    }
    const bool chosen = m_selectedId >= 0;
    ui->cmdOK->setEnabled(chosen);
    ui->cmdOK->setDefault(chosen);
    ui->cmdInhalt->setEnabled(chosen);
}

void FrmTreeSelect::lbTree_NodeClick(QTreeWidgetItem *node)
{
    if (node)
        choose(node);
}

void FrmTreeSelect::tbSearch_Change()
{
    const bool any = !ui->tbSearch->text().isEmpty();
    ui->cmdSearch->setEnabled(any);
    ui->cmdSearch->setDefault(any);
}

void FrmTreeSelect::cmdSearch_Click()
{
    const QString search = ui->tbSearch->text();
    if (search.isEmpty())
        return;
    QStringList texts;
    QList<QTreeWidgetItem *> nodes;
    int last = -1;
    for (const QString &key : m_order) {
        QTreeWidgetItem *node = fill::TreeWidgetSink::findKey(ui->lbTree, key);
        if (!node)
            continue;
        if (node == m_last)
            last = int(nodes.size());
        nodes << node;
        texts << node->text(0);
    }
    const int hit = TreePickNextHit(texts, last, search);
    if (hit < 0)
        return;
    QTreeWidgetItem *node = nodes.at(hit);
    ui->lbTree->scrollToItem(node);
    ui->lbTree->setCurrentItem(node);
    choose(node);
    // Enter goes on searching.
    ui->cmdSearch->setDefault(true);
}

void FrmTreeSelect::cmdOK_Click()
{
    if (!ui->cmdOK->isEnabled())
        return;
    SaveFormPosition(this, m_placementKey);
    accept();
}

void FrmTreeSelect::cmdCancel_Click()
{
    reject();
}

void FrmTreeSelect::reject()
{
    m_selectedId = -1;
    SaveFormPosition(this, m_placementKey);
    QDialog::reject();
}

void FrmTreeSelect::closeEvent(QCloseEvent *event)
{
    m_selectedId = -1;
    QDialog::closeEvent(event);
}

void FrmTreeSelect::cmdInhalt_Click()
{
    if (m_guests || m_selectedId < 0)
        return;
    FrmLiteraturInhaltsverzeichnis contents(this);
    contents.setOptRezDetails(true);
    contents.QuelleID = m_selectedId;
    contents.RefreshList();
    contents.ExpandAll();
    contents.exec();
}

bool FrmTreeSelect::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->tbSearch && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (ui->cmdSearch->isEnabled())
                cmdSearch_Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

qint32 FrmTreeSelect::pickGuest(QWidget *parent, qint32 preselectAddressID)
{
    FrmTreeSelect dialog(parent);
    dialog.SetGaeste(preselectAddressID);
    return dialog.exec() == QDialog::Accepted ? dialog.SelectedID() : -1;
}

qint32 FrmTreeSelect::pickSource(QWidget *parent, qint32 quelleId)
{
    FrmTreeSelect dialog(parent);
    dialog.SetLiteratur(quelleId);
    return dialog.exec() == QDialog::Accepted ? dialog.SelectedID() : -1;
}

} // namespace literature::ui
