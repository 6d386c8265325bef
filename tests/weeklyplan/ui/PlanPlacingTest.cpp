// Filling a weekly plan as a user does: a level and a category list the candidates (base
// recipes only, "Ø" for a recent use, the family below the chosen one), ">>" places on the
// current day, comment lines and recipe ideas come from their dialog, the search dialog
// places outside the rules, and a cell opens the day editor. Saved plans are reopened and
// T_MENU_GANG / T_REZ_KOPF are read back.
#include "menus/MenuTestDb.h"

#include "common/ProgramGlobals.h"
#include "common/ScriptedAnswerer.h"
#include "common/SettingsSandbox.h"
#include "common/UserRights.h"
#include "menus/ClMenu.h"
#include "menus/PlanDays.h"
#include "weeklyplan/PlanApproval.h"
#include "weeklyplan/ui/FrmWPEdit.h"
#include "weeklyplan/ui/FrmWPEditDay.h"
#include "weeklyplan/ui/FrmWPEditGeneric.h"
#include "weeklyplan/ui/FrmWPEditRezSearch.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

using namespace testing_support;
using namespace weeklyplan::ui;
using interaction::vbNo;
using interaction::vbYes;

namespace {

// Looks a widget up by object name anywhere below the window. The type has to match too, so asking
// for QWidget accepts a widget of whatever class, while QCheckBox does not. A miss is recorded as
// a failure with the name and returned as null.
template<typename T> T *child(QWidget *window, const char *name)
{
    T *w = window->findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Runs fn on the modal dialog of type D once it is shown (the window may let events run
// before it shows the dialog, so this waits for it).
template<typename D> void onDialog(std::function<void(D *)> fn, int triesLeft = 200)
{
    // Has to be called before the click that opens the dialog, because that click does not return
    // until the dialog is closed and the timer fires in the dialog's own event loop. The first
    // look comes at once, then up to 200 more at 10 ms intervals, about two seconds. It follows
    // that fn must close the dialog, or the click would block the test.
    QTimer::singleShot(triesLeft == 200 ? 0 : 10, [fn, triesLeft] {
        // The cast gives null both when no modal window is up and when a modal window of another
        // class is, so a different dialog counts as not open yet and the wait goes on.
        auto *dialog = qobject_cast<D *>(QApplication::activeModalWidget());
        if (dialog)
            fn(dialog);
        else if (triesLeft > 0)
            onDialog<D>(fn, triesLeft - 1);
        else
            ADD_FAILURE() << "the dialog did not open";
    });
}

// Reads the top-level rows in display order, so a comparison checks the sorting as well as the
// content. Trimming makes padding around a title irrelevant. Column 1 holds the "Ø" mark.
QStringList titles(QTreeWidget *list, int column = 0)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(column).trimmed();
    return out;
}

// Searches nested items too and compares the whole text of column 0. With several equal texts the
// first one found is taken; without a hit the result is null and the caller has to check.
QTreeWidgetItem *node(QTreeWidget *tree, const QString &text)
{
    const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// Fixture for a five-day plan next to one older approved plan. Levels count from 1 in the plan and
// from 0 in the level list, so level 2 is row 1. The tests reach the windows through object names
// and signals, and use the helpers below to act like a user.
class PlanPlacing : public MenuDb {
protected:
    void SetUp() override
    {
        MenuDb::SetUp();
        // A skip raised in the base SetUp returns from that function alone, so it has to be asked
        // for here before the database is touched.
        if (IsSkipped())
            return;
        // The tests expect German weekday names and type a decimal comma. The default locale is
        // set before a window is built, so the result does not depend on the machine's settings.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // The user is global to the process and one test switches it, so it is reset both here and
        // in TearDown to keep rights from leaking into the next test.
        programGlobals().User = CurrentUser {};
        // A Monday. The approved plan created at the end starts a week earlier, on 21 January, and
        // serves Linsensuppe on its day 3, the 23rd. That is five days before this start and so
        // within the two weeks set for Suppen.
        start = QDateTime(QDate(2019, 1, 28), QTime(0, 0));
        // Level 2 (Tagessuppe, mask 2) is fed by Suppen (every 2 weeks) and Eintöpfe.
        addCategory(47, "Suppen", 2, 2);
        addCategory(48, "Eintöpfe", 2, 0);
        // Mask 1 belongs to another level, so Desserts must stay out of the category list for
        // level 2.
        addCategory(49, "Desserts", 1, 1);
        addRecipe(1, QStringLiteral("Kürbissuppe"));
        addRecipe(2, QStringLiteral("Gulaschsuppe"));
        // The third argument is the base recipe: 3 and 5 are both children of 2. "scharf" has the
        // lower ID but sorts after "mild", so a family listed by ID instead of by title would be
        // noticed.
        addRecipe(3, QStringLiteral("Gulaschsuppe scharf"), 2);
        addRecipe(4, QStringLiteral("Linsensuppe"));
        addRecipe(5, QStringLiteral("Gulaschsuppe mild"), 2);
        addRecipe(6, QStringLiteral("Erbseneintopf"));
        for (qint32 r : {1, 2, 3, 4, 5})
            link(r, 47);
        // The sole recipe in Eintöpfe, which lets a test tell that category's hits from the soups
        // at a glance.
        link(6, 48);
        // Linsensuppe was served last week in an approved plan: filtered out, "Ø" without the
        // time lock.
        approvedPlan(start.addDays(-7), 4, 3);
    }
    void TearDown() override
    {
        programGlobals().User = CurrentUser {};
        MenuDb::TearDown();
    }
    void addCategory(qint32 id, const char *name, qint32 mask, qint32 repeat)
    {
        // mask goes to CatWPLevel and repeat, in weeks, to CatWPRepeat, where 0 stands for no
        // waiting time. The name is put into the SQL text as it is, so it must hold neither a
        // quote nor a percent sign followed by a digit.
        exec(QStringLiteral("INSERT INTO T_CAT (ID, CatNameD, ErfassungsFlag, LaenderCode, "
                            "CatType, CatParent, CatWPLevel, CatWPRepeat) VALUES "
                            "(%1,'%2',1,0,0,0,%3,%4)")
                 .arg(id)
                 .arg(QString::fromUtf8(name))
                 .arg(mask)
                 .arg(repeat));
    }
    // An approved plan serving recipe on day (1 = its start) at level 2.
    void approvedPlan(const QDateTime &from, qint32 recipe, qint32 day)
    {
        ClMenu p;
        p.SetDB(*db);
        p.CreateNewWP(from);
        p.setWPDayCount(5);
        // The returned number identifies the new course for the setters that follow. The empty
        // title leaves the naming to the plan.
        const qint32 i = p.CourseAdd(recipe, false, QString());
        p.setWPDay(i, day);
        p.setWPLevel(i, 2);
        // Approved before Save, so the plan reaches the database with its approval in one step.
        p.WPApprove(true, QStringLiteral("chef"));
        ASSERT_TRUE(p.Save()) << p.LastErrorText().toStdString();
    }
    void link(qint32 recipe, qint32 category)
    {
        exec(QStringLiteral("INSERT INTO T_REZ_CAT_NDX (ID, CatID, CatPrimary) VALUES (%1,%2,1)")
                 .arg(recipe)
                 .arg(category));
    }
    std::unique_ptr<FrmWPEdit> newPlan()
    {
        auto editor = std::make_unique<FrmWPEdit>(nullptr, db.get());
        // The unique_ptr owns the window. With delete-on-close left on, closing it would destroy
        // it once and the pointer a second time.
        editor->setAttribute(Qt::WA_DeleteOnClose, false);
        editor->SetNewMenu(start.date(), 5);
        editor->resize(1400, 900);
        editor->show();
        // Lets the pending show and layout events run, so that the caller gets a window whose
        // widgets have their final places.
        QApplication::processEvents();
        return editor;
    }
    std::unique_ptr<FrmWPEdit> openPlan(qint32 id)
    {
        auto editor = std::make_unique<FrmWPEdit>(nullptr, db.get());
        editor->setAttribute(Qt::WA_DeleteOnClose, false);
        // An EXPECT and not an ASSERT, because an ASSERT needs a function returning void and this
        // one hands back the editor.
        EXPECT_TRUE(editor->SetMenu(id));
        editor->resize(1400, 900);
        editor->show();
        QApplication::processEvents();
        return editor;
    }
    void chooseLevel(FrmWPEdit *w, int row)
    {
        auto *levels = child<QListWidget>(w, "lbLevel");
        levels->setCurrentRow(row);
        // setCurrentRow changes the selection without emitting itemClicked, the signal a real
        // click would send, so it is emitted by hand. This also works on a disabled list, which
        // the test with the approved plan makes use of.
        emit levels->itemClicked(levels->item(row));
    }
    void chooseCategory(FrmWPEdit *w, const QString &name)
    {
        auto *tree = child<QTreeWidget>(w, "lbCat");
        QTreeWidgetItem *n = node(tree, name);
        // Leaves this helper alone, not the calling test, but keeps a null item from being sent as
        // a click.
        ASSERT_NE(n, nullptr) << name.toStdString();
        tree->setCurrentItem(n);
        emit tree->itemClicked(n, 0);
    }
    void clickItem(QTreeWidget *list, const QString &title)
    {
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(0).trimmed() == title) {
                // The item travels with the signal; the current item is not set here. Returning
                // straight after it means the loop does not go on over a list that the handler may
                // have refilled.
                emit list->itemClicked(list->topLevelItem(i), 0);
                return;
            }
        ADD_FAILURE() << "no item " << title.toStdString();
    }
    void clickCell(FrmWPEdit *w, int day, int level)
    {
        // Cells are numbered row by row from 0, one row of kLevels cells for a day. Day 1, level 2
        // gives 0 * kLevels + 2 - 1 = lbContent_1.
        auto *cell = w->findChild<QLabel *>(
            QStringLiteral("lbContent_%1").arg((day - 1) * FrmWPEdit::kLevels + level - 1));
        ASSERT_NE(cell, nullptr);
        // A QLabel has no click() to call, so a press and a release are sent as a mouse would send
        // them: the press with the left button held, the release with no button held any more.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), cell->mapToGlobal(QPointF(5, 5)),
            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(cell, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5),
            cell->mapToGlobal(QPointF(5, 5)), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(cell, &release);
    }
    QString courses(qint32 planId)
    {
        // Gives one day/level/recipe/title entry per course, joined by commas in course order, so
        // a wrong position fails as well as a wrong value. A comment line has recipe 0, as in
        // 3/2/0/Salatbuffet.
        return listOf(QStringLiteral("SELECT WPDay & '/' & WPLevel & '/' & RezID & '/' & "
                                     "TitelAlternativ FROM T_MENU_GANG WHERE MenuID=%1 ORDER BY "
                                     "GangNr")
                          .arg(planId));
    }

    // As a member it exists before SetUp runs and until after TearDown, and so outlives the
    // windows a test opens.
    SettingsSandbox sandbox;
    QDateTime start;
};

TEST_P(PlanPlacing, CandidatesFamilyPlacingAndCommentLineSurviveSaveAndReload)
{
    ScriptedAnswerer answers;
    auto w = newPlan();
    auto *lbrez = child<QTreeWidget>(w.get(), "lbrez");
    auto *detail = child<QTreeWidget>(w.get(), "lbrezDetail");
    chooseLevel(w.get(), 1); // Tagessuppe
    // Sorted by name: Eintöpfe comes first although its ID 48 is higher than that of Suppen, 47.
    EXPECT_EQ(titles(child<QTreeWidget>(w.get(), "lbCat")), QStringList({"Eintöpfe", "Suppen"}));
    chooseCategory(w.get(), QStringLiteral("Suppen"));
    EXPECT_EQ(
        child<QLabel>(w.get(), "lbRepeat")->text(), QStringLiteral("Nach 2 Wochen wiederholbar"));
    // Base recipes only; Linsensuppe is time-locked.
    EXPECT_EQ(titles(lbrez), QStringList({"Gulaschsuppe", "Kürbissuppe"}));
    // The first candidate's family, children by title below it.
    EXPECT_EQ(
        titles(detail), QStringList({"Gulaschsuppe", "Gulaschsuppe mild", "Gulaschsuppe scharf"}));
    // The family is on show, but nobody has chosen a member of it yet. A filled list alone must
    // not enable placing.
    EXPECT_FALSE(child<QPushButton>(w.get(), "cmdAddRecipe")->isEnabled());

    // Without the time lock Linsensuppe comes back, marked.
    auto *noFilter = child<QCheckBox>(w.get(), "chkNoDateFilter");
    noFilter->setChecked(true);
    // setChecked emits toggled but not clicked, so the signal of a real click is added by hand.
    emit noFilter->clicked(true);
    EXPECT_EQ(titles(lbrez), QStringList({"Gulaschsuppe", "Kürbissuppe", "Linsensuppe"}));
    EXPECT_EQ(titles(lbrez, 1), QStringList({"", "", "Ø"}));

    // Day 3, the child "mild", ">>".
    w->DayButton(3)->click();
    clickItem(lbrez, QStringLiteral("Gulaschsuppe"));
    // The variant has to be picked in the family list, since the candidate list holds base recipes
    // and does not show it.
    clickItem(detail, QStringLiteral("Gulaschsuppe mild"));
    EXPECT_TRUE(child<QLabel>(w.get(), "lblMenuCard")
                    ->text()
                    .contains(QStringLiteral("Basiert auf: Gulaschsuppe")));
    auto *add = child<QPushButton>(w.get(), "cmdAddRecipe");
    ASSERT_TRUE(add->isEnabled());
    // Day 3 of a plan that starts on Monday, 28 January is the 30th, a Wednesday.
    EXPECT_EQ(add->text(), QStringLiteral(">> Mittwoch"));
    add->click();
    EXPECT_EQ(w->CellText(3, 2), QStringLiteral("Gulaschsuppe mild"));

    // A comment line from the dialog goes to the end of the cell.
    onDialog<FrmWPEditGeneric>([](FrmWPEditGeneric *d) {
        child<QLineEdit>(d, "tbTitle")->setText(QStringLiteral("Salatbuffet"));
        child<QPushButton>(d, "cmdOK")->click();
    });
    // Returns once the handler queued above has confirmed the dialog, so the cell can be checked
    // on the next line.
    child<QPushButton>(w.get(), "cmdAddRecipeEmpty")->click();
    // The brackets mark a comment line in the cell and are display only: the title saved below is
    // plain Salatbuffet.
    EXPECT_EQ(w->CellText(3, 2), QStringLiteral("Gulaschsuppe mild\r\n[ Salatbuffet ]"));

    child<QPushButton>(w.get(), "cmdSave")->click();
    const qint32 id = w->AktWP()->id();
    ASSERT_GT(id, 0);
    EXPECT_EQ(courses(id), QStringLiteral("3/2/5/Gulaschsuppe mild,3/2/0/Salatbuffet"));
    // The first editor is destroyed before the plan is opened again, so the text seen next has to
    // come from the database and not from a plan still in memory.
    w.reset();
    auto again = openPlan(id);
    EXPECT_EQ(again->CellText(3, 2), QStringLiteral("Gulaschsuppe mild\r\n[ Salatbuffet ]"));
}

// The description below the candidates and the repeat rule beside the categories change
// with every click; the lists and buttons around them stay where they are, so a click aimed
// at them is not taken by a neighbour that moved under the pointer.
TEST_P(PlanPlacing, ControlsStayPutWhileDescriptionAndRepeatRuleChange)
{
    auto w = newPlan();
    // Measures the top edge relative to the window, so the window's position on screen does not
    // matter. Events are processed first, because a changed text moves its neighbours when the
    // layout is next carried out, not at once.
    const auto top = [&](const char *name) {
        auto *widget = child<QWidget>(w.get(), name);
        QApplication::processEvents();
        return widget->mapTo(w.get(), QPoint(0, 0)).y();
    };
    const char *const watched[] = {"tbRezSearch", "lbrez", "cmdAddRecipe", "lbBook"};
    chooseLevel(w.get(), 1); // Tagessuppe: no category yet, nothing described
    QList<int> before;
    for (const char *name : watched)
        before << top(name);
    chooseCategory(w.get(), QStringLiteral("Suppen"));
    clickItem(child<QTreeWidget>(w.get(), "lbrez"), QStringLiteral("Gulaschsuppe"));
    clickItem(child<QTreeWidget>(w.get(), "lbrezDetail"), QStringLiteral("Gulaschsuppe mild"));
    // Makes sure that description and repeat rule really are filled now. Were they empty, nothing
    // would have pushed on the layout and equal positions would prove nothing.
    ASSERT_TRUE(child<QLabel>(w.get(), "lblMenuCard")->text().contains(QStringLiteral("Basiert")));
    ASSERT_FALSE(child<QLabel>(w.get(), "lbRepeat")->text().isEmpty());
    QList<int> after;
    for (const char *name : watched)
        after << top(name);
    // Both lists follow the order of watched, so the first differing entry tells which control
    // moved.
    EXPECT_EQ(after, before);
}

// A last-use day that came with a recipe from another database, without an approved plan
// here behind it, locks nothing: the candidate list judges as the approval does.
TEST_P(PlanPlacing, AStoredLastUseThatNoApprovedPlanBacksLocksNothing)
{
    // Three days before the plan starts, within the two weeks for Suppen. If this stored day
    // counted by itself, Kürbissuppe would drop out of the candidates.
    exec(QStringLiteral("UPDATE T_REZ_KOPF SET WPExclude=%1 WHERE ID=1")
             .arg(WholeDayNumber(start) - 3));
    auto w = newPlan();
    auto *lbrez = child<QTreeWidget>(w.get(), "lbrez");
    // Sends real mouse events instead of emitting itemClicked, so the view sets its current item
    // and signals by itself. They go to the viewport, because an item view takes its mouse input
    // there and visualRect is given in its coordinates.
    const auto clickAt = [](QAbstractItemView *view, const QModelIndex &index) {
        const QPoint at = view->visualRect(index).center();
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, at, view->viewport()->mapToGlobal(at), Qt::LeftButton,
                type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(view->viewport(), &e);
        }
    };
    auto *levels = child<QListWidget>(w.get(), "lbLevel");
    clickAt(levels, levels->model()->index(1, 0)); // Tagessuppe
    auto *tree = child<QTreeWidget>(w.get(), "lbCat");
    ASSERT_TRUE(node(tree, QStringLiteral("Suppen")));
    clickAt(tree, tree->indexFromItem(node(tree, QStringLiteral("Suppen"))));
    // Linsensuppe is missing because an approved plan backs its last use; Kürbissuppe stays
    // although a last-use day is stored with it.
    EXPECT_EQ(titles(lbrez), QStringList({"Gulaschsuppe", "Kürbissuppe"}));
    auto *noFilter = child<QCheckBox>(w.get(), "chkNoDateFilter");
    noFilter->click();
    EXPECT_EQ(titles(lbrez), QStringList({"Gulaschsuppe", "Kürbissuppe", "Linsensuppe"}));
    EXPECT_EQ(titles(lbrez, 1), QStringList({"", "", "Ø"}));
    // Row 1 is Kürbissuppe, the recipe with the stored day. Its description must not speak of a
    // last use either.
    clickAt(lbrez, lbrez->model()->index(1, 0));
    EXPECT_FALSE(child<QLabel>(w.get(), "lblMenuCard")->text().contains(u"Zuletzt genutzt"));

    // The approval of a plan serving both on its first day agrees: only Linsensuppe breaks
    // the time lock.
    ClMenu plan;
    plan.SetDB(*db);
    plan.CreateNewWP(start);
    plan.setWPDayCount(5);
    // Recipe 1 has just the stored day, recipe 4 was served on 23 January in an approved plan,
    // five days before day 1. The plan is checked in memory and is not saved.
    for (const qint32 recipe : {1, 4}) {
        const qint32 i = plan.CourseAdd(recipe, false, QString());
        plan.setWPDay(i, 1);
        plan.setWPLevel(i, 2);
    }
    QStringList broken;
    for (const weeklyplan::ApprovalRow &row : weeklyplan::ViolationRows(*db, plan))
        broken << row.title;
    EXPECT_EQ(broken, QStringList({"Linsensuppe"}));
}

TEST_P(PlanPlacing, ACategoryClickDuringALoadStopsItSoHitsNeverMix)
{
    // Sixty more soups make the load of this category long enough for a second click to fall into
    // it.
    for (qint32 r = 100; r < 160; ++r) {
        addRecipe(r, QStringLiteral("Suppe %1").arg(r));
        link(r, 47);
    }
    auto w = newPlan();
    chooseLevel(w.get(), 1);
    auto *tree = child<QTreeWidget>(w.get(), "lbCat");
    // The click on Eintöpfe arrives while the Suppen are loading.
    QTimer::singleShot(0, [&] {
        QTreeWidgetItem *other = node(tree, QStringLiteral("Eintöpfe"));
        tree->setCurrentItem(other);
        emit tree->itemClicked(other, 0);
    });
    // The queued click runs as soon as the load lets events through. Should it not have run by
    // then, processEvents below delivers it, so Eintöpfe is the last choice in either case.
    chooseCategory(w.get(), QStringLiteral("Suppen"));
    QApplication::processEvents();
    // One single title proves that the soups found before the second click were cleared and that
    // none was added after it.
    EXPECT_EQ(titles(child<QTreeWidget>(w.get(), "lbrez")), QStringList({"Erbseneintopf"}));
    EXPECT_EQ(titles(child<QTreeWidget>(w.get(), "lbrezDetail")), QStringList({"Erbseneintopf"}));
}

TEST_P(PlanPlacing, RecipeIdeaIsSavedWithItsYieldAndCategoryAndPlaced)
{
    ScriptedAnswerer answers;
    answers.answer(vbNo).answer(vbYes); // first thought better of it, then yes
    exec(QStringLiteral("INSERT INTO T_REZ_KOPFEINHEIT (ID, NameD) VALUES (1, 'Stück')"));
    exec(QStringLiteral("INSERT INTO T_REZ_KOPFEINHEIT (ID, NameD) VALUES (2, 'Personen')"));
    exec(QStringLiteral("INSERT INTO T_REZ_KOPFEINHEIT (ID, NameD) VALUES (3, 'Person')"));
    auto w = newPlan();
    chooseLevel(w.get(), 1);
    chooseCategory(w.get(), QStringLiteral("Suppen"));
    onDialog<FrmWPEditGeneric>([](FrmWPEditGeneric *d) {
        child<QLineEdit>(d, "tbTitle")->setText(QStringLiteral("Bärlauchsuppe"));
        auto *generic = child<QCheckBox>(d, "chkGeneric");
        generic->setChecked(true);
        emit generic->clicked(true);
        auto *main = child<QComboBox>(d, "lbCategory_0");
        // Only level-2 plan categories; the preset one is locked.
        QStringList offered;
        for (int i = 0; i < main->count(); ++i)
            offered << main->itemText(i);
        // Desserts is left out, as its mask is 1. The order differs from the tree in the window,
        // which lists Eintöpfe first.
        EXPECT_EQ(offered, QStringList({"Suppen", "Eintöpfe"}));
        EXPECT_EQ(main->currentText(), QStringLiteral("Suppen"));
        EXPECT_FALSE(main->isEnabled());
        // The first unit naming persons in the unit table's order.
        auto *units = child<QComboBox>(d, "lbEinheit");
        // Two units begin with "Person", so the expected row is worked out from the box itself
        // instead of assuming which one is listed first.
        int firstPerson = -1;
        for (int i = 0; i < units->count() && firstPerson < 0; ++i)
            if (units->itemText(i).startsWith(QStringLiteral("Person")))
                firstPerson = i;
        EXPECT_EQ(units->currentIndex(), firstPerson);
        // Without this check an empty box would pass the comparison above, with -1 on both sides.
        EXPECT_GE(firstPerson, 0);
        EXPECT_EQ(child<QLineEdit>(d, "tbMenge")->text(), QStringLiteral("1"));
        child<QLineEdit>(d, "tbMenge")->setText(QStringLiteral("3,5"));
        // Takes the first scripted answer, No; the second click on the same button takes the Yes.
        child<QPushButton>(d, "cmdOK")->click(); // No: stays open
        EXPECT_TRUE(d->isVisible());
        child<QPushButton>(d, "cmdOK")->click();
    });
    child<QPushButton>(w.get(), "cmdAddRecipeEmpty")->click();
    const qint32 idea
        = qint32(intOf(QStringLiteral("SELECT ID FROM T_REZ_KOPF WHERE RezTitle='Bärlauchsuppe'")));
    ASSERT_GT(idea, 0);
    // The 3,5 typed above reads back as 4. Cutting off the decimals would give 3, and dropping the
    // comma 35.
    EXPECT_EQ(intOf(QStringLiteral("SELECT RezYield FROM T_REZ_KOPF WHERE ID=%1").arg(idea)), 4);
    EXPECT_EQ(listOf(QStringLiteral("SELECT CatID FROM T_REZ_CAT_NDX WHERE ID=%1").arg(idea)),
        QStringLiteral("47"));
    // No day button was pressed, so the idea lands on day 1, the day a new plan starts with.
    EXPECT_EQ(w->CellText(1, 2), QStringLiteral("Bärlauchsuppe"));
    child<QPushButton>(w.get(), "cmdSave")->click();
    EXPECT_EQ(courses(w->AktWP()->id()), QStringLiteral("1/2/%1/Bärlauchsuppe").arg(idea));
}

TEST_P(PlanPlacing, RightsGateTheIdeaTheCategoryStepAndTheWriteBack)
{
    // Editing plans alone does not open the way into recipe data; adding the right to change
    // recipes does, and a supervisor needs neither flag besides his own.
    const struct {
        qint32 flags;
        bool allowed;
    } cases[] = {{rights::EditWeeklyPlans, false},
        {rights::EditWeeklyPlans | rights::ChangeRecipes, true}, {rights::Supervisor, true}};
    ClMenu p;
    p.SetDB(*db);
    p.CreateNewWP(start);
    p.setWPDayCount(5);
    const qint32 c = p.CourseAdd(1, false, QString());
    p.setWPDay(c, 1);
    p.setWPLevel(c, 2);
    ASSERT_TRUE(p.Save());
    for (const auto &k : cases) {
        // Set before the three dialogs are built, so that they come up with the rights of this
        // case.
        programGlobals().User = CurrentUser {QStringLiteral("koch"), k.flags};
        FrmWPEditGeneric generic(nullptr, db.get());
        EXPECT_EQ(child<QCheckBox>(&generic, "chkGeneric")->isEnabled(), k.allowed) << k.flags;
        FrmWPEditRezSearch search(nullptr, db.get());
        EXPECT_EQ(child<QCheckBox>(&search, "chkCat")->isEnabled(), k.allowed) << k.flags;
        EXPECT_EQ(child<QLabel>(&search, "Label1")->isEnabled(), k.allowed) << k.flags;
        FrmWPEditDay day(nullptr, db.get());
        day.SetMenu(p);
        day.SetWPLevel(2);
        // A course with a recipe is selected first. Otherwise the box could be disabled for want
        // of a selection and say nothing about the rights.
        child<QListWidget>(&day, "lbRezeptList")->setCurrentRow(0);
        EXPECT_EQ(child<QCheckBox>(&day, "chkWriteBack")->isEnabled(), k.allowed) << k.flags;
    }
}

TEST_P(PlanPlacing, NothingIsPlacedIntoAnApprovedPlanByAnyPath)
{
    ScriptedAnswerer answers;
    ClMenu p;
    p.SetDB(*db);
    p.CreateNewWP(start);
    p.setWPDayCount(5);
    p.WPApprove(true, QStringLiteral("chef"));
    ASSERT_TRUE(p.Save());
    auto w = openPlan(p.id());
    // The levels are locked; driven anyway, nothing lands in the plan.
    chooseLevel(w.get(), 1);
    chooseCategory(w.get(), QStringLiteral("Suppen"));
    clickItem(child<QTreeWidget>(w.get(), "lbrezDetail"), QStringLiteral("Gulaschsuppe"));
    EXPECT_FALSE(child<QPushButton>(w.get(), "cmdAddRecipe")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(w.get(), "cmdAddRecipeEmpty")->isEnabled());
    // The slots are called directly, because click() on a disabled button does nothing. No dialog
    // handler is waiting, so the second slot has to return without opening its dialog.
    w->cmdAddRecipe_Click();
    w->cmdAddRecipeEmpty_Click();
    // The search dialog may be used, but its choice is not placed.
    child<QLineEdit>(w.get(), "tbRezSearch")->setEnabled(true);
    child<QLineEdit>(w.get(), "tbRezSearch")->setText(QStringLiteral("Kürbis"));
    // Yes goes on past the question about the rules; OK closes the message that the plan is
    // approved.
    answers.answer(vbYes).answer(interaction::vbOK);
    onDialog<FrmWPEditRezSearch>([](FrmWPEditRezSearch *d) {
        auto *list = child<QTreeWidget>(d, "lbrez");
        ASSERT_EQ(list->topLevelItemCount(), 1);
        emit list->itemClicked(list->topLevelItem(0), 0);
        d->AddButton()->click();
    });
    w->cmdrezsearch_Click();
    EXPECT_EQ(w->AktWP()->CoursesCount(), 0);
    EXPECT_TRUE(answers.last().text.contains(QStringLiteral("genehmigt")));
}

TEST_P(PlanPlacing, SearchDialogPlacesOutsideTheRulesAndAddsTheCategory)
{
    ScriptedAnswerer answers;
    // Neither potato recipe is linked to a category, so the candidate list cannot offer them and
    // the search is the way to reach them.
    addRecipe(7, QStringLiteral("Kartoffelsalat"));
    addRecipe(8, QStringLiteral("Kartoffelsuppe"));
    auto w = newPlan();
    chooseLevel(w.get(), 1);
    chooseCategory(w.get(), QStringLiteral("Suppen"));
    w->DayButton(2)->click();
    auto *box = child<QLineEdit>(w.get(), "tbRezSearch");
    box->setText(QStringLiteral("kartoffel"));
    auto *go = child<QPushButton>(w.get(), "cmdrezsearch");
    ASSERT_TRUE(go->isEnabled());
    // The first Yes accepts placing outside the rules, the second adds the category. The texts
    // checked below prove this order.
    answers.answer(vbYes).answer(vbYes);
    onDialog<FrmWPEditRezSearch>([](FrmWPEditRezSearch *d) {
        auto *list = child<QTreeWidget>(d, "lbrez");
        EXPECT_EQ(titles(list), QStringList({"Kartoffelsalat", "Kartoffelsuppe"}));
        EXPECT_EQ(d->AddButton()->text(), QStringLiteral(">> Dienstag"));
        emit list->itemClicked(list->topLevelItem(1), 0);
        child<QCheckBox>(d, "chkCat")->setChecked(true);
        d->AddButton()->click();
    });
    go->click();
    EXPECT_TRUE(answers.asked()[0].text.endsWith(
        QStringLiteral("Wirklich fortfahren und als Tagessuppe hinzufügen?")));
    EXPECT_TRUE(answers.asked()[1].text.startsWith(
        QStringLiteral("Jetzt wirklich die Kategorie \"Suppen\" dem Rezept \"Kartoffelsuppe\"")));
    EXPECT_EQ(
        listOf(QStringLiteral("SELECT CatID FROM T_REZ_CAT_NDX WHERE ID=8")), QStringLiteral("47"));
    EXPECT_EQ(w->CellText(2, 2), QStringLiteral("Kartoffelsuppe"));
    // The search text is cleared once the recipe has been placed.
    EXPECT_TRUE(box->text().isEmpty());
}

TEST_P(PlanPlacing, DayEditorStoresTextBeforeRebuildingAndReplacesACourse)
{
    ScriptedAnswerer answers;
    auto w = newPlan();
    chooseLevel(w.get(), 1);
    chooseCategory(w.get(), QStringLiteral("Suppen"));
    auto *detail = child<QTreeWidget>(w.get(), "lbrezDetail");
    clickItem(detail, QStringLiteral("Gulaschsuppe"));
    child<QPushButton>(w.get(), "cmdAddRecipe")->click();
    clickItem(detail, QStringLiteral("Gulaschsuppe scharf"));
    child<QPushButton>(w.get(), "cmdAddRecipe")->click();
    EXPECT_EQ(w->CellText(1, 2), QStringLiteral("Gulaschsuppe\r\nGulaschsuppe scharf"));

    onDialog<FrmWPEditDay>([](FrmWPEditDay *d) {
        EXPECT_EQ(child<QComboBox>(d, "lbEditTag")->count(), 5);
        EXPECT_EQ(child<QComboBox>(d, "lbEditTag")->itemText(0),
            QStringLiteral("1 - 28.01.2019 (Montag)"));
        // The soups have no ingredients yet: generic recipes.
        EXPECT_EQ(d->Lines(),
            QStringList({"Gulaschsuppe [Generisch]", "Gulaschsuppe scharf [Generisch]"}));
        auto *lines = child<QListWidget>(d, "lbRezeptList");
        lines->setCurrentRow(0);
        auto *text = child<QLineEdit>(d, "tbText");
        auto *warning = child<QLabel>(d, "lblLaengenwarnung");
        text->setText(QString(65, u'x'));
        EXPECT_FALSE(warning->isHidden());
        // The limit is 128 characters, so 65 leave 63. The next text of 200 is cut to 128 and
        // leaves 0.
        EXPECT_EQ(child<QLabel>(d, "lblLeft")->text(), QStringLiteral("63"));
        text->setText(QString(200, u'y'));
        EXPECT_EQ(text->text().size(), 128);
        EXPECT_EQ(child<QLabel>(d, "lblLeft")->text(), QStringLiteral("0"));
        text->setText(QStringLiteral("Ungarische Gulaschsuppe"));
        // Choosing another level stores the text first.
        child<QComboBox>(d, "lbEditTeller")->setCurrentIndex(0);
        // Back on level 2 the lines are built anew from the plan. The new title can appear there
        // only if switching away stored it, since no save button was pressed.
        child<QComboBox>(d, "lbEditTeller")->setCurrentIndex(1);
        EXPECT_EQ(d->Lines(),
            QStringList(
                {"Ungarische Gulaschsuppe [Generisch]", "Gulaschsuppe scharf [Generisch]"}));
        // Remove the second course: the day now has one soup.
        lines->setCurrentRow(1);
        child<QPushButton>(d, "cmdRemove")->click();
        EXPECT_EQ(d->Lines(), QStringList({"Ungarische Gulaschsuppe [Generisch]"}));
        child<QPushButton>(d, "cmdOK")->click();
    });
    clickCell(w.get(), 1, 2);
    EXPECT_EQ(w->CellText(1, 2), QStringLiteral("Ungarische Gulaschsuppe"));
    // Replace it with Kürbissuppe.
    clickItem(child<QTreeWidget>(w.get(), "lbrez"), QStringLiteral("Kürbissuppe"));
    clickItem(detail, QStringLiteral("Kürbissuppe"));
    child<QPushButton>(w.get(), "cmdAddRecipe")->click();
    // Replacing means adding first and removing afterwards: the new course went to the end of the
    // cell, so row 0 is still the old one.
    onDialog<FrmWPEditDay>([](FrmWPEditDay *d) {
        child<QListWidget>(d, "lbRezeptList")->setCurrentRow(0);
        child<QPushButton>(d, "cmdRemove")->click();
        child<QPushButton>(d, "cmdOK")->click();
    });
    clickCell(w.get(), 1, 2);
    EXPECT_EQ(w->CellText(1, 2), QStringLiteral("Kürbissuppe"));
    child<QPushButton>(w.get(), "cmdSave")->click();
    EXPECT_EQ(courses(w->AktWP()->id()), QStringLiteral("1/2/1/Kürbissuppe"));
    // Nothing was written into the recipe: the box was not set.
    EXPECT_EQ(listOf(QStringLiteral("SELECT RezMenuCard FROM T_REZ_KOPF WHERE ID=2")), QString());
}

TEST_P(PlanPlacing, VariationOpensTheBaseRecipeAndQuickSearchStepsThroughMatches)
{
    ScriptedAnswerer answers;
    qint32 opened = 0;
    // The hook takes the place of opening the recipe and records its ID. It is shared by all
    // editors and refers to a local variable, so it has to be cleared before this test returns.
    FrmWPEdit::variationHook() = [&](QWidget *, qint32 id) { opened = id; };
    auto w = newPlan();
    chooseLevel(w.get(), 1);
    chooseCategory(w.get(), QStringLiteral("Suppen"));
    clickItem(child<QTreeWidget>(w.get(), "lbrezDetail"), QStringLiteral("Gulaschsuppe scharf"));
    answers.answer(vbYes);
    child<QPushButton>(w.get(), "cmdVariation")->click();
    // Recipe 3 was chosen, but its base recipe 2 is opened.
    EXPECT_EQ(opened, 2);
    EXPECT_TRUE(answers.last().text.contains(QStringLiteral("\"Gulaschsuppe\" angezeigt")));
    FrmWPEdit::variationHook() = nullptr;

    // Quick search: the next candidate after the chosen one whose title holds the text.
    auto *lbrez = child<QTreeWidget>(w.get(), "lbrez");
    clickItem(lbrez, QStringLiteral("Gulaschsuppe"));
    // Upper case finds lower case. Gulaschsuppe contains the text as well, yet the search starts
    // behind the chosen row and so stops at Kürbissuppe.
    child<QLineEdit>(w.get(), "tbRezSearch")->setText(QStringLiteral("SUP"));
    EXPECT_EQ(lbrez->currentItem()->text(0), QStringLiteral("Kürbissuppe"));
    w->tbRezSearch_Change(); // Down arrow: the next match, wrapping around
    EXPECT_EQ(lbrez->currentItem()->text(0), QStringLiteral("Gulaschsuppe"));
}

TEST_P(PlanPlacing, WriteBackStoresTheMenuCardTextInTheRecipe)
{
    ClMenu p;
    p.SetDB(*db);
    p.CreateNewWP(start);
    p.setWPDayCount(5);
    const qint32 c = p.CourseAdd(1, false, QString());
    p.setWPDay(c, 1);
    p.setWPLevel(c, 2);
    FrmWPEditDay day(nullptr, db.get());
    day.SetMenu(p);
    day.SetWPLevel(2);
    child<QListWidget>(&day, "lbRezeptList")->setCurrentRow(0);
    child<QCheckBox>(&day, "chkWriteBack")->setChecked(true);
    child<QLineEdit>(&day, "tbText")->setText(QStringLiteral("Kürbiscremesuppe mit Kernöl"));
    child<QPushButton>(&day, "cmdSave")->click();
    // The dialog works on the plan it was given, so the new title shows in p at once. The recipe
    // is written by the same button, without the plan being saved.
    EXPECT_EQ(p.CourseTitle(c), QStringLiteral("Kürbiscremesuppe mit Kernöl"));
    EXPECT_EQ(listOf(QStringLiteral("SELECT RezMenuCard FROM T_REZ_KOPF WHERE ID=1")),
        QStringLiteral("Kürbiscremesuppe mit Kernöl"));
}

TEST_P(PlanPlacing, Screenshots)
{
    const QString folder = qEnvironmentVariable("TELLARON_SCREENSHOT_DIR");
    // Runs on request only: without a target folder the test is skipped. It compares no pictures
    // but writes them for a person to look at.
    if (folder.isEmpty())
        GTEST_SKIP() << "TELLARON_SCREENSHOT_DIR not set";
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"));
    const auto save = [&](QWidget *w, const char *name) {
        QApplication::processEvents();
        // With no scale factor set, the day editor becomes 76-day-editor-x1.png. The factor in the
        // name keeps runs at different scales from overwriting each other.
        w->grab().save(
            QDir(folder).filePath(QStringLiteral("76-%1-x%2.png").arg(QLatin1String(name), scale)));
    };
    ScriptedAnswerer answers;
    auto w = newPlan();
    w->resize(1500, 900);
    chooseLevel(w.get(), 1);
    chooseCategory(w.get(), QStringLiteral("Suppen"));
    auto *noFilter = child<QCheckBox>(w.get(), "chkNoDateFilter");
    noFilter->setChecked(true);
    emit noFilter->clicked(true);
    auto *detail = child<QTreeWidget>(w.get(), "lbrezDetail");
    clickItem(detail, QStringLiteral("Gulaschsuppe"));
    child<QPushButton>(w.get(), "cmdAddRecipe")->click();
    w->DayButton(2)->click();
    clickItem(detail, QStringLiteral("Gulaschsuppe scharf"));
    child<QPushButton>(w.get(), "cmdAddRecipe")->click();
    w->AktWP()->setWPDay(w->AktWP()->CourseAdd(0, true, QStringLiteral("Salatbuffet")), 2);
    // Courses count from 1 and a new one goes to the end, so the count is the number of the line
    // just added. This holds as long as nothing else is added in between.
    w->AktWP()->setWPLevel(w->AktWP()->CoursesCount(), 2);
    // The plan was changed directly and not through the window, so the cells have to be redrawn.
    w->RefreshDays();
    clickItem(detail, QStringLiteral("Gulaschsuppe scharf"));
    save(w.get(), "plan-editor-candidates");

    FrmWPEditDay day(w.get(), db.get());
    day.SetMenu(*w->AktWP());
    day.SetDay(2);
    day.SetWPLevel(2);
    child<QListWidget>(&day, "lbRezeptList")->setCurrentRow(0);
    child<QLineEdit>(&day, "tbText")
        ->setText(QStringLiteral("Scharfe ungarische Gulaschsuppe mit Paprika und Kartoffeln "
                                 "im Brot"));
    day.show();
    save(&day, "day-editor");
    day.hide();

    FrmWPEditGeneric idea(w.get(), db.get());
    // Here the dialog is opened without the window's button, so the category and level the window
    // would hand over are set by hand, before the idea box is ticked.
    idea.DefaultCat = 47;
    idea.DefaultWP = 2;
    child<QLineEdit>(&idea, "tbTitle")->setText(QStringLiteral("Bärlauchsuppe"));
    auto *generic = child<QCheckBox>(&idea, "chkGeneric");
    generic->setChecked(true);
    emit generic->clicked(true);
    idea.show();
    save(&idea, "idea-dialog");
    idea.hide();

    FrmWPEditRezSearch search(w.get(), db.get());
    search.SetSearch(QStringLiteral("gulasch"));
    // The caption with the day is likewise set by hand, as the search is not started from the
    // window.
    search.AddButton()->setText(QStringLiteral(">> Dienstag"));
    auto *list = child<QTreeWidget>(&search, "lbrez");
    search.show();
    if (list->topLevelItemCount() > 0)
        emit list->itemClicked(list->topLevelItem(0), 0);
    save(&search, "search-dialog");
    search.hide();
}

TEST_P(PlanPlacing, AFailedCategoryStepIsReportedBeforeTheRecipeIsPlaced)
{
    ScriptedAnswerer answers;
    addRecipe(8, QStringLiteral("Kartoffelsuppe"));
    // Comes after SetUp has linked the soups to category 47; from here on such inserts fail.
    refuseInserts("T_REZ_CAT_NDX", "CatID", 47);
    auto w = newPlan();
    chooseLevel(w.get(), 1);
    chooseCategory(w.get(), QStringLiteral("Suppen"));
    child<QLineEdit>(w.get(), "tbRezSearch")->setText(QStringLiteral("Kartoffel"));
    // Yes to placing outside the rules, Yes to adding the category, OK for the message that adding
    // it failed.
    answers.answer(vbYes).answer(vbYes).answer(interaction::vbOK);
    onDialog<FrmWPEditRezSearch>([](FrmWPEditRezSearch *d) {
        auto *list = child<QTreeWidget>(d, "lbrez");
        ASSERT_EQ(list->topLevelItemCount(), 1);
        emit list->itemClicked(list->topLevelItem(0), 0);
        child<QCheckBox>(d, "chkCat")->setChecked(true);
        d->AddButton()->click();
    });
    child<QPushButton>(w.get(), "cmdrezsearch")->click();
    // An ASSERT, because the third question is read by index right after it.
    ASSERT_EQ(answers.asked().size(), 3);
    EXPECT_TRUE(answers.asked()[2].text.startsWith(
        QStringLiteral("Die Kategorie konnte dem Rezept nicht hinzugefügt werden")));
    EXPECT_EQ(listOf(QStringLiteral("SELECT CatID FROM T_REZ_CAT_NDX WHERE ID=8")), QString());
    // The failed category step does not hold back the recipe: it is placed all the same, after the
    // message.
    EXPECT_EQ(w->CellText(1, 2), QStringLiteral("Kartoffelsuppe"));
}

TEST_P(PlanPlacing, AFailedIdeaIsReportedAndNeitherPlacedNorTurnedIntoAComment)
{
    ScriptedAnswerer answers;
    // Yes confirms the new recipe, OK closes the message that it could not be saved.
    answers.answer(vbYes).answer(interaction::vbOK);
    refuseInserts("T_REZ_CAT_NDX", "CatID", 47);
    auto w = newPlan();
    chooseLevel(w.get(), 1);
    chooseCategory(w.get(), QStringLiteral("Suppen"));
    onDialog<FrmWPEditGeneric>([](FrmWPEditGeneric *d) {
        child<QLineEdit>(d, "tbTitle")->setText(QStringLiteral("Bärlauchsuppe"));
        auto *generic = child<QCheckBox>(d, "chkGeneric");
        generic->setChecked(true);
        emit generic->clicked(true);
        child<QPushButton>(d, "cmdOK")->click();
        EXPECT_TRUE(d->isVisible()); // still open with the entry
        // The failed save leaves the dialog open, so it has to be cancelled here for the click
        // below to return.
        child<QPushButton>(d, "cmdCancel")->click();
    });
    child<QPushButton>(w.get(), "cmdAddRecipeEmpty")->click();
    ASSERT_EQ(answers.asked().size(), 2);
    EXPECT_TRUE(answers.asked()[1].text.startsWith(
        QStringLiteral("Die Rezeptidee konnte nicht gespeichert werden.")));
    // Zero courses rules out both outcomes, a placed recipe and a comment line with the typed
    // title.
    EXPECT_EQ(w->AktWP()->CoursesCount(), 0);
    // The save is one transaction: no half recipe is left behind.
    EXPECT_EQ(
        intOf(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE RezTitle='Bärlauchsuppe'")), 0);
}

// The tests above run once per value listed here, so another backend is added by another value;
// backendName gives the runs their readable names.
INSTANTIATE_TEST_SUITE_P(
    File, PlanPlacing, ::testing::Values("File"), testing_support::backendName);

} // namespace
