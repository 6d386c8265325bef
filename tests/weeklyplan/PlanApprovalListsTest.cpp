// The lists of the plan approval on a database: generic recipes, time-lock violations worked
// out from the other approved plans (never from the plan's own courses), the clipboard text and
// the printout with its page breaks.
#include "menus/MenuTestDb.h"

#include "common/PdfText.h"
#include "menus/ClMenu.h"
#include "platform/printing/PrintCanvas.h"
#include "weeklyplan/PlanApproval.h"

#include <QLocale>
#include <QRegularExpression>

using namespace testing_support;
using weeklyplan::ApprovalRow;

namespace {

class PlanApprovalLists : public MenuDb {
protected:
    void SetUp() override
    {
        MenuDb::SetUp();
        if (IsSkipped())
            return;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // Level 2 is served by Suppen (every 2 weeks) and Fleisch (every 3); Desserts only by
        // level 1.
        addCategory(47, "Suppen", 2, 2);
        addCategory(48, "Fleisch", 2, 3);
        addCategory(49, "Desserts", 1, 1);
        addRecipe(1, QStringLiteral("Kürbissuppe"));
        addRecipe(2, QStringLiteral("Gulasch"));
        addRecipe(3, QStringLiteral("Pudding"));
        addRecipe(4, QStringLiteral("Kürbissuppe scharf"), 1);
        addRecipe(5, QStringLiteral("Linsensuppe"));
        addRecipe(6, QStringLiteral("Rezeptidee Eintopf"));
        exec(QStringLiteral("UPDATE T_REZ_KOPF SET Generic=-1 WHERE ID=6"));
        link(1, 47);
        link(2, 47);
        link(2, 48);
        link(3, 49);
        link(4, 47);
        link(5, 47);
        // Complete recipes have a preparation; the idea has none.
        for (qint32 r = 1; r <= 5; ++r)
            exec(QStringLiteral("INSERT INTO T_REZ_ANWEIS (ID, [No], AnwText) VALUES (%1, 1, "
                                "'Kochen.')")
                     .arg(r));
        // Approved two weeks earlier: Gulasch on Monday 14.01., Kürbissuppe on Thursday
        // 17.01. (level 2), Pudding on Friday 18.01. (level 1).
        earlier = plan(QDate(2019, 1, 14), {{2, 1, 2}, {1, 4, 2}, {3, 5, 1}}, true);
    }
    void addCategory(qint32 id, const char *name, qint32 mask, qint32 repeat)
    {
        exec(QStringLiteral("INSERT INTO T_CAT (ID, CatNameD, ErfassungsFlag, LaenderCode, "
                            "CatType, CatParent, CatWPLevel, CatWPRepeat) VALUES "
                            "(%1,'%2',1,0,0,0,%3,%4)")
                 .arg(id)
                 .arg(QString::fromUtf8(name))
                 .arg(mask)
                 .arg(repeat));
    }
    void link(qint32 recipe, qint32 category)
    {
        exec(QStringLiteral("INSERT INTO T_REZ_CAT_NDX (ID, CatID, CatPrimary) VALUES (%1,%2,%3)")
                 .arg(recipe)
                 .arg(category)
                 .arg(category == 48 ? 0 : -1));
    }
    struct Course {
        qint32 recipe, day, level;
    };
    qint32 plan(const QDate &start, const QList<Course> &courses, bool approved)
    {
        ClMenu p;
        p.SetDB(*db);
        p.CreateNewWP(QDateTime(start, QTime(0, 0)));
        p.setWPDayCount(5);
        for (const Course &c : courses) {
            const qint32 i = p.CourseAdd(c.recipe, false, QString());
            p.setWPDay(i, c.day);
            p.setWPLevel(i, c.level);
        }
        if (approved)
            p.WPApprove(true, QStringLiteral("chef"));
        EXPECT_TRUE(p.Save()) << p.LastErrorText().toStdString();
        return p.id();
    }
    QList<ApprovalRow> violations(qint32 planId)
    {
        ClMenu p;
        p.SetDB(*db);
        EXPECT_TRUE(p.Loadr(planId));
        return weeklyplan::ViolationRows(*db, p);
    }

    qint32 earlier = 0;
};

QStringList texts(const QList<ApprovalRow> &rows)
{
    QStringList out;
    for (const ApprovalRow &r : rows)
        out << r.key + u'|' + r.title + u'|' + r.violation + u'|' + r.lastUse;
    return out;
}

TEST_P(PlanApprovalLists, ViolationsComeFromOtherApprovedPlansAndTheirFamilies)
{
    // From Monday 28.01.: the child of Kürbissuppe (family use 17.01., 11 days before, Suppen
    // needs 14), Pudding on level 2 (Desserts does not serve it), Gulasch on Tuesday (Suppen
    // keeps 15 days, Fleisch needs 21), Kürbissuppe on Friday 01.02. (15 days: allowed) and
    // the recipe idea twice.
    const qint32 id = plan(QDate(2019, 1, 28),
        {{4, 1, 2}, {3, 1, 2}, {2, 2, 2}, {1, 5, 2}, {6, 3, 2}, {6, 4, 2}}, false);
    EXPECT_EQ(texts(violations(id)),
        QStringList({"R4@1|Kürbissuppe scharf|Suppen: Frühestens am 31.01.2019|17.01.2019",
            "R2@3|Gulasch|Fleisch: Frühestens am 04.02.2019|14.01.2019"}));

    ClMenu p;
    p.SetDB(*db);
    ASSERT_TRUE(p.Loadr(id));
    EXPECT_EQ(texts(weeklyplan::GenericRecipeRows(p)),
        QStringList({"R6@5|Rezeptidee Eintopf||", "R6@6|Rezeptidee Eintopf||"}));

    // An approved plan is not checked.
    EXPECT_TRUE(violations(earlier).isEmpty());
}

TEST_P(PlanApprovalLists, ThePlansOwnCoursesNeverCountAgainstIt)
{
    // Linsensuppe is planned on Monday 28.01.; its time lock still names Wednesday of the same
    // plan, as an approval withdrawn by an older version left it. Nothing else serves it.
    const qint32 id = plan(QDate(2019, 1, 28), {{5, 1, 2}, {5, 3, 2}}, false);
    exec(QStringLiteral("UPDATE T_REZ_KOPF SET WPExclude=%1 WHERE ID=5")
             .arg(QDate(1899, 12, 30).daysTo(QDate(2019, 1, 30))));
    EXPECT_TRUE(violations(id).isEmpty());

    // Approved, cancelled and checked again: still nothing of its own, and the time lock is
    // given back.
    {
        ClMenu p;
        p.SetDB(*db);
        ASSERT_TRUE(p.Loadr(id));
        p.WPApprove(true, QString());
        ASSERT_TRUE(p.Save());
        EXPECT_EQ(exclusion(5), QDate(1899, 12, 30).daysTo(QDate(2019, 1, 30)));
        p.WPApprove(false, QString());
        ASSERT_TRUE(p.Save());
    }
    EXPECT_EQ(exclusion(5), 0);
    EXPECT_TRUE(violations(id).isEmpty());

    // A second plan a week later sees the first one once it is approved again.
    {
        ClMenu p;
        p.SetDB(*db);
        ASSERT_TRUE(p.Loadr(id));
        p.WPApprove(true, QString());
        ASSERT_TRUE(p.Save());
    }
    const qint32 next = plan(QDate(2019, 2, 4), {{5, 1, 2}}, false);
    EXPECT_EQ(texts(violations(next)),
        QStringList({"R5@1|Linsensuppe|Suppen: Frühestens am 13.02.2019|30.01.2019"}));
}

MENU_BACKENDS(PlanApprovalLists);

weeklyplan::ApprovalListing listing(int rows)
{
    weeklyplan::ApprovalListing l;
    l.heading = QStringLiteral("Wochenplan vom 28.01.2019");
    l.title = QStringLiteral("Liste der Verstösse gegen die Zeitsperre");
    l.violations = true;
    for (int i = 1; i <= rows; ++i)
        l.rows.append({QStringLiteral("R%1@%1").arg(i), QStringLiteral("Suppe %1").arg(i),
            QStringLiteral("Suppen: Frühestens am 31.01.2019"), QStringLiteral("17.01.2019"),
            QStringLiteral("Montag 28.01.2019"), QStringLiteral("Tagessuppe")});
    return l;
}

TEST(PlanApprovalOutput, ClipboardTextHasHeadingColumnsAndOneLinePerRow)
{
    EXPECT_EQ(weeklyplan::ApprovalClipboardText(listing(2)),
        QStringLiteral("Wochenplan vom 28.01.2019\r\nListe der Verstösse gegen die "
                       "Zeitsperre\r\n\r\nRezept\tTag\tEbene\tVerstoss\tDatum\r\n"
                       "Suppe 1\tMontag 28.01.2019\tTagessuppe\tSuppen: Frühestens am "
                       "31.01.2019\t17.01.2019\r\n"
                       "Suppe 2\tMontag 28.01.2019\tTagessuppe\tSuppen: Frühestens am "
                       "31.01.2019\t17.01.2019\r\n"));
    weeklyplan::ApprovalListing generic = listing(0);
    generic.violations = false;
    generic.title = QStringLiteral("Liste der generischen Rezepte");
    generic.rows.append({QStringLiteral("X"),
        QStringLiteral("Es sind keine Rezepte zu "
                       "komplettieren."),
        {}, {}, {}, {}});
    EXPECT_EQ(weeklyplan::ApprovalClipboardText(generic),
        QStringLiteral("Wochenplan vom 28.01.2019\r\nListe der generischen Rezepte\r\n\r\n"
                       "Rezept\tTag\tEbene\r\nEs sind keine Rezepte zu komplettieren.\r\n"));
}

TEST(PlanApprovalOutput, LongListsBreakPagesAndRepeatTheColumnHeads)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("liste.pdf"));
    const int rows = 150;
    ASSERT_TRUE(printing::PrintToPdf(
        pdf, [&](printing::PrintCanvas &c) { weeklyplan::PrintApprovalList(c, listing(rows)); }));
    const QStringList pages = PdfText(pdf, true).split(u'\f', Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 3);
    int printed = 0;
    for (const QString &page : pages) {
        if (page.trimmed().isEmpty())
            continue;
        EXPECT_TRUE(page.contains(
            QRegularExpression(QStringLiteral("Rezept\\s+Tag\\s+Ebene\\s+Verstoss\\s+Datum"))))
            << page.toStdString();
        printed += int(page.count(QStringLiteral("17.01.2019")));
    }
    EXPECT_EQ(printed, rows);
    EXPECT_EQ(pages.first().count(QStringLiteral("Wochenplan vom 28.01.2019")), 1);
    EXPECT_FALSE(pages.last().contains(QStringLiteral("Wochenplan vom")));
}

} // namespace
