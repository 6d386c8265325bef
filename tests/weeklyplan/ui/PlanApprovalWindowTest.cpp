// The approval window driven from the plan editor as a user does: the generic recipes and the
// violations, copy and print of the visible list, approving and cancelling with T_MENU_KOPF and
// T_REZ_KOPF.WPExclude read back, the rights, and a generic recipe opened from the list.
#include "menus/MenuTestDb.h"

#include "common/OnlyPdfPrinter.h"
#include "common/PdfText.h"
#include "common/ProgramGlobals.h"
#include "common/ScaledScreen.h"
#include "common/ScriptedAnswerer.h"
#include "common/SettingsSandbox.h"
#include "common/UserRights.h"
#include "common/ui/RecipeWindows.h"
#include "menus/ClMenu.h"
#include "platform/clock/Clock.h"
#include "platform/printing/ui/Printers.h"
#include "weeklyplan/ui/FrmWPApprove.h"
#include "weeklyplan/ui/FrmWPEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

using namespace testing_support;
using namespace weeklyplan::ui;
using interaction::vbOK;
using interaction::vbYes;

namespace {

// Finds a widget at any depth by its object name and type, so a renamed control shows up here with
// its name. EXPECT is used because the ASSERT macros cannot stand in a function that returns a
// value.
template<typename T> T *child(QWidget *window, const char *name)
{
    T *w = window->findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Runs fn on the approval window once its modal display runs.
void onApproval(std::function<void(FrmWPApprove *)> fn, int triesLeft = 200)
{
    // The click that opens the window blocks until it closes, so this has to be called before the
    // click. The first look comes as soon as the event loop runs, later ones every 10 ms. With 200
    // retries the search gives up after about two seconds.
    QTimer::singleShot(triesLeft == 200 ? 0 : 10, [fn, triesLeft] {
        // The cast gives null while no modal window or one of another type is in front, and both
        // cases count as not open yet.
        auto *dialog = qobject_cast<FrmWPApprove *>(QApplication::activeModalWidget());
        if (dialog)
            fn(dialog);
        else if (triesLeft > 0)
            onApproval(fn, triesLeft - 1);
        else
            ADD_FAILURE() << "the approval window did not open";
    });
}

// Joins the columns of each top-level row with a bar. Empty columns keep their bars, so a notice
// in a list of five columns reads as its text followed by four bars.
QStringList rows(QTreeWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = list->topLevelItem(i);
        QString row = item->text(0);
        for (int c = 1; c < list->columnCount(); ++c)
            row += u'|' + item->text(c);
        out << row;
    }
    return out;
}

// Stands in for the recipe editor and records which recipe it was given and who opened it. The two
// functions with empty bodies are there only to satisfy the interface.
class FakeRecipeWindow : public QWidget, public RecipeEditorWindow {
public:
    void setRezNummer(qint32 id) override { shownId = id; }
    void setOpener(QWidget *o) override { opener = o; }
    void makeCopy() override { }
    void markAsTemplate() override { }
    qint32 shownId = 0;
    // A QPointer turns null when the widget it points to is destroyed, so a check after the editor
    // has gone would not read a dead object.
    QPointer<QWidget> opener;
};

// Holds an approved plan from the past and an open plan two weeks later whose recipes partly clash
// with it. The cases change program-wide state such as user, printers and window factories, which
// TearDown() puts back.
class PlanApprovalWindow : public MenuDb {
protected:
    void SetUp() override
    {
        MenuDb::SetUp();
        // The skip in the base SetUp does not end this function, so the statements below would
        // otherwise run without a prepared database.
        if (IsSkipped())
            return;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // An empty user means that nobody is logged in, and in that state approving is allowed, as
        // the table of rights further down shows.
        programGlobals().User = CurrentUser {};
        // With CatWPRepeat 2 the expected lock lasts 14 days: served on 17.01., allowed again from
        // 31.01. The 28.01. is therefore too early and the 01.02. is not.
        exec(QStringLiteral("INSERT INTO T_CAT (ID, CatNameD, ErfassungsFlag, LaenderCode, "
                            "CatType, CatParent, CatWPLevel, CatWPRepeat) VALUES "
                            "(47,'Suppen',1,0,0,0,2,2)"));
        addRecipe(1, QStringLiteral("Kürbissuppe"));
        // The last argument makes this a child of recipe 1. The two share one time lock, so
        // serving the parent also blocks the child.
        addRecipe(2, QStringLiteral("Kürbissuppe scharf"), 1);
        addRecipe(6, QStringLiteral("Rezeptidee Eintopf"));
        // This flag puts recipe 6 into the window's first list, the recipes that still have to be
        // completed.
        exec(QStringLiteral("UPDATE T_REZ_KOPF SET Generic=-1 WHERE ID=6"));
        for (qint32 r : {1, 2}) {
            exec(QStringLiteral("INSERT INTO T_REZ_CAT_NDX (ID, CatID, CatPrimary) VALUES "
                                "(%1,47,-1)")
                     .arg(r));
            exec(QStringLiteral("INSERT INTO T_REZ_ANWEIS (ID, [No], AnwText) VALUES (%1, 1, "
                                "'Kochen.')")
                     .arg(r));
        }
        // Kürbissuppe was served on Thursday 17.01. in an approved plan.
        plan(QDate(2019, 1, 14), {{1, 4}}, true);
        // The plan to approve: the spicy child on Monday 28.01. (too soon), the idea on
        // Wednesday, Kürbissuppe on Friday 01.02. (allowed).
        planId = plan(QDate(2019, 1, 28), {{2, 1}, {6, 3}, {1, 5}}, false);
        // Kept before any case installs its own factory, so that TearDown() can restore the former
        // ones.
        old = recipeWindowFactories();
    }
    void TearDown() override
    {
        recipeWindowFactories() = old;
        programGlobals().User = CurrentUser {};
        printing::printerSource() = printing::PrinterSource {};
        printing::ResetCurrentPrinter();
        MenuDb::TearDown();
    }
    struct Course {
        qint32 recipe, day;
    };
    // Stores a plan of five days with all courses on level 2 and returns its ID. Days count from
    // 1, so day 4 of a plan starting on Monday 14.01. is Thursday 17.01.
    qint32 plan(const QDate &start, const QList<Course> &courses, bool approved)
    {
        ClMenu p;
        p.SetDB(*db);
        p.CreateNewWP(QDateTime(start, QTime(0, 0)));
        p.setWPDayCount(5);
        for (const Course &c : courses) {
            const qint32 i = p.CourseAdd(c.recipe, false, QString());
            p.setWPDay(i, c.day);
            p.setWPLevel(i, 2);
        }
        // Approving changes only the object, so it comes before Save() and one write stores the
        // courses together with the approval.
        if (approved)
            p.WPApprove(true, QStringLiteral("chef"));
        EXPECT_TRUE(p.Save()) << p.LastErrorText().toStdString();
        return p.id();
    }
    std::unique_ptr<FrmWPEdit> openPlan()
    {
        auto editor = std::make_unique<FrmWPEdit>(nullptr, db.get());
        // The unique_ptr owns the editor. If closing the window deleted it as well, it would be
        // destroyed twice.
        editor->setAttribute(Qt::WA_DeleteOnClose, false);
        EXPECT_TRUE(editor->SetMenu(planId));
        editor->resize(1200, 800);
        editor->show();
        QApplication::processEvents();
        return editor;
    }
    // Reads flag and time from the table and not from the object, so it shows what was really
    // stored. An approved plan gives 1/2019-01-25 10:30:00, and one that is not approved starts
    // with 0/.
    QString approval()
    {
        return listOf(QStringLiteral("SELECT MenuHerkunft & '/' & MenuZeitVorher FROM "
                                     "T_MENU_KOPF WHERE MenuID=%1")
                          .arg(planId));
    }
    // WPExclude holds a date as days since 30.12.1899, the zero day of Access dates. The
    // 17.01.2019 is 43482 and the 01.02.2019 is 43497.
    static qint64 dayNumber(const QDate &d) { return QDate(1899, 12, 30).daysTo(d); }

    SettingsSandbox sandbox;
    qint32 planId = 0;
    RecipeWindowFactories old;
};

TEST_P(PlanApprovalWindow, ApproveCopyPrintAndCancelFromThePlanEditor)
{
    ScriptedAnswerer user;
    // Holds the time still, so that the stored approval and the label that names it later can be
    // compared to the minute.
    FixedClock clock(QDateTime(QDate(2019, 1, 25), QTime(10, 30)));
    // With no system printer and no default name, printing asks for a PDF file, and the path
    // queued below answers that question.
    printing::printerSource().systemPrinters = [] { return QList<printing::PrinterEntry> {}; };
    printing::printerSource().defaultName = [] { return QString(); };
    printing::ResetCurrentPrinter();
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("genehmigung.pdf"));
    auto editor = openPlan();
    // Names recipe, day, level, reason and the date last served. Only the child appears:
    // Kürbissuppe itself follows on 01.02., one day after the lock ends.
    const QString violation = QStringLiteral("Kürbissuppe scharf|Montag 28.01.2019|Tagessuppe|"
                                             "Suppen: Frühestens am 31.01.2019|17.01.2019");

    QString clipboard;
    QString printed;
    bool seen = false;
    // The answers are used up in the order of the clicks: OK for the notice after copying, the
    // path for the PDF, Yes for the approval. A further question in between would shift them.
    user.answer(vbOK).answerText(pdf).answer(vbYes);
    // The lambda runs while the click on cmdApprove below is still waiting for the window, so the
    // captured locals are alive. The flag seen proves that it ran at all; without it the checks
    // inside could be left out unnoticed.
    onApproval([&](FrmWPApprove *w) {
        seen = true;
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Wochenplangenehmigung - [28.01.2019]"));
        EXPECT_EQ(child<QLabel>(w, "Label2")->text(),
            QStringLiteral("Der Wochenplan ist aktuell noch nicht genehmigt."));
        EXPECT_EQ(
            rows(w->List(0)), QStringList({"Rezeptidee Eintopf|Mittwoch 30.01.2019|Tagessuppe"}));
        EXPECT_EQ(w->List(0)->topLevelItem(0)->data(0, Qt::UserRole).toString(), "R6@2");
        // The violations are worked out when their tab is shown first.
        EXPECT_EQ(w->List(1)->topLevelItemCount(), 0);
        // Both buttons work on the visible list, so the tab has to be changed before copying and
        // printing.
        child<QTabWidget>(w, "TabApproval")->setCurrentIndex(1);
        EXPECT_EQ(rows(w->List(1)), QStringList({violation}));
        child<QPushButton>(w, "cmdPrint_0")->click();
        clipboard = QGuiApplication::clipboard()->text();
        child<QPushButton>(w, "cmdPrint_1")->click();
        printed = PdfText(pdf, true);
        EXPECT_TRUE(child<QPushButton>(w, "cmdOK")->isEnabled());
        EXPECT_FALSE(child<QPushButton>(w, "cmdCancelApproval")->isEnabled());
        // This click comes last because approving closes the window, and the click in the editor
        // returns only then.
        child<QPushButton>(w, "cmdOK")->click();
    });
    child<QPushButton>(editor.get(), "cmdApprove")->click();
    ASSERT_TRUE(seen);
    // The copy has the plan's date, the list's title, an empty line and the column heads before
    // the rows. Columns are separated by tabs and every line, the last included, ends with CR LF.
    EXPECT_EQ(clipboard,
        QStringLiteral("Wochenplan vom 28.01.2019\r\nListe der Verstösse gegen die "
                       "Zeitsperre\r\n\r\nRezept\tTag\tEbene\tVerstoss\tDatum\r\n")
            + QString(violation).replace(u'|', u'\t') + QStringLiteral("\r\n"));
    EXPECT_TRUE(printed.contains(QStringLiteral("Liste der Verstösse gegen die Zeitsperre")));
    // The gaps between columns in the text taken from the PDF are not fixed, so any run of white
    // space is accepted between them.
    EXPECT_TRUE(printed.contains(QRegularExpression(
        QStringLiteral("Kürbissuppe scharf\\s+Montag 28.01.2019\\s+Tagessuppe\\s+Suppen: "
                       "Frühestens am 31.01.2019\\s+17.01.2019"))))
        << printed.toStdString();
    EXPECT_EQ(user.asked().last().text,
        QStringLiteral("Mit der Genehmigung des Wochenplanes kann dieser nicht mehr verändert "
                       "werden!\r\n\r\nWirklich genehmigen?"));

    // Stored: approved at the clock's time; the family's time lock is the plan's last day.
    EXPECT_EQ(approval(), QStringLiteral("1/2019-01-25 10:30:00"));
    EXPECT_EQ(exclusion(1), dayNumber(QDate(2019, 2, 1)));
    // The child was planned for 28.01. only, yet it carries the later date of its parent, because
    // the lock belongs to the family.
    EXPECT_EQ(exclusion(2), dayNumber(QDate(2019, 2, 1)));
    // An approved plan is locked at once in the editor that is already open, without loading it
    // again.
    EXPECT_FALSE(child<QPushButton>(editor.get(), "cmdSave")->isEnabled());
    EXPECT_FALSE(child<QListWidget>(editor.get(), "lbLevel")->isEnabled());

    // Cancelling gives the time lock back to the other plan's use.
    seen = false;
    user.answer(vbYes);
    onApproval([&](FrmWPApprove *w) {
        seen = true;
        auto *label = child<QLabel>(w, "Label2");
        EXPECT_EQ(label->text(),
            QStringLiteral("Der Wochenplan wurde am 25.01.2019 um 10:30 "
                           "genehmigt."));
        EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        // For an approved plan no violations are worked out. One row with a notice fills the list,
        // which is disabled so that the row cannot be taken for an entry.
        EXPECT_EQ(rows(w->List(1)),
            QStringList({"Verstösse werden nur bei nicht genehmigten Wochenplänen berechnet||||"}));
        EXPECT_FALSE(w->List(1)->isEnabled());
        EXPECT_FALSE(child<QPushButton>(w, "cmdOK")->isEnabled());
        child<QPushButton>(w, "cmdCancelApproval")->click();
    });
    child<QPushButton>(editor.get(), "cmdApprove")->click();
    ASSERT_TRUE(seen);
    EXPECT_EQ(user.asked().last().text,
        QStringLiteral("Soll die Genehmigung wirklich aufgehoben werden?\r\n\r\nDamit kann der "
                       "Wochenplan wieder verändert werden."));
    // Only the flag is compared, since the part after the slash does not matter for a plan that is
    // no longer approved.
    EXPECT_TRUE(approval().startsWith(QStringLiteral("0/"))) << approval().toStdString();
    EXPECT_FALSE(editor->AktWP()->WPApproveDate().isValid());
    // The lock is not simply cleared. It falls back to 17.01., the day on which the earlier plan,
    // still approved, served the family.
    EXPECT_EQ(exclusion(1), dayNumber(QDate(2019, 1, 17)));
    EXPECT_EQ(exclusion(2), dayNumber(QDate(2019, 1, 17)));
    EXPECT_TRUE(child<QListWidget>(editor.get(), "lbLevel")->isEnabled());

    // Opened again, the plan shows the same violation and none of its own.
    seen = false;
    onApproval([&](FrmWPApprove *w) {
        seen = true;
        child<QTabWidget>(w, "TabApproval")->setCurrentIndex(1);
        EXPECT_EQ(rows(w->List(1)), QStringList({violation}));
        child<QPushButton>(w, "cmdCancel")->click();
    });
    child<QPushButton>(editor.get(), "cmdApprove")->click();
    ASSERT_TRUE(seen);
    EXPECT_TRUE(approval().startsWith(QStringLiteral("0/")));
}

// The first part builds the window directly for each user, and the second goes through the editor
// to store an approval without the right to edit.
TEST_P(PlanApprovalWindow, RightsDecideTheButtonsAndApprovalWithoutTheEditingRightIsStored)
{
    const struct {
        qint32 flags;
        bool loggedIn;
        bool mayApprove;
    } cases[] = {
        {0, false, true},
        {rights::Supervisor, true, true},
        {rights::ApproveWeeklyPlans, true, true},
        {rights::EditWeeklyPlans, true, false},
    };
    for (const auto &c : cases) {
        programGlobals().User
            = c.loggedIn ? CurrentUser {QStringLiteral("koch"), c.flags} : CurrentUser {};
        ClMenu p;
        p.SetDB(*db);
        ASSERT_TRUE(p.Loadr(planId));
        // The window is made anew in each round, after the user was set, and is never shown
        // modally, so no onApproval() is needed.
        FrmWPApprove w(nullptr, db.get());
        w.SetWP(p, nullptr);
        EXPECT_EQ(child<QPushButton>(&w, "cmdOK")->isEnabled(), c.mayApprove) << c.flags;
        EXPECT_FALSE(child<QPushButton>(&w, "cmdCancelApproval")->isEnabled()) << c.flags;
        // Lists, copying and printing stay available to everybody.
        EXPECT_TRUE(child<QPushButton>(&w, "cmdPrint_0")->isEnabled()) << c.flags;
    }

    // The editor says which right is missing when it only shows the plan.
    programGlobals().User = CurrentUser {QStringLiteral("koch"), rights::EditWeeklyPlans};
    // The editor is a temporary that lives until the end of this statement, so the label still
    // exists when it is asked.
    EXPECT_TRUE(child<QLabel>(openPlan().get(), "lblReadOnly")->isHidden());

    // Approval right without the editing right: the editor is read-only, the approval is
    // stored all the same.
    ScriptedAnswerer user;
    // The user has to change before the editor opens, since the read-only state is expected right
    // after opening.
    programGlobals().User = CurrentUser {QStringLiteral("chef"), rights::ApproveWeeklyPlans};
    auto editor = openPlan();
    EXPECT_TRUE(editor->AktWP()->ROMode());
    EXPECT_TRUE(child<QLabel>(editor.get(), "lblReadOnly")->isVisible());
    EXPECT_EQ(child<QLabel>(editor.get(), "lblReadOnly")->text(),
        "Nur Anzeige: Ihnen fehlt das Recht \"Wochenplan bearbeiten\".");
    user.answer(vbYes);
    onApproval([](FrmWPApprove *w) { child<QPushButton>(w, "cmdOK")->click(); });
    child<QPushButton>(editor.get(), "cmdApprove")->click();
    EXPECT_TRUE(approval().startsWith(QStringLiteral("1/"))) << approval().toStdString();
    EXPECT_TRUE(editor->AktWP()->WPApproveDate().isValid());
    // Storing the approval must not leave the plan open for editing, as this user still lacks the
    // right.
    EXPECT_TRUE(editor->AktWP()->ROMode());

    // A save that fails is reported and the plan stays as stored.
    user.answer(vbYes).answer(vbOK);
    // Changes the row behind the back of the open editor. Its loaded plan is outdated now, so the
    // save that cancels the approval is refused. The queued answers are Yes to the question and OK
    // to the error message.
    exec(QStringLiteral("UPDATE T_MENU_KOPF SET MenuDesc='anderswo' WHERE MenuID=%1").arg(planId));
    bool stayedOpen = false;
    onApproval([&](FrmWPApprove *w) {
        child<QPushButton>(w, "cmdCancelApproval")->click();
        // Read right after the click and before the window is closed by hand, because a failed
        // cancel has to leave it open and usable.
        stayedOpen = w->isVisible() && w->isEnabled();
        child<QPushButton>(w, "cmdCancel")->click();
    });
    child<QPushButton>(editor.get(), "cmdApprove")->click();
    EXPECT_TRUE(user.asked().last().text.startsWith(
        QStringLiteral("Die Genehmigung konnte nicht aufgehoben werden.")))
        << user.asked().last().text.toStdString();
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(approval().startsWith(QStringLiteral("1/")));
    // The object in memory must go back as well. Otherwise the editor would show a plan without
    // approval, or with unsaved changes, while the table still has it approved.
    EXPECT_TRUE(editor->AktWP()->WPApproveDate().isValid());
    EXPECT_FALSE(editor->AktWP()->IsChanged());
}

TEST_P(PlanApprovalWindow, AGenericRecipeOpensWithThePlanEditorAsOpener)
{
    QPointer<FakeRecipeWindow> opened;
    // Replaces the real recipe window. The QPointer shows whether and when the factory was called,
    // and it turns null if the window is deleted.
    recipeWindowFactories().createRecipeWindow = [&] {
        auto *w = new FakeRecipeWindow;
        opened = w;
        return static_cast<QWidget *>(w);
    };
    auto editor = openPlan();
    bool closed = false;
    onApproval([&](FrmWPApprove *w) {
        QTreeWidget *list = w->List(0);
        QTreeWidgetItem *item = list->topLevelItem(0);
        // A double click before any item was clicked opens nothing.
        emit list->itemDoubleClicked(item, 0);
        EXPECT_TRUE(opened.isNull());
        EXPECT_TRUE(w->isVisible());
        emit list->itemClicked(item, 0);
        emit list->itemDoubleClicked(item, 0);
        // Opening the recipe closes the approval window, so control goes back to the editor, which
        // is also the opener checked below.
        closed = !w->isVisible();
    });
    child<QPushButton>(editor.get(), "cmdApprove")->click();
    EXPECT_TRUE(closed);
    ASSERT_FALSE(opened.isNull());
    EXPECT_EQ(opened->shownId, 6);
    EXPECT_EQ(opened->opener.data(), editor.get());
    // The editor keeps the ID of the opened recipe, here 6, the same one the recipe window was
    // given.
    EXPECT_EQ(editor->RefreshID, 6);
    // The fake has no parent and belongs to nobody, so the case has to delete it.
    delete opened.data();
}

// Both lists show a notice row when empty. It counts as a row of the tree, so the buttons have to
// be disabled explicitly and cannot go by the number of rows.
TEST_P(PlanApprovalWindow, APlanWithoutCoursesHasNothingToCopyOrPrint)
{
    ClMenu p;
    p.SetDB(*db);
    p.CreateNewWP(QDateTime(QDate(2019, 3, 4), QTime(0, 0)));
    p.setWPDayCount(5);
    ASSERT_TRUE(p.Save());
    FrmWPApprove w(nullptr, db.get());
    w.SetWP(p, nullptr);
    EXPECT_EQ(rows(w.List(0)), QStringList({"Es sind keine Rezepte zu komplettieren.||"}));
    EXPECT_FALSE(w.List(0)->isEnabled());
    EXPECT_FALSE(child<QPushButton>(&w, "cmdPrint_0")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(&w, "cmdPrint_1")->isEnabled());
    child<QTabWidget>(&w, "TabApproval")->setCurrentIndex(1);
    EXPECT_EQ(rows(w.List(1)), QStringList({"Es gibt keine Verstösse||||"}));
    // Asked again after changing the tab, because the buttons depend on the visible list.
    EXPECT_FALSE(child<QPushButton>(&w, "cmdPrint_1")->isEnabled());
}

// An idea placed on two days at two levels is listed twice, each time with its day and level,
// in the window, the copy and the printout; the printout offers a file name of its own, not the
// one of the plan's printout.
TEST_P(PlanApprovalWindow, ARecipePlacedTwiceIsToldApartByDayAndLevel)
{
    ClMenu p;
    p.SetDB(*db);
    p.CreateNewWP(QDateTime(QDate(2019, 3, 4), QTime(0, 0)));
    p.setWPDayCount(5);
    // The pairs are day and level. Counted from Monday 04.03., day 3 is Wednesday 06.03. and day 4
    // is Thursday 07.03.
    for (const auto &[day, level] : {std::pair {3, 2}, std::pair {4, 1}}) {
        const qint32 i = p.CourseAdd(6, false, QString());
        p.setWPDay(i, day);
        p.setWPLevel(i, level);
    }
    ASSERT_TRUE(p.Save()) << p.LastErrorText().toStdString();
    const QStringList placed {"Rezeptidee Eintopf|Mittwoch 06.03.2019|" + p.WPLevelText(2),
        "Rezeptidee Eintopf|Donnerstag 07.03.2019|" + p.WPLevelText(1)};
    // If both levels had the same name, the rows would differ by day only and the check of the
    // level would prove nothing.
    ASSERT_NE(p.WPLevelText(1), p.WPLevelText(2));

    // Has to live as long as the case prints, so it is a named object and not a temporary.
    const OnlyPdfPrinter noPrintSystem;
    ScriptedAnswerer user;
    FrmWPApprove w(nullptr, db.get());
    w.SetWP(p, nullptr);
    EXPECT_EQ(rows(w.List(0)), placed);
    user.answer(vbOK);
    child<QPushButton>(&w, "cmdPrint_0")->click();
    // Skips the first three pieces between line ends, which are the plan's date, the list's title
    // and the empty line. The rest starts at the column heads and keeps the last line end.
    EXPECT_EQ(QGuiApplication::clipboard()->text().section(QStringLiteral("\r\n"), 3),
        QStringLiteral("Rezept\tTag\tEbene\r\n")
            + QString(placed.join(QStringLiteral("\r\n"))).replace(u'|', u'\t')
            + QStringLiteral("\r\n"));

    const QString pdf = dir.filePath(QStringLiteral("genehmigung.pdf"));
    user.answerText(pdf);
    child<QPushButton>(&w, "cmdPrint_1")->click();
    EXPECT_EQ(user.last().kind, interaction::QuestionKind::SaveFile);
    EXPECT_EQ(QFileInfo(user.last().defaultValue).fileName(),
        QStringLiteral("Genehmigung Wochenplan 2019-03-04 generische Rezepte.pdf"));
    const QString printed = PdfText(pdf, true);
    // The row is escaped first, so that dots and the like count literally. Only then do the
    // escaped bars become white space; the other way round the inserted pattern would be escaped
    // too.
    for (const QString &row : placed)
        EXPECT_TRUE(printed.contains(QRegularExpression(QRegularExpression::escape(row).replace(
            QStringLiteral("\\|"), QStringLiteral("\\s+")))))
            << row.toStdString() << "\n"
            << printed.toStdString();
}

// Window grabs for the review (skipped without TELLARON_SCREENSHOT_DIR).
TEST_P(PlanApprovalWindow, Screenshots)
{
    const QString folder = qEnvironmentVariable("TELLARON_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "TELLARON_SCREENSHOT_DIR not set";
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"));
    // The events are processed between showing and grabbing so that layout and painting are done.
    // At scale 1 the first picture is called 81-approval-generic-x1.png.
    const auto save = [&](QWidget *w, const char *name) {
        w->show();
        QApplication::processEvents();
        w->grab().save(
            QDir(folder).filePath(QStringLiteral("81-%1-x%2.png").arg(QLatin1String(name), scale)));
    };
    ClMenu p;
    p.SetDB(*db);
    ASSERT_TRUE(p.Loadr(planId));
    FrmWPApprove w(nullptr, db.get());
    w.SetWP(p, nullptr);
    save(&w, "approval-generic");
    child<QTabWidget>(&w, "TabApproval")->setCurrentIndex(1);
    save(&w, "approval-violations");
    // Fixes the time before approving, because the label in the last picture names it and would
    // otherwise differ from run to run.
    FixedClock clock(QDateTime(QDate(2019, 1, 25), QTime(10, 30)));
    p.WPApprove(true, QString());
    ASSERT_TRUE(p.Save());
    // A second window is made because the first one was filled while the plan was not yet
    // approved.
    FrmWPApprove approved(nullptr, db.get());
    approved.SetWP(p, nullptr);
    child<QTabWidget>(&approved, "TabApproval")->setCurrentIndex(1);
    save(&approved, "approval-approved");
}

// Run by the test below in a process of its own under QT_SCALE_FACTOR=2: the approval window
// opened from the plan editor, as the cook does.
TEST_P(PlanApprovalWindow, DISABLED_OnAScaledScreen)
{
    ScriptedAnswerer user;
    auto editor = openPlan();
    onApproval([](FrmWPApprove *w) {
        // Standard output is the way back to the test that started this process, which searches it
        // for the line printed here. The position is taken while the window is still open.
        std::printf("%s\n",
            qPrintable(testing_support::placeOnScreen(*w, child<QPushButton>(w, "cmdCancel"))));
        child<QPushButton>(w, "cmdCancel")->click();
    });
    child<QPushButton>(editor.get(), "cmdApprove")->click();
}

// At 200 % the approval window opened at its designed size, wider than a 1280 pixel screen:
// "Exportieren" and "Abbruch" lay past its edge. It opens inside the screen now.
TEST_P(PlanApprovalWindow, FitsAScaledScreen)
{
    // Qt reads the scale factor when the application starts, so it cannot be changed within this
    // process. The prefix DISABLED_ keeps the inner case out of ordinary runs, and the stars in
    // the filter cover the suite's prefix and the parameter at the end.
    const QString out = testing_support::runScaled(
        QStringLiteral("*PlanApprovalWindow.DISABLED_OnAScaledScreen/*"), 2);
    EXPECT_TRUE(out.contains(
        QStringLiteral("Wochenplangenehmigung - [28.01.2019] inside yes reachable yes")))
        << out.toStdString();
}

// A TEST_P case runs only for the values given here, so these window cases run on the File backend
// alone.
INSTANTIATE_TEST_SUITE_P(
    File, PlanApprovalWindow, ::testing::Values("File"), testing_support::backendName);

} // namespace
