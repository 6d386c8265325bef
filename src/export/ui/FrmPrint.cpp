#include "export/ui/FrmPrint.h"

#include "common/ErrorHandler.h"
#include "common/IdLists.h"
#include "common/ProgramGlobals.h"
#include "common/TextHelpers.h"
#include "common/UserRights.h"
#include "common/ui/PrintJob.h"
#include "common/ui/ScrollableContent.h"
#include "common/ui/TranslateForm.h"
#include "common/ui/WindowHelpers.h"
#include "database/WorkDatabase.h"
#include "export/ExportHooks.h"
#include "export/RecipeListPrint.h"
#include "export/RecipePrint.h"
#include "export/clsRecipeExport.h"
#include "platform/clock/Clock.h"
#include "platform/interaction/Interaction.h"
#include "platform/printing/ui/Printers.h"
#include "recipes/ClRecipe.h"
#include "ui_FrmPrint.h"

#include <QEvent>
#include <QFocusEvent>
#include <QPrinter>
#include <QScopeGuard>
#include <QSet>
#include <QStandardItemModel>
#include <QTimer>
#include <cmath>

using namespace interaction;

namespace exporting::ui {

namespace {

constexpr qint32 kMenuMode = -1;
// Item data of the preview entry of the printer list.
constexpr int kPreviewEntry = -2;

qint32 wholeValue(const QString &text)
{
    return qint32(std::lround(Val(text)));
}

// A scale as typed: "2,5" and "2.5" alike; a text that is no number gives 0.
Currency scaleValue(const QString &text)
{
    Currency value;
    if (Currency::parse(text.trimmed(), &value))
        return value;
    QString point = text.trimmed();
    point.replace(u',', u'.');
    return Currency::fromDouble(Val(point));
}

QString scaleText(const Currency &scale)
{
    return scale.toString().replace(u'.', u',');
}

} // namespace

PrintDialogHooks &printDialogHooks()
{
    static PrintDialogHooks hooks;
    return hooks;
}

FrmPrint::FrmPrint(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::FrmPrint>())
{
    ui->setupUi(this);
    TranslateForm(this);
    setWindowIcon(QIcon());
    m_scaleList = new QStandardItemModel(0, 3, this);
    m_scaleList->setHorizontalHeaderLabels(
        {QStringLiteral("Menge"), QStringLiteral("Einheit"), QStringLiteral("Rezept-Titel")});
    ui->lbRezScaleList->setModel(m_scaleList);
    m_timer = new QTimer(this);
    m_timer->setInterval(250);
    connect(m_timer, &QTimer::timeout, this, &FrmPrint::TimerProzent_Timer);

    // Form_Load: copies, printers, dependency default, modes.
    ui->tbCopyAnz->setText(QString::number(programGlobals().PrintCopies));
    tbCopyAnz_LostFocus();
    FillPrinterList();
    ui->chkSubRecipes->setChecked(
        programGlobals().Settings.PrintSimple & recipeprint::kIngredientRecipes);
    fillModeList();

    const bool options = bool(printDialogHooks().showPrintOptions);
    ui->cmdOptions->setEnabled(options);

    connect(ui->lbPrintMode, &QListWidget::itemClicked, this, [this] { lbPrintMode_Click(); });
    connect(ui->lbPrintMode, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            lbPrintMode_Click();
    });
    connect(ui->chkParents, &QCheckBox::toggled, this, [this] { chkParents_Click(); });
    connect(ui->chkSubRecipes, &QCheckBox::toggled, this, [this] { chkSubRecipes_Click(); });
    connect(ui->lbRezScaleList, &QAbstractItemView::clicked, this,
        [this](const QModelIndex &index) { lbRezScaleList_ItemClick(index.row()); });
    connect(m_scaleList, &QStandardItemModel::itemChanged, this, [this](QStandardItem *item) {
        if (item->column() == 0)
            lbRezScaleList_AfterLabelEdit(item->row(), item->text());
    });
    connect(ui->cmdOptions, &QPushButton::clicked, this, &FrmPrint::cmdOptions_Click);
    connect(ui->cmdPrinterSetup, &QPushButton::clicked, this, &FrmPrint::cmdPrinterSetup_Click);
    connect(ui->cmdStart, &QPushButton::clicked, this, &FrmPrint::cmdStart_Click);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &FrmPrint::cmdCancel_Click);
    connect(ui->lbPrinter, &QComboBox::currentIndexChanged, this, [this] { lbPrintMode_Click(); });
    ui->tbCopyAnz->installEventFilter(this);
    ui->lbRezScaleList->installEventFilter(this);
    // On a small screen at a large scale factor the window keeps to the screen and its
    // content scrolls; too narrow a screen for the scaling list beside the printer settings
    // has it below them.
    StackColumnsToFitScreen(this, ui->columns);
    const QSize wanted = sizeHint();
    MakeContentScrollable(this);
    // The first control takes the focus when the window opens, as before, not the scroll area.
    findChild<QWidget *>(QStringLiteral("contentScroll"))->setFocusPolicy(Qt::NoFocus);
    resize(wanted);
    CenterForm(this);
}

void FrmPrint::showEvent(QShowEvent *event)
{
    // Fitted to the screen here, once, where the window manager's frame may be known.
    ScrollDialogToFitScreen(this);
    QDialog::showEvent(event);
}

FrmPrint::~FrmPrint()
{
    // Form_Unload: the recipes are released.
    m_recipeIds.clear();
    m_recipeCount = 0;
    m_entries.clear();
}

namespace {

// Only a user tabbing into the scaling list starts editing a row there: a click edits the
// clicked row itself, and focus coming back from a closed editor must not start another.
bool enteredByKeyboard(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
        || reason == Qt::ShortcutFocusReason;
}

} // namespace

bool FrmPrint::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->tbCopyAnz) {
        if (event->type() == QEvent::FocusIn)
            QTimer::singleShot(0, ui->tbCopyAnz, [box = ui->tbCopyAnz] { box->selectAll(); });
        else if (event->type() == QEvent::FocusOut)
            tbCopyAnz_LostFocus();
    } else if (watched == ui->lbRezScaleList && event->type() == QEvent::FocusIn
        && enteredByKeyboard(static_cast<QFocusEvent *>(event)->reason())
        && m_scaleList->rowCount() > 0) {
        int row = 0;
        for (int r = 0; r < m_scaleList->rowCount(); ++r)
            if (m_selectedRecipeId != 0
                && m_scaleList->item(r, 0)->data(Qt::UserRole).toInt() == m_selectedRecipeId)
                row = r;
        ui->lbRezScaleList->setCurrentIndex(m_scaleList->index(row, 0));
        lbRezScaleList_ItemClick(row);
    }
    return QDialog::eventFilter(watched, event);
}

void FrmPrint::reject()
{
    // Escape and the close box act as "Abbruch".
    cmdCancel_Click();
}

// ---- opening ----

void FrmPrint::FillPrinterList()
{
    ui->lbPrinter->clear();
    const QList<printing::PrinterEntry> printers = printing::Printers();
    const printing::PrinterEntry current = printing::CurrentPrinter();
    for (int i = 0; i < printers.size(); ++i) {
        ui->lbPrinter->addItem(printers[i].DeviceName, i);
        if (printers[i].Port == current.Port && printers[i].DeviceName == current.DeviceName)
            ui->lbPrinter->setCurrentIndex(i);
    }
    if (ui->lbPrinter->currentIndex() < 0 && ui->lbPrinter->count() > 0)
        ui->lbPrinter->setCurrentIndex(0);
    ui->lbPrinter->addItem(QStringLiteral("Druckvorschau"), kPreviewEntry);
    updateNoPrinterNote();
}

void FrmPrint::updateNoPrinterNote()
{
    // Without a system printer the job still goes to a PDF file; the dialog says so.
    const bool none = !printing::HasSystemPrinter();
    // Two fixed lines: a wrapped label is cut off in the grid at large scale factors.
    ui->lblNoPrinter->setText(QStringLiteral(
        "Es ist kein Drucker eingerichtet:\nder Ausdruck wird als PDF-Datei gespeichert."));
    ui->lblNoPrinter->setVisible(none);
}

bool FrmPrint::mayPrint() const
{
    return hasRight(rights::PrintRecipes);
}

void FrmPrint::fillModeList()
{
    ui->lbPrintMode->clear();
    // An empty list and a grey start button say why.
    ui->lblNoRight->setText(
        QStringLiteral("Drucken nicht möglich: Ihnen fehlt das Recht \"Rezepte drucken\"."));
    ui->lblNoRight->setVisible(!mayPrint());
    if (!mayPrint())
        return;
    QString last;
    for (qint32 mode = 0; mode <= 10; ++mode) {
        const QString name = clsRecipePrint::ModeTypeName(mode);
        if (name.isEmpty() || name == last)
            continue;
        auto *item = new QListWidgetItem(name, ui->lbPrintMode);
        item->setData(Qt::UserRole, mode);
        last = name;
    }
    QSignalBlocker block(ui->lbPrintMode);
    ui->lbPrintMode->setCurrentRow(0);
}

// ---- public members ----

void FrmPrint::AddRecipeID(const QString &recipeIds, bool noRefresh)
{
    WaitCursor wait(true);
    m_recipeCount += AppendNewIds(
        m_recipeIds, recipeIds, [](const QVariant &token) { return wholeValue(token.toString()); });
    if (!noRefresh) {
        ManageExtraList();
        if (ui->lbPrintMode->currentRow() >= 0)
            lbPrintMode_Click();
    }
}

void FrmPrint::AddMenuID(const QString &menuId)
{
    m_arraySize = -1;
    const qint32 id = wholeValue(menuId);
    std::optional<ExportMenu> menu;
    dao::Database *db = database::WorkDatabase();
    if (db && exportHooks().LoadMenu)
        menu = exportHooks().LoadMenu(*db, id);
    if (menu) {
        if (!m_menuIds.isEmpty())
            m_menuIds += u',';
        m_menuIds += QString::number(menu->ID);
        ++m_menuCount;
        if (m_firstMenuId == 0) {
            m_firstMenuId = menu->ID;
            // A plan is named by its first day (its stored title is only the plan marker).
            m_firstMenuName = !menu->IsWP  ? menu->Title.trimmed()
                : menu->MenuDate.isValid() ? QStringLiteral("Wochenplan ")
                    + menu->MenuDate.toString(QStringLiteral("yyyy-MM-dd"))
                                           : QStringLiteral("Wochenplan");
        }
        if (menu->IsWP) {
            m_weeklyPlan = true;
            m_planCourses = qint32(menu->Courses.size());
        } else {
            m_menuCard = true;
        }
        QStringList ids;
        for (const ExportMenuCourse &course : menu->Courses) {
            ids << QString::number(course.RecipeID);
            // A menu's recipe is printed for its course's portions (the last course serving it
            // wins, as for the entries made earlier).
            if (!menu->IsWP && course.RecipeID > 0 && course.Yield > 0)
                m_courseYields.insert(course.RecipeID, course.Yield);
        }
        AddRecipeID(ids.join(u','), true);
        // Entries made by earlier calls take the course's yield.
        for (const ExportMenuCourse &course : menu->Courses)
            for (qint32 i = 1; i <= m_entryCount; ++i)
                if (m_entries[size_t(i - 1)].recipeId == course.RecipeID && course.RecipeID > 0) {
                    qint32 yield = course.Yield;
                    if (m_weeklyPlan && yield < 1)
                        yield = 1;
                    m_entries[size_t(i - 1)].scale = Currency(yield);
                    break;
                }
    }
    ui->lblMenuAnz->setText(QString::number(m_menuCount));
    // The menu entry is offered only to users who may print at all.
    const bool noMenuEntry
        = ui->lbPrintMode->count() > 0 && ui->lbPrintMode->item(0)->data(Qt::UserRole).toInt() >= 0;
    if (menu && noMenuEntry) {
        auto *item = new QListWidgetItem(
            m_weeklyPlan ? QStringLiteral("Wochenplan") : QStringLiteral("Menükarte"));
        item->setData(Qt::UserRole, kMenuMode);
        ui->lbPrintMode->insertItem(0, item);
        setWindowTitle(
            m_weeklyPlan ? QStringLiteral("Wochenplan drucken") : QStringLiteral("Menü drucken"));
        if (m_weeklyPlan) {
            ui->lblMenuWP->setText(QStringLiteral("Wochenplan"));
            ui->lblWPLang->setEnabled(true);
            ui->lbWPLang->setEnabled(true);
            ui->cmdWPLang->setEnabled(true);
            ui->lbWPLang->clear();
            const QStringList names = printDialogHooks().cardLanguageNames
                ? printDialogHooks().cardLanguageNames()
                : QStringList();
            for (int i = 0; i < names.size() && i < 5; ++i)
                if (!names[i].isEmpty())
                    ui->lbWPLang->addItem(names[i], i + 1);
            SelectComboByItemData(ui->lbWPLang, 1);
        }
        QSignalBlocker block(ui->lbPrintMode);
        ui->lbPrintMode->setCurrentRow(0);
        lbPrintMode_Click();
    }
    ManageExtraList();
}

void FrmPrint::ManageExtraList()
{
    clsRecipeExport dependencies;
    qint32 dependentCount = 0;
    m_dependentIds.clear();
    try {
        dependencies.Dependencies(m_recipeIds, m_dependentIds, ui->chkSubRecipes->isChecked(),
            ui->chkParents->isChecked(), dependentCount);
    } catch (const std::exception &e) {
        // The job goes on with the recipes handed in.
        m_dependentIds.clear();
        dependentCount = 0;
        HandleError(e, false, QStringLiteral("ManageExtraList"));
    }
    ui->lblRezAnz->setText(QString::number(m_recipeCount));
    ui->lblRezDependant->setText(QString::number(dependentCount));
    const qint32 total = m_recipeCount + dependentCount;
    if (total != m_arraySize) {
        m_entries.resize(size_t(std::max(0, total)));
        m_arraySize = total;
    }
    QString work = m_recipeIds;
    if (dependentCount > 0)
        work += u',' + m_dependentIds;
    // Filled without the model's signals (a view told of each row lays out again each time);
    // the list reads the rows anew at the end.
    QSignalBlocker block(m_scaleList);
    m_scaleList->removeRows(0, m_scaleList->rowCount());
    m_unloaded.clear();
    qint32 i = 0;
    QSet<qint32> listed;
    ForEachToken(work, [&](const QVariant &token) {
        ++i;
        const qint32 id = wholeValue(token.toString());
        if (size_t(i) > m_entries.size())
            m_entries.resize(size_t(i));
        PrintScaleEntry &entry = m_entries[size_t(i - 1)];
        if ((entry.recipeId == 0 || i > m_recipeCount) && id > 0) {
            entry.recipe = std::make_unique<ClRecipe>();
            entry.recipeId = 0;
            bool loaded = false;
            try {
                loaded = entry.recipe->LoadByID(id, 1, false);
            } catch (const std::exception &) {
                loaded = false;
            }
            if (loaded) {
                entry.recipe->SetTempOnly();
                // A plan prints each recipe for one person. The recipe keeps its own yield, so
                // the run scales its amounts down; only a recipe without a yield is taken as
                // one person's.
                if (m_weeklyPlan && entry.recipe->Yield() < 1)
                    entry.recipe->setYield(1);
                const qint32 course = i <= m_recipeCount ? m_courseYields.value(id) : 0;
                entry.scale = m_weeklyPlan ? Currency(1)
                    : course > 0           ? Currency(course)
                                           : Currency(entry.recipe->Yield());
                entry.recipeId = id;
            } else {
                m_unloaded << QString::number(id);
            }
        }
        if (entry.recipeId == 0)
            return;
        entry.recipe->SetTempOnly();
        if (listed.contains(entry.recipeId)) {
            // The recipe is in the list twice: the next one takes this entry.
            --i;
            return;
        }
        listed.insert(entry.recipeId);
        auto *amount = new QStandardItem(scaleText(entry.scale));
        amount->setData(entry.recipeId, Qt::UserRole);
        auto *unit = new QStandardItem(entry.recipe->YieldUnitText());
        unit->setEditable(false);
        auto *title = new QStandardItem(entry.recipe->Title());
        title->setEditable(false);
        m_scaleList->appendRow({amount, unit, title});
    });
    m_entryCount = i;
    block.unblock();
    ui->lbRezScaleList->reset();
    for (int c = 0; c < 3; ++c)
        ui->lbRezScaleList->resizeColumnToContents(c);
}

void FrmPrint::SetInterimPrinter()
{
    m_rememberedPrinter = printing::CurrentPrinterIndex();
    const int chosen = ui->lbPrinter->currentData().toInt();
    // The preview shows the pages of the current printer.
    if (ui->lbPrinter->currentIndex() >= 0 && chosen >= 0)
        printing::SetCurrentPrinter(chosen);
}

void FrmPrint::SetStandardPrinter()
{
    if (m_rememberedPrinter >= 0)
        printing::SetCurrentPrinter(m_rememberedPrinter);
}

void FrmPrint::PrintRecipeList()
{
    if (!m_canvas)
        return;
    QList<RecipeListLine> lines;
    for (qint32 i = 1; i <= m_entryCount; ++i) {
        const PrintScaleEntry &entry = Entry(i);
        // A recipe that did not load is named after the run, not printed as an empty line.
        if (entry.recipeId == 0 || !entry.recipe)
            continue;
        lines.push_back({entry.recipeId, entry.recipe->Title()});
    }
    ::PrintRecipeList(*m_canvas, lines);
}

// ---- the controls ----

void FrmPrint::lbPrintMode_Click()
{
    QListWidgetItem *item = ui->lbPrintMode->currentItem();
    if (!item || m_running)
        return;
    m_printMode = item->data(Qt::UserRole).toInt();
    EnableFrameControls(this, ui->FrameTarget, true, false);
    // The language controls wait for a weekly plan.
    ui->lblWPLang->setEnabled(m_weeklyPlan);
    ui->lbWPLang->setEnabled(m_weeklyPlan);
    ui->cmdWPLang->setEnabled(m_weeklyPlan);
    ui->cmdOptions->setEnabled(bool(printDialogHooks().showPrintOptions));
    const bool scaling = m_printMode != qint32(RecipePrintMode::RecipeList);
    EnableFrameControls(this, ui->FrameScaleRecipe, scaling, false);
    ui->FrameScaleRecipe->setEnabled(scaling);
    if (m_printMode == kMenuMode) {
        // A change of the box rebuilds the list, as a click does.
        ui->chkParents->setChecked(false);
        ui->chkParents->setEnabled(false);
    } else {
        ui->chkParents->setEnabled(true);
    }
    ui->cmdStart->setEnabled(ui->lbPrinter->count() > 0);
}

void FrmPrint::chkParents_Click()
{
    ManageExtraList();
}

void FrmPrint::chkSubRecipes_Click()
{
    ManageExtraList();
}

void FrmPrint::lbRezScaleList_ItemClick(int row)
{
    QStandardItem *item = m_scaleList->item(row, 0);
    if (!item)
        return;
    m_selectedRecipeId = item->data(Qt::UserRole).toInt();
    if (ui->lbRezScaleList->isEnabled() && ui->lbRezScaleList->isVisible())
        ui->lbRezScaleList->edit(item->index());
}

void FrmPrint::lbRezScaleList_AfterLabelEdit(int row, const QString &text)
{
    QStandardItem *item = m_scaleList->item(row, 0);
    if (!item)
        return;
    const qint32 id = item->data(Qt::UserRole).toInt();
    if (id != 0)
        m_selectedRecipeId = id;
    QSignalBlocker block(m_scaleList);
    for (qint32 i = 1; i <= m_entryCount; ++i) {
        PrintScaleEntry &entry = m_entries[size_t(i - 1)];
        if (entry.recipeId == m_selectedRecipeId && entry.recipeId != 0) {
            entry.scale = scaleValue(text);
            item->setText(scaleText(entry.scale));
            return;
        }
    }
}

void FrmPrint::tbCopyAnz_LostFocus()
{
    const qint32 copies = std::clamp(wholeValue(ui->tbCopyAnz->text()), 1, 99);
    programGlobals().PrintCopies = copies;
    ui->tbCopyAnz->setText(QString::number(copies));
}

void FrmPrint::cmdOptions_Click()
{
    if (!printDialogHooks().showPrintOptions)
        return;
    printDialogHooks().showPrintOptions(this);
    if (programGlobals().Settings.PrintSimple & recipeprint::kIngredientRecipes) {
        const QString ids = m_recipeIds;
        m_recipeIds.clear();
        m_recipeCount = 0;
        m_arraySize = -1;
        AddRecipeID(ids);
    }
}

void FrmPrint::cmdPrinterSetup_Click()
{
    const int chosen = ui->lbPrinter->currentData().toInt();
    const printing::PrinterEntry entry
        = chosen >= 0 ? printing::Printers().value(chosen) : printing::CurrentPrinter();
    printing::ShowPrinterDialog(printing::PrinterObject(entry), this);
}

void FrmPrint::cmdCancel_Click()
{
    if (m_running) {
        m_cancel = true;
        return;
    }
    done(QDialog::Rejected);
}

// ---- the run ----

clsRecipePrint &FrmPrint::engine()
{
    if (!m_engine)
        m_engine = std::make_unique<clsRecipePrint>();
    return *m_engine;
}

void FrmPrint::backToPrepared()
{
    m_running = false;
    m_timer->stop();
    EnableFrameControls(this, ui->FrameTarget, true, false);
    lbPrintMode_Click();
    ui->FrameScaleRecipe->setVisible(true);
    ui->FrameOptionsProzent->setVisible(false);
    ui->cmdStart->setEnabled(ui->lbPrinter->count() > 0);
    ui->lbPrintMode->setEnabled(true);
}

QString FrmPrint::printErrorText(const QString &errorText) const
{
    // A PDF file names its own cause (a full disk) rather than the printer's words.
    return m_job ? m_job->FailureText(errorText) : errorText;
}

bool FrmPrint::finalizeWithRetry(bool cancelled)
{
    for (;;) {
        QString errorText;
        bool ok = false;
        try {
            ok = engine().PrintFinalize(cancelled, errorText);
        } catch (const std::exception &e) {
            errorText = QString::fromUtf8(e.what());
        }
        if (ok || cancelled)
            return ok;
        const auto answer = MsgBox(QStringLiteral("Beim Drucken ist ein Fehler aufgetreten (")
                + printErrorText(errorText) + QStringLiteral(")"),
            vbRetryCancel | vbCritical);
        if (answer != vbRetry)
            return false;
    }
}

void FrmPrint::cmdStart_Click()
{
    if (m_running || !mayPrint())
        return;
    const int chosen = ui->lbPrinter->currentData().toInt();
    const bool preview = chosen == kPreviewEntry;
    const printing::PrinterEntry target = printing::Printers().value(chosen);
    const bool menuCard = m_printMode == kMenuMode && m_menuCard;
    // Menu cards and weekly plans are printed by their subsystems' hooks, which the program
    // always fills; a bare dialog (as in some tests) prints nothing.
    if (m_printMode == kMenuMode
        && !(menuCard ? bool(printDialogHooks().printMenuCard)
                      : bool(printDialogHooks().printWeeklyPlan)))
        return;
    // The PDF file printer needs its file before anything starts; the dialog offers the plan's
    // or the first recipe's title.
    std::unique_ptr<common::ui::PrintJob> job;
    if (!preview && !menuCard) {
        job = std::make_unique<common::ui::PrintJob>(target);
        if (!job->ChooseFile(offeredPdfName()))
            return;
    }

    m_running = true;
    m_cancel = false;
    EnableFrameControls(this, ui->FrameTarget, false, false);
    ui->FrameScaleRecipe->setVisible(false);
    ui->FrameOptionsProzent->setVisible(true);
    ui->cmdStart->setEnabled(false);
    ui->lbPrintMode->setEnabled(false);
    m_recipeCount = m_entryCount;
    ui->Prozent->setMaximum(std::max(1, m_printMode == kMenuMode ? m_planCourses : m_entryCount));
    WaitCursor wait;
    SetInterimPrinter();

    if (menuCard) {
        // The menu card has its own print window.
        hide();
        if (printDialogHooks().printMenuCard)
            printDialogHooks().printMenuCard(parentWidget(), m_firstMenuId);
        SetStandardPrinter();
        m_running = false;
        done(QDialog::Accepted);
        return;
    }

    bool started = true;
    if (preview) {
        // The pages are drawn again whenever the preview asks for them; its print button prints
        // them on the current printer.
        printing::ShowPagePreview(
            this, windowTitle(),
            [this, &started](QPrinter &printer) {
                m_cancel = false;
                started = runJob(printer, &printer, nullptr) && started;
            },
            [this, &started] {
                common::ui::PrintJob onPrinter;
                m_cancel = false;
                if (onPrinter.ChooseFile(offeredPdfName()))
                    started = printTo(onPrinter) && started;
            });
    } else {
        started = printTo(*job);
    }
    m_timer->stop();
    SetStandardPrinter();
    m_running = false;
    if (!started) {
        backToPrepared();
        return;
    }
    if (!m_unloaded.isEmpty() && !m_cancel)
        MsgBox(QStringLiteral("Diese Rezepte konnten nicht geladen werden und wurden nicht "
                              "gedruckt: ")
                + m_unloaded.join(QStringLiteral(", ")),
            vbInformation);
    done(QDialog::Accepted);
}

QString FrmPrint::offeredPdfName() const
{
    // A plan's printout is named after the plan, not after its first recipe.
    if (m_printMode == kMenuMode)
        return m_firstMenuName.isEmpty() ? QStringLiteral("Menü") : m_firstMenuName;
    return m_entries.empty() || !m_entries.front().recipe ? QString()
                                                          : m_entries.front().recipe->Title();
}

bool FrmPrint::printTo(common::ui::PrintJob &job)
{
    QPagedPaintDevice *device = job.Device();
    if (!device) {
        MsgBox(
            QStringLiteral("Der Ausdruck wurde abgebrochen.\n") + job.FailureText(), vbInformation);
        return false;
    }
    // A PDF is written beside the file of that name and replaces it only when finished, so a
    // cancelled or failed run (a full disk) leaves the older file as it was.
    m_job = &job;
    const auto forget = qScopeGuard([this] { m_job = nullptr; });
    bool complete = false;
    const bool started = runJob(*device, job.Printer(), &complete);
    if (!job.Finish(complete) && complete)
        MsgBox(QStringLiteral("Beim Drucken ist ein Fehler aufgetreten (") + job.FailureText()
                + QStringLiteral(")"),
            vbCritical);
    return started;
}

bool FrmPrint::runJob(QPagedPaintDevice &device, QPrinter *printer, bool *complete)
{
    m_printPosition = 0;
    ui->Prozent->setValue(0);
    m_timer->start();
    TimerProzent_Timer();
    DoEvents();
    if (complete)
        *complete = false;
    printing::PrintCanvas canvas(&device);
    m_canvas = &canvas;
    const auto forget = qScopeGuard([this] { m_canvas = nullptr; });
    canvas.SetDiscard([printer] { return !printer || printer->abort(); });
    const auto applyCopies = [printer](qint16 copies) {
        // A PDF file holds one copy.
        if (!printer)
            return copies <= 1;
        printer->setCopyCount(copies);
        return printer->copyCount() == copies;
    };

    if (m_printMode >= 0) {
        engine().PrintInit(canvas, m_printMode, programGlobals().Settings.PrintSimple,
            programGlobals().Settings.PrintStandardMode == 0, qint16(programGlobals().PrintCopies),
            applyCopies);
        DoEvents();
        if (engine().ErrNumber() != 0) {
            const QString description = engine().ErrDescription();
            canvas.KillDoc();
            MsgBox(
                QStringLiteral("Der Ausdruck wurde abgebrochen.\n") + description, vbInformation);
            return false;
        }
    }

    bool finished = true;
    if (m_printMode == kMenuMode) {
        // The weekly plan: one page on the chosen printer.
        bool kept = true;
        recipeprint::passOver([&] {
            kept = printDialogHooks().printWeeklyPlan(
                canvas, m_firstMenuId, ui->lbWPLang->currentData().toInt(), [this] {
                    ++m_printPosition;
                    TimerProzent_Timer();
                    DoEvents();
                });
        });
        // A discarded page (or "Abbruch" while it was drawn) is no error: nothing is ended,
        // nothing written, nothing reported.
        if (!kept || m_cancel) {
            if (!canvas.Killed())
                canvas.KillDoc();
            finished = false;
        } else {
            finished = canvas.EndDoc();
            if (!finished)
                MsgBox(QStringLiteral("Beim Drucken ist ein Fehler aufgetreten (")
                        + printErrorText(canvas.ErrorText()) + QStringLiteral(")"),
                    vbCritical);
        }
    } else if (m_printMode == qint32(RecipePrintMode::RecipeList)) {
        recipeprint::passOver([this] { PrintRecipeList(); });
        // The list is ended like every other job, so it reaches the printer or file.
        finished = finalizeWithRetry(false);
    } else {
        // Entries whose recipe did not load are skipped; the last printed one ends the job.
        qint32 last = 0;
        for (qint32 i = 1; i <= m_entryCount; ++i)
            if (Entry(i).recipeId != 0)
                last = i;
        for (qint32 i = 1; i <= m_entryCount; ++i) {
            PrintScaleEntry &entry = m_entries[size_t(i - 1)];
            if (entry.recipeId == 0 || !entry.recipe)
                continue;
            ClRecipe &recipe = *entry.recipe;
            if (Currency(recipe.Yield()) != entry.scale)
                recipe.ScaleRecipe(qint32(std::lround(entry.scale.toDouble())));
            m_printPosition = i;
            ui->lblTitle->setText(recipe.Title());
            // The progress follows every step, not only the timer's: a run quicker than its
            // beat (printing from the preview) showed "0 von n" and an empty bar throughout.
            TimerProzent_Timer();
            emit recipePrinting(i);
            DoEvents();
            recipeprint::passOver([&] { engine().PrintRecipe(recipe, i == last); });
            if (m_cancel)
                break;
        }
        finished = finalizeWithRetry(m_cancel);
    }
    if (complete)
        *complete = finished && !m_cancel && !canvas.Killed();
    return true;
}

qint32 FrmPrint::RemainingSeconds(qint32 position, qint32 maximum, double elapsedSeconds)
{
    if (position <= 0 || maximum <= 0 || double(position) / maximum <= 0.1)
        return 0;
    return qint32(std::lround(elapsedSeconds / position * (maximum - position)));
}

QString FrmPrint::RemainingTimeText(qint32 remainingSeconds, int page)
{
    QString text = QStringLiteral("\n");
    if (remainingSeconds != 0)
        text += QStringLiteral("Restzeit: %1:%2")
                    .arg(remainingSeconds / 60, 2, 10, QLatin1Char('0'))
                    .arg(remainingSeconds % 60, 2, 10, QLatin1Char('0'));
    if (page > 1)
        text += QStringLiteral("\nSeite: %1").arg(page);
    return text;
}

void FrmPrint::TimerProzent_Timer()
{
    const QDateTime now = Clock::Now();
    if (m_printPosition == 0) {
        m_startTime = now;
        m_lastRemaining = 0;
        m_lastPage = 1;
        ui->Prozent->setValue(0);
        m_timeText.clear();
    } else if (m_startTime.isValid()) {
        // Elapsed time in seconds of 86,400 to the day.
        const double elapsed = m_startTime.msecsTo(now) / 1000.0;
        const qint32 remaining = RemainingSeconds(m_printPosition, ui->Prozent->maximum(), elapsed);
        // The page moves on while the remaining time may stay: both renew the text.
        const int page = m_canvas ? m_canvas->Page() : 1;
        if (remaining != m_lastRemaining || page != m_lastPage) {
            m_timeText = RemainingTimeText(remaining, page);
            m_lastRemaining = remaining;
            m_lastPage = page;
        }
    }
    if (ui->FrameOptionsProzent->isVisible() || m_running) {
        ui->Prozent->setValue(m_printPosition);
        ui->lblProzent->setText(QStringLiteral("%1 von %2%3")
                                    .arg(m_printPosition)
                                    .arg(ui->Prozent->maximum())
                                    .arg(m_timeText));
    } else {
        ui->lblProzent->clear();
    }
}

void ShowPrintDialog(QWidget *parent, const QString &recipeIds)
{
    FrmPrint dialog(parent);
    dialog.AddRecipeID(recipeIds);
    dialog.exec();
}

void ShowMenuPrintDialog(QWidget *parent, qint32 menuId)
{
    FrmPrint dialog(parent);
    dialog.AddMenuID(QString::number(menuId));
    dialog.exec();
}

} // namespace exporting::ui
