#include "categories/ui/FrmKategorieHierarchie.h"

#include "categories/CategoryAdmin.h"
#include "categories/CategoryDb.h"
#include "categories/ClCategory.h"
#include "categories/ui/WindowSupport.h"
#include "common/ErrorHandler.h"
#include "common/ResText.h"
#include "common/TextHelpers.h"
#include "common/ui/FillSinkWidgets.h"
#include "common/ui/TranslateForm.h"
#include "platform/dao/Dao.h"
#include "platform/interaction/Interaction.h"
#include "ui_FrmKategorieHierarchie.h"

#include <QKeyEvent>
#include <QTreeWidget>

namespace categories::ui {

FrmKategorieHierarchie::FrmKategorieHierarchie(QWidget *parent, dao::Database *db)
    : QDialog(parent)
    , ui(std::make_unique<::Ui::FrmKategorieHierarchie>())
    , m_db(db)
{
    ui->setupUi(this);
    TranslateForm(this);
    connect(ui->TrClass, &QTreeWidget::currentItemChanged, this,
        [this](QTreeWidgetItem *item) { TrClass_NodeClick(item); });
    connect(ui->TrClass, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (ui->cmdRen->isEnabled())
            cmdRen_Click();
    });
    connect(ui->TrClass, &QTreeWidget::itemChanged, this, &FrmKategorieHierarchie::labelEdited);
    connect(ui->cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->cmdNeu, &QPushButton::clicked, this, &FrmKategorieHierarchie::cmdNeu_Click);
    connect(ui->cmdRen, &QPushButton::clicked, this, &FrmKategorieHierarchie::cmdRen_Click);
    connect(ui->cmdDel, &QPushButton::clicked, this, &FrmKategorieHierarchie::cmdDel_Click);
}

FrmKategorieHierarchie::~FrmKategorieHierarchie() = default;

dao::Database &FrmKategorieHierarchie::db() const
{
    return DatabaseOrWork(m_db);
}

void FrmKategorieHierarchie::reject()
{
    // The close box hides the window like OK; the caller reads IsChanged.
    accept();
}

void FrmKategorieHierarchie::SetMode(int mode)
{
    m_mode = mode;
    const QSignalBlocker block(ui->TrClass);
    fill::TreeWidgetSink sink(ui->TrClass);
    QString start;
    if (mode == 0) {
        m_levelWord = LoadResText(3940);
        setWindowTitle(LoadResText(3941));
        ClCategory cat;
        if (m_db)
            cat.SetDB(*m_db);
        cat.FillCatLevel(sink, true);
        start = QStringLiteral("T1");
    } else {
        m_levelWord = LoadResText(3942);
        setWindowTitle(LoadResText(3943));
        FillMenuLevel(db(), sink, true);
        start = QStringLiteral("T0");
    }
    QTreeWidgetItem *node = sink.item(start);
    TrClass_NodeClick(node);
    ui->TrClass->setCurrentItem(node);
    IsChanged = false;
}

void FrmKategorieHierarchie::TrClass_NodeClick(QTreeWidgetItem *node)
{
    m_current = node;
    m_currentId = node ? KeyId(fill::TreeWidgetSink::keyOf(node)) : 0;
    bool neu = node != nullptr, ren = false, del = false;
    if (node && m_mode == 0) {
        ren = m_currentId >= 4 || m_currentId < 0;
        del = ren && node->childCount() == 0;
    } else if (node) {
        neu = m_currentId != -2;
        ren = m_currentId >= 1;
        del = ren && node->childCount() == 0;
    }
    ui->cmdNeu->setEnabled(neu);
    ui->cmdRen->setEnabled(ren);
    ui->cmdDel->setEnabled(del);
}

void FrmKategorieHierarchie::cmdNeu_Click()
{
    if (!m_current)
        return;
    const std::optional<QString> answer = interaction::AskInput(LoadResText(3936) + m_levelWord
            + LoadResText(3937) + m_current->text(0) + LoadResText(3938),
        LoadResText(3939));
    const QString label = answer ? answer->trimmed() : QString();
    if (label.isEmpty())
        return;
    QTreeWidgetItem *parentNode = m_current;
    try {
        qint32 id = 0;
        if (m_mode == 0) {
            RequireCategoryRight();
            // Classified below "Eigene"; a level under a root of its own is not.
            bool classified = false;
            for (QTreeWidgetItem *n = m_current; n; n = n->parent()) {
                const qint32 nid = KeyId(fill::TreeWidgetSink::keyOf(n));
                if ((nid >= 0 && nid <= 3) || nid == -3) {
                    classified = nid == 1;
                    break;
                }
            }
            id = AddTypeLevel(db(), label, m_currentId, classified);
        } else {
            // A folder below the weekly-plan nodes is stored at the top level: show it there.
            const qint32 parent = m_currentId;
            if (fill::TreeWidgetSink::keyOf(m_current).startsWith(u'W'))
                parentNode = fill::TreeWidgetSink::findKey(ui->TrClass, QStringLiteral("T0"));
            id = AddMenuFolder(db(), label, parent);
        }
        auto *node = new QTreeWidgetItem(QStringList {label});
        node->setData(0, Qt::UserRole, u'T' + QString::number(id));
        {
            const QSignalBlocker block(ui->TrClass);
            parentNode->addChild(node);
            parentNode->setExpanded(true);
        }
        ui->TrClass->scrollToItem(node);
        ui->TrClass->setCurrentItem(node);
        TrClass_NodeClick(node);
        IsChanged = true;
    } catch (const RightsError &e) {
        interaction::MsgBox(e.text(), interaction::vbExclamation);
    } catch (const std::exception &e) {
        HandleError(e, false, objectName());
    }
}

void FrmKategorieHierarchie::cmdRen_Click()
{
    if (!m_current || !ui->cmdRen->isEnabled())
        return;
    if (m_mode == 0 && !MayManageCategories()) {
        interaction::MsgBox(QStringLiteral("Sie haben nicht das Recht, Kategorien zu verwalten."),
            interaction::vbExclamation);
        return;
    }
    m_editing = m_current;
    m_oldLabel = m_current->text(0);
    {
        const QSignalBlocker block(ui->TrClass);
        m_current->setFlags(m_current->flags() | Qt::ItemIsEditable);
    }
    ui->TrClass->editItem(m_current, 0);
}

void FrmKategorieHierarchie::labelEdited(QTreeWidgetItem *item)
{
    if (item != m_editing)
        return;
    m_editing = nullptr;
    const QSignalBlocker block(ui->TrClass);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    QString label = item->text(0).trimmed();
    if (label.isEmpty()) {
        item->setText(0, m_oldLabel);
        return;
    }
    label = SqlSafeText(label, 1).trimmed();
    item->setText(0, label);
    const qint32 id = KeyId(fill::TreeWidgetSink::keyOf(item));
    try {
        if (m_mode == 0)
            RenameTypeLevel(db(), id, label);
        else
            RenameMenuFolder(db(), id, label);
    } catch (const dao::Error &) {
        // A refused rename keeps the shown label; the next filling shows the stored one.
    }
    IsChanged = true;
}

void FrmKategorieHierarchie::cmdDel_Click()
{
    if (!m_current || !ui->cmdDel->isEnabled())
        return;
    QTreeWidgetItem *parentNode = m_current->parent();
    const qint32 id = m_currentId;
    qint32 result = 0;
    try {
        if (m_mode == 0) {
            RequireCategoryRight();
            ClCategory cat;
            if (m_db)
                cat.SetDB(*m_db);
            const qint32 n = cat.MergeTypeID(0, id);
            if (n == 0) {
                result = 1;
            } else if (!parentNode) {
                interaction::MsgBox(
                    QStringLiteral("Zu dieser Hierarchiestufe gehören noch %1 Kategorien, "
                                   "und es gibt keine höhere Stufe, die sie übernehmen "
                                   "könnte. Die Stufe kann nicht entfernt werden.")
                        .arg(n),
                    interaction::vbExclamation);
                return;
            } else {
                if (interaction::MsgBox(LoadResText(3929) + QString::number(n) + LoadResText(3930)
                            + parentNode->text(0) + LoadResText(3931),
                        interaction::vbYesNo | interaction::vbDefaultButton2)
                    != interaction::vbYes)
                    return;
                result = DeleteTypeLevel(db(), id, KeyId(fill::TreeWidgetSink::keyOf(parentNode)));
            }
        } else {
            const qint32 parent = parentNode ? KeyId(fill::TreeWidgetSink::keyOf(parentNode)) : 0;
            const qint32 n = MenuFolderUseCount(db(), id);
            // The question comes before the transaction, so nothing waits on the user.
            if (n > 0
                && interaction::MsgBox(LoadResText(3932) + QString::number(n) + LoadResText(3933)
                           + (parentNode ? parentNode->text(0) : QString()) + LoadResText(3934),
                       interaction::vbYesNo | interaction::vbDefaultButton2)
                    != interaction::vbYes)
                return;
            result = DeleteMenuFolder(db(), id, parent);
        }
    } catch (const RightsError &e) {
        interaction::MsgBox(e.text(), interaction::vbExclamation);
        return;
    } catch (const std::exception &e) {
        HandleError(e, false, objectName());
        return;
    }
    if (result < 1) {
        interaction::MsgBox(LoadResText(3935), interaction::vbOKOnly);
        return;
    }
    ui->cmdRen->setEnabled(false);
    ui->cmdDel->setEnabled(false);
    {
        const QSignalBlocker block(ui->TrClass);
        delete m_current;
    }
    m_current = nullptr;
    // The parent becomes the current node, so "Neu" never aims at the removed level.
    if (parentNode) {
        ui->TrClass->setCurrentItem(parentNode);
        TrClass_NodeClick(parentNode);
    } else {
        TrClass_NodeClick(ui->TrClass->currentItem());
    }
    IsChanged = true;
}

void FrmKategorieHierarchie::keyPressEvent(QKeyEvent *event)
{
    if (!HelpKey(event, 0))
        QDialog::keyPressEvent(event);
}

} // namespace categories::ui
