#include "menus/ClMenu.h"

#include "addresses/ClAddress.h"
#include "categories/CategoryDb.h"
#include "categories/ClCategory.h"
#include "common/FillSink.h"
#include "common/IdLists.h"
#include "common/ProgramGlobals.h"
#include "common/TextHelpers.h"
#include "database/IdMarks.h"
#include "database/WorkDatabase.h"
#include "menus/MenuTreeNodeKey.h"
#include "menus/PlanDays.h"
#include "platform/clock/Clock.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetSql.h"
#include "recipes/ClRecipe.h"
#include "weeklyplan/clsWPLevel.h"

#include <QHash>
#include <QLocale>
#include <QSet>
#include <cmath>
#include <utility>

namespace {

// A plan's header and course rows as one text, to notice a change made elsewhere.
QString storedPlanRows(dao::Database &db, qint32 id)
{
    QString rows;
    const auto append = [&](const QString &sql) {
        auto rs = db.OpenRecordset(sql.arg(id), dao::dbOpenForwardOnly, dao::dbReadOnly);
        for (; !rs->EOF(); rs->MoveNext()) {
            for (int f = 0; f < rs->Fields().Count(); ++f)
                rows += rs->Fields(f).Value().toString() + u'\x1f';
            rows += u'\n';
        }
    };
    append(QStringLiteral("SELECT * FROM T_MENU_KOPF WHERE MenuID=%1"));
    append(QStringLiteral("SELECT * FROM T_MENU_GANG WHERE MenuID=%1 ORDER BY GangNr"));
    return rows;
}

const QDate kDayZero(1899, 12, 30);
constexpr qint32 kMaxPlanDays = 7;

// A day as a Jet date literal.
QString jetDay(const QDate &day)
{
    return day.toString(QStringLiteral("'#'yyyy/MM/dd'#'"));
}

// "Column falls on that day": a stored time of day does not matter.
QString onDay(const QString &column, const QDate &day)
{
    return QStringLiteral("%1>=%2 AND %1<%3").arg(column, jetDay(day), jetDay(day.addDays(1)));
}

double dayValue(const QVariant &v)
{
    if (v.isNull())
        return 0;
    if (v.userType() == QMetaType::QDateTime || v.userType() == QMetaType::QDate
        || v.userType() == QMetaType::QString) {
        QDateTime dt = v.toDateTime();
        if (!dt.isValid() && v.userType() == QMetaType::QString)
            dt = QDateTime::fromString(v.toString(), Qt::ISODate);
        if (dt.isValid())
            return ClMenu::DayNumber(dt);
        bool ok = false;
        const double d = v.toDouble(&ok);
        return ok ? d : 0;
    }
    return v.toDouble();
}

qint32 wholeDay(double value)
{
    return WholeDayNumber(value);
}

} // namespace

// ---- day numbers ----

qint32 WholeDayNumber(double dayValue)
{
    return qint32(std::floor(dayValue));
}

qint32 WholeDayNumber(const QDateTime &value)
{
    return WholeDayNumber(ClMenu::DayNumber(value));
}

double ClMenu::DayNumber(const QDateTime &value)
{
    if (!value.isValid())
        return 0;
    return double(kDayZero.daysTo(value.date())) + value.time().msecsSinceStartOfDay() / 86400000.0;
}

QDateTime ClMenu::FromDayNumber(double days)
{
    const double whole = std::floor(days);
    const qint64 ms = qint64(std::llround((days - whole) * 86400000.0));
    return QDateTime(kDayZero.addDays(qint64(whole)), QTime(0, 0)).addMSecs(ms);
}

// ---- record ----

ClMenu::ClMenu()
{
    Void();
    LastErrorClear();
}

ClMenu::~ClMenu() = default;

QString ClMenu::LastErrorText() const
{
    // The number is LastError's; the text is shown to the user as it stands.
    if (m_lastError == 0)
        return QString();
    return m_lastErrorText;
}

void ClMenu::LastErrorClear()
{
    m_lastError = 0;
    m_lastErrorText.clear();
}

void ClMenu::setError(qint32 number, const QString &text)
{
    m_lastError = number;
    m_lastErrorText = text;
}

void ClMenu::SetDB(dao::Database &db)
{
    // Rows remembered from another database say nothing about this one.
    if (m_db != &db)
        m_storedPlanRows.clear();
    m_db = &db;
    if (m_levels)
        m_levels->SetDB(m_db);
}

dao::Database &ClMenu::DB() const
{
    return categories::DatabaseOrWork(m_db);
}

void ClMenu::Void()
{
    m_id = 0;
    m_saveInDoubt = SaveInDoubt {};
    m_storedPlanRows.clear();
    m_courses.clear();
    m_courseCount = -1;
    m_guests.clear();
    m_guestCount = -1;
    m_description.clear();
    m_title.clear();
    m_notices.clear();
    m_source.clear();
    m_menuDate = DayNumber(Clock::Now());
    m_timePreparation = 0;
    m_timeCooking = 0;
    m_tree = 0;
    m_originId = 0;
    m_origin.reset();
    m_originLoaded = false;
    // A reused record must not hand a plan's approval on to the next one.
    m_dayCount = 0;
    m_approved = 0;
    m_approvalTime = 0;
    m_storedApproved = false;
    m_levels = std::make_unique<clsWPLevel>();
    m_levels->SetDB(m_db);
    m_levels->Transfer(DefaultWPLevels());
    m_levels->setWPMode(true);
    // A fresh copy of the defaults is no edit of the record.
    m_levels->CancelChange();
    m_changed = false;
    m_guestsChanged = false;
    m_readOnly = false;
}

bool ClMenu::Loadr(qint32 menuId)
{
    Void();
    auto rs = DB().OpenRecordset(
        QStringLiteral("SELECT * FROM T_MENU_KOPF WHERE MenuID=%1").arg(menuId),
        dao::dbOpenSnapshot);
    if (rs->EOF())
        return false;
    const auto value
        = [&](const char *name) { return rs->Fields(QString::fromLatin1(name)).Value(); };
    m_tree = value("MenuTree").toInt();
    m_id = menuId;
    m_description = value("MenuDesc").toString();
    m_title = value("MenuTitle").toString();
    m_notices = value("MenuNotizen").toString();
    m_yield = value("MenuYield").toInt();
    if (IsWP())
        m_dayCount = std::clamp(m_yield, 1, kMaxPlanDays);
    m_source = value("MenuQuelle").toString();
    m_originId = value("MenuHerkunft").toInt();
    if (IsWP()) {
        m_approved = m_originId != 0 ? 1 : 0;
        m_storedApproved = m_approved != 0;
    }
    const double date = dayValue(value("MenuDatum"));
    if (date > 1)
        m_menuDate = date;
    const double before = dayValue(value("MenuZeitVorher"));
    if (before != 0) {
        if (IsWP())
            m_approvalTime = before;
        else
            m_timePreparation = before;
    }
    const double cooking = dayValue(value("MenuZeitKochen"));
    if (cooking > 0 && cooking < 1)
        m_timeCooking = cooking;
    if (IsWP()) {
        m_levels->InitDefaultWP(m_source);
        m_levels->setWPMode(true);
        m_source.clear();
        m_levels->CancelChange();
    }
    rs->Close();
    if (IsWP())
        m_storedPlanRows = storedPlanRows(DB(), m_id);
    m_changed = false;
    return true;
}

bool ClMenu::IsChanged()
{
    if (WPLevelClass().IsChanged())
        m_changed = true;
    return m_changed;
}

void ClMenu::setTitle(const QString &title)
{
    if (title.isEmpty() || title == m_title)
        return;
    m_title = title;
    markChanged();
}

QDateTime ClMenu::MenuDate() const
{
    return FromDayNumber(m_menuDate);
}

void ClMenu::setMenuDate(const QDateTime &date)
{
    const double value = DayNumber(date);
    if (value <= 0 || value == m_menuDate)
        return;
    m_menuDate = value;
    markChanged();
}

void ClMenu::setMenuSource(const QString &source)
{
    if (source != m_source) {
        m_source = source;
        markChanged();
    }
}

ClCategory *ClMenu::MenuOrigin()
{
    if (m_originId > 0 && !m_originLoaded) {
        m_origin = std::make_unique<ClCategory>();
        m_origin->SetDB(DB());
        m_originLoaded = m_origin->LoadByID(m_originId);
    }
    return m_originLoaded && m_originId > 0 ? m_origin.get() : nullptr;
}

void ClMenu::setMenuOriginID(qint32 id)
{
    if (id == m_originId)
        return;
    m_originId = id;
    m_origin.reset();
    m_originLoaded = false;
    markChanged();
}

void ClMenu::setDescription(const QString &text)
{
    if (text != m_description) {
        m_description = text;
        markChanged();
    }
}

void ClMenu::setNotices(const QString &text)
{
    if (text != m_notices) {
        m_notices = text;
        markChanged();
    }
}

void ClMenu::setYield(qint32 yield)
{
    if (yield != m_yield) {
        m_yield = yield;
        markChanged();
    }
}

void ClMenu::setTree(qint32 folder)
{
    if (folder == m_tree)
        return;
    const bool toPlan = folder == kWeeklyPlanFolder;
    if (toPlan != IsWP()) {
        // The plan fields share their columns with menu fields (approval = origin, approval
        // time = preparation time): neither meaning may pass into the other.
        m_originId = 0;
        m_approved = 0;
        m_approvalTime = 0;
        m_timePreparation = 0;
        if (toPlan) {
            // Every course stays in the plan: on the first day, at the first level.
            CoursesCount();
            for (MenuCourse &c : m_courses) {
                c.Day = 1;
                c.Level = 1;
            }
            m_dayCount = 1;
        }
    }
    m_tree = folder;
    markChanged();
}

void ClMenu::setTimePreparation(double value)
{
    if (value != m_timePreparation) {
        m_timePreparation = value;
        markChanged();
    }
}

void ClMenu::setTimeCooking(double value)
{
    if (value != m_timeCooking) {
        m_timeCooking = value;
        markChanged();
    }
}

// ---- courses ----

qint32 ClMenu::CoursesCount()
{
    if (m_courseCount < 0)
        loadCourses();
    return m_courseCount;
}

void ClMenu::loadCourses()
{
    m_courses.clear();
    m_courseCount = 0;
    if (m_id == 0)
        return;
    auto rs = DB().OpenRecordset(
        QStringLiteral("SELECT DISTINCTROW * FROM T_MENU_GANG WHERE MenuID=%1 ORDER BY GangNr")
            .arg(m_id),
        dao::dbOpenSnapshot, dao::dbReadOnly);
    const bool plan = IsWP();
    const qint32 days = plan ? std::max(m_dayCount, 1) : 0;
    const qint32 levels = plan ? m_levels->Max() : 0;
    for (; !rs->EOF(); rs->MoveNext()) {
        const auto value
            = [&](const char *name) { return rs->Fields(QString::fromLatin1(name)).Value(); };
        MenuCourse c;
        c.RecipeID = value("RezID").toInt();
        c.Recipe = std::make_shared<ClRecipe>();
        c.Recipe->SetDB(DB());
        if (c.RecipeID > 0) {
            try {
                c.RecipeLoaded = c.Recipe->LoadByID(c.RecipeID);
            } catch (const dao::Error &) {
                c.RecipeLoaded = false; // a broken recipe still leaves its course in place
            }
        }
        c.Yield = value("Yield").toInt();
        c.Description = value("GangDesc").toString();
        c.Drink = value("DrinkDesc").toString();
        if (c.RecipeLoaded)
            c.RecipeTitle = c.Recipe->Title();
        c.Title = value("TitelAlternativ").toString();
        if (c.Title.isEmpty() && c.RecipeLoaded)
            c.Title = c.Recipe->TitleMenuCard();
        c.WineID = value("WeinID").toInt();
        if (c.RecipeID == 0)
            c.RecipeTitle = c.Title;
        if (c.Yield == 0 && c.RecipeLoaded)
            c.Yield = c.Recipe->Yield();
        if (c.RecipeLoaded) {
            c.YieldUnit = c.Recipe->YieldUnitText();
            c.YieldUnitID = c.Recipe->YieldUnitIndex();
        }
        c.Separator = c.RecipeID == 0;
        c.Day = value("WPDay").toInt();
        c.Level = value("WPLevel").toInt();
        if (plan) {
            // A cell outside the grid stays in the plan, shown in the first cell.
            if (c.Day < 1 || c.Day > days)
                c.Day = 1;
            if (c.Level < 1 || c.Level > levels)
                c.Level = 1;
        }
        m_courses.append(std::move(c));
    }
    m_courseCount = qint32(m_courses.size());
}

bool ClMenu::courseInRange(qint32 i)
{
    return i >= 1 && i <= CoursesCount();
}

QString ClMenu::CourseTitle(qint32 i)
{
    return courseInRange(i) ? m_courses[i - 1].Title : QString();
}

void ClMenu::setCourseTitle(qint32 i, const QString &title)
{
    if (courseInRange(i) && m_courses[i - 1].Title != title) {
        m_courses[i - 1].Title = title;
        markChanged();
    }
}

qint32 ClMenu::CourseYield(qint32 i)
{
    return courseInRange(i) ? m_courses[i - 1].Yield : 0;
}

void ClMenu::setCourseYield(qint32 i, qint32 yield)
{
    if (courseInRange(i) && m_courses[i - 1].Yield != yield) {
        m_courses[i - 1].Yield = yield;
        markChanged();
    }
}

QString ClMenu::CourseUnit(qint32 i)
{
    return courseInRange(i) ? m_courses[i - 1].YieldUnit : QString();
}

bool ClMenu::CourseDivider(qint32 i)
{
    return courseInRange(i) && m_courses[i - 1].Separator;
}

QString ClMenu::CourseDesc(qint32 i)
{
    return courseInRange(i) ? m_courses[i - 1].Description : QString();
}

void ClMenu::setCourseDesc(qint32 i, const QString &text)
{
    if (courseInRange(i) && m_courses[i - 1].Description != text) {
        m_courses[i - 1].Description = text;
        markChanged();
    }
}

QString ClMenu::CourseDrink(qint32 i)
{
    return courseInRange(i) ? m_courses[i - 1].Drink : QString();
}

void ClMenu::setCourseDrink(qint32 i, const QString &text)
{
    if (courseInRange(i) && m_courses[i - 1].Drink != text) {
        m_courses[i - 1].Drink = text;
        markChanged();
    }
}

qint32 ClMenu::CourseWineID(qint32 i)
{
    return courseInRange(i) ? m_courses[i - 1].WineID : 0;
}

void ClMenu::setCourseWineID(qint32 i, qint32 id)
{
    if (courseInRange(i) && m_courses[i - 1].WineID != id) {
        m_courses[i - 1].WineID = id;
        markChanged();
    }
}

qint32 ClMenu::CourseRezID(qint32 i)
{
    return courseInRange(i) ? m_courses[i - 1].RecipeID : 0;
}

void ClMenu::setCourseRezID(qint32 i, qint32 id)
{
    if (!courseInRange(i) || m_courses[i - 1].RecipeID == id)
        return;
    MenuCourse &c = m_courses[i - 1];
    c.RecipeID = id;
    c.RecipeLoaded = false;
    c.Recipe.reset();
    markChanged();
}

ClRecipe *ClMenu::CourseRecipe(qint32 i)
{
    if (!courseInRange(i))
        return nullptr;
    const MenuCourse &c = m_courses[i - 1];
    return c.RecipeID > 0 && c.RecipeLoaded ? c.Recipe.get() : nullptr;
}

bool ClMenu::CourseGeneric(qint32 i)
{
    if (!courseInRange(i))
        return false;
    MenuCourse &c = m_courses[i - 1];
    return c.RecipeID > 0 && c.Recipe && c.Recipe->IsGeneric();
}

void ClMenu::CourseUp(qint32 i)
{
    if (i >= 1 && i < CoursesCount())
        CourseSwap(i, i + 1);
}

void ClMenu::CourseDown(qint32 i)
{
    if (i >= 2 && i <= CoursesCount())
        CourseSwap(i - 1, i);
}

void ClMenu::CourseSwap(qint32 i, qint32 j)
{
    if (!courseInRange(i) || !courseInRange(j))
        return;
    if (i != j)
        m_courses.swapItemsAt(i - 1, j - 1);
    markChanged();
}

qint32 ClMenu::CourseAdd(qint32 recipeId, bool separator, const QString &text)
{
    const qint32 n = CoursesCount() + 1;
    MenuCourse c;
    if (separator || recipeId < 1) {
        c.Separator = true;
        c.Title = text;
        c.RecipeTitle = text;
    } else {
        auto recipe = std::make_shared<ClRecipe>();
        recipe->SetDB(DB());
        if (!recipe->LoadByID(recipeId))
            return 0;
        c.RecipeLoaded = true;
        c.RecipeID = recipeId;
        c.RecipeTitle = recipe->Title();
        c.Title = recipe->TitleMenuCard().isEmpty() ? c.RecipeTitle : recipe->TitleMenuCard();
        c.Yield = recipe->Yield();
        c.YieldUnitID = recipe->YieldUnitIndex();
        c.YieldUnit = recipe->YieldUnitText();
        c.Recipe = std::move(recipe);
    }
    if (IsWP()) {
        c.Day = 1;
        c.Level = 1;
    }
    m_courses.append(std::move(c));
    m_courseCount = n;
    markChanged();
    return n;
}

void ClMenu::CourseDelete(qint32 i)
{
    if (!courseInRange(i))
        return;
    m_courses.removeAt(i - 1);
    for (qint32 k = i - 1; k < m_courses.size(); ++k)
        m_courses[k].RecipeLoaded = false;
    --m_courseCount;
    // The time lock of the removed recipe's family is recomputed by the next Save, inside its
    // transaction, from what is stored then.
    markChanged();
}

// ---- weekly plans ----

qint32 ClMenu::WPDay(qint32 i)
{
    return courseInRange(i) ? m_courses[i - 1].Day : 0;
}

void ClMenu::setWPDay(qint32 i, qint32 day)
{
    if (!courseInRange(i) || day < 1 || day > kMaxPlanDays || m_courses[i - 1].Day == day)
        return;
    m_courses[i - 1].Day = day;
    if (day > m_dayCount)
        m_dayCount = day;
    markChanged();
}

qint32 ClMenu::wplevel(qint32 i)
{
    return courseInRange(i) ? m_courses[i - 1].Level : 0;
}

void ClMenu::setWPLevel(qint32 i, qint32 level)
{
    if (!courseInRange(i) || level < 1 || level > m_levels->Max()
        || level > clsWPLevel::kMaxAllowedWPLevel || m_courses[i - 1].Level == level)
        return;
    m_courses[i - 1].Level = level;
    markChanged();
}

void ClMenu::CreateNewWP(const QDateTime &start)
{
    Void();
    m_tree = kWeeklyPlanFolder;
    m_menuDate = DayNumber(start);
}

qint32 ClMenu::WPDayCount()
{
    if (!IsWP())
        return 0;
    if (m_dayCount == 0) {
        const qint32 n = CoursesCount();
        for (qint32 i = 0; i < n; ++i)
            m_dayCount = std::max(m_dayCount, m_courses[i].Day);
    }
    return m_dayCount;
}

void ClMenu::setWPDayCount(qint32 days)
{
    if (days < 1 || days > kMaxPlanDays || days == m_dayCount)
        return;
    m_dayCount = days;
    markChanged();
}

QString ClMenu::WPLevelText(qint32 n)
{
    return IsWP() && n >= 1 && n <= WPLevelClass().Max() ? m_levels->Name(n) : QString();
}

void ClMenu::setWPLevelText(qint32 n, const QString &text)
{
    if (IsWP() && n >= 1 && n <= WPLevelClass().Max() && m_levels->Name(n) != text) {
        m_levels->setName(n, text);
        markChanged();
    }
}

Currency ClMenu::WPLevelPrice(qint32 n)
{
    return IsWP() && n >= 1 && n <= WPLevelClass().Max() ? m_levels->Cost(n) : Currency();
}

void ClMenu::setWPLevelPrice(qint32 n, Currency price)
{
    if (IsWP() && n >= 1 && n <= WPLevelClass().Max() && m_levels->Cost(n) != price) {
        m_levels->setCost(n, price);
        markChanged();
    }
}

bool ClMenu::WPLevelRepeat(qint32 n)
{
    return IsWP() && n >= 1 && n <= WPLevelClass().Max() && m_levels->Repeat(n);
}

void ClMenu::setWPLevelRepeat(qint32 n, bool on)
{
    if (IsWP() && n >= 1 && n <= WPLevelClass().Max() && m_levels->Repeat(n) != on) {
        m_levels->setRepeat(n, on);
        markChanged();
    }
}

clsWPLevel &ClMenu::WPLevelClass()
{
    if (!m_levels)
        m_levels = std::make_unique<clsWPLevel>();
    return *m_levels;
}

void ClMenu::setWPLevelClass(const clsWPLevel &levels)
{
    WPLevelClass().Transfer(levels);
}

bool ClMenu::CheckWPDate(const QDateTime &date)
{
    auto rs = DB().OpenRecordset(
        QStringLiteral("SELECT MenuID FROM T_MENU_KOPF WHERE MenuTree=-3 AND MenuID<>%1 AND %2")
            .arg(m_id)
            .arg(onDay(QStringLiteral("MenuDatum"), date.date())),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    return rs->EOF();
}

qint32 ClMenu::WPDupeCheck(const QDateTime &start)
{
    auto rs = DB().OpenRecordset(
        QStringLiteral("SELECT MenuID FROM T_MENU_KOPF WHERE MenuTree=-3 AND %1 ORDER BY MenuID")
            .arg(onDay(QStringLiteral("MenuDatum"), start.date())),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    return rs->EOF() ? 0 : rs->Fields(0).Value().toInt();
}

void ClMenu::WPApprove(bool approve, const QString &)
{
    if (!IsWP() || m_readOnly)
        return;
    if (approve) {
        if (m_approvalTime == 0) {
            m_approvalTime = DayNumber(Clock::Now());
            m_approved = 1;
            markChanged();
        }
    } else if (m_approved != 0) {
        m_approved = 0;
        m_approvalTime = 0;
        markChanged();
    }
}

void ClMenu::RestoreWPApproval(const QDateTime &approvedAt)
{
    if (!IsWP())
        return;
    m_approved = approvedAt.isValid() ? 1 : 0;
    m_approvalTime = approvedAt.isValid() ? DayNumber(approvedAt) : 0;
}

QDateTime ClMenu::WPApproveDate() const
{
    if (IsWP() && m_approved != 0 && m_approvalTime != 0)
        return FromDayNumber(m_approvalTime);
    return QDateTime();
}

qint32 ClMenu::WPLastUsage(qint32 recipeId)
{
    if (recipeId <= 0)
        return 0;
    QString sql = QStringLiteral(
        "SELECT T_MENU_GANG.WPDay+T_MENU_KOPF.MenuDatum-1 AS DX, T_MENU_GANG.RezID "
        "FROM T_MENU_GANG INNER JOIN T_MENU_KOPF ON T_MENU_GANG.MenuID = T_MENU_KOPF.MenuId "
        "Where (((T_MENU_KOPF.MenuTree) = -3)) AND T_MENU_GANG.RezID=%1")
                      .arg(recipeId);
    if (m_id > 0)
        sql += QStringLiteral(" AND T_MENU_KOPF.MenuID<>%1").arg(m_id);
    sql += QStringLiteral(
        " ORDER BY T_MENU_GANG.RezID, T_MENU_GANG.WPDay+T_MENU_KOPF.MenuDatum DESC");
    auto rs = DB().OpenRecordset(sql, dao::dbOpenForwardOnly, dao::dbReadOnly);
    return rs->EOF() ? 0 : wholeDay(dayValue(rs->Fields(0).Value()));
}

// ---- guests ----

qint32 ClMenu::GuestCount()
{
    if (m_guestCount < 0)
        loadGuests();
    return m_guestCount;
}

void ClMenu::loadGuests()
{
    m_guests.clear();
    m_guestCount = 0;
    m_guestsChanged = false;
    if (m_id == 0)
        return;
    auto rs = DB().OpenRecordset(
        QStringLiteral("SELECT * FROM T_Menu_GAST WHERE MenuID=%1 ORDER BY No").arg(m_id),
        dao::dbOpenSnapshot, dao::dbReadOnly);
    for (; !rs->EOF(); rs->MoveNext()) {
        MenuGuest g;
        g.Address = std::make_shared<ClAddress>();
        g.Address->SetDB(DB());
        g.AddressID = rs->Fields(QStringLiteral("AdressID")).Value().toInt();
        try {
            g.Address->GetID(g.AddressID);
        } catch (const dao::Error &) {
            // A missing or unreadable address leaves an empty address; the guest row stays.
        }
        g.Note = rs->Fields(QStringLiteral("Notiz")).Value().toString();
        m_guests.append(std::move(g));
    }
    m_guestCount = qint32(m_guests.size());
}

bool ClMenu::guestInRange(qint32 g)
{
    return g >= 1 && g <= GuestCount();
}

qint32 ClMenu::GuestAdd(const ClAddress &address, const QString &note)
{
    if (m_readOnly)
        return -1;
    const qint32 n = GuestCount() + 1;
    MenuGuest g;
    g.Address = std::make_shared<ClAddress>();
    g.Address->SetDB(DB());
    g.AddressID = address.id();
    if (g.AddressID > 0)
        g.Address->GetID(g.AddressID);
    g.Note = note;
    m_guests.append(std::move(g));
    m_guestCount = n;
    m_guestsChanged = true;
    markChanged();
    return n;
}

bool ClMenu::GuestDelete(qint32 g)
{
    if (m_readOnly || !guestInRange(g))
        return false;
    m_guests.removeAt(g - 1);
    --m_guestCount;
    m_guestsChanged = true;
    markChanged();
    return true;
}

ClAddress *ClMenu::Guest(qint32 g)
{
    return guestInRange(g) ? m_guests[g - 1].Address.get() : nullptr;
}

qint32 ClMenu::GuestAddressID(qint32 g)
{
    return guestInRange(g) ? m_guests[g - 1].AddressID : 0;
}

void ClMenu::setGuest(qint32 g, const ClAddress &address)
{
    if (m_readOnly || !guestInRange(g))
        return;
    MenuGuest &guest = m_guests[g - 1];
    if (guest.Address && guest.AddressID == address.id())
        return;
    guest.Address = std::make_shared<ClAddress>();
    guest.Address->SetDB(DB());
    guest.AddressID = address.id();
    if (guest.AddressID > 0)
        guest.Address->GetID(guest.AddressID);
    m_guestsChanged = true;
    markChanged();
}

QString ClMenu::GuestNotice(qint32 g)
{
    return guestInRange(g) ? m_guests[g - 1].Note : QString();
}

void ClMenu::setGuestNotice(qint32 g, const QString &note)
{
    if (m_readOnly || !guestInRange(g) || m_guests[g - 1].Note == note)
        return;
    m_guests[g - 1].Note = note;
    m_guestsChanged = true;
    markChanged();
}

// ---- storing ----

qint32 ClMenu::CreateNewMenu(const QString &title, qint32 folder)
{
    Void();
    m_title = title;
    m_tree = folder;
    return Save(false) ? m_id : 0;
}

void ClMenu::writeRows()
{
    dao::Database &db = DB();
    const bool plan = IsWP();
    // Recipes of the stored plan, so removed courses give their families back.
    QList<qint32> lockRecipes;
    const bool lockTouched = plan ? (m_approved != 0 || m_storedApproved) : m_storedApproved;
    if (lockTouched) {
        auto old = db.OpenRecordset(
            QStringLiteral("SELECT DISTINCT RezID FROM T_MENU_GANG WHERE MenuID=%1").arg(m_id),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        for (; !old->EOF(); old->MoveNext())
            lockRecipes << old->Fields(0).Value().toInt();
    }

    auto rs = db.OpenRecordset(
        QStringLiteral("SELECT * FROM T_MENU_KOPF WHERE MenuID=%1").arg(m_id), dao::dbOpenDynaset);
    if (rs->EOF()) {
        rs->AddNew();
        rs->Fields(QStringLiteral("MenuID")).setValue(m_id);
    } else {
        rs->Edit();
    }
    if (plan)
        m_title = QStringLiteral("WP");
    const auto set = [&](const char *name, const QVariant &v) {
        rs->Fields(QString::fromLatin1(name)).setValue(v);
    };
    set("MenuTitle", m_title);
    set("MenuTree", m_tree);
    set("MenuDesc", m_description);
    set("MenuNotizen", m_notices);
    set("MenuYield", plan ? WPDayCount() : m_yield);
    set("MenuQuelle", plan ? WPLevelClass().WPData() : m_source);
    if (m_originId < 0)
        m_originId = 0;
    set("MenuHerkunft", plan ? m_approved : m_originId);
    set("MenuDatum", FromDayNumber(m_menuDate));
    set("MenuZeitVorher", FromDayNumber(plan ? m_approvalTime : m_timePreparation));
    set("MenuZeitKochen", FromDayNumber(m_timeCooking));
    rs->Update();
    rs->Close();

    if (m_courseCount >= 0) {
        db.Execute(QStringLiteral("DELETE FROM T_MENU_GANG WHERE MenuID=%1").arg(m_id),
            dao::dbFailOnError);
        auto courses = db.OpenRecordset(
            QStringLiteral("SELECT * FROM T_MENU_GANG WHERE MenuID=%1").arg(m_id),
            dao::dbOpenDynaset, dao::dbAppendOnly);
        for (qint32 k = 0; k < m_courseCount; ++k) {
            const MenuCourse &c = m_courses[k];
            QString title = c.Title;
            if (title.isEmpty() && c.RecipeID != 0 && c.RecipeLoaded)
                title = c.RecipeTitle.left(kTitleSize);
            courses->AddNew();
            const auto put = [&](const char *name, const QVariant &v) {
                courses->Fields(QString::fromLatin1(name)).setValue(v);
            };
            put("MenuID", m_id);
            put("GangNr", k + 1);
            put("RezID", c.RecipeID);
            put("Yield", c.Yield);
            put("TitelAlternativ", title.left(kTitleSize));
            put("GangDesc", c.Separator ? QString() : c.Description);
            put("DrinkDesc", c.Separator ? QString() : c.Drink);
            put("WeinID", c.Separator ? 0 : c.WineID);
            put("WPDay", c.Day);
            put("WPLevel", c.Level);
            courses->Update();
            if (lockTouched && c.RecipeID > 0)
                lockRecipes << c.RecipeID;
        }
        courses->Close();
    } else if (lockTouched) {
        // The stored courses stay; an approval change still moves their time lock.
    }

    if (m_guestCount >= 0 && m_guestsChanged) {
        db.Execute(QStringLiteral("DELETE FROM T_MENU_GAST WHERE MenuID=%1").arg(m_id),
            dao::dbFailOnError);
        auto guests = db.OpenRecordset(
            QStringLiteral("SELECT * FROM T_MENU_GAST WHERE MenuID=%1").arg(m_id),
            dao::dbOpenDynaset, dao::dbAppendOnly);
        qint32 no = 0;
        for (const MenuGuest &g : std::as_const(m_guests)) {
            if (!g.Address)
                continue;
            guests->AddNew();
            guests->Fields(QStringLiteral("MenuID")).setValue(m_id);
            guests->Fields(QStringLiteral("No")).setValue(++no);
            guests->Fields(QStringLiteral("AdressID")).setValue(g.AddressID);
            guests->Fields(QStringLiteral("Notiz"))
                .setValue(g.Note.isEmpty() ? QStringLiteral(" ") : g.Note);
            guests->Update();
        }
        guests->Close();
    }

    if (lockTouched)
        RecomputeWPExclude(db, lockRecipes);
}

// Before saving again after a save that lost its answer with the server: asks the server how
// that save went. Stored: the record takes the id that save gave it, so this save changes the
// stored rows instead of storing them a second time. Not stored: this save stores them. False,
// with the reason, while the server cannot be reached or cannot tell.
bool ClMenu::settleSaveInDoubt()
{
    if (m_saveInDoubt.commit == 0)
        return true;
    dao::CommitOutcome outcome = dao::CommitOutcome::Unknown;
    try {
        dao::Database &db = DB();
        if (m_saveInDoubt.database != &db || m_saveInDoubt.idBefore != m_id) {
            m_saveInDoubt = SaveInDoubt {}; // another record or database by now
            return true;
        }
        outcome = db.SettleCommit(m_saveInDoubt.commit);
    } catch (const dao::Error &e) {
        setError(e.number() == 0 ? 1 : e.number(), e.description());
        return false;
    }
    const SaveInDoubt settled = std::exchange(m_saveInDoubt, SaveInDoubt {});
    if (outcome == dao::CommitOutcome::NotStored)
        return true;
    if (outcome == dao::CommitOutcome::Unknown) {
        setError(1,
            QStringLiteral("Ob %1 beim Speichern, bei dem die Verbindung zum Datenbank-Server "
                           "abgebrochen war, gespeichert wurde, ist nicht bekannt; der Server "
                           "kann es nicht mehr sagen. Bitte prüfen Sie im Menü-Management, ob "
                           "%2 schon gespeichert ist, bevor Sie wieder speichern.")
                .arg(IsWP() ? QStringLiteral("der Wochenplan") : QStringLiteral("das Menü"),
                    IsWP() ? QStringLiteral("er") : QStringLiteral("es")));
        return false;
    }
    // Stored: what that save wrote is written once more, as a change of the stored rows.
    m_id = settled.id;
    m_storedPlanRows = settled.storedPlanRows;
    m_storedApproved = settled.storedApproved;
    m_changed = true;
    return true;
}

bool ClMenu::Save(bool force)
{
    if (m_readOnly)
        return true;
    LastErrorClear();
    if (!settleSaveInDoubt())
        return false;
    const qint32 oldId = m_id;
    const bool oldChanged = m_changed;
    const QString oldTitle = m_title;
    const qint32 oldOrigin = m_originId;
    dao::Database *database = nullptr;
    quint64 doubtBefore = 0;
    QString storedRows;
    // The COMMIT of this save lost its answer: the id it chose is kept for the next save.
    const auto keepInDoubt = [&] {
        const quint64 doubt = database ? database->DoubtfulCommit() : 0;
        if (doubt == 0 || doubt == doubtBefore)
            return false;
        m_saveInDoubt
            = SaveInDoubt {doubt, database, oldId, m_id, storedRows, IsWP() && m_approved != 0};
        return true;
    };
    try {
        dao::Database &db = DB();
        database = &db;
        doubtBefore = db.DoubtfulCommit();
        dao::Transaction t(db);
        if (m_id == 0) {
            db.LockTableForWriting(QStringLiteral("T_MENU_KOPF"));
            m_id = database::NextUnusedID(
                db, QStringLiteral("T_MENU_KOPF"), QStringLiteral("MenuID"));
            m_changed = true;
        }
        if (!IsChanged() && !force)
            return true;
        if (m_guestCount >= 0 && force)
            m_guestsChanged = true;
        const bool plan = IsWP() && oldId != 0;
        if (plan && !m_storedPlanRows.isEmpty() && storedPlanRows(db, m_id) != m_storedPlanRows)
            throw dao::MakeError(dao::errDataChanged);
        writeRows();
        storedRows = IsWP() ? storedPlanRows(db, m_id) : QString();
        t.Commit();
        m_storedPlanRows = storedRows;
    } catch (const dao::Error &e) {
        const bool inDoubt = keepInDoubt();
        m_id = oldId;
        m_changed = oldChanged || m_changed;
        m_title = oldTitle;
        m_originId = oldOrigin;
        if (inDoubt)
            setError(e.number() == 0 ? 1 : e.number(),
                QStringLiteral("Die Verbindung zum Datenbank-Server ist beim Speichern "
                               "abgebrochen, und der Server ist seither nicht erreichbar. "
                               "Speichern Sie wieder, sobald der Server erreichbar ist: "
                               "Tellaron fragt ihn dann, und %1 wird nur einmal gespeichert.")
                    .arg(IsWP() ? QStringLiteral("der Wochenplan") : QStringLiteral("das Menü")));
        else
            setError(e.number(), e.description());
        return false;
    } catch (const std::exception &e) {
        keepInDoubt();
        m_id = oldId;
        m_title = oldTitle;
        m_originId = oldOrigin;
        setError(-1, QString::fromUtf8(e.what()));
        return false;
    }
    m_guestsChanged = false;
    m_changed = false;
    m_storedApproved = IsWP() && m_approved != 0;
    if (IsWP())
        m_levels->CancelChange();
    return true;
}

void ClMenu::Clone()
{
    CoursesCount();
    // The copy is stored with the guests it holds, not only when they were edited after
    // loading: a copy shown with its guests and saved without them would lose them unseen.
    GuestCount();
    m_guestsChanged = true;
    m_id = 0;
    m_saveInDoubt = SaveInDoubt {}; // the copy is a record of its own
    m_storedApproved = false;
    markChanged();
}

bool ClMenu::Delete()
{
    if (m_id <= 0)
        return true;
    try {
        dao::Database &db = DB();
        dao::Transaction t(db);
        QList<qint32> recipes;
        {
            auto rs = db.OpenRecordset(
                QStringLiteral("SELECT DISTINCT T_MENU_GANG.RezID FROM T_MENU_GANG INNER JOIN "
                               "T_MENU_KOPF ON T_MENU_GANG.MenuID=T_MENU_KOPF.MenuID WHERE "
                               "T_MENU_KOPF.MenuID=%1 AND T_MENU_KOPF.MenuTree=-3 AND "
                               "T_MENU_KOPF.MenuHerkunft<>0")
                    .arg(m_id),
                dao::dbOpenForwardOnly, dao::dbReadOnly);
            for (; !rs->EOF(); rs->MoveNext())
                recipes << rs->Fields(0).Value().toInt();
        }
        db.Execute(QStringLiteral("DELETE FROM T_MENU_GANG WHERE MenuID=%1").arg(m_id),
            dao::dbFailOnError);
        db.Execute(QStringLiteral("DELETE FROM T_MENU_KOPF WHERE MenuID=%1").arg(m_id),
            dao::dbFailOnError);
        db.Execute(QStringLiteral("DELETE FROM T_MENU_GAST WHERE MenuID=%1").arg(m_id),
            dao::dbFailOnError);
        RecomputeWPExclude(db, recipes);
        t.Commit();
    } catch (const dao::Error &e) {
        setError(e.number(), e.description());
        return false;
    }
    Void();
    return true;
}

bool ClMenu::CheckDateTitle()
{
    // The row a save in doubt may have stored is this menu's own.
    const qint32 ownInDoubt = m_saveInDoubt.commit != 0 ? m_saveInDoubt.id : m_id;
    auto rs = DB().OpenRecordset(
        QStringLiteral("SELECT MenuID FROM T_MENU_KOPF WHERE MenuID<>%1 AND MenuID<>%2 AND "
                       "MenuTitle=%3 AND %4")
            .arg(m_id)
            .arg(ownInDoubt)
            .arg(dao::SqlQuote(m_title), onDay(QStringLiteral("MenuDatum"), MenuDate().date())),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    return rs->EOF();
}

bool ClMenu::TitleDateTaken()
{
    auto rs = DB().OpenRecordset(
        QStringLiteral("SELECT MenuID FROM T_MENU_KOPF WHERE MenuTitle=%1 AND %2")
            .arg(dao::SqlQuote(m_title), onDay(QStringLiteral("MenuDatum"), MenuDate().date())),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    return !rs->EOF();
}

QString ClMenu::SearchMenuForRecipeID(qint32 recipeId, dao::Database *db)
{
    if (db)
        SetDB(*db);
    auto rs = DB().OpenRecordset(
        QStringLiteral("SELECT DISTINCT MenuID FROM T_MENU_GANG WHERE RezID=%1 ORDER BY MenuID")
            .arg(recipeId),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    QStringList ids;
    for (; !rs->EOF(); rs->MoveNext())
        ids << rs->Fields(0).Value().toString();
    return ids.join(u',');
}

QString ClMenu::GenIntNumber(Currency value, const QString &format)
{
    // The format's digits after "." give the decimals; "." is the decimal point everywhere.
    const qsizetype dot = format.indexOf(u'.');
    const int decimals = dot < 0 ? 0 : int(format.size() - dot - 1);
    return QString::number(value.toDouble(), 'f', decimals);
}

qint32 ClMenu::ImportUpdate(dao::Database &db, qint32 mode, const QString &recipeIds,
    const QString &addressIds, qint32 targetId, bool keepGuests)
{
    CoursesCount();
    if (!keepGuests || mode == 3)
        GuestCount();
    SetDB(db);
    // The transfer decides below which stored menu it replaces.
    m_storedPlanRows.clear();
    m_readOnly = false;
    if (mode != 3 && targetId > 0)
        m_id = targetId;
    if (mode == 3) {
        m_id = 0;
    } else if (m_id > 0) {
        // The row of that id is overwritten only when it holds the same menu.
        auto rs = db.OpenRecordset(
            QStringLiteral("SELECT MenuTitle, MenuDatum FROM T_MENU_KOPF "
                           "WHERE MenuID=%1 AND MenuTitle=%2 AND %3")
                .arg(m_id)
                .arg(dao::SqlQuote(m_title), onDay(QStringLiteral("MenuDatum"), MenuDate().date())),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        const bool same = !rs->EOF();
        rs->Close();
        if (!same) {
            auto taken = db.OpenRecordset(
                QStringLiteral("SELECT MenuID FROM T_MENU_KOPF WHERE MenuID=%1").arg(m_id),
                dao::dbOpenForwardOnly, dao::dbReadOnly);
            if (!taken->EOF())
                m_id = 0;
        }
    }
    QList<qint32> recipes;
    if (!ParseIdList(recipeIds, recipes) && !recipeIds.trimmed().isEmpty()) {
        setError(dao::errInvalidArgument, QStringLiteral("Ungültige Rezeptnummern: ") + recipeIds);
        return 0;
    }
    for (qint32 k = 0; k < recipes.size() && k < m_courses.size(); ++k)
        m_courses[k].RecipeID = recipes[k];
    QList<qint32> addresses;
    if (!ParseIdList(addressIds, addresses) && !addressIds.trimmed().isEmpty()) {
        setError(dao::errInvalidArgument, QStringLiteral("Ungültige Adressnummern: ") + addressIds);
        return 0;
    }
    if (keepGuests && mode != 3 && m_id > 0) {
        // Not read, so not rewritten: the stored guests of the replaced menu stay.
        m_guests.clear();
        m_guestCount = -1;
        m_guestsChanged = false;
    } else if (addresses.isEmpty()) {
        m_guests.clear();
        m_guestCount = 0;
    } else {
        GuestCount();
        for (qint32 k = 0; k < addresses.size() && k < m_guests.size(); ++k)
            m_guests[k].AddressID = addresses[k];
    }
    // A weekly plan stays a plan; any other menu is filed with the unclassified menus.
    m_tree = m_tree == kWeeklyPlanFolder ? kWeeklyPlanFolder : kUnclassifiedFolder;
    m_storedApproved = false;
    if (!Save(true))
        return 0;
    return m_id;
}

// ---- time lock ----

QList<qint32> RecipeFamily(dao::Database &db, qint32 recipeId)
{
    const auto parentOf = [&](qint32 id, bool *exists) {
        auto rs = db.OpenRecordset(
            QStringLiteral("SELECT RezParent FROM T_REZ_KOPF WHERE ID=%1").arg(id),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        *exists = !rs->EOF();
        return *exists ? rs->Fields(0).Value().toInt() : 0;
    };
    bool exists = false;
    qint32 root = recipeId;
    qint32 parent = parentOf(root, &exists);
    if (!exists)
        return {};
    QSet<qint32> climbed {root};
    while (parent >= 1 && parent != root && !climbed.contains(parent)) {
        bool parentExists = false;
        const qint32 next = parentOf(parent, &parentExists);
        if (!parentExists)
            break;
        root = parent;
        climbed.insert(root);
        parent = next;
    }
    QList<qint32> family {root};
    QSet<qint32> seen {root};
    for (qsizetype k = 0; k < family.size(); ++k) {
        auto rs = db.OpenRecordset(
            QStringLiteral("SELECT ID FROM T_REZ_KOPF WHERE RezParent=%1").arg(family[k]),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        for (; !rs->EOF(); rs->MoveNext()) {
            const qint32 child = rs->Fields(0).Value().toInt();
            if (!seen.contains(child)) {
                seen.insert(child);
                family << child;
            }
        }
    }
    return family;
}

namespace {

// The latest day any of the recipes (an id list) is served in an approved plan other than
// excludedPlan, 0 when none.
qint32 familyLatestUse(dao::Database &db, const QString &members, qint32 excludedPlan)
{
    QString sql
        = QStringLiteral("SELECT T_MENU_KOPF.MenuDatum, T_MENU_KOPF.MenuYield, "
                         "T_MENU_GANG.WPDay FROM T_MENU_GANG INNER JOIN T_MENU_KOPF ON "
                         "T_MENU_GANG.MenuID=T_MENU_KOPF.MenuID WHERE T_MENU_KOPF.MenuTree=-3 "
                         "AND T_MENU_KOPF.MenuHerkunft<>0 AND T_MENU_GANG.RezID IN (%1)")
              .arg(members);
    if (excludedPlan > 0)
        sql += QStringLiteral(" AND T_MENU_KOPF.MenuID<>%1").arg(excludedPlan);
    auto rs = db.OpenRecordset(sql, dao::dbOpenForwardOnly, dao::dbReadOnly);
    qint32 latest = 0;
    for (; !rs->EOF(); rs->MoveNext()) {
        const qint32 start = wholeDay(dayValue(rs->Fields(0).Value()));
        const qint32 days = std::clamp(rs->Fields(1).Value().toInt(), 1, kMaxPlanDays);
        qint32 day = rs->Fields(2).Value().toInt();
        if (day < 1 || day > days)
            day = 1;
        latest = std::max(latest, start + day - 1);
    }
    rs->Close();
    return latest;
}

} // namespace

QHash<qint32, qint32> LatestPlanUses(
    dao::Database &db, const QList<qint32> &recipeIds, qint32 excludedPlanId)
{
    QHash<qint32, qint32> out;
    for (const qint32 id : recipeIds) {
        if (id <= 0 || out.contains(id))
            continue;
        const QList<qint32> family = RecipeFamily(db, id);
        if (family.isEmpty()) {
            out.insert(id, -1);
            continue;
        }
        const qint32 latest = familyLatestUse(db, JoinIds(family), excludedPlanId);
        for (const qint32 member : family)
            out.insert(member, latest);
        out.insert(id, latest);
    }
    return out;
}

void RecomputeWPExclude(dao::Database &db, const QList<qint32> &recipeIds)
{
    QSet<qint32> done;
    for (const qint32 id : recipeIds) {
        if (id <= 0 || done.contains(id))
            continue;
        const QList<qint32> family = RecipeFamily(db, id);
        for (const qint32 member : family)
            done.insert(member);
        done.insert(id);
        if (family.isEmpty())
            continue;
        const QString members = JoinIds(family);
        const qint32 latest = familyLatestUse(db, members, 0);
        db.Execute(QStringLiteral("UPDATE T_REZ_KOPF SET WPExclude=%1 WHERE ID IN (%2) AND "
                                  "(WPExclude IS NULL OR WPExclude<>%1)")
                       .arg(latest)
                       .arg(members),
            dao::dbFailOnError);
    }
}

// ---- the menu tree ----

void ClMenu::FillMenuLevel(fill::TreeSink &tree, bool expand, QString menusCaption,
    QString productCaption, QString unclassifiedCaption, QString plansCaption)
{
    using namespace menus;
    if (menusCaption.isEmpty())
        menusCaption = QStringLiteral("Menüs");
    if (productCaption.isEmpty())
        productCaption = QStringLiteral("Produktinformationen");
    if (unclassifiedCaption.isEmpty())
        unclassifiedCaption = QStringLiteral("Unklassifiert");
    if (plansCaption.isEmpty())
        plansCaption = QStringLiteral("Wochenpläne");
    dao::Database &db = DB();
    tree.clear();
    const QString rootImage = QStringLiteral("Folders");
    const auto addRoot = [&](const QString &key, const QString &caption) {
        tree.addNode(QString(), key, caption);
        tree.setImage(key, rootImage, QString());
    };
    addRoot(kMenuRootKey, menusCaption);
    addRoot(kProductRootKey, productCaption);
    addRoot(kPlanRootKey, plansCaption);
    // Years keep their four-digit captions in order.
    tree.setSorted(kPlanRootKey);
    {
        auto rs
            = db.OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM T_MENU_KOPF WHERE MenuTree=-2"),
                dao::dbOpenForwardOnly, dao::dbReadOnly);
        if (!rs->EOF() && rs->Fields(0).Value().toLongLong() != 0)
            addRoot(kUnclassifiedRootKey, unclassifiedCaption);
    }

    // The folders, read once. Each keeps its children in the order read (no sorting), the
    // sub-folders first and later its menus; the walk is iterative and stops at a cycle.
    QHash<qint32, QList<std::pair<qint32, QString>>> children;
    {
        auto rs = db.OpenRecordset(
            QStringLiteral("SELECT ID,Parent,Beschreibung FROM T_MENU_TREE ORDER BY ID"),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        for (; !rs->EOF(); rs->MoveNext())
            children[rs->Fields(1).Value().toInt()].append(
                {rs->Fields(0).Value().toInt(), rs->Fields(2).Value().toString()});
    }
    QSet<qint32> seen;
    QList<std::pair<qint32, QString>> pending; // (folder, parent key), parents before children
    for (const qint32 root : {0, -1})
        for (const auto &entry : children.value(root))
            pending.append({entry.first, FolderNodeKey(root)});
    QHash<qint32, QString> names;
    for (const auto &list : std::as_const(children))
        for (const auto &[id, name] : list)
            names.insert(id, name);
    for (qsizetype i = 0; i < pending.size(); ++i) {
        const auto [id, parentKey] = pending.at(i);
        if (id <= 0 || seen.contains(id))
            continue;
        seen.insert(id);
        const QString key = FolderNodeKey(id);
        if (!tree.addNode(parentKey, key, names.value(id)))
            continue;
        tree.setImage(key, QStringLiteral("Folder"), QString());
        if (expand)
            tree.setExpanded(parentKey, true);
        for (const auto &entry : children.value(id))
            pending.append({entry.first, key});
    }
    RefreshWPList(tree, kPlanRootKey, false, expand);
}

QString ClMenu::RefreshMenuList(fill::TreeSink &tree, const QString &folderKey)
{
    using namespace menus;
    if (m_refreshingMenus || NodeKind(folderKey) != MenuNodeKind::Folder)
        return QString();
    m_refreshingMenus = true;
    const struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset {m_refreshingMenus};
    if (!tree.hasNode(folderKey)) {
        tree.reveal(kMenuRootKey, true);
        return kMenuRootKey;
    }
    // Found by key: another folder with the same caption keeps its menus.
    for (const QString &child : tree.childKeys(folderKey))
        if (NodeKind(child) == MenuNodeKind::Menu)
            tree.removeNode(child);
    auto rs = DB().OpenRecordset(
        QStringLiteral("SELECT MenuTitle,MenuID,MenuTree,MenuDatum FROM T_MENU_KOPF WHERE "
                       "MenuTree=%1 ORDER BY MenuDatum DESC, MenuID DESC")
            .arg(NodeRecordId(folderKey)),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    for (; !rs->EOF(); rs->MoveNext()) {
        qint32 mode = -1;
        bool approved = false;
        const QString caption = GenMenuEntryTitle(nullptr, rs->Fields(0).Value().toString(),
            dayValue(rs->Fields(3).Value()), mode, approved);
        const QString key = MenuNodeKey(rs->Fields(1).Value().toInt());
        // A node left in another folder by a move is stale: the menu belongs here.
        tree.removeNode(key);
        if (tree.addNode(folderKey, key, caption))
            tree.setImage(key, QStringLiteral("Notiz"), QString());
    }
    tree.reveal(folderKey, true);
    return folderKey;
}

void ClMenu::RefreshWPList(
    fill::TreeSink &tree, const QString &periodKey, bool withPlans, bool expand)
{
    using namespace menus;
    const std::optional<PlanPeriod> period = ParsePlanPeriod(periodKey);
    if (m_refreshingPlans || !period || !tree.hasNode(periodKey))
        return;
    m_refreshingPlans = true;
    const struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset {m_refreshingPlans};
    const qint32 mode = programGlobals().Settings.WPDisplayMode;
    const bool byMonth = mode == 1;
    const QString folderImage = QStringLiteral("Folder");
    if (withPlans) {
        // Plans of the period are listed afresh in start-date order; one that was deleted or
        // moved meanwhile goes.
        QStringList walk {periodKey};
        while (!walk.isEmpty()) {
            const QString key = walk.takeLast();
            for (const QString &child : tree.childKeys(key)) {
                if (NodeKind(child) == MenuNodeKind::Plan)
                    tree.removeNode(child);
                else
                    walk << child;
            }
        }
    }
    QString sql = QStringLiteral(
        "SELECT MenuDatum,MenuID,MenuZeitVorher FROM T_MENU_KOPF WHERE MenuTree=-3");
    if (!period->all())
        sql += QStringLiteral(" AND MenuDatum>=%1 AND MenuDatum<%2")
                   .arg(jetDay(period->first), jetDay(period->last.addDays(1)));
    sql += QStringLiteral(" ORDER BY MenuDatum, MenuID");
    auto rs = DB().OpenRecordset(sql, dao::dbOpenForwardOnly, dao::dbReadOnly);
    for (; !rs->EOF(); rs->MoveNext()) {
        const double start = dayValue(rs->Fields(0).Value());
        const QDate day = FromDayNumber(start).date();
        const QString yearKey = YearNodeKey(day.year());
        if (!tree.hasNode(yearKey)) {
            tree.addNode(
                kPlanRootKey, yearKey, QString::number(day.year()).rightJustified(4, u'0'));
            tree.setImage(yearKey, folderImage, QString());
            if (byMonth)
                tree.setSorted(yearKey);
        }
        QString parentKey = yearKey;
        if (byMonth) {
            parentKey = MonthNodeKey(day.year(), day.month());
            if (!tree.hasNode(parentKey)) {
                tree.addNode(yearKey, parentKey,
                    QStringLiteral("[%1] %2")
                        .arg(day.month(), 2, 10, QLatin1Char('0'))
                        .arg(QLocale().monthName(day.month(), QLocale::LongFormat)));
                tree.setImage(parentKey, folderImage, QString());
                if (expand)
                    tree.setExpanded(yearKey, true);
            }
        }
        if (!withPlans)
            continue;
        const qint32 id = rs->Fields(1).Value().toInt();
        bool approved = wholeDay(dayValue(rs->Fields(2).Value())) > 0;
        qint32 captionMode = mode;
        const QString key = PlanNodeKey(id);
        tree.removeNode(key);
        if (tree.addNode(parentKey, key,
                GenMenuEntryTitle(nullptr, QString::number(id), start, captionMode, approved)))
            tree.setImage(key, QStringLiteral("Notiz"), QString());
    }
}

void FillMenuTree(dao::Database &db, fill::TreeSink &tree, bool expand)
{
    ClMenu menu;
    menu.SetDB(db);
    menu.FillMenuLevel(tree, expand);
}

qint32 StoreImportedRecipesAsMenu(dao::Database &db, const QList<qint32> &recipeIds)
{
    if (recipeIds.isEmpty())
        return 0;
    ClMenu menu;
    menu.SetDB(db);
    menu.setTitle(QStringLiteral("Import vom ") + ShortDateText(Clock::Now().date()));
    menu.setTree(ClMenu::kUnclassifiedFolder);
    for (const qint32 id : recipeIds)
        menu.CourseAdd(id, false, QString());
    return menu.Save() ? menu.id() : 0;
}

QString ClMenu::GenMenuEntryTitle(
    ClMenu *menu, const QString &title, double date, qint32 &mode, bool &approved)
{
    QString text = title;
    double day = date;
    bool plan = mode >= 0;
    if (menu) {
        text = menu->Title();
        day = menu->m_menuDate;
        plan = menu->IsWP();
        if (plan) {
            approved = menu->WPApproveDate().isValid();
            mode = programGlobals().Settings.WPDisplayMode;
            text = QString::number(menu->id());
        }
    }
    const QDate shown = FromDayNumber(day).date();
    if (plan) {
        const QString number = NumberText(std::trunc(Val(text)));
        QString caption = ShortDateText(shown) + QStringLiteral(" (#") + number + u')';
        if (mode == 0)
            caption = QStringLiteral("Woche %1 - ").arg(WeekOfYear(shown), 2, 10, QLatin1Char('0'))
                + caption;
        if (!approved)
            caption += QStringLiteral(" !");
        return caption;
    }
    if (day >= 2)
        return ShortDateText(shown) + QStringLiteral(" - ") + text;
    return text;
}
