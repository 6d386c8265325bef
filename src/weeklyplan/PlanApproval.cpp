#include "weeklyplan/PlanApproval.h"

#include "common/IdLists.h"
#include "common/TextHelpers.h"
#include "menus/ClMenu.h"
#include "menus/PlanDays.h"
#include "menus/PlanPreview.h"
#include "platform/dao/Dao.h"
#include "platform/printing/PrintCanvas.h"
#include "recipes/RecordValues.h"
#include "weeklyplan/PlanCandidates.h"

#include <QDate>
#include <QHash>

namespace weeklyplan {

LockViolation TimeLockViolation(
    qint32 courseLevel, qint32 plannedDay, qint32 latestUse, const QList<LockCategory> &categories)
{
    LockViolation best;
    // Levels beyond the mask's 31 bits serve no category.
    if (latestUse <= 0 || courseLevel < 1 || courseLevel > 31)
        return best;
    const qint32 mask = qint32(1u << (courseLevel - 1));
    for (qsizetype i = 0; i < categories.size(); ++i) {
        const LockCategory &c = categories.at(i);
        if ((c.levelMask & mask) == 0)
            continue;
        const qint64 days = 7 * qint64(c.repeatWeeks);
        const qint64 limit = qint64(plannedDay) - days;
        if (!TimeLockMarked(latestUse, limit))
            continue;
        const qint64 overshoot = qint64(latestUse) - limit;
        if (overshoot > best.overshoot) {
            best.overshoot = qint32(overshoot);
            best.category = qint32(i);
            best.earliestDay = qint32(latestUse + days);
            best.text = c.name + QStringLiteral(": Frühestens am ")
                + ShortDateText(QDate(1899, 12, 30).addDays(best.earliestDay));
        }
    }
    return best;
}

namespace {

QString dayText(qint32 day)
{
    return ShortDateText(QDate(1899, 12, 30).addDays(day));
}

QString rowKey(qint32 recipeId, qint32 course)
{
    return QStringLiteral("R%1@%2").arg(recipeId).arg(course);
}

// A row of course i: its key and title, and where the plan has it.
ApprovalRow courseRow(ClMenu &plan, qint32 recipeId, qint32 i)
{
    ApprovalRow row;
    row.key = rowKey(recipeId, i);
    row.title = plan.CourseTitle(i);
    const QDate day = plan.MenuDate().date().addDays(plan.WPDay(i) - 1);
    row.day = menus::PlanWeekdayName(day.dayOfWeek()) + u' ' + ShortDateText(day);
    row.level = plan.WPLevelText(plan.wplevel(i));
    return row;
}

// The categories of each recipe in the recipe's own order (the primary one first), with the
// level mask and repeat rule the time lock reads; nameless categories are passed over as the
// recipe record does.
QHash<qint32, QList<LockCategory>> recipeCategories(dao::Database &db, const QList<qint32> &ids)
{
    QHash<qint32, QList<LockCategory>> out;
    if (ids.isEmpty())
        return out;
    auto rs = db.OpenRecordset(
        QStringLiteral("SELECT T_REZ_CAT_NDX.ID, T_CAT.CatNameD, T_CAT.CatWPLevel, "
                       "T_CAT.CatWPRepeat FROM T_REZ_CAT_NDX INNER JOIN T_CAT ON "
                       "T_REZ_CAT_NDX.CatID = T_CAT.ID WHERE T_REZ_CAT_NDX.ID IN (%1) ORDER BY "
                       "T_REZ_CAT_NDX.ID, T_REZ_CAT_NDX.CatPrimary, T_REZ_CAT_NDX.[No]")
            .arg(JoinIds(ids)),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    for (; !rs->EOF(); rs->MoveNext()) {
        const QString name = recipes::TextOf(rs->Fields(1).Value());
        if (name.trimmed().isEmpty())
            continue;
        out[rs->Fields(0).Value().toInt()].append(
            {name, rs->Fields(2).Value().toInt(), rs->Fields(3).Value().toInt()});
    }
    rs->Close();
    return out;
}

} // namespace

QList<ApprovalRow> GenericRecipeRows(ClMenu &plan)
{
    QList<ApprovalRow> rows;
    for (qint32 i = 1; i <= plan.CoursesCount(); ++i)
        if (plan.CourseGeneric(i))
            rows.append(courseRow(plan, plan.CourseRezID(i), i));
    return rows;
}

QList<ApprovalRow> ViolationRows(dao::Database &db, ClMenu &plan)
{
    QList<ApprovalRow> rows;
    if (plan.WPApproveDate().isValid())
        return rows;
    QList<qint32> ids;
    for (qint32 i = 1; i <= plan.CoursesCount(); ++i)
        if (plan.CourseRezID(i) > 0 && !ids.contains(plan.CourseRezID(i)))
            ids << plan.CourseRezID(i);
    if (ids.isEmpty())
        return rows;
    const QHash<qint32, qint32> latest = TimeLockUses(db, ids, plan.id());
    const QHash<qint32, QList<LockCategory>> categories = recipeCategories(db, ids);
    const qint32 start = WholeDayNumber(plan.MenuDate());
    for (qint32 i = 1; i <= plan.CoursesCount(); ++i) {
        const qint32 id = plan.CourseRezID(i);
        const qint32 use = latest.value(id, -1);
        if (id <= 0 || use < 0)
            continue;
        const LockViolation v = TimeLockViolation(
            plan.wplevel(i), start + plan.WPDay(i) - 1, use, categories.value(id));
        if (v.overshoot > 0) {
            ApprovalRow row = courseRow(plan, id, i);
            row.violation = v.text;
            row.lastUse = dayText(use);
            rows.append(row);
        }
    }
    return rows;
}

ApprovalListing MakeApprovalListing(ClMenu &plan, bool violations, QList<ApprovalRow> rows)
{
    ApprovalListing listing;
    listing.heading = QStringLiteral("Wochenplan vom ") + ShortDateText(plan.MenuDate().date());
    listing.title = violations ? QStringLiteral("Liste der Verstösse gegen die Zeitsperre")
                               : QStringLiteral("Liste der generischen Rezepte");
    listing.violations = violations;
    listing.rows = std::move(rows);
    return listing;
}

QString ApprovalFileName(ClMenu &plan, bool violations)
{
    return QStringLiteral("Genehmigung Wochenplan ")
        + plan.MenuDate().date().toString(QStringLiteral("yyyy-MM-dd"))
        + (violations ? QStringLiteral(" Zeitverstösse") : QStringLiteral(" generische Rezepte"));
}

namespace {

// The cells of a line: recipe, day and level, then violation and date when the list has them.
QStringList cellsOf(const ApprovalListing &listing, const ApprovalRow &row)
{
    // The placeholder of an empty list is its text alone.
    if (row.key == QLatin1String("X"))
        return {row.title};
    QStringList cells {row.title, row.day, row.level};
    if (listing.violations)
        cells << row.violation << row.lastUse;
    return cells;
}

ApprovalRow columnHeads()
{
    ApprovalRow heads;
    heads.title = QStringLiteral("Rezept");
    heads.day = QStringLiteral("Tag");
    heads.level = QStringLiteral("Ebene");
    heads.violation = QStringLiteral("Verstoss");
    heads.lastUse = QStringLiteral("Datum");
    return heads;
}

} // namespace

QString ApprovalClipboardText(const ApprovalListing &listing)
{
    const QString crlf = QStringLiteral("\r\n");
    QString text = listing.heading + crlf + listing.title + crlf + crlf
        + cellsOf(listing, columnHeads()).join(u'\t') + crlf;
    for (const ApprovalRow &row : listing.rows)
        text += cellsOf(listing, row).join(u'\t') + crlf;
    return text;
}

void PrintApprovalList(printing::PrintCanvas &canvas, const ApprovalListing &listing)
{
    // Where the cells begin (twips): recipe, day, level, violation, date.
    constexpr double kColumnX[] = {512, 6300, 8500, 10600, 14400};
    constexpr double kTitleX = kColumnX[0];
    canvas.SetOrientation(printing::vbPRORLandscape);
    canvas.SetFontName(QStringLiteral("Arial"));
    canvas.SetFontSize(14);
    canvas.SetFontBold(false);
    canvas.SetCurrentX(kTitleX);
    canvas.Print(listing.heading);
    canvas.SetCurrentX(kTitleX);
    canvas.Print(listing.title);
    canvas.Print(QString());
    canvas.SetFontSize(10);
    const auto line = [&](const ApprovalRow &row) {
        const double y = canvas.CurrentY();
        const QStringList cells = cellsOf(listing, row);
        for (qsizetype c = 0; c < cells.size(); ++c) {
            canvas.SetCurrentY(y);
            canvas.SetCurrentX(kColumnX[c]);
            canvas.Print(cells[c], false);
        }
        canvas.SetCurrentY(y);
        canvas.Print(QString());
    };
    const auto heads = [&] {
        canvas.SetFontBold(true);
        line(columnHeads());
        canvas.SetFontBold(false);
    };
    heads();
    const double lineHeight = canvas.TextHeight(QStringLiteral("Ag"));
    for (const ApprovalRow &row : listing.rows) {
        if (canvas.CurrentY() + lineHeight > canvas.ScaleHeight()) {
            canvas.NewPage();
            canvas.SetCurrentY(0);
            heads();
        }
        line(row);
    }
}

} // namespace weeklyplan
