#include "menus/ui/FrmGastGeschichte.h"

#include "common/ErrorHandler.h"
#include "common/ui/RecipeWindows.h"
#include "common/ui/TranslateForm.h"
#include "common/ui/WindowHelpers.h"
#include "database/WorkDatabase.h"
#include "menus/GuestHistory.h"
#include "platform/dao/Dao.h"
#include "platform/interaction/Interaction.h"
#include "ui_FrmGastGeschichte.h"

#include <QCloseEvent>

namespace menus::ui {

namespace {

const QString kPlacementKey = QStringLiteral("FrmGastGeschichte");

} // namespace

GuestHistoryRunner &guestHistoryRunner()
{
    static GuestHistoryRunner runner = [](FrmGastGeschichte &window) { return window.exec(); };
    return runner;
}

FrmGastGeschichte::FrmGastGeschichte(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::FrmGastGeschichte>())
{
    ui->setupUi(this);
    if (QWidget *main = parent ? parent->window() : nullptr)
        setWindowIcon(main->windowIcon());
    TranslateForm(this);
    connect(ui->lbAnlass, &QTreeWidget::currentItemChanged, this,
        [this](QTreeWidgetItem *item) { lbAnlass_ItemClick(item); });
    connect(ui->lbAnlass, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        lbAnlass_ItemClick(item);
        if (ui->cmdOpenRezept->isEnabled())
            cmdOpenRezept_Click();
    });
    connect(
        ui->cmdOpenRezept, &QPushButton::clicked, this, &FrmGastGeschichte::cmdOpenRezept_Click);
}

FrmGastGeschichte::~FrmGastGeschichte() = default;

void FrmGastGeschichte::SetAdressID(qint32 addressId)
{
    ui->lbAnlass->clear();
    ui->cmdOpenRezept->setEnabled(false);
    dao::Database *db = database::WorkDatabase();
    if (db) {
        try {
            for (const GuestHistoryRow &row : LoadGuestHistory(*db, addressId)) {
                auto *item = new QTreeWidgetItem(ui->lbAnlass);
                item->setData(0, Qt::UserRole, row.key);
                item->setText(0, row.menuTitle);
                item->setText(1, row.dateText);
                item->setText(2, row.courseTitle);
                item->setText(3, row.note);
            }
        } catch (const dao::Error &e) {
            interaction::MsgBox(
                QStringLiteral("Die Menüs des Gastes konnten nicht gelesen werden:\n")
                    + e.description(),
                interaction::vbExclamation);
        }
    }
    AutoSizeListViewColumns(this, ui->lbAnlass, false, false);
    QString key = kPlacementKey;
    RestoreFormPosition(this, key);
}

void FrmGastGeschichte::lbAnlass_ItemClick(QTreeWidgetItem *item)
{
    if (!item) {
        ui->cmdOpenRezept->setEnabled(false);
        return;
    }
    const QString key = item->data(0, Qt::UserRole).toString();
    ui->lbAnlass->setProperty("tag", key.mid(1).section(u'/', 0, 0));
    ui->cmdOpenRezept->setEnabled(!item->text(2).isEmpty());
}

void FrmGastGeschichte::cmdOpenRezept_Click()
{
    const qint32 recipeId = ui->lbAnlass->property("tag").toString().toInt();
    if (recipeId <= 0)
        return;
    hide();
    RecipeWindowFactories &f = recipeWindowFactories();
    QWidget *window = f.createRecipeWindow ? f.createRecipeWindow() : nullptr;
    auto *editor = dynamic_cast<RecipeEditorWindow *>(window);
    if (!editor) {
        delete window;
        done(QDialog::Rejected);
        return;
    }
    try {
        editor->setRezNummer(recipeId);
        editor->setOpener(Opener);
    } catch (const std::exception &e) {
        HandleError(e, false, QStringLiteral("FrmGastGeschichte.cmdOpenRezept_Click"));
    }
    done(QDialog::Accepted);
    if (f.showWindow)
        f.showWindow(window);
    else
        window->show();
}

void FrmGastGeschichte::savePlacement()
{
    if (m_placementSaved)
        return;
    m_placementSaved = true;
    QString key = kPlacementKey;
    SaveFormPosition(this, key);
}

void FrmGastGeschichte::closeEvent(QCloseEvent *event)
{
    savePlacement();
    QDialog::closeEvent(event);
}

void FrmGastGeschichte::done(int result)
{
    savePlacement();
    QDialog::done(result);
}

void ShowGuestHistory(QWidget *parent, qint32 addressId)
{
    FrmGastGeschichte window(parent);
    window.Opener = parent;
    window.SetAdressID(addressId);
    guestHistoryRunner()(window);
}

} // namespace menus::ui
