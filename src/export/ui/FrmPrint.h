// The print dialog: recipes, recipe lists, menus and weekly plans reach the printer through it.
// A caller creates it, hands it recipes (AddRecipeID) or one menu or weekly plan (AddMenuID)
// and shows it modally; "Druckstart >>" runs the job and closes the window.
#pragma once

#include "common/Currency.h"
#include "platform/printing/PrintCanvas.h"

#include <QDateTime>
#include <QDialog>
#include <QHash>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class ClRecipe;
class clsRecipePrint;
class QPagedPaintDevice;
class QPrinter;
class QStandardItemModel;
class QTimer;
namespace common::ui {
class PrintJob;
}
namespace Ui {
class FrmPrint;
}

namespace exporting::ui {

// What the print dialog hands to subsystems that come later. Empty hooks leave their
// buttons disabled with a note, and their modes print nothing.
struct PrintDialogHooks {
    // The print tab of the options window, shown modally (options issue).
    std::function<void(QWidget *parent)> showPrintOptions;
    // The menu-card window for a menu, shown modally (menus issue).
    std::function<void(QWidget *parent, qint32 menuId)> printMenuCard;
    // The weekly plan on a started page in the chosen card language; coursePrinted runs for
    // every course printed. False when the page was discarded (the user cancelled a cut plan):
    // the dialog then neither ends the document nor writes a file.
    std::function<bool(printing::PrintCanvas &printer, qint32 menuId, qint32 language,
        const std::function<void()> &coursePrinted)>
        printWeeklyPlan;
    // The names of the card languages 1 to 5; an empty name is not offered.
    std::function<QStringList()> cardLanguageNames;
};
PrintDialogHooks &printDialogHooks();

// One recipe of the job with the yield it is printed for.
struct PrintScaleEntry {
    std::unique_ptr<ClRecipe> recipe;
    qint32 recipeId = 0; // 0 while the entry is empty or its recipe did not load
    Currency scale;
};

class FrmPrint : public QDialog {
    Q_OBJECT
public:
    explicit FrmPrint(QWidget *parent = nullptr);
    ~FrmPrint() override;

    // ---- public members of the opening windows ----
    void AddRecipeID(const QString &recipeIds, bool noRefresh = false);
    void AddMenuID(const QString &menuId);
    void ManageExtraList();
    void SetInterimPrinter();
    void SetStandardPrinter();
    void PrintRecipeList();

    // ---- state, read by tests and the run ----
    QString RecipeIDList() const { return m_recipeIds; }
    qint32 RecipeCount() const { return m_recipeCount; }
    QString DependentIDList() const { return m_dependentIds; }
    qint32 EntryCount() const { return m_entryCount; }
    // Entry i, 1 to EntryCount().
    const PrintScaleEntry &Entry(qint32 i) const { return m_entries[size_t(i - 1)]; }
    qint32 PrintMode() const { return m_printMode; }
    QString MenuIDList() const { return m_menuIds; }
    Ui::FrmPrint &controls() { return *ui; }
    QStandardItemModel &ScaleList() { return *m_scaleList; }

    // The time part of the progress text: a line break and "Restzeit: mm:ss" once more than a
    // tenth of the entries is printed (empty before), and "Seite: n" from page 2 on.
    static qint32 RemainingSeconds(qint32 position, qint32 maximum, double elapsedSeconds);
    static QString RemainingTimeText(qint32 remainingSeconds, int page);

public slots:
    void lbPrintMode_Click();
    void chkParents_Click();
    void chkSubRecipes_Click();
    void lbRezScaleList_ItemClick(int row);
    void lbRezScaleList_AfterLabelEdit(int row, const QString &text);
    void tbCopyAnz_LostFocus();
    void cmdOptions_Click();
    void cmdPrinterSetup_Click();
    void cmdStart_Click();
    void cmdCancel_Click();
    void TimerProzent_Timer();

signals:
    // Before entry position is printed (1 to the entry count).
    void recipePrinting(qint32 position);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    std::unique_ptr<Ui::FrmPrint> ui;
    QStandardItemModel *m_scaleList = nullptr;
    QTimer *m_timer = nullptr;
    QString m_recipeIds;
    qint32 m_recipeCount = 0;
    QString m_dependentIds;
    QString m_menuIds;
    qint32 m_menuCount = 0;
    qint32 m_firstMenuId = 0;
    QString m_firstMenuName; // the file name a printout of it is offered under
    qint32 m_planCourses = 0; // courses of the weekly plan: the progress of its page
    bool m_weeklyPlan = false;
    bool m_menuCard = false;
    QHash<qint32, qint32> m_courseYields; // a menu's recipe id -> the portions of its course
    qint32 m_printMode = 0;
    std::vector<PrintScaleEntry> m_entries;
    qint32 m_entryCount = 0;
    qint32 m_arraySize = -1;
    qint32 m_selectedRecipeId = 0;
    bool m_cancel = false;
    bool m_running = false;
    qint32 m_printPosition = 0;
    int m_rememberedPrinter = -1;
    std::unique_ptr<clsRecipePrint> m_engine;
    printing::PrintCanvas *m_canvas = nullptr;
    QStringList m_unloaded; // ids whose recipe did not load
    // Progress timer state.
    QDateTime m_startTime;
    qint32 m_lastRemaining = 0;
    int m_lastPage = 1;
    QString m_timeText;

    void FillPrinterList();
    void fillModeList();
    bool mayPrint() const;
    void updateNoPrinterNote();
    void backToPrepared();
    bool finalizeWithRetry(bool cancelled);
    // The printer's error text, or the full disk that caused it.
    QString printErrorText(const QString &errorText) const;
    common::ui::PrintJob *m_job = nullptr; // the run's job on a printer or PDF file
    // Prints the job on the device (printer null: a PDF file, which holds one copy); false
    // when the printer did not start (the window then stays open for another try). complete
    // tells whether the document was finished rather than cancelled or failed.
    bool runJob(QPagedPaintDevice &device, QPrinter *printer, bool *complete);
    // Runs the job on the job's printer or PDF file and ends it; false as runJob.
    bool printTo(common::ui::PrintJob &job);
    // The name the PDF file dialog offers: the first recipe's title.
    QString offeredPdfName() const;
    clsRecipePrint &engine();
};

// Loads the print dialog with the recipes of a comma id list and shows it modally.
void ShowPrintDialog(QWidget *parent, const QString &recipeIds);
// The same for one menu or weekly plan.
void ShowMenuPrintDialog(QWidget *parent, qint32 menuId);

} // namespace exporting::ui
