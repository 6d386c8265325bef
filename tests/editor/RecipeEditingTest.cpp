/*
 * Tests the rules applied to what a user enters for a recipe: who may change it, how numbers and
 * times are read, and which gaps are reported before saving. The tests are mostly tables whose
 * rows pair an input with its expected result. In the plausibility table each row alters a
 * complete input, and an Answers object plays the user, giving prepared replies and noting what
 * was asked. The findings are then compared as text, together with the field and tab to go to.
 */
#include "editor/RecipeEditing.h"
#include "common/ProgramGlobals.h"
#include "common/ResText.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace editor;

// A read-only database rules out changes for everybody. Otherwise an empty user name passes
// without any flags, and a named user needs flag 1 or 64; 128 and 256 do not help.
TEST(RecipeRights, OnlyWritableDatabasesAndTheChangeRightAllowChanges)
{
    struct Case {
        const char *user;
        qint32 flags;
        bool writable;
        bool expected;
    };
    const Case cases[] = {
        {"", 0, true, true}, // nobody logged in
        {"", 0, false, false}, // read-only database
        {"anna", 0, true, false}, // neither administrator nor "Rezepte verändern"
        {"anna", 128 | 256, true, false}, // print and export only
        {"anna", 64, true, true}, {"anna", 1, true, true}, // administrator
        {"anna", 1 | 64, false, false}, // no right beats a read-only database
    };
    for (const Case &c : cases) {
        CurrentUser user {QString::fromLatin1(c.user), c.flags};
        EXPECT_EQ(canChangeRecipes(user, c.writable), c.expected)
            << c.user << " " << c.flags << " " << c.writable;
    }
}

// Reading ends where the number ends, so "0,25 l" gives 0.25, and text without a leading number
// gives 0 instead of an error.
TEST(RecipeNumbers, LeadingNumbersReadTheGermanDecimalComma)
{
    const std::pair<const char *, double> cases[] = {{"14 Tage", 14}, {"1,5", 1.5}, {"2.5", 2.5},
        {"abc", 0}, {"", 0}, {"0,25 l", 0.25}, {"-3", -3}};
    for (const auto &[text, value] : cases)
        EXPECT_DOUBLE_EQ(LeadingNumber(QString::fromUtf8(text)), value) << text;
    // Whole numbers round halves to the even neighbour.
    const std::pair<const char *, qint32> whole[]
        = {{"2,5", 2}, {"3,5", 4}, {"2.6", 3}, {"14 Tage", 14}, {"x", 0}};
    // 2.5 lies midway between 2 and 3 and goes to 2, while 3.5 goes to 4; always rounding halves
    // up would give 3 for the first. 2.6 is no half and simply goes to 3.
    for (const auto &[text, value] : whole)
        EXPECT_EQ(LeadingWholeNumber(QString::fromUtf8(text)), value) << text;
}

// Times are counted in days. A text with a colon is hours and minutes as part of a day, so "1:30"
// is 90 of 1440 minutes, or 0.0625, whereas "90" without a colon means 90 days.
TEST(RecipeTimes, TypedTimesAreClockTimesOrDays)
{
    struct Case {
        const char *typed;
        std::optional<double> days;
        const char *shown;
    };
    // Values below one day show as a clock time, which is why "0" becomes "00:00". Minutes above
    // 59 and negative numbers are refused, as is empty text.
    const Case cases[] = {
        {"90", 90.0, "90"},
        {"1:30", 0.0625, "01:30"},
        {"0", 0.0, "00:00"},
        {"13:00", 13.0 / 24, "13:00"},
        {"12:00", 0.5, "12:00"},
        {"1,5", 1.5, "2"}, // one and a half days show as whole days
        {" 2 ", 2.0, "2"},
        {"", std::nullopt, nullptr},
        {"abc", std::nullopt, nullptr},
        {"1:75", std::nullopt, nullptr},
        {"-2", std::nullopt, nullptr},
    };
    for (const Case &c : cases) {
        const auto parsed = ParseRecipeTime(QString::fromLatin1(c.typed));
        // Stops before an absent value could be read when only one side has one. If both are
        // empty, the text was rightly refused and the remaining checks are skipped.
        ASSERT_EQ(parsed.has_value(), c.days.has_value()) << c.typed;
        if (!parsed)
            continue;
        EXPECT_NEAR(*parsed, *c.days, 1e-9) << c.typed;
        EXPECT_EQ(FormatTypedTime(*parsed), QString::fromLatin1(c.shown)) << c.typed;
        // What is stored comes back as the same day count.
        EXPECT_NEAR(DaysOfTime(TimeOfDays(*parsed)), *c.days, 1e-6) << c.typed;
    }
    // Unlike FormatTypedTime(), this shows zero as empty text and keeps the fraction of a longer
    // time: 1.5 gives "1,5" here but "2" above.
    EXPECT_EQ(FormatStoredTime(0), "");
    EXPECT_EQ(FormatStoredTime(1), "1");
    EXPECT_EQ(FormatStoredTime(0.5), "12:00");
    EXPECT_EQ(FormatStoredTime(1.5), "1,5");
}

namespace {

// Stands in for the user. Every reply is yes unless a case changes it, and asked records the
// questions in the order they came.
struct Answers {
    bool noFurtherCookbook = true;
    bool newOrigin = true;
    bool noOrigin = true;
    QList<PlausibilityQuestion> asked;
    // The returned function refers to this object, so the object has to live at least as long as
    // the function is used.
    std::function<bool(PlausibilityQuestion)> ask()
    {
        return [this](PlausibilityQuestion q) {
            asked << q;
            switch (q) {
            case PlausibilityQuestion::NoFurtherCookbook:
                return noFurtherCookbook;
            case PlausibilityQuestion::NewOrigin:
                return newOrigin;
            case PlausibilityQuestion::NoOrigin:
                return noOrigin;
            }
            return true;
        };
    }
};

// Raises no question and no problem by itself, so whatever a case reports comes from the change
// that case makes.
PlausibilityInput complete()
{
    PlausibilityInput in;
    in.categoryCount = 1;
    in.cookbookCount = 1;
    in.originText = QStringLiteral("Italien");
    in.originSelected = true;
    in.yieldText = QStringLiteral("4");
    in.yieldUnitChosen = true;
    return in;
}

} // namespace

TEST(RecipePlausibility, TableOfCases)
{
    using Q = PlausibilityQuestion;
    using F = PlausibilityFocus;
    struct Case {
        const char *name;
        std::function<void(PlausibilityInput &, Answers &)> setUp;
        // Numbers of resource texts rather than the texts themselves, so a case does not depend on
        // the wording.
        QList<qint32> problems; // text numbers, first shown first
        QList<Q> asked;
        F focus;
        int tab;
    };
    const QList<Case> cases = {
        {"complete", [](auto &, auto &) {}, {}, {}, F::None, 0},
        {"no yield", [](auto &in, auto &) { in.yieldText.clear(); }, {1410}, {}, F::Yield, 1},
        {"yield with comma below 1", [](auto &in, auto &) { in.yieldText = QStringLiteral("0,5"); },
            {1410}, {}, F::Yield, 1},
        {"yield with comma is read as such",
            [](auto &in, auto &) { in.yieldText = QStringLiteral("1,5"); }, {}, {}, F::None, 0},
        {"no yield unit", [](auto &in, auto &) { in.yieldUnitChosen = false; }, {1410}, {},
            F::YieldUnit, 1},
        {"no cookbook, confirmed", [](auto &in, auto &) { in.cookbookCount = 0; }, {},
            {Q::NoFurtherCookbook}, F::None, 0},
        {"no cookbook, denied",
            [](auto &in, auto &a) {
                // A missing cookbook is first a question; it becomes problem 1404 only when the
                // user denies it.
                in.cookbookCount = 0;
                a.noFurtherCookbook = false;
            },
            {1404}, {Q::NoFurtherCookbook}, F::CookbookList, 9},
        {"no category", [](auto &in, auto &) { in.categoryCount = 0; }, {1401}, {}, F::CategoryTree,
            4},
        {"new origin, confirmed", [](auto &in, auto &) { in.originSelected = false; }, {},
            {Q::NewOrigin}, F::None, 0},
        {"new origin, denied",
            [](auto &in, auto &a) {
                // The origin text is still "Italien", but without a selected entry it counts as
                // newly typed.
                in.originSelected = false;
                a.newOrigin = false;
            },
            {1407}, {Q::NewOrigin}, F::Origin, 1},
        // Everything missing: questions first, then one list from the last test up.
        {"everything missing",
            [](auto &in, auto &a) {
                // The checks run from category (1401) through cookbook (1404) and origin (1409) to
                // yield (1410). Each new problem goes in front of the earlier ones and takes over
                // the focus, which therefore ends at the yield. Yield and unit are both wrong
                // here, yet 1410 appears once.
                in.categoryCount = 0;
                in.cookbookCount = 0;
                in.originText.clear();
                in.originSelected = false;
                in.yieldText = QStringLiteral("0");
                in.yieldUnitChosen = false;
                a.noFurtherCookbook = false;
                a.noOrigin = false;
            },
            {1410, 1409, 1404, 1401}, {Q::NoFurtherCookbook, Q::NoOrigin}, F::Yield, 1},
        {"generic asks nothing",
            [](auto &in, auto &) {
                in = PlausibilityInput {};
                // The input was just emptied, so category, cookbook and yield are all missing; the
                // flag alone keeps these gaps from being reported.
                in.generic = true;
                in.originText = QStringLiteral("Atlantis");
            },
            {}, {}, F::None, 0},
        // A template save tests only a newly typed origin.
        {"template",
            [](auto &in, auto &) {
                in = PlausibilityInput {};
                in.templateSave = true;
                in.originText = QStringLiteral("Atlantis");
            },
            {}, {Q::NewOrigin}, F::None, 0},
        {"template without origin",
            [](auto &in, auto &) {
                in = PlausibilityInput {};
                // With no origin typed, a template does not raise the NoOrigin question either.
                in.templateSave = true;
            },
            {}, {}, F::None, 0},
    };
    for (const Case &c : cases) {
        PlausibilityInput in = complete();
        Answers answers;
        c.setUp(in, answers);
        const PlausibilityResult r = CheckPlausibility(in, answers.ask());
        QString expected;
        // Every problem ends with its own line break, the last one included.
        for (qint32 n : c.problems)
            expected += LoadResText(n) + QStringLiteral("\r\n");
        EXPECT_EQ(r.problems, expected) << c.name;
        EXPECT_EQ(answers.asked, c.asked) << c.name;
        EXPECT_EQ(r.focus, c.focus) << c.name;
        EXPECT_EQ(r.tab, c.tab) << c.name;
    }
}

TEST(RecipePlausibility, QuestionsNameTheTypedOrigin)
{
    EXPECT_EQ(PlausibilityQuestionText(PlausibilityQuestion::NewOrigin, QStringLiteral("Atlantis")),
        "Die erfasste geographische Herkunft: \"Atlantis\" ist neu. Soll diese Angabe wirklich "
        "als neue Herkunft gespeichert werden ?");
}
