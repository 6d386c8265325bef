#include "exchange/ui/FrmDBImport.h"

#include "categories/clBook.h"
#include "common/DataChanges.h"
#include "common/ErrorHandler.h"
#include "common/MainStatus.h"
#include "common/ResText.h"
#include "common/Settings.h"
#include "common/Status.h"
#include "common/TextHelpers.h"
#include "common/WeekNumber.h"
#include "common/ui/FillSinkWidgets.h"
#include "common/ui/ImageList.h"
#include "common/ui/ScrollableContent.h"
#include "common/ui/TranslateForm.h"
#include "common/ui/WindowHelpers.h"
#include "database/WorkDatabase.h"
#include "exchange/ui/FrmDBTransfer.h"
#include "menus/ClMenu.h"
#include "platform/dao/Dao.h"
#include "platform/interaction/Interaction.h"
#include "ui_FrmDBImport.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QShowEvent>

using namespace interaction;

namespace {
constexpr int kHelpTopic = 590;
}

FrmDBImport::FrmDBImport(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::FrmDBImport>())
{
    ui->setupUi(this);
    TranslateForm(this);
    setWindowIcon(ImageListIcon(QStringLiteral("Import")));
    ui->OptDupe_1->setChecked(true);
    const std::array<QRadioButton *, 3> options {ui->OptDupe_0, ui->OptDupe_1, ui->OptDupe_2};
    for (qint16 i = 0; i < 3; ++i)
        connect(options[size_t(i)], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                m_dupeMode = i;
        });
    connect(ui->chkKochbuch, &QCheckBox::clicked, this, &FrmDBImport::chkKochbuch_Click);
    connect(ui->chkNeuesKochbuch, &QCheckBox::clicked, this, &FrmDBImport::chkNeuesKochbuch_Click);
    connect(ui->tbKochbuchname, &QLineEdit::textChanged, this, &FrmDBImport::tbKochbuchname_Change);
    connect(ui->chkMenuImport, &QCheckBox::clicked, this, &FrmDBImport::chkMenuImport_Click);
    connect(ui->cmdStart, &QPushButton::clicked, this, &FrmDBImport::cmdStart_Click);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &FrmDBImport::cmdCancel_Click);
    fillBooks();
    // A cookbook made elsewhere is offered as the target; the chosen target stays (the list
    // keeps its choice).
    connect(&DataChanges::instance(), &DataChanges::changed, this, [this](ListedData what) {
        if (what == ListedData::Cookbooks)
            fillBooks();
    });
}

void FrmDBImport::showEvent(QShowEvent *event)
{
    // Fitted when it opens, once the source's texts are in: on a screen too narrow for the
    // source's information beside the cookbook choice (a large scale factor) it goes below,
    // and what the screen still cannot hold scrolls, so "Start" and "Abbruch" stay in reach.
    StackColumnsToFitScreen(this, ui->topRow);
    ScrollDialogToFitScreen(this);
    QDialog::showEvent(event);
}

void FrmDBImport::fillBooks()
{
    try {
        clBook books;
        fill::ComboBoxSink sink(ui->lbKochbuch);
        books.GetBooklist2List(sink, false);
    } catch (const std::exception &e) {
        HandleError(e, false, QStringLiteral("FrmDBImport.Form_Load"));
    }
}

FrmDBImport::~FrmDBImport() = default;

bool FrmDBImport::Start(const QString &startFolder)
{
    QString filter = LoadResText(3425);
    filter.replace(
        QStringLiteral("*.mdb;*.zip"), QStringLiteral("*.db;*.DB;*.mdb;*.MDB;*.zip;*.ZIP"));
    const std::optional<QString> chosen = AskOpenFile(
        (Modus == 1 ? LoadResText(3423) : QStringLiteral("Tellaron") + LoadResText(3424)),
        startFolder, filter);
    if (!chosen || chosen->isEmpty())
        return false;
    m_chosenFile = *chosen;
    m_chosenFolder = QFileInfo(m_chosenFile).absolutePath();

    WaitCursor wait;
    ShowStatus(100, 0, LoadResText(3426));
    if (m_chosenFile.right(4).toUpper() == QLatin1String(".ZIP"))
        ShowStatus(100, 10, LoadResText(3427));
    const auto outcome = m_source.Open(m_chosenFile, Modus == 1);
    if (outcome == exchange::ImportSource::Outcome::NoDatabaseInArchive) {
        ShowStatus(-1, -1, QString());
        MsgBox(LoadResText(3428));
        return false;
    }
    if (outcome != exchange::ImportSource::Outcome::Ready) {
        failed(m_source.Reason());
        return false;
    }
    ShowStatus(100, 75, LoadResText(3429));
    analyse();
    const bool empty = ui->lblRezAnz->text() == QLatin1String("0")
        && ui->lblMenuAnz->text() == QLatin1String("0");
    if (empty) {
        ShowStatus(-1, -1, QString());
        MsgBox(LoadResText(3432), vbInformation);
        ui->cmdStart->setEnabled(false);
    } else if (!m_source.Upgrade()) {
        failed(m_source.Reason());
        return false;
    }
    SaveSetting(QString(), QStringLiteral("MDBImportPath"),
        QDir::toNativeSeparators(m_chosenFolder) + QDir::separator(), false);
    setWindowTitle(LoadResText(3400) + QStringLiteral(" - ") + QFileInfo(m_chosenFile).fileName());
    ShowStatus(-1, -1, QString());
    return true;
}

void FrmDBImport::analyse()
{
    const exchange::ImportSourceInfo info = m_source.Analyse();
    if (info.HasOrigin) {
        ui->lblCreator->setText(info.Creator);
        ui->lblDatum->setText(info.Created);
        ui->lblComment->setText(info.Comment);
        ui->lblForeignMode->setText(QStringLiteral("Import, Importdatum wird angepasst"));
    } else if (m_source.Foreign()) {
        // A CalcMenu database has no origin record; it is no work database either.
        ui->lblCreator->setText(LoadResText(3423));
        ui->lblDatum->clear();
        ui->lblComment->clear();
        ui->lblForeignMode->setText(QStringLiteral("Import, Importdatum wird angepasst"));
        // It has no cookbooks to take over: the recipes go into the cookbook chosen here.
        ui->chkKochbuch->setChecked(false);
        ui->chkKochbuch->setEnabled(false);
        chkKochbuch_Click();
    } else {
        ui->lblCreator->setText(LoadResText(3431));
        ui->lblDatum->clear();
        ui->lblComment->clear();
    }
    ui->lblBuchAnz->setText(info.BookCount >= 0 ? QString::number(info.BookCount) : QString());
    ui->lblRezAnz->setText(QString::number(info.RecipeCount));
    ui->lblMenuAnz->setText(QString::number(info.MenuCount));
    m_weeklyPlan = false;
    m_planExists = false;
    if (info.MenuCount == 0) {
        ui->chkMenuImport->setEnabled(false);
        return;
    }
    ui->chkMenuImport->setChecked(true);
    if (!info.WeeklyPlan)
        return;
    m_weeklyPlan = true;
    QString caption = QStringLiteral("Wochenplan vom ") + ShortDateText(info.PlanDate)
        + QStringLiteral(" (Woche ") + QString::number(SundayWeekNumber(info.PlanDate))
        + QStringLiteral(") wird importiert.");
    ui->lblMenu->setText(QStringLiteral("Wochenplan:"));
    try {
        if (dao::Database *work = database::WorkDatabase()) {
            ClMenu plans;
            plans.SetDB(*work);
            m_planExists = plans.WPDupeCheck(QDateTime(info.PlanDate, QTime())) != 0;
        }
    } catch (const std::exception &e) {
        HandleError(e, false, QStringLiteral("FrmDBImport.WPDupeCheck"));
    }
    if (m_planExists)
        caption += QStringLiteral(" [Existiert bereits!]");
    ui->chkMenuImport->setText(caption);
    ui->OptDupe_0->setChecked(true);
}

void FrmDBImport::failed(const QString &reason)
{
    m_source.Discard();
    ShowStatus(-1, -1, QString());
    MsgBox(exchange::ImportFailureText(reason));
}

void FrmDBImport::chkKochbuch_Click()
{
    const bool frame = !ui->chkKochbuch->isChecked();
    EnableFrameControls(this, ui->FrameBuch, frame, false);
    ui->FrameBuch->setEnabled(frame);
    // The name box only serves a new cookbook.
    const bool name = frame && ui->chkNeuesKochbuch->isChecked();
    ui->tbKochbuchname->setEnabled(name);
    ui->lblName->setEnabled(name);
    if (!frame || !ui->chkNeuesKochbuch->isChecked()) {
        ui->cmdStart->setEnabled(true);
        ui->cmdStart->setDefault(true);
    } else {
        tbKochbuchname_Change();
    }
}

void FrmDBImport::chkNeuesKochbuch_Click()
{
    chkKochbuch_Click();
    const bool on = ui->chkNeuesKochbuch->isChecked() && ui->FrameBuch->isEnabled();
    ui->tbKochbuchname->setEnabled(on);
    ui->lblName->setEnabled(on);
    if (on)
        ui->tbKochbuchname->setFocus();
}

void FrmDBImport::tbKochbuchname_Change()
{
    if (!ui->FrameBuch->isEnabled() || !ui->chkNeuesKochbuch->isChecked())
        return;
    const bool ok = ui->tbKochbuchname->text().size() >= 4;
    ui->cmdStart->setEnabled(ok);
    ui->cmdStart->setDefault(ok);
}

void FrmDBImport::chkMenuImport_Click()
{
    // A weekly plan cannot come without its menu data.
    if (!ui->chkMenuImport->isChecked() && m_weeklyPlan)
        ui->chkMenuImport->setChecked(true);
}

void FrmDBImport::cmdStart_Click()
{
    if (m_running || !m_source.Database())
        return;
    if (m_planExists
        && MsgBox(QStringLiteral("Achtung: Der Wochenplan existiert in der Zieldatenbank "
                                 "bereits. Wenn er importiert werden soll, wird der vorhandene "
                                 "Wochenplan vorher gelöscht und damit ersetzt.\n\nWirklich "
                                 "fortfahren?"),
               vbYesNo | vbQuestion | vbDefaultButton2)
            == vbNo)
        return;
    dao::Database *work = database::WorkDatabase();
    if (!work)
        return;
    m_running = true;
    qint32 bookId = -1;
    bool newBook = false;
    try {
        if (!ui->chkKochbuch->isChecked()) {
            if (ui->chkNeuesKochbuch->isChecked()) {
                clBook book;
                book.setTitle(ui->tbKochbuchname->text());
                book.setDescription(LoadResText(3422));
                book.Save();
                bookId = book.id();
                newBook = true;
            } else {
                bookId = ui->lbKochbuch->currentData().toInt();
            }
        }
    } catch (const std::exception &e) {
        m_running = false;
        HandleError(e, false, QStringLiteral("FrmDBImport.cmdStart_Click"));
        return;
    }

    hide();
    QList<qint32> written;
    {
        FrmDBTransfer transfer(parentWidget());
        transfer.FlagForeignMode = true;
        transfer.dbsource = m_source.Database();
        transfer.dbdest = work;
        transfer.Modus = Modus;
        try {
            auto rows = exchange::OpenTransferRows(*m_source.Database(), Modus);
            transfer.OrgSet = rows.get();
            const exchange::TransferResult result
                = transfer.Start(m_dupeMode, bookId, !m_weeklyPlan, ui->chkInteraktiv->isChecked(),
                    ui->chkMenuImport->isChecked(), QString(), false, false, QString(),
                    ui->chkIgnoreFP->isChecked(), NewMenuID, false, false, m_weeklyPlan, false);
            written = result.WrittenRecipes;
        } catch (const std::exception &e) {
            HandleError(e, false, QStringLiteral("FrmDBImport.cmdStart_Click"));
        }
    }
    try {
        if (RecipesIntoNewMenu && !written.isEmpty()) {
            StoreImportedRecipesAsMenu(*work, written);
            if (FrmDBTransfer::menusChangedHook())
                FrmDBTransfer::menusChangedHook()();
        }
        if (newBook && bookId > 0) {
            clBook book;
            if (book.RezCount(bookId) == 0 && book.LoadByID(bookId))
                book.Delete(false);
        }
    } catch (const std::exception &e) {
        HandleError(e, false, QStringLiteral("FrmDBImport.cmdStart_Click"));
    }
    RefreshMainStatus();
    NoteAllListedDataChanged();
    m_source.Discard();
    m_running = false;
    if (afterTransfer)
        afterTransfer(written);
    close();
}

void FrmDBImport::cmdCancel_Click()
{
    close();
}

void FrmDBImport::keyPressEvent(QKeyEvent *event)
{
    if (HelpKey(event, kHelpTopic))
        return;
    QDialog::keyPressEvent(event);
}

void FrmDBImport::closeEvent(QCloseEvent *event)
{
    if (m_running) {
        event->ignore();
        return;
    }
    m_source.Discard();
    QDialog::closeEvent(event);
}

namespace exchange::ui {

std::optional<QString> ShowDatabaseImport(
    QWidget *parent, const QString &startFolder, bool recipesIntoNewMenuWhenNoMenus, qint32 kind)
{
    auto *dialog = new FrmDBImport(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->Modus = kind;
    if (!dialog->Start(startFolder)) {
        delete dialog;
        return std::nullopt;
    }
    if (recipesIntoNewMenuWhenNoMenus && !dialog->controls().chkMenuImport->isEnabled()) {
        if (MsgBox(LoadResText(2821) + u'\n' + LoadResText(2822),
                vbYesNo | vbInformation | vbDefaultButton2)
            == vbNo) {
            delete dialog;
            return std::nullopt;
        }
        dialog->RecipesIntoNewMenu = true;
        dialog->controls().chkMenuImport->setChecked(true);
        dialog->controls().chkMenuImport->setEnabled(false);
    }
    const QString folder = dialog->ChosenFolder();
    dialog->show();
    dialog->raise();
    return folder;
}

} // namespace exchange::ui
