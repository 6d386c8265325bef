// The weekly-plan editor: one plan as a grid of day rows and level columns, with saving, the
// rights and approval state, the reminder to save and the hand-off to the level editor. One
// window per plan; recipe windows opened from here report their saves through
// RecipeWindowOpener.
#pragma once

#include "common/ui/RecipeWindows.h"

#include <QDate>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

namespace Ui {
class FrmWPEdit;
}
namespace dao {
class Database;
}
class ClMenu;
class clWPLanguage;
class QGroupBox;
class QLabel;
class QRadioButton;
class QTimer;
class QTreeWidgetItem;

namespace weeklyplan::ui {

class FrmWPEdit : public QWidget, public RecipeWindowOpener {
    Q_OBJECT
public:
    static constexpr int kDays = 7;
    static constexpr int kLevels = 7;

    // db null: the work database.
    explicit FrmWPEdit(QWidget *parent = nullptr, dao::Database *db = nullptr);
    ~FrmWPEdit() override;

    // Opens the stored plan; false (after a message) when the id names no weekly plan.
    bool SetMenu(qint32 id);
    // Starts a new plan with the wizard's values.
    void SetNewMenu(const QDate &start, qint32 dayCount);

    void AdjustApprovalData();
    void SetChanged();
    void BuildGrid();
    void ShowDay(qint16 day, qint16 level);
    void RefreshDays();
    void chkDay_Click(int index);
    void ClearSelection();
    void RefreshSelection();
    // Lists recipe id and every recipe derived from it in the family list.
    void ListRecipeFamily(qint32 id);
    // The recipe id of the chosen candidate, 0 for none.
    qint32 SelectedCandidate() const;
    // Placing is refused for an approved or read-only plan.
    bool MayPlace() const;

    ClMenu *AktWP() const { return m_plan.get(); }
    qint32 RefreshID = 0;
    qint16 CurrentDay() const { return m_currentDay; }
    // Writing any value refreshes the candidates and the title of the course of RefreshID.
    void setLastRefresh(const QDateTime &value);
    void recipeSaved(qint32 recipeID, const QString &title, bool wasNew) override;

    // The text of a cell (day 1..7, level 1..7) and the caption of a day row, as shown.
    QString CellText(int day, int level) const;
    QString DayCaption(int day) const;
    QLabel *Header(int level) const;
    QGroupBox *DayFrame(int day) const;
    QRadioButton *DayButton(int day) const;
    bool ReminderShown() const;
    // The rows that fit into the visible area at once.
    int VisibleRows() const;

    // Milliseconds of a monotonic clock for the reminder; tests replace it.
    static std::function<qint64()> &monotonicClock();

    // Told after every save (the menu manager lists a new plan); filled by the shell.
    static std::function<void(qint32 planId)> &planSavedHook();

    // The open editor of that plan, null when none.
    static FrmWPEdit *FindOpen(qint32 planId);

    // Opens the recipe window on recipeId in forced-copy mode with opener as its opener (the
    // new recipe becomes a child of the one shown); filled by the shell.
    static std::function<void(QWidget *opener, qint32 recipeId)> &variationHook();

public slots:
    void cmdSave_Click();
    void cmdok_Click();
    void cmdAbbruch_Click();
    void cmdStamm_Click();
    void cmdApprove_Click();
    void TimerSave_Timer();
    void VScroll1_Change();
    void lbLevel_Click();
    void lbCat_NodeClick(QTreeWidgetItem *node);
    void chkNoDateFilter_Click();
    void lbBook_Click(int row);
    void lbrez_ItemClick(QTreeWidgetItem *item);
    void lbrezDetail_ItemClick(QTreeWidgetItem *item);
    void tbRezSearch_Change();
    void RefreshKeepingCategory();
    void cmdAddRecipe_Click();
    void cmdAddRecipeEmpty_Click();
    void cmdrezsearch_Click();
    void cmdVariation_Click();
    void lbContent_Click(int index);

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Load();
    void unload();
    void afterOpen();
    void createGrid();
    void layoutRows();
    void setCaption();
    clWPLanguage &languages();
    bool savePlan();
    // The cookbook list, keeping the chosen cookbooks (none: the base cookbook).
    void fillBooks();
    // The category tree of the level (item data of the level list).
    void fillCategories(int level);
    void refillCategories();
    dao::Database &database() const;
    int selectedLevelIndex() const; // item data of the selected level, -1 for none
    // False when a click during the load emptied the lists (the load then stopped).
    bool loadCandidates();
    void describe(qint32 id);
    void placeCourse(qint32 recipeId, bool comment, const QString &text, bool wholeRow);

    std::unique_ptr<Ui::FrmWPEdit> ui;
    dao::Database *m_db = nullptr;
    std::unique_ptr<ClMenu> m_plan;
    std::unique_ptr<clWPLanguage> m_languages;
    std::array<QGroupBox *, kDays> m_frames {};
    std::array<QRadioButton *, kDays> m_dayButtons {};
    std::array<QLabel *, kLevels> m_headers {};
    std::array<QLabel *, kDays * kLevels> m_cells {};
    QTimer *m_timerSave = nullptr;
    qint16 m_currentDay = 1;
    int m_levelCount = 0;
    bool m_loaded = false;
    bool m_canEdit = false;
    bool m_blink = false;
    qint64 m_unsavedSince = -1; // monotonic ms; -1: nothing unsaved
    QString m_categoryKey; // the selected category's node key, empty for none
    qint32 m_categoryId = 0;
    qint16 m_categoryRepeat = 0;
    QString m_treeTag; // the listed category's repeat sentence
    QString m_candidateKey; // "N"/"R" + recipe id of the chosen candidate
    quint64 m_loadGeneration = 0; // bumped whenever the candidate lists are emptied
    bool m_refreshingSelection = false; // RefreshSelection is running
};

// The menu manager's commands: a new plan through the wizard, or a stored plan, in its editor
// (an open editor of that plan comes to the front).
// db null: the work database.
void NewWeeklyPlan(QWidget *parent, dao::Database *db = nullptr);
FrmWPEdit *OpenWeeklyPlan(QWidget *parent, qint32 planId, dao::Database *db = nullptr);

} // namespace weeklyplan::ui
