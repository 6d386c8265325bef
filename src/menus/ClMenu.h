// The record of one menu or weekly plan: the header row in T_MENU_KOPF, its courses in
// T_MENU_GANG and its guests in T_MENU_GAST. A weekly plan is a menu filed under folder -3; its
// approved courses keep the recipes' time lock (T_REZ_KOPF.WPExclude) up to date.
#pragma once

#include "common/Currency.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <memory>

namespace dao {
class Database;
}
namespace fill {
class TreeSink;
}
class ClRecipe;
class ClAddress;
class ClCategory;
class clsWPLevel;

// One course: a recipe with the menu's own title, description, drink and wine, or a separator
// or comment line (recipe ID 0).
struct MenuCourse {
    QString Title;
    QString Description;
    QString Drink;
    qint32 RecipeID = 0;
    QString RecipeTitle;
    qint32 Yield = 0;
    qint32 YieldUnitID = 0;
    QString YieldUnit;
    bool Separator = false;
    qint32 WineID = 0;
    bool RecipeLoaded = false;
    std::shared_ptr<ClRecipe> Recipe;
    qint32 Level = 0;
    qint32 Day = 0;
};

// One guest: an address with a note for the occasion.
struct MenuGuest {
    std::shared_ptr<ClAddress> Address;
    qint32 AddressID = 0;
    QString Note;
};

class ClMenu {
public:
    static constexpr qint32 kWeeklyPlanFolder = -3;
    static constexpr qint32 kUnclassifiedFolder = -2;
    // Column sizes of the texts the editor takes as typed (menu title, course title, drink).
    static constexpr qint32 kTitleSize = 128;
    static constexpr qint32 kDrinkSize = 255;

    ClMenu();
    ~ClMenu();
    ClMenu(const ClMenu &) = delete;
    ClMenu &operator=(const ClMenu &) = delete;

    qint32 LastError() const { return m_lastError; }
    QString LastErrorText() const;
    void LastErrorClear();
    // The database must outlive the record.
    void SetDB(dao::Database &db);
    dao::Database &DB() const;
    void Void();
    // Loads the header row; false when there is none. Loading writes nothing.
    bool Loadr(qint32 menuId);
    bool IsChanged();
    void CancelChange() { m_changed = false; }
    bool IsWP() const { return m_tree == kWeeklyPlanFolder; }
    qint32 id() const { return m_id; }

    QString Title() const { return m_title; }
    void setTitle(const QString &title);
    QDateTime MenuDate() const;
    void setMenuDate(const QDateTime &date);
    QString MenuSource() const { return m_source; }
    void setMenuSource(const QString &source);
    ClCategory *MenuOrigin();
    qint32 MenuOriginID() const { return m_originId; }
    void setMenuOriginID(qint32 id);
    QString Description() const { return m_description; }
    void setDescription(const QString &text);
    QString Notices() const { return m_notices; }
    void setNotices(const QString &text);
    qint32 Yield() const { return m_yield; }
    void setYield(qint32 yield);
    qint32 Tree() const { return m_tree; }
    void setTree(qint32 folder);
    // Date-time values as day numbers (days from 30 December 1899, time of day as fraction).
    double TimePreparation() const { return m_timePreparation; }
    void setTimePreparation(double value);
    double TimeCooking() const { return m_timeCooking; }
    void setTimeCooking(double value);

    // ---- courses (numbered from 1) ----
    qint32 CoursesCount();
    QString CourseTitle(qint32 i);
    void setCourseTitle(qint32 i, const QString &title);
    qint32 CourseYield(qint32 i);
    void setCourseYield(qint32 i, qint32 yield);
    QString CourseUnit(qint32 i);
    bool CourseDivider(qint32 i);
    QString CourseDesc(qint32 i);
    void setCourseDesc(qint32 i, const QString &text);
    QString CourseDrink(qint32 i);
    void setCourseDrink(qint32 i, const QString &text);
    qint32 CourseWineID(qint32 i);
    void setCourseWineID(qint32 i, qint32 id);
    qint32 CourseRezID(qint32 i);
    void setCourseRezID(qint32 i, qint32 id);
    ClRecipe *CourseRecipe(qint32 i);
    bool CourseGeneric(qint32 i);
    void CourseUp(qint32 i);
    void CourseDown(qint32 i);
    void CourseSwap(qint32 i, qint32 j);
    // Appends a course; 0 when the recipe is not found.
    qint32 CourseAdd(qint32 recipeId, bool separator, const QString &text);
    void CourseDelete(qint32 i);

    // ---- weekly plans ----
    qint32 WPDay(qint32 i);
    void setWPDay(qint32 i, qint32 day);
    qint32 wplevel(qint32 i);
    void setWPLevel(qint32 i, qint32 level);
    void CreateNewWP(const QDateTime &start);
    qint32 WPDayCount();
    void setWPDayCount(qint32 days);
    QString WPLevelText(qint32 n);
    void setWPLevelText(qint32 n, const QString &text);
    Currency WPLevelPrice(qint32 n);
    void setWPLevelPrice(qint32 n, Currency price);
    bool WPLevelRepeat(qint32 n);
    void setWPLevelRepeat(qint32 n, bool on);
    clsWPLevel &WPLevelClass();
    void setWPLevelClass(const clsWPLevel &levels);
    // True when no other plan starts on that day.
    bool CheckWPDate(const QDateTime &date);
    // A plan starting on that day (the record's own included), 0 when none; database errors
    // are thrown, never read as "none".
    qint32 WPDupeCheck(const QDateTime &start);
    void WPApprove(bool approve, const QString &userName);
    QDateTime WPApproveDate() const;
    // Puts back the approval (an invalid value: none) that a failed save was to change.
    void RestoreWPApproval(const QDateTime &approvedAt);
    // The latest day (a day number) the recipe is served in another plan, 0 when none.
    qint32 WPLastUsage(qint32 recipeId);

    // ---- guests (numbered from 1) ----
    qint32 GuestCount();
    qint32 GuestAdd(const ClAddress &address, const QString &note);
    bool GuestDelete(qint32 g);
    ClAddress *Guest(qint32 g);
    // The address id the guest row names (also when that address cannot be loaded); 0 outside.
    qint32 GuestAddressID(qint32 g);
    void setGuest(qint32 g, const ClAddress &address);
    QString GuestNotice(qint32 g);
    void setGuestNotice(qint32 g, const QString &note);

    // ---- storing ----
    qint32 CreateNewMenu(const QString &title, qint32 folder);
    // Writes header, courses, guests and the time lock in one transaction. False, with
    // LastError, when that failed: nothing is written and the record keeps its edits.
    bool Save(bool force = false);
    // Whether a save lost its answer with the server and has not been settled: the window says
    // "not known" then, never "not saved".
    bool SaveNotKnown() const { return m_saveInDoubt.commit != 0; }
    void Clone();
    bool Delete();
    // True when no other menu has the same title on the same day.
    bool CheckDateTitle();
    // True when a stored menu, this one included, has the same title on the same day: a copy
    // made now could not be saved.
    bool TitleDateTaken();
    QString SearchMenuForRecipeID(qint32 recipeId, dao::Database *db = nullptr);
    static QString GenIntNumber(Currency value, const QString &format);
    void setROMode(bool on) { m_readOnly = on; }
    bool ROMode() const { return m_readOnly; }
    // Stores a menu read from another database into db, with the courses' and guests' ids
    // mapped to db. Mode 3 always stores a new menu; other modes overwrite the menu of the same
    // id only when it is the same menu (same title on the same day). 0 when it failed.
    // targetId above 0 names the menu of db this one replaces (the same menu, found by the
    // caller); keepGuests leaves the guests of a replaced menu as they are in db.
    qint32 ImportUpdate(dao::Database &db, qint32 mode, const QString &recipeIds,
        const QString &addressIds, qint32 targetId = 0, bool keepGuests = false);

    // ---- the menu tree (node keys: menus/MenuTreeNodeKey.h) ----
    // Rebuilds the whole tree: the roots, every folder and the years (and months) of the
    // plans; menus and plans come when their folder or period is opened. An empty caption
    // takes its default.
    void FillMenuLevel(fill::TreeSink &tree, bool expand, QString menusCaption = {},
        QString productCaption = {}, QString unclassifiedCaption = {}, QString plansCaption = {});
    // Loads the menus of the folder node again, newest first, and selects the node. Returns
    // the key of the node that ends selected ("T0" when the folder node is missing), "" while
    // this record is busy with it already or for a key that names no folder.
    QString RefreshMenuList(fill::TreeSink &tree, const QString &folderKey);
    // Adds the year (and month) nodes of the plans of the period node and, withPlans, their
    // plan nodes in start-date order.
    void RefreshWPList(fill::TreeSink &tree, const QString &periodKey, bool withPlans, bool expand);
    // The caption of a menu or plan node. With a record its own values are used, and mode and
    // approved are set from it; without one the arguments are used (a plan when mode >= 0).
    static QString GenMenuEntryTitle(
        ClMenu *menu, const QString &title, double date, qint32 &mode, bool &approved);

    // Day numbers and dates.
    static double DayNumber(const QDateTime &value);
    static QDateTime FromDayNumber(double days);

private:
    void setError(qint32 number, const QString &text);
    void loadCourses();
    void loadGuests();
    bool courseInRange(qint32 i);
    bool guestInRange(qint32 g);
    void markChanged() { m_changed = true; }
    void writeRows();
    bool settleSaveInDoubt();

    dao::Database *m_db = nullptr;
    qint32 m_id = 0;
    QList<MenuCourse> m_courses;
    QList<MenuGuest> m_guests;
    QString m_description;
    qint32 m_courseCount = -1;
    qint32 m_guestCount = -1;
    QString m_title;
    double m_menuDate = 0;
    double m_timePreparation = 0;
    double m_timeCooking = 0;
    QString m_notices;
    qint32 m_tree = 0;
    QString m_source;
    qint32 m_originId = 0;
    std::unique_ptr<ClCategory> m_origin;
    bool m_originLoaded = false;
    qint32 m_yield = 0;
    qint32 m_dayCount = 0;
    qint32 m_approved = 0;
    double m_approvalTime = 0;
    // Whether the stored row is an approved plan (its courses then hold the time lock).
    bool m_storedApproved = false;
    std::unique_ptr<clsWPLevel> m_levels;
    bool m_changed = false;
    bool m_readOnly = false;
    bool m_guestsChanged = false;
    bool m_refreshingMenus = false;
    bool m_refreshingPlans = false;
    // A plan's stored header and course rows as this record last read or wrote them; Save
    // refuses (3197) when they now differ, so a change made elsewhere is never overwritten.
    QString m_storedPlanRows;
    // A save whose COMMIT lost its answer: the id it gave the record and what it stored, kept
    // until the next save asks the server how it went (so it is never stored twice).
    struct SaveInDoubt {
        quint64 commit = 0; // the database's number for that COMMIT; 0: none
        const dao::Database *database = nullptr;
        qint32 idBefore = 0; // the id the save started from (0: a new record)
        qint32 id = 0;
        QString storedPlanRows;
        bool storedApproved = false;
    };
    SaveInDoubt m_saveInDoubt;
    QString m_lastErrorText;
    qint32 m_lastError = 0;
};

// ClMenu::FillMenuLevel on a fresh record of db, all captions by default: the folder editor and
// the level picker reach it through categories::adminHooks().fillMenuLevel.
void FillMenuTree(dao::Database &db, fill::TreeSink &tree, bool expand);

// The menu the database import makes of the recipes it brought from a source without menus:
// stored in the unclassified folder, one course per recipe, only once recipes came (0 when
// none came, so a cancelled or empty import leaves no menu). 0, with nothing stored, when the
// save failed.
qint32 StoreImportedRecipesAsMenu(dao::Database &db, const QList<qint32> &recipeIds);

// The weekly-plan time lock of the families of these recipes, written into T_REZ_KOPF.WPExclude:
// the latest day any recipe of the family is served in an approved plan (0 when none). Run it
// inside the caller's transaction; parent cycles end the walk.
void RecomputeWPExclude(dao::Database &db, const QList<qint32> &recipeIds);
// The latest day (a whole day number) each recipe's family is served in an approved plan other
// than excludedPlanId: 0 when none, -1 for a recipe that does not exist. Every member of a
// family found on the way is answered too.
QHash<qint32, qint32> LatestPlanUses(
    dao::Database &db, const QList<qint32> &recipeIds, qint32 excludedPlanId);
// Every recipe of the family of recipeId (its root and all below), each once; empty when the
// recipe does not exist.
QList<qint32> RecipeFamily(dao::Database &db, qint32 recipeId);
