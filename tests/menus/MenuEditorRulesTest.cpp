// How the menu editor reads quantities, dates and times and shows them again.
#include "menus/MenuEditorRules.h"
#include "menus/ClMenu.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace menus;

// Fixes the rules by which typed text becomes quantities, times and dates, and the text shown for
// such values. Times are fractions of a day, so 0.25 is six in the morning. Text that cannot be
// read gives 0 for a quantity but an empty optional for a time or a date. The functions work on
// values alone, yet the tests with dates set the German default locale first.
TEST(MenuEditorRules, QuantitiesTakeTheGermanDecimalCommaAndRoundHalfToEven)
{
    // Ties go to the even neighbour: 12,5 gives 12, 3,5 gives 4 and ,5 gives 0. Comma and point
    // both work, a second comma ends the number, and a value too large stops at the 32-bit
    // maximum.
    const struct {
        const char *text;
        qint32 value;
    } cases[] = {
        {"12,5", 12},
        {"12,6", 13},
        {"3,5", 4},
        {"2.5", 2},
        {"3.5", 4},
        {"  7 Stück", 7},
        {"4,", 4},
        {"", 0},
        {"abc", 0},
        {",5", 0},
        {"1,5,5", 2},
        {"-2", -2},
        {"99999999999", 2147483647},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LeadingWholeNumber(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(MenuEditorRules, TimesShowAsHoursBelowADayElseAsWholeDays)
{
    EXPECT_EQ(TimeDisplayText(0), QString());
    EXPECT_EQ(TimeDisplayText(0.25), QStringLiteral("06:00"));
    EXPECT_EQ(TimeDisplayText(1.5 / 24), QStringLiteral("01:30"));
    EXPECT_EQ(TimeDisplayText(0.5), QStringLiteral("12:00")); // rounds to 0 days
    // From here on the value rounds to at least one day, so the hours are no longer shown.
    EXPECT_EQ(TimeDisplayText(0.6), QStringLiteral("1"));
    EXPECT_EQ(TimeDisplayText(2.4), QStringLiteral("2"));

    EXPECT_DOUBLE_EQ(ParseTimeEntry(QStringLiteral("1:30")).value(), 1.5 / 24);
    // 45 minutes and 30 seconds are 2730 of the day's 86400 seconds.
    EXPECT_DOUBLE_EQ(ParseTimeEntry(QStringLiteral(" 00:45:30 ")).value(), 2730.0 / 86400);
    // A bare number is no time, and minutes above 59 or hours beyond the day are refused rather
    // than carried over.
    for (const char *notATime : {"2", "", "1:75", "25:00", "eine Stunde"})
        EXPECT_FALSE(ParseTimeEntry(QString::fromUtf8(notATime))) << notATime;
}

TEST(MenuEditorRules, DatesOfZeroShowEmptyAndTypedDatesAreRead)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Day number zero and a null date both mean that no date is set.
    EXPECT_EQ(MenuDateText(ClMenu::FromDayNumber(0)), QString());
    EXPECT_EQ(MenuDateText(QDateTime()), QString());
    EXPECT_EQ(
        MenuDateText(QDateTime(QDate(2018, 6, 21), QTime(19, 30))), QStringLiteral("21.06.2018"));

    EXPECT_EQ(ParseMenuDate(QStringLiteral("21.6.2018")).value(),
        QDateTime(QDate(2018, 6, 21), QTime(0, 0)));
    EXPECT_EQ(ParseMenuDate(QStringLiteral("21.06.18 19:30")).value(),
        QDateTime(QDate(2018, 6, 21), QTime(19, 30)));
    EXPECT_EQ(ParseMenuDate(QStringLiteral("2018-06-21")).value().date(), QDate(2018, 6, 21));
    // The day must exist in the calendar and the year must be given.
    for (const char *notADate : {"", "morgen", "31.2.2018", "21.6."})
        EXPECT_FALSE(ParseMenuDate(QString::fromUtf8(notADate))) << notADate;
}

TEST(MenuEditorRules, OccasionTextNamesTheDateOnlyWhenTheMenuHasOne)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(OccasionText(QStringLiteral("Sommerfest"), QDateTime(QDate(2018, 6, 21), QTime())),
        QStringLiteral("Sommerfest vom 21.06.2018"));
    // Day number 1 counts as no date here as well, so the "vom" part is left out.
    EXPECT_EQ(OccasionText(QStringLiteral("Sommerfest"), ClMenu::FromDayNumber(1)),
        QStringLiteral("Sommerfest"));
    EXPECT_EQ(GuestKey(517), QStringLiteral("I517"));
}
