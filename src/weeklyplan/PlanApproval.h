// The plan approval without windows: the time-lock rule (whether a planned course comes back
// too soon after its recipe's latest use in an approved plan), the two lists of the approval
// window, and their clipboard text and printout.
#pragma once

#include <QList>
#include <QString>

class ClMenu;
namespace dao {
class Database;
}
namespace printing {
class PrintCanvas;
}

namespace weeklyplan {

// One category of the course's recipe, as the rule reads it.
struct LockCategory {
    QString name;
    qint32 levelMask = 0; // bit 2^(n-1) for plan level n
    qint32 repeatWeeks = 0; // 0: only a use after the planned day counts
};

struct LockViolation {
    qint32 overshoot = 0; // days; 0 when the course keeps the time lock
    qint32 category = -1; // index of the category whose limit is overshot most
    qint32 earliestDay = 0; // the first day that category allows the recipe again
    QString text; // "<category>: Frühestens am <date>"
};

// Day numbers are whole days since 30.12.1899 (WholeDayNumber). A category counts when it
// serves the course's level and the recipe has a recorded use; its limit is the planned day
// less 7 * its repeat rule, and a use after the limit (strictly) violates it. The largest
// overshoot wins, the first category among equals.
LockViolation TimeLockViolation(
    qint32 courseLevel, qint32 plannedDay, qint32 latestUse, const QList<LockCategory> &categories);

// One row of an approval list: key "R" + recipe id + "@" + course number, or "X" for the
// placeholder that stands in for an empty list. Day and level tell two courses of one recipe
// apart.
struct ApprovalRow {
    QString key;
    QString title;
    QString violation; // violations: "<category>: Frühestens am <date>"
    QString lastUse; // violations: the latest use, short date
    QString day; // the course's day: "Montag 28.01.2019"
    QString level; // the name of the course's level in the plan
};

// The courses with a generic recipe (recipe ideas still to be completed), in course order.
QList<ApprovalRow> GenericRecipeRows(ClMenu &plan);

// The courses that break the time lock, in course order, each at most once. A recipe's latest
// use is that of its family in approved plans other than this plan, read afresh, so the plan's
// own courses (a stale time lock after an earlier approval included) never count against it.
// A course whose recipe does not exist is skipped. Empty for an approved plan.
QList<ApprovalRow> ViolationRows(dao::Database &db, ClMenu &plan);

// What the clipboard text and the printout of an approval list are made of.
struct ApprovalListing {
    QString heading; // "Wochenplan vom <date>"
    QString title;
    bool violations = false; // the list with the columns "Verstoss" and "Wochenplan"
    QList<ApprovalRow> rows; // placeholders included
};
ApprovalListing MakeApprovalListing(ClMenu &plan, bool violations, QList<ApprovalRow> rows);
// The name the printout of a listing offers for its PDF file (not the weekly plan's own).
QString ApprovalFileName(ClMenu &plan, bool violations);

// Heading, title, an empty line, the column line and one line per row, each ending in CR LF.
// The columns: "Rezept", "Tag", "Ebene", and for violations "Verstoss" and "Datum".
QString ApprovalClipboardText(const ApprovalListing &listing);

// The list on landscape pages: heading and title, then the column heads and the rows; a row
// that does not fit starts a new page, which repeats the column heads. The caller begins and
// ends the document.
void PrintApprovalList(printing::PrintCanvas &canvas, const ApprovalListing &listing);

} // namespace weeklyplan
