#include "categories/ui/FrmKochbuchManag.h"

#include "categories/CategoryAdmin.h"
#include "categories/CategoryDb.h"
#include "categories/clBook.h"
#include "categories/ui/FrmKochbuchEigenschaften.h"
#include "categories/ui/WindowSupport.h"
#include "common/ErrorHandler.h"
#include "common/MainStatus.h"
#include "common/ResText.h"
#include "common/Status.h"
#include "common/TextHelpers.h"
#include "common/ui/FillSinkWidgets.h"
#include "common/ui/TranslateForm.h"
#include "common/ui/WindowHelpers.h"
#include "platform/dao/Dao.h"
#include "platform/interaction/Interaction.h"
#include "ui_FrmKochbuchEigenschaften.h"
#include "ui_FrmKochbuchManag.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLocale>

namespace categories::ui {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

} // namespace

FrmKochbuchManag::FrmKochbuchManag(QWidget *parent, dao::Database *db)
    : QDialog(parent)
    , ui(std::make_unique<::Ui::FrmKochbuchManag>())
    , m_db(db)
{
    ui->setupUi(this);
    TranslateForm(this);
    ui->lbKochbuch->installEventFilter(this);
    connect(ui->lbKochbuch, &QListWidget::itemClicked, this, &FrmKochbuchManag::lbKochbuch_Click);
    connect(
        ui->lbKochbuch, &QListWidget::currentRowChanged, this, &FrmKochbuchManag::lbKochbuch_Click);
    connect(ui->lbZiel, &QComboBox::currentIndexChanged, this, &FrmKochbuchManag::lbZiel_Click);
    connect(ui->cmdAktiv, &QPushButton::clicked, this, &FrmKochbuchManag::cmdAktiv_Click);
    connect(ui->cmdEdit, &QPushButton::clicked, this, &FrmKochbuchManag::cmdEdit_Click);
    connect(ui->cmdNeu, &QPushButton::clicked, this, &FrmKochbuchManag::cmdNeu_Click);
    connect(ui->cmdLoeschen, &QPushButton::clicked, this, &FrmKochbuchManag::cmdLoeschen_Click);
    connect(ui->cmdErase, &QPushButton::clicked, this, &FrmKochbuchManag::cmdErase_Click);
    connect(ui->cmdKopieren, &QPushButton::clicked, this, &FrmKochbuchManag::cmdKopieren_Click);
    connect(ui->cmdMove, &QPushButton::clicked, this, &FrmKochbuchManag::cmdMove_Click);

    if (!MayManageCookbooks())
        for (QWidget *w :
            {static_cast<QWidget *>(ui->cmdLoeschen), static_cast<QWidget *>(ui->cmdErase),
                static_cast<QWidget *>(ui->cmdEdit), static_cast<QWidget *>(ui->cmdNeu)})
            w->setEnabled(false);
    fillLists();
}

FrmKochbuchManag::~FrmKochbuchManag() = default;

dao::Database &FrmKochbuchManag::db() const
{
    return DatabaseOrWork(m_db);
}

void FrmKochbuchManag::fillLists()
{
    clBook books;
    if (m_db)
        books.SetDB(*m_db);
    {
        const QSignalBlocker block(ui->lbKochbuch);
        fill::ListWidgetSink sink(ui->lbKochbuch);
        books.GetBooklist2List(sink, false);
    }
    {
        const QSignalBlocker block(ui->lbZiel);
        ui->lbZiel->clear();
        for (int i = 0; i < ui->lbKochbuch->count(); ++i) {
            const QListWidgetItem *item = ui->lbKochbuch->item(i);
            if (item->data(Qt::UserRole).toInt() > 0)
                ui->lbZiel->addItem(item->text(), item->data(Qt::UserRole));
        }
        ui->lbZiel->setCurrentIndex(-1);
    }
    lbKochbuch_Click();
}

qint32 FrmKochbuchManag::selectedId() const
{
    const QListWidgetItem *item = ui->lbKochbuch->currentItem();
    return item ? item->data(Qt::UserRole).toInt() : clBook::kNoBook;
}

QString FrmKochbuchManag::selectedName() const
{
    const QListWidgetItem *item = ui->lbKochbuch->currentItem();
    return item ? item->text() : QString();
}

void FrmKochbuchManag::moveTargetOffSource()
{
    QComboBox *target = ui->lbZiel;
    if (selectedId() == clBook::kBaseBook || target->count() == 0)
        return;
    if (target->currentIndex() < 0)
        target->setCurrentIndex(0);
    if (target->currentData().toInt() == selectedId() && target->count() > 1)
        target->setCurrentIndex(target->currentIndex() == 0 ? 1 : 0);
}

void FrmKochbuchManag::lbKochbuch_Click()
{
    ui->lblCookbookNum->clear();
    if (!ui->lbKochbuch->currentItem() && ui->lbKochbuch->count() > 0) {
        const QSignalBlocker block(ui->lbKochbuch);
        ui->lbKochbuch->setCurrentRow(0);
    }
    const bool mayManage = MayManageCookbooks();
    const bool writable = db().Updatable();
    if (mayManage) {
        ui->cmdAktiv->setEnabled(true);
        for (QWidget *w :
            {static_cast<QWidget *>(ui->cmdLoeschen), static_cast<QWidget *>(ui->cmdEdit),
                static_cast<QWidget *>(ui->cmdNeu), static_cast<QWidget *>(ui->cmdErase)})
            w->setEnabled(writable);
        ui->cmdAktiv->setDefault(true);
        if (ui->lbZiel->count() < 2) {
            EnableFrameControls(this, ui->FrameCopy, false, false);
        } else {
            m_inTargetClick = true;
            moveTargetOffSource();
            m_inTargetClick = false;
        }
    }
    const qint32 id = selectedId();
    ui->lblID->setText(u'#' + QString::number(id));
    qint32 count = 0;
    if (id > 0) {
        const bool copy = writable && ui->lbZiel->count() >= 2;
        EnableWholeFrame(ui->FrameCopy, copy);
        clBook book;
        if (m_db)
            book.SetDB(*m_db);
        book.LoadByID(id);
        count = book.RezCount();
        const QDateTime modified = book.DateModified();
        ui->tbBuchdatum->setText(
            modified <= clBook::ZeroDate() ? QString() : ShortDateText(modified.date()));
        ui->tbBuchDesc->setPlainText(book.Description());
        ui->lblCookbookNum->setText(u'#' + QString::number(id));
    } else {
        EnableWholeFrame(ui->FrameCopy, false);
        clBook book;
        if (m_db)
            book.SetDB(*m_db);
        count = book.RezCount(id);
        ui->tbBuchdatum->clear();
        ui->tbBuchDesc->clear();
        ui->cmdLoeschen->setEnabled(false);
        ui->cmdErase->setEnabled(false);
        ui->cmdEdit->setEnabled(false);
        if (id == clBook::kBaseBook)
            ui->tbBuchDesc->setPlainText(LoadResText(2438));
        else if (id == clBook::kDuplicatesBook)
            ui->tbBuchDesc->setPlainText(LoadResText(2439));
        else if (id == clBook::kRecycleBin)
            ui->tbBuchDesc->setPlainText(LoadResText(2440));
    }
    ui->lbAnzahl->setText(QString::number(count));
    if (!mayManage) {
        EnableFrameControls(this, ui->FrameCopy, false, false);
        ui->FrameCopy->setEnabled(false);
        for (QWidget *w :
            {static_cast<QWidget *>(ui->cmdLoeschen), static_cast<QWidget *>(ui->cmdErase),
                static_cast<QWidget *>(ui->cmdEdit), static_cast<QWidget *>(ui->cmdNeu)})
            w->setEnabled(false);
    }
}

void FrmKochbuchManag::lbZiel_Click()
{
    if (m_inTargetClick)
        return;
    m_inTargetClick = true;
    moveTargetOffSource();
    m_inTargetClick = false;
    const bool chosen = ui->lbZiel->currentIndex() >= 0;
    ui->cmdKopieren->setEnabled(chosen && ui->FrameCopy->isEnabled());
    ui->cmdMove->setEnabled(chosen && ui->FrameCopy->isEnabled());
}

bool FrmKochbuchManag::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->lbKochbuch && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            cmdAktiv_Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool FrmKochbuchManag::mayChange()
{
    return MayChangeOrSay(true, db());
}

void FrmKochbuchManag::cmdAktiv_Click()
{
    if (!ui->lbKochbuch->currentItem())
        return;
    try {
        ActiveCookbook().LoadByID(selectedId());
    } catch (const std::exception &e) {
        HandleError(e, false, objectName());
        return;
    }
    RefreshMainStatus();
    accept();
}

void FrmKochbuchManag::cmdEdit_Click()
{
    const qint32 id = selectedId();
    if (id <= 0 || !mayChange())
        return;
    FrmKochbuchEigenschaften dialog(this, m_db);
    dialog.setKochbuchNr(id);
    dialog.exec();
    if (dialog.KochbuchNr() != 0)
        fillLists();
}

void FrmKochbuchManag::cmdNeu_Click()
{
    if (!mayChange())
        return;
    FrmKochbuchEigenschaften dialog(this, m_db);
    dialog.setKochbuchNr(clBook::kNoBook);
    dialog.exec();
    const qint32 id = dialog.KochbuchNr();
    if (id == 0)
        return;
    const QString name = dialog.ui->tbBuchname->text();
    auto *item = new QListWidgetItem(name);
    item->setData(Qt::UserRole, id);
    ui->lbKochbuch->addItem(item);
    {
        const QSignalBlocker block(ui->lbZiel);
        ui->lbZiel->addItem(name, id);
    }
    ui->lbKochbuch->setCurrentItem(item);
    lbKochbuch_Click();
    ui->lbKochbuch->setFocus();
}

void FrmKochbuchManag::removeEntries(qint32 id)
{
    for (int i = 0; i < ui->lbKochbuch->count(); ++i)
        if (ui->lbKochbuch->item(i)->data(Qt::UserRole).toInt() == id) {
            const QSignalBlocker block(ui->lbKochbuch);
            delete ui->lbKochbuch->takeItem(i);
            ui->lblCookbookNum->clear();
            break;
        }
    const int at = ui->lbZiel->findData(id);
    if (at >= 0) {
        const QSignalBlocker block(ui->lbZiel);
        ui->lbZiel->removeItem(at);
    }
}

void FrmKochbuchManag::deleteSelected(bool withRecipes)
{
    const qint32 id = selectedId();
    const QString name = selectedName();
    const QString question = withRecipes
        ? LoadResText(2415) + name + LoadResText(2416) + kCrLf + LoadResText(2417) + kCrLf + kCrLf
            + LoadResText(2418)
        : LoadResText(2430) + name + LoadResText(2431) + kCrLf + LoadResText(2432);
    if (interaction::MsgBox(question,
            interaction::vbYesNo | interaction::vbQuestion | interaction::vbDefaultButton2)
        != interaction::vbYes)
        return;
    qint32 moved = 0;
    {
        WaitCursor wait;
        ShowStatus(100, 0, LoadResText(2419) + name);
        try {
            clBook book;
            if (m_db)
                book.SetDB(*m_db);
            if (book.LoadByID(id))
                moved = book.Delete(withRecipes);
        } catch (const std::exception &e) {
            // Nothing was deleted: the lists stay as they are.
            ShowStatus(-1, -1, QString());
            HandleError(e, false, objectName());
            return;
        }
        removeEntries(id);
        ShowStatus(-1, -1, QString());
    }
    if (withRecipes)
        interaction::MsgBox(QString::number(moved) + LoadResText(2420), interaction::vbInformation);
    if (withRecipes && moved > 0)
        NoteDataChange();
    ui->lbKochbuch->setCurrentRow(0);
    lbKochbuch_Click();
}

void FrmKochbuchManag::cmdLoeschen_Click()
{
    if (!ui->lbKochbuch->currentItem() || !mayChange())
        return;
    deleteSelected(false);
}

void FrmKochbuchManag::cmdErase_Click()
{
    if (!ui->lbKochbuch->currentItem() || !mayChange())
        return;
    deleteSelected(true);
}

bool FrmKochbuchManag::onSourceAfterAsking(
    qint32 before, qint32 middle, qint32 after, const std::function<void(clBook &, qint32)> &work)
{
    if (ui->lbZiel->currentIndex() < 0 || !mayChange())
        return false;
    const qint32 target = ui->lbZiel->currentData().toInt();
    if (interaction::MsgBox(LoadResText(before) + selectedName() + LoadResText(middle)
                + ui->lbZiel->currentText() + LoadResText(after),
            interaction::vbYesNo | interaction::vbQuestion)
        != interaction::vbYes)
        return false;
    try {
        WaitCursor wait;
        clBook book;
        if (m_db)
            book.SetDB(*m_db);
        if (book.LoadByID(selectedId()))
            work(book, target);
    } catch (const std::exception &e) {
        // Nothing was copied or moved.
        HandleError(e, false, objectName());
        return false;
    }
    return true;
}

void FrmKochbuchManag::cmdKopieren_Click()
{
    qint32 n = 0;
    if (!onSourceAfterAsking(
            2426, 2427, 2428, [&](clBook &book, qint32 target) { n = book.AddToNewBook(target); }))
        return;
    if (n != 0) {
        NoteDataChange();
        interaction::MsgBox(QString::number(n) + LoadResText(2429), interaction::vbInformation);
    }
    lbKochbuch_Click();
}

void FrmKochbuchManag::cmdMove_Click()
{
    if (!onSourceAfterAsking(
            2434, 2435, 2436, [](clBook &book, qint32 target) { book.Move(target); }))
        return;
    NoteDataChange();
    deleteSelected(false);
}

void FrmKochbuchManag::keyPressEvent(QKeyEvent *event)
{
    if (!HelpKey(event, 520))
        QDialog::keyPressEvent(event);
}

} // namespace categories::ui
