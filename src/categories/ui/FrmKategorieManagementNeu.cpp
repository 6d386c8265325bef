#include "categories/ui/FrmKategorieManagementNeu.h"

#include "categories/CategoryAdmin.h"
#include "categories/ClCategory.h"
#include "common/ResText.h"
#include "common/ui/FillSinkWidgets.h"
#include "common/ui/TranslateForm.h"
#include "platform/dao/DaoError.h"
#include "platform/interaction/Interaction.h"
#include "ui_FrmKategorieManagementNeu.h"

#include <QSet>
#include <QTimer>
#include <QTreeWidget>

namespace categories::ui {

FrmKategorieManagementNeu::FrmKategorieManagementNeu(QWidget *parent, dao::Database *db)
    : QDialog(parent)
    , ui(std::make_unique<::Ui::FrmKategorieManagementNeu>())
    , m_db(db)
{
    ui->setupUi(this);
    TranslateForm(this);
    connect(ui->tbName, &QLineEdit::textChanged, this, &FrmKategorieManagementNeu::tbName_Change);
    connect(ui->chkParent, &QCheckBox::toggled, ui->lbParent, &QWidget::setEnabled);
    connect(ui->cmdOK, &QPushButton::clicked, this, &FrmKategorieManagementNeu::cmdOK_Click);
    connect(
        ui->cmdCancel, &QPushButton::clicked, this, &FrmKategorieManagementNeu::cmdCancel_Click);
}

FrmKategorieManagementNeu::~FrmKategorieManagementNeu() = default;

void FrmKategorieManagementNeu::tbName_Change()
{
    // A double quote, typed or pasted, becomes an apostrophe.
    QString text = ui->tbName->text();
    if (text.contains(u'"')) {
        const int pos = ui->tbName->cursorPosition();
        text.replace(u'"', u'\'');
        const QSignalBlocker block(ui->tbName);
        ui->tbName->setText(text);
        ui->tbName->setCursorPosition(pos);
    }
    ui->cmdOK->setEnabled(text.size() > 3);
}

void FrmKategorieManagementNeu::LoadCatTree(QTreeWidget *tree, qint32 parentID, qint32 ownID)
{
    // The category and everything below it cannot become its parent.
    QSet<qint32> excluded {ownID};
    if (ownID > 0) {
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            if (KeyId(fill::TreeWidgetSink::keyOf(*it)) != ownID)
                continue;
            QList<QTreeWidgetItem *> stack {*it};
            while (!stack.isEmpty()) {
                QTreeWidgetItem *item = stack.takeLast();
                excluded.insert(KeyId(fill::TreeWidgetSink::keyOf(item)));
                for (int i = 0; i < item->childCount(); ++i)
                    stack.append(item->child(i));
            }
        }
        if (m_category) {
            for (const QString &id : m_category->GetChilds(false).split(u',', Qt::SkipEmptyParts))
                excluded.insert(id.toInt());
        }
    }
    QComboBox *list = ui->lbParent;
    list->clear();
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const qint32 id = KeyId(fill::TreeWidgetSink::keyOf(*it));
        if (!excluded.contains(id))
            list->addItem((*it)->text(0), id);
    }
    list->model()->sort(0);
    list->setCurrentIndex(-1);
    if (ui->chkParent->isEnabled())
        list->setCurrentIndex(list->findData(parentID));
}

void FrmKategorieManagementNeu::LoadCat(QTreeWidget *tree, ClCategory &category)
{
    setWindowTitle(QStringLiteral("Kategorie bearbeiten"));
    m_category = &category;
    LoadCatTree(tree, category.Parent(), category.id());
    ui->tbName->setText(category.Description());
    ui->chkParent->setChecked(false);
    if (category.Parent() != 0) {
        const int at = ui->lbParent->findData(category.Parent());
        if (at >= 0) {
            ui->lbParent->setCurrentIndex(at);
            ui->chkParent->setChecked(true);
        }
    }
    ui->chkAktviert->setChecked(category.IsEdit());
    if (category.Parent() != 0)
        ui->chkAktviert->setEnabled(false);
}

QString FrmKategorieManagementNeu::Name() const
{
    return ui->tbName->text();
}

qint32 FrmKategorieManagementNeu::ChosenParent() const
{
    if (ui->chkParent->isEnabled() && ui->chkParent->isChecked()
        && ui->lbParent->currentIndex() >= 0)
        return ui->lbParent->currentData().toInt();
    return 0;
}

bool FrmKategorieManagementNeu::Activated() const
{
    return ui->chkAktviert->isEnabled() && ui->chkAktviert->isChecked();
}

void FrmKategorieManagementNeu::cmdOK_Click()
{
    if (!m_category) {
        m_newCategory = std::make_unique<ClCategory>();
        if (m_db)
            m_newCategory->SetDB(*m_db);
        m_newCategory->LoadByID(0);
        m_category = m_newCategory.get();
    }
    const QString name = ui->tbName->text();
    if (name.trimmed().size() > kCategoryNameMax) {
        interaction::MsgBox(
            QStringLiteral("Der Name einer Kategorie darf höchstens %1 Zeichen lang sein.")
                .arg(kCategoryNameMax),
            interaction::vbInformation);
        ui->tbName->setFocus();
        return;
    }
    try {
        if (!m_category->IsNewNameOK(name)) {
            interaction::MsgBox(LoadResText(2743) + QStringLiteral("\r\n") + LoadResText(2744),
                interaction::vbInformation);
            ui->tbName->setFocus();
            return;
        }
        if (m_category->id() > 0) {
            if (ui->chkParent->isChecked() && ui->lbParent->currentIndex() >= 0) {
                if (!m_category->setParent(ui->lbParent->currentData().toInt()))
                    return;
            } else if (!ui->chkParent->isChecked()) {
                m_category->setParent(0);
            }
            m_category->setDescription(name);
            m_category->setIsEdit(ui->chkAktviert->isChecked());
        }
    } catch (const dao::Error &e) {
        interaction::MsgBox(e.description(), interaction::vbCritical);
        return;
    }
    accept();
}

void FrmKategorieManagementNeu::cmdCancel_Click()
{
    reject();
}

void FrmKategorieManagementNeu::reject()
{
    ui->tbName->clear();
    QDialog::reject();
}

} // namespace categories::ui
