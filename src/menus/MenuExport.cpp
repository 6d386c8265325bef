#include "menus/MenuExport.h"

#include "menus/ClMenu.h"
#include "weeklyplan/clsWPLevel.h"

namespace menus {

std::optional<exporting::ExportMenu> LoadExportMenu(dao::Database &db, qint32 menuId)
{
    ClMenu menu;
    menu.SetDB(db);
    if (!menu.Loadr(menuId))
        return std::nullopt;
    menu.setROMode(true);
    exporting::ExportMenu out;
    out.ID = menu.id();
    out.Title = menu.Title();
    out.Yield = menu.Yield();
    out.MenuDate = menu.MenuDate().date();
    out.Description = menu.Description();
    out.Notices = menu.Notices();
    out.IsWP = menu.IsWP();
    if (out.IsWP) {
        out.WPDayCount = menu.WPDayCount();
        out.WPApproveDate = menu.WPApproveDate().date();
        const clsWPLevel &levels = menu.WPLevelClass();
        for (qint32 n = 1; n <= levels.Max(); ++n) {
            exporting::ExportPlanLevel level;
            level.Name = levels.Name(n);
            level.Text = level.Name;
            level.Repeat = levels.Repeat(n);
            level.Cost = levels.Cost(n).toDouble();
            out.Levels.append(level);
        }
    }
    const qint32 n = menu.CoursesCount();
    for (qint32 i = 1; i <= n; ++i) {
        exporting::ExportMenuCourse c;
        c.Title = menu.CourseTitle(i);
        c.RecipeID = menu.CourseRezID(i);
        c.Yield = menu.CourseYield(i);
        c.Description = menu.CourseDesc(i);
        c.Level = menu.wplevel(i);
        c.Day = menu.WPDay(i);
        out.Courses.append(c);
    }
    return out;
}

} // namespace menus
