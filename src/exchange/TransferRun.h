// The transfer of recipes, and on request the menus that use them, from one database into
// another: the analysis decides for every source recipe whether the target holds it already
// (fingerprints, then id, then title), an optional review may change the decisions, then the
// recipes are written with every reference translated into the target's ids, and the menus
// follow. The window FrmDBTransfer shows a run; tests drive it without one.
#pragma once

#include "database/ClFingerprint.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace dao {
class Database;
class Recordset;
} // namespace dao
class ClRecipe;
class ClMenu;

namespace exchange {

// What a transfer does with one record (the stored numbers of the review window).
enum class TransferAction : qint32 {
    Replace = -1,
    IgnoreOlder = 0,
    IntoDuplicates = 1,
    IgnoreIdentical = 2,
    StoreNew = 3,
    StoreNewFingerprint = 4,
};
// The text the review window shows for an action.
QString TransferActionText(TransferAction action);

// The decision record of one record moved between databases, whole: the analysis fills one for
// each recipe, the review shows them, and each menu of a run keeps one. The run keeps its recipe
// decisions in a smaller form (RecipeDecisions).
struct TransferItem {
    TransferItem();
    ~TransferItem();
    TransferItem(TransferItem &&) noexcept;
    TransferItem &operator=(TransferItem &&) noexcept;

    qint32 SourceID = 0;
    qint32 TargetID = 0;
    qint32 FoundID = 0;
    qint32 MatchID = -1; // the matching recipe of the target, -1 when there is none
    TransferAction Action = TransferAction::IgnoreOlder;
    qint32 Status = 0; // -1 new, 0 undecided, 1 decided by a comparison
    ClFingerprint SourceFingerprint;
    ClFingerprint TargetFingerprint;
    qint32 ParentID = 0;
    QString SourceTitle;
    QString TargetTitle;
    bool Transferred = false;
    // Never held by a run: a recipe is read for its write and released after it.
    std::unique_ptr<ClRecipe> Recipe;
    bool Loaded = false;
    std::unique_ptr<ClMenu> Menu;
};

// The parameters of one run, in the order the callers pass them.
struct TransferParameters {
    qint32 Modus = 0; // 0 own format (T_REZ_KOPF), 1 a foreign recipe database (LISTE)
    qint32 DupeModus = 0;
    qint32 KochbuchID = 0; // above 0: every written recipe goes into this cookbook of the target
    bool ShowResult = false;
    bool FlagInteraktiv = false;
    bool FlagMenuMode = false;
    QString MenuList;
    bool ZIPFlag = false;
    bool ZIPKillFlag = false;
    QString QuellenFlag;
    bool FlagFPIgnore = false;
    qint32 NewMenuID = 0;
    bool FlagTransferImportList = false;
    bool FlagNoPicture = false;
    bool WPMode = false;
    bool FlagGuestData = false;
    // The closing message goes into the result instead of a message box: the caller still has
    // work to do (packing an export) before it may say the transfer is complete.
    bool DeferEndMessage = false;
};

// What the window shows of a run; every member may be left as it is.
class TransferView {
public:
    virtual ~TransferView() = default;
    virtual void ShowDatabases(const QString & /*source*/, const QString & /*target*/) { }
    virtual void ShowWindow() { }
    virtual void HideWindow() { }
    virtual void ShowInfo(const QString & /*text*/) { }
    // A phase starts: the progress bar runs from 0 to maximum, the count is 0.
    virtual void StartPhase(qint32 /*maximum*/) { }
    // The count of the running phase; pending window events run here (the cancel button).
    virtual void Step(qint32 /*count*/) { }
    virtual void SetBusy(bool /*busy*/) { }
    // The review of the decisions; false writes nothing.
    virtual bool Review(std::vector<TransferItem> & /*recipes*/) { return true; }
    // The written recipes (ids ordered by title) in a new result window.
    virtual void ShowResult(const QString & /*idList*/) { }
    // Menus were written into the work database: the menu manager's tree is filled again.
    virtual void MenusChanged() { }
};

struct TransferResult {
    QDateTime RunStart;
    QList<qint32> WrittenRecipes; // target ids, in the order written
    QList<qint32> WrittenMenus;
    qint32 AnalysedMenus = 0;
    bool Cancelled = false;
    bool ReviewDeclined = false; // the review window was left with "Abbruch": nothing written
    bool NothingToTransfer = false;
    QString Error; // the error that ended the run, "" when none
    qint32 SkippedUtensilLinks = 0;
    QStringList Notes; // what was left out (guests that could not be loaded)
    QString EndMessage; // the closing message, when deferred (DeferEndMessage)
};

class TransferContext;
class TransferAnalysis;
class RecipeDecisions;
class TransferWriter;

// One run in three steps, each a class of its own: the analysis reads the source's rows and
// decides what becomes of each recipe (TransferAnalysis), the decisions wait in a compact table
// that the review may change (RecipeDecisions), and the writer writes the recipes and menus
// (TransferWriter). The run holds no recipe between the steps, so its memory hardly grows with
// the size of the collection.
class TransferRun {
public:
    // Both databases stay open for the run and must outlive it.
    TransferRun(dao::Database &source, dao::Database &target, TransferView *view = nullptr);
    ~TransferRun();
    TransferRun(const TransferRun &) = delete;
    TransferRun &operator=(const TransferRun &) = delete;

    // The source rows: OrgSet (rows of T_REZ_KOPF, or of LISTE in mode 1), or OrgList (item
    // keys "R" and the recipe id). In mode 0 only the column ID is read, once, from the
    // current row on, so a forward-only set will do (OpenTransferRows).
    dao::Recordset *OrgSet = nullptr;
    QStringList OrgList;
    bool UseOrgList = false;

    // The whole run. Errors that end it are in the result; the user has been told.
    TransferResult Start(const TransferParameters &parameters);
    // The parameters and whether the target is empty, as Start begins; for single steps.
    void Prepare(const TransferParameters &parameters);
    void RequestCancel() { m_cancel = true; }
    bool CancelRequested() const { return m_cancel; }
    qint32 ProgressCount() const { return m_progress; }

    // ---- single steps, after Prepare ----
    void FindDuplicateRecipe(TransferItem &item, qint32 sourceId);
    // The analysis of the current LISTE row of a foreign recipe database.
    void FindRecipeByTitle(dao::Recordset &row, TransferItem &item);
    // Writes the item's recipe as decided; returns its id in the target.
    qint32 TransferRecipe(TransferItem &item);
    // The n-th "_"-separated part of text (a part beyond the last gives the last one).
    static QString Segment(const QString &text, qint32 n);
    // Whether db is the work database (same object, or the same file by canonical path).
    static bool IsWorkDatabase(dao::Database &db);

private:
    void run(TransferResult &result);
    // The source rows into the decision table (mode 0 and a list: their ids).
    qint32 readRows();
    void analyseRecipes();
    void collectAndAnalyseMenus(TransferResult &result);
    void writeRecipes();
    void writeMenus(TransferResult &result);
    void addToNewMenu();
    void copyImportHistory();
    void finish(TransferResult &result);
    QString databaseLabel(dao::Database &db) const;
    QString orderedByTitle(const QList<qint32> &ids);
    void step(qint32 count);
    void closeTargetUnlessWork();
    void endMessage(TransferResult &result);

    TransferView *m_view;
    TransferView m_quietView;
    std::unique_ptr<TransferContext> m_context;
    std::unique_ptr<RecipeDecisions> m_decisions;
    std::unique_ptr<TransferAnalysis> m_analysis;
    std::unique_ptr<TransferWriter> m_writer;
    bool m_cancel = false;
    bool m_go = true;
    qint32 m_progress = 0;
    qint32 m_rowCount = 0; // the source rows, as sized when the run began
    QDateTime m_runStart;
    std::vector<qint32> m_sourceIds; // mode 0: the ids of OrgSet's rows, read when sizing
    std::vector<TransferItem> m_menus;
};

// The source rows of a whole database as the callers hand them to the engine: mode 0 the ids
// of T_REZ_KOPF, read forward only (a set that kept every recipe row would grow with the
// collection); mode 1 the recipe rows of LISTE.
std::unique_ptr<dao::Recordset> OpenTransferRows(dao::Database &source, qint32 modus);

// The progress text under the bar: "n von max", and once more than a tenth is done a line
// "Restzeit: mm:ss" estimated from the elapsed time, refreshed at most every five seconds
// and only when it changed. Times are milliseconds of one steady clock.
class ProgressDisplay {
public:
    // count 0 starts a phase. Returns the label text ("" when the bar is hidden).
    QString Refresh(qint32 count, qint32 maximum, bool visible, qint64 nowMs);

private:
    qint64 m_phaseStart = -1;
    qint64 m_lastTick = 0;
    qint32 m_lastRemaining = 0;
    QString m_remainingText;
};

} // namespace exchange
