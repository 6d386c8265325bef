/*
 * Answers whether the user may change or enter recipes, converts the texts of the header boxes to
 * numbers and day counts and back, and tests a recipe before it is saved. The permission functions
 * without parameters fetch the logged-in user and the state of the work database and pass them to
 * the versions with parameters. Times travel as a count of days: ParseRecipeTime makes it from
 * typed text, TimeOfDays and DaysOfTime convert it to and from the stored date-time, and the two
 * format functions turn it into text. CheckPlausibility shows nothing itself; it puts its
 * questions through the callback and returns the problems.
 */
#include "editor/RecipeEditing.h"

#include "common/ProgramGlobals.h"
#include "common/ResText.h"
#include "common/TextHelpers.h"
#include "common/UserRights.h"
#include "database/WorkDatabase.h"
#include "platform/dao/Dao.h"

#include <QRegularExpression>
#include <cmath>

namespace editor {

bool canChangeRecipes(const CurrentUser &user, bool databaseWritable)
{
    if (!databaseWritable)
        return false;
    return hasRight(user, rights::ChangeRecipes);
}

namespace {

bool workDatabaseWritable()
{
    // No open work database and an error while asking it both count as not writable, so the
    // permission tests answer false instead of throwing.
    dao::Database *db = database::WorkDatabase();
    try {
        return db && db->Updatable();
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace

bool canChangeRecipes()
{
    return canChangeRecipes(programGlobals().User, workDatabaseWritable());
}

bool canEnterRecipes(const CurrentUser &user, bool databaseWritable)
{
    return databaseWritable && hasRight(user, rights::NewRecipes | rights::ChangeRecipes);
}

bool canEnterRecipes()
{
    return canEnterRecipes(programGlobals().User, workDatabaseWritable());
}

double LeadingNumber(const QString &text)
{
    QString t = text;
    // Only the first comma is turned into a point, and only when no point stands before it, so the
    // text never gains a second decimal separator ahead of the digits that count.
    const qsizetype comma = t.indexOf(u',');
    if (comma >= 0 && !t.left(comma).contains(u'.'))
        t[comma] = u'.';
    return Val(t);
}

qint32 LeadingWholeNumber(const QString &text)
{
    const double v = LeadingNumber(text);
    // The limit lies below the largest qint32 (2147483647), so the conversion below cannot
    // overflow; larger and non-finite values give 0.
    if (!std::isfinite(v) || std::fabs(v) > 2.0e9)
        return 0;
    return qint32(std::nearbyint(v)); // the default rounding mode rounds halves to even
}

std::optional<double> ParseRecipeTime(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // Hours may go past 23: "36:00" gives 129600 / 86400 = 1.5 days.
    static const QRegularExpression clock(
        QStringLiteral("^(\\d{1,3}):(\\d{1,2})(?::(\\d{1,2}))?$"));
    // The pattern must cover the whole text, so "14 Tage" and a negative number are refused here
    // although LeadingNumber alone would read them.
    static const QRegularExpression number(QStringLiteral("^\\+?\\d{1,5}(?:[.,]\\d+)?$"));
    if (const auto m = clock.match(t); m.hasMatch()) {
        const int h = m.captured(1).toInt();
        const int min = m.captured(2).toInt();
        const int sec = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
        if (min > 59 || sec > 59)
            return std::nullopt;
        return (h * 3600.0 + min * 60.0 + sec) / 86400.0;
    }
    if (number.match(t).hasMatch())
        return LeadingNumber(t);
    return std::nullopt;
}

namespace {

QString clockText(double days)
{
    // Rounded to the nearest minute: 0.0625 * 1440 = 90, shown as 01:30.
    const qint64 minutes = qint64(std::llround(days * 1440.0)) % 1440;
    return QStringLiteral("%1:%2")
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

// 1 January 1900, 06:00 gives 2.25. An invalid value gives 0, which FormatStoredTime shows as
// empty text.
double DaysOfTime(const QDateTime &value)
{
    static const QDate zero(1899, 12, 30);
    if (!value.isValid())
        return 0;
    return double(zero.daysTo(value.date())) + value.time().msecsSinceStartOfDay() / 86400000.0;
}

QDateTime TimeOfDays(double days)
{
    static const QDate zero(1899, 12, 30);
    // Rounding down keeps the time of day positive for negative counts too: -0.25 splits into day
    // -1 and 0.75, which is 29 December 1899, 18:00.
    const double whole = std::floor(days);
    // A fraction just below 1 can round to 86400000 ms, which QTime would wrap to midnight of the
    // same day; the cap keeps it at the last millisecond instead.
    const qint64 ms = std::llround((days - whole) * 86400000.0);
    return QDateTime(
        zero.addDays(qint64(whole)), QTime(0, 0).addMSecs(int(qMin<qint64>(ms, 86399999))));
}

QString FormatTypedTime(double days)
{
    if (days < 1)
        return clockText(days);
    // Halves go to the even number, so both 1.5 and 2.5 days read "2".
    return QString::number(qint64(std::nearbyint(days)));
}

QString FormatStoredTime(double days)
{
    if (days <= 0)
        return QString();
    if (days < 1)
        return clockText(days);
    return NumberText(days).replace(u'.', u',');
}

QString PlausibilityQuestionText(PlausibilityQuestion question, const QString &origin)
{
    switch (question) {
    case PlausibilityQuestion::NoFurtherCookbook:
        return LoadResText(1403);
    case PlausibilityQuestion::NewOrigin:
        return LoadResText(1405) + origin + LoadResText(1406);
    case PlausibilityQuestion::NoOrigin:
        return LoadResText(1408);
    }
    return QString();
}

PlausibilityResult CheckPlausibility(
    const PlausibilityInput &in, const std::function<bool(PlausibilityQuestion)> &ask)
{
    PlausibilityResult r;
    const bool normal = !in.templateSave;
    // A new problem goes in front of the earlier ones and overwrites focus and tab, so the first
    // line of the message and the place the user is sent to belong together.
    const auto problem = [&r](int text, PlausibilityFocus focus, int tab) {
        r.problems = LoadResText(text) + QStringLiteral("\r\n") + r.problems;
        r.focus = focus;
        r.tab = tab;
    };
    if (normal && !in.generic && in.categoryCount == 0)
        problem(1401, PlausibilityFocus::CategoryTree, 4);
    // The question comes last in the condition, so the user is asked only when the cookbook list
    // is empty and the tests are on; "Ja" accepts the recipe as it is.
    if (normal && in.cookbookCount == 0 && !in.generic
        && !ask(PlausibilityQuestion::NoFurtherCookbook))
        problem(1404, PlausibilityFocus::CookbookList, 9);
    const QString origin = in.originText.trimmed();
    // There is no template test here: a typed origin that is not in the list is asked about in a
    // template save too, while a missing origin is asked about only in a normal one.
    if (!origin.isEmpty() && !in.originSelected && !in.generic) {
        if (ask(PlausibilityQuestion::NewOrigin))
            r.newOriginConfirmed = true;
        else
            problem(1407, PlausibilityFocus::Origin, 1);
    } else if (origin.isEmpty() && normal && !in.generic) {
        if (!ask(PlausibilityQuestion::NoOrigin))
            problem(1409, PlausibilityFocus::Origin, 1);
    } else if (!origin.isEmpty() && !in.originSelected) {
        // A generic recipe asks nothing: the typed origin is created when it is saved.
        r.newOriginConfirmed = true;
    }
    // Empty text reads as 0 and fails like "0,5". When both number and unit are wrong there is one
    // message, and the focus goes to the number.
    const bool yieldTooSmall = LeadingNumber(in.yieldText) < 1;
    if (normal && !in.generic && (yieldTooSmall || !in.yieldUnitChosen))
        problem(1410, yieldTooSmall ? PlausibilityFocus::Yield : PlausibilityFocus::YieldUnit, 1);
    return r;
}

} // namespace editor
