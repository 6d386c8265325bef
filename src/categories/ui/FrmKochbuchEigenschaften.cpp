#include "categories/ui/FrmKochbuchEigenschaften.h"

#include "categories/ClCategory.h"
#include "categories/clBook.h"
#include "common/ErrorHandler.h"
#include "common/ResText.h"
#include "common/Status.h"
#include "common/ui/TranslateForm.h"
#include "platform/dao/Dao.h"
#include "platform/interaction/Interaction.h"
#include "ui_FrmKochbuchEigenschaften.h"

#include <QGuiApplication>

namespace categories::ui {

FrmKochbuchEigenschaften::FrmKochbuchEigenschaften(QWidget *parent, dao::Database *db)
    : QDialog(parent)
    , ui(std::make_unique<::Ui::FrmKochbuchEigenschaften>())
    , m_db(db)
{
    ui->setupUi(this);
    TranslateForm(this);
    if (parent)
        setWindowIcon(parent->windowIcon()); // the cookbook picture of the manager
    connect(ui->cmdSave, &QPushButton::clicked, this, &FrmKochbuchEigenschaften::cmdSave_Click);
    connect(ui->cmdExit, &QPushButton::clicked, this, &FrmKochbuchEigenschaften::cmdExit_Click);
}

FrmKochbuchEigenschaften::~FrmKochbuchEigenschaften() = default;

void FrmKochbuchEigenschaften::setKochbuchNr(qint32 number)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    m_number = number;
    if (!m_book) {
        m_book = std::make_unique<clBook>();
        if (m_db)
            m_book->SetDB(*m_db);
    }
    m_book->LoadByID(number);
    ui->lbCat1->clear();
    ui->tbBuchname->clear();
    ui->tbBuchDesc->clear();
    if (number >= 0) {
        ShowStatus(100, 0, LoadResText(2682));
        for (const qint16 country : {qint16(0), qint16(-1)}) {
            ClCategory cat;
            if (m_db)
                cat.SetDB(*m_db);
            bool found
                = cat.FindFirst(QString(), country, -1, false, false, false, number, false, 2);
            if (cat.FindCount() != 0) {
                ShowStatus(0, 0, LoadResText(2683));
                int n = 0;
                for (; found; found = cat.FindNext()) {
                    ShowStatus(cat.FindCount(), ++n, QString());
                    auto *item = new QListWidgetItem(cat.Description());
                    item->setData(Qt::UserRole, cat.id());
                    ui->lbCat1->addItem(item);
                }
            }
        }
        ShowStatus(100, 75, LoadResText(2684));
    }
    if (number > 0) {
        ui->tbBuchname->setText(m_book->Title());
        ui->tbBuchDesc->setPlainText(m_book->Description());
    }
    QGuiApplication::restoreOverrideCursor();
    ShowStatus(-1, -1, QString());
}

void FrmKochbuchEigenschaften::cmdSave_Click()
{
    const QString name = ui->tbBuchname->text();
    const QString description = ui->tbBuchDesc->toPlainText();
    if (name.trimmed().isEmpty() || description.trimmed().isEmpty()) {
        interaction::MsgBox(LoadResText(2681), interaction::vbInformation);
        return;
    }
    try {
        m_book->setTitle(name);
        m_book->setDescription(description);
        if (m_book->id() == clBook::kNoBook || m_number >= 1)
            m_book->Save();
    } catch (const std::exception &e) {
        // The dialog stays open with what was typed.
        HandleError(e, false, objectName());
        return;
    }
    m_number = m_book->id();
    accept();
}

void FrmKochbuchEigenschaften::cmdExit_Click()
{
    reject();
}

void FrmKochbuchEigenschaften::reject()
{
    m_number = 0;
    QDialog::reject();
}

} // namespace categories::ui
