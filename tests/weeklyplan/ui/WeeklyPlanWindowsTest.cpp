// The weekly-plan windows driven as a user drives them: the new-plan wizard's keys and date
// rules, the level editor on the defaults and on a plan, and the plan editor with its grid,
// rights, saving, reminder and closing. What they stored is read back from T_MENU_KOPF,
// T_MENU_GANG and T_WPLevel.
#include "menus/MenuTestDb.h"

#include "common/ProgramGlobals.h"
#include "common/ScriptedAnswerer.h"
#include "common/SettingsSandbox.h"
#include "common/UserRights.h"
#include "menus/ClMenu.h"
#include "weeklyplan/ui/FrmWPEdit.h"
#include "weeklyplan/ui/frmWPNewWizard.h"
#include "weeklyplan/ui/frmWPOptions.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTreeWidget>

using namespace testing_support;
using namespace weeklyplan::ui;
using interaction::vbNo;
using interaction::vbOK;
using interaction::vbYes;

namespace {

// findChild matches object name and class together, so a wrong T fails just like a misspelt name.
// The check only records the failure and the null pointer is still returned, so the name and type
// given must fit the form before the result is used.
template<typename T> T *child(QWidget *window, const char *name)
{
    T *w = window->findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// sendEvent delivers straight to the widget and returns once it is handled, so the target needs
// neither focus nor a visible window, and a caller may check the result on its next line. The text
// matters as much as the code, since a line edit inserts the text of the event.
void key(QWidget *target, int code, const QString &text = QString())
{
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

void typeChar(QWidget *target, QChar c)
{
    // Qt's key codes for letters, digits and ASCII signs equal the code of the upper-case
    // character: 'x' becomes Key_X while the text stays "x", and '+' is Key_Plus.
    key(target, c.toUpper().unicode(), QString(c));
}

void leave(QWidget *target)
{
    // Only the event is sent; the real focus does not move. The tab reason makes a line edit treat
    // this as the user finishing the entry, which it does not do when merely its window loses
    // activation.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(target, &out);
}

class WeeklyPlanWindows : public MenuDb {
protected:
    // The base class comes first because the recipes need its database. Everything global that is
    // changed here applies to the whole process, so the user and the clock are put back in
    // TearDown.
    void SetUp() override
    {
        MenuDb::SetUp();
        // A skip inside MenuDb::SetUp ends only that function. Without this check the lines below
        // would go on to add recipes after the base had given up.
        if (IsSkipped())
            return;
        // The expected texts depend on this locale: day names such as Montag and prices with a
        // decimal comma such as 2,50.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // An empty user stands for nobody logged in, and then the windows are not restricted.
        // Tests about rights set a user of their own before they open the window.
        programGlobals().User = CurrentUser {};
        // The clock function captures this fixture, so it must be replaced before the fixture is
        // destroyed; TearDown does that. Tests move time by adding milliseconds to nowMs instead
        // of waiting.
        FrmWPEdit::monotonicClock() = [this] { return nowMs; };
        addRecipe(1, QStringLiteral("Kürbissuppe"));
        addRecipe(2, QStringLiteral("Gulasch"));
    }
    void TearDown() override
    {
        programGlobals().User = CurrentUser {};
        FrmWPEdit::monotonicClock() = [] { return qint64(0); };
        MenuDb::TearDown();
    }
    // A stored plan of five days from Monday 28 January 2019: Gulasch and a comment line in
    // day 2 / level 3, Kürbissuppe in day 1 / level 2.
    qint32 storedPlan(bool approved = false)
    {
        ClMenu p;
        p.SetDB(*db);
        p.CreateNewWP(QDateTime(QDate(2019, 1, 28), QTime(0, 0)));
        p.setWPDayCount(5);
        const auto add = [&](qint32 recipe, const QString &text, qint32 d, qint32 l) {
            // Recipe 0 marks a plain comment line and sets the second argument to true. Day and
            // level are set afterwards through the course number that CourseAdd returns.
            const qint32 c = p.CourseAdd(recipe, recipe == 0, text);
            p.setWPDay(c, d);
            p.setWPLevel(c, l);
        };
        // The order of these calls fixes the course numbers: Gulasch is 1, Salatbuffet 2 and
        // Kürbissuppe 3. Other tests address courses by these numbers and list them by GangNr, so
        // a new course belongs at the end.
        add(2, QString(), 2, 3);
        add(0, QStringLiteral("Salatbuffet"), 2, 3);
        add(1, QString(), 1, 2);
        if (approved)
            p.WPApprove(true, QStringLiteral("chef"));
        // Approval has to be set before this call to be stored with the plan. The id returned
        // below is used to reopen the plan, so it is read only after saving.
        EXPECT_TRUE(p.Save()) << p.LastErrorText().toStdString();
        return p.id();
    }
    std::unique_ptr<FrmWPEdit> openPlan(qint32 id)
    {
        auto editor = std::make_unique<FrmWPEdit>(nullptr, db.get());
        // The unique_ptr owns the editor, so the window must not delete itself on closing: it
        // would be destroyed twice, and tests that ask isVisible() after a close would touch a
        // dead object.
        editor->setAttribute(Qt::WA_DeleteOnClose, false);
        EXPECT_TRUE(editor->SetMenu(id));
        editor->resize(1200, 800);
        // A child widget reports isVisible() only while its window is shown, and many checks rely
        // on that. Processing the events afterwards lets the pending layout work finish before
        // positions and heights are read.
        editor->show();
        QApplication::processEvents();
        return editor;
    }
    QString rows(const QString &sql) { return listOf(sql); }

    SettingsSandbox sandbox;
    qint64 nowMs = 1000;
};

// ---- the new-plan wizard ----

TEST_P(WeeklyPlanWindows, WizardProposesMondayAndMovesTheDateByKeys)
{
    // The clock is fixed before the wizard exists because the proposal is already in the box after
    // construction. From Wednesday 6 March 2024 the next Monday is 11 March.
    FixedClock clock(QDateTime(QDate(2024, 3, 6), QTime(10, 0))); // a Wednesday
    frmWPNewWizard wizard(nullptr, db.get());
    auto *date = child<QLineEdit>(&wizard, "tbStartDate");
    auto *label = child<QLabel>(&wizard, "lbldayofweek");
    EXPECT_EQ(date->text(), QStringLiteral("11.03.2024"));
    EXPECT_EQ(label->text(), QStringLiteral("Montag, KW 11"));
    EXPECT_NE(label->palette().color(QPalette::WindowText), QColor(255, 64, 64));

    // The steps build on each other, so each expected date follows from the one above and the
    // order cannot be changed. From Monday the 4th, plus and Up lead to Wednesday the 6th; "v"
    // then goes back to the 4th, not a full seven days. Down and minus reach Saturday the 2nd, and
    // the asterisk jumps to the 6th, the day of the fixed clock.
    const struct {
        int code;
        QString text;
        const char *expected;
    } steps[] = {
        {Qt::Key_N, QStringLiteral("n"), "18.03.2024"},
        {Qt::Key_P, QStringLiteral("p"), "11.03.2024"},
        {Qt::Key_PageUp, QString(), "18.03.2024"},
        {Qt::Key_PageDown, QString(), "11.03.2024"},
        {Qt::Key_V, QStringLiteral("v"), "04.03.2024"},
        {Qt::Key_Plus, QStringLiteral("+"), "05.03.2024"},
        {Qt::Key_Up, QString(), "06.03.2024"},
        {Qt::Key_V, QStringLiteral("v"), "04.03.2024"}, // from a Wednesday: the Monday before
        {Qt::Key_Down, QString(), "03.03.2024"},
        {Qt::Key_Minus, QStringLiteral("-"), "02.03.2024"},
        {Qt::Key_Asterisk, QStringLiteral("*"), "06.03.2024"},
    };
    for (const auto &s : steps) {
        key(date, s.code, s.text);
        EXPECT_EQ(date->text(), QString::fromLatin1(s.expected)) << s.text.toStdString();
    }
    EXPECT_EQ(label->text(), QStringLiteral("Mittwoch, KW 10"));
    // This red marks a start date that is not a Monday; the same colour was ruled out above for
    // Monday the 11th.
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(255, 64, 64));

    // The week number follows WeekOfYear, as the plan editor's caption does.
    date->setText(QStringLiteral("30.12.2024"));
    // ISO 8601 would put this Monday into week 1 of 2025; the expected 53 pins the program's own
    // counting. The label follows setText at once, without a key press or loss of focus.
    EXPECT_EQ(label->text(), QStringLiteral("Montag, KW 53"));
    date->setText(QStringLiteral("kein Datum"));
    EXPECT_EQ(label->text(), QString());
}

TEST_P(WeeklyPlanWindows, WizardDayCountTakesOnlyOneToSeven)
{
    frmWPNewWizard wizard(nullptr, db.get());
    auto *days = child<QLineEdit>(&wizard, "tbDayCount");
    EXPECT_EQ(days->text(), QStringLiteral("5"));
    // A typed digit replaces the old value instead of being appended: after 7, typing 1 gives 1
    // and not 71. Plus and minus stop at 7 and 1, and a 9 or a letter leaves the box as it was.
    // The steps run on from the initial 5.
    const struct {
        QChar typed;
        const char *expected;
    } steps[] = {{u'6', "6"}, {u'+', "7"}, {u'+', "7"}, {u'1', "1"}, {u'-', "1"}, {u'9', "1"},
        {u'x', "1"}, {u'3', "3"}, {u'-', "2"}};
    for (const auto &s : steps) {
        typeChar(days, s.typed);
        EXPECT_EQ(days->text(), QString::fromLatin1(s.expected)) << QString(s.typed).toStdString();
    }
    // setText goes past the key filter, so a zero or an empty box can stand there for a while.
    // Leaving the box is what turns both into 1.
    days->setText(QStringLiteral("0"));
    leave(days);
    EXPECT_EQ(days->text(), QStringLiteral("1"));
    days->setText(QString());
    leave(days);
    EXPECT_EQ(days->text(), QStringLiteral("1"));
    days->setText(QStringLiteral("4"));
    EXPECT_EQ(wizard.DayCount(), 4);
}

TEST_P(WeeklyPlanWindows, WizardRefusesATakenDateAndAsksBeforeConfirming)
{
    storedPlan();
    ScriptedAnswerer answers;
    frmWPNewWizard wizard(nullptr, db.get());
    auto *date = child<QLineEdit>(&wizard, "tbStartDate");
    date->setText(QStringLiteral("28.01.2019"));
    // The answer is queued before the click because click() returns only after the handler has
    // run, message box included. The check of pending() at the end proves that each queued answer
    // was asked for.
    answers.answer(vbOK);
    child<QPushButton>(&wizard, "cmdOK")->click();
    EXPECT_TRUE(answers.last().text.contains(QStringLiteral("schon einen Wochenplan")));
    EXPECT_FALSE(wizard.OKPressed);
    EXPECT_EQ(date->text(), QStringLiteral("28.01.2019"));

    // A short date with a two-digit year is accepted: "4.2.19" is read as 4 February 2019. That
    // Monday is free, so the wizard gets as far as its question. No leaves OKPressed false and the
    // wizard usable, and the next click asks again.
    date->setText(QStringLiteral("4.2.19"));
    answers.answer(vbNo);
    child<QPushButton>(&wizard, "cmdOK")->click();
    EXPECT_TRUE(answers.last().text.contains(QStringLiteral("Wirklich fortfahren?")));
    EXPECT_FALSE(wizard.OKPressed);
    answers.answer(vbYes);
    child<QPushButton>(&wizard, "cmdOK")->click();
    EXPECT_TRUE(wizard.OKPressed);
    EXPECT_EQ(wizard.StartDate(), QDate(2019, 2, 4));
    EXPECT_EQ(wizard.DayCount(), 5);
    EXPECT_EQ(answers.pending(), 0);

    // The levels button needs the administrator or approval right of a logged-in user.
    programGlobals().User = CurrentUser {QStringLiteral("koch"), rights::EditWeeklyPlans};
    frmWPNewWizard cook(nullptr, db.get());
    EXPECT_FALSE(child<QPushButton>(&cook, "cmdConfig")->isEnabled());
    programGlobals().User = CurrentUser {QStringLiteral("chef"), rights::ApproveWeeklyPlans};
    frmWPNewWizard chef(nullptr, db.get());
    EXPECT_TRUE(child<QPushButton>(&chef, "cmdConfig")->isEnabled());
}

// ---- the level editor ----

// A row chosen as the user clicks it.
void pick(QTreeWidget *list, int row)
{
    QTreeWidgetItem *item = list->topLevelItem(row);
    // ASSERT leaves only this function, not the calling test, and it needs a function that returns
    // void. A missing row is therefore reported here while the test goes on with its old
    // selection.
    ASSERT_NE(item, nullptr);
    list->setCurrentItem(item);
    // Making an item current from code does not emit itemClicked, so the signal is sent by hand
    // for whatever the editor has connected to it.
    emit list->itemClicked(item, 1);
}

QStringList listed(QTreeWidget *list)
{
    // Column 0 is left out. A row reads like "Wochenteller|Ja|Ja|0,00": the name, two yes/no
    // columns and the price as displayed.
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = list->topLevelItem(i);
        out << QStringLiteral("%1|%2|%3|%4")
                   .arg(row->text(1), row->text(2), row->text(3), row->text(4));
    }
    return out;
}

TEST_P(WeeklyPlanWindows, LevelEditorOnTheDefaultsWritesTheTableOnlyOnOk)
{
    // Saving first makes T_WPLevel hold the same six levels as the shared defaults, so later
    // differences in the table come from the editor alone.
    ASSERT_TRUE(DefaultWPLevels().Save());
    frmWPOptions editor;
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Wochenplan (Stammdaten)"));
    auto *list = child<QTreeWidget>(&editor, "lbWochenplan");
    auto *name = child<QLineEdit>(&editor, "tbDescription");
    auto *price = child<QLineEdit>(&editor, "tbPrice");
    auto *save = child<QPushButton>(&editor, "cmdSave");
    auto *ok = child<QPushButton>(&editor, "cmdOK");
    auto *up = child<QPushButton>(&editor, "cmdUp");
    auto *down = child<QPushButton>(&editor, "cmdDown");
    auto *neu = child<QPushButton>(&editor, "cmdNeu");
    ASSERT_EQ(list->topLevelItemCount(), 6);
    EXPECT_EQ(listed(list).last(), QStringLiteral("Wochenteller|Ja|Ja|0,00"));
    EXPECT_FALSE(ok->isEnabled());

    pick(list, 0);
    EXPECT_FALSE(save->isEnabled());
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_FALSE(up->isEnabled());
    EXPECT_TRUE(down->isEnabled());
    // Changes pass through two stages. Editing a field enables cmdSave, which takes the fields
    // into the list; only that enables cmdOK, and cmdOK writes the table. Selecting a row counts
    // as no change.
    price->setText(QStringLiteral("2,5"));
    EXPECT_TRUE(save->isEnabled());
    child<QCheckBox>(&editor, "chkNoPrint")->click(); // not printed
    save->click();
    EXPECT_EQ(listed(list).first(), QStringLiteral("Tagesdessert|Nein|Nein|2,50"));
    EXPECT_TRUE(ok->isEnabled());
    pick(list, 0);
    EXPECT_EQ(price->text(), QStringLiteral("2,5"));

    // A new level, moved up once; the last named level cannot move down.
    neu->click();
    name->setText(QStringLiteral("Kinderteller"));
    save->click();
    ASSERT_EQ(list->topLevelItemCount(), 7);
    EXPECT_EQ(editor.CurrentSlot(), 7);
    EXPECT_FALSE(down->isEnabled());
    // The new level was appended as slot 7, behind Wochenteller. One step up exchanges the two,
    // and the selection follows the moved level, so CurrentSlot becomes 6.
    up->click();
    EXPECT_EQ(editor.CurrentSlot(), 6);
    EXPECT_EQ(list->currentItem()->text(1), QStringLiteral("Kinderteller"));

    // Clearing the name and saving deletes like "Löschen".
    pick(list, 1);
    name->clear();
    save->click();
    EXPECT_EQ(list->topLevelItemCount(), 6);
    ASSERT_TRUE(ok->isEnabled());
    ok->click();
    EXPECT_EQ(editor.result(), QDialog::Accepted);

    // Tagessuppe, row 1, was removed by clearing its name, and Kinderteller had moved up past
    // Wochenteller. That leaves six names in this order.
    const QString shown = QStringLiteral(
        "Tagesdessert,Tagesteller 1,Tagesteller 2,Vegetarisch,Kinderteller,Wochenteller");
    EXPECT_EQ(rows(QStringLiteral("SELECT WPName FROM T_WPLevel ORDER BY WPOrder")), shown);
    // The stored flag has the opposite sense of its column name: true belongs to the level that
    // was set not to be printed.
    EXPECT_EQ(rows(QStringLiteral("SELECT WPPrint FROM T_WPLevel WHERE WPName='Tagesdessert'")),
        QStringLiteral("true"));
    // Accepting also changes the shared defaults in memory, not just the table. Numbers start at
    // 1, so Tagesteller 1 has moved up from 3 to 2 after the deletion.
    EXPECT_EQ(DefaultWPLevels().Name(2), QStringLiteral("Tagesteller 1"));

    // A second opening is as editable, and Abbruch keeps table and defaults.
    frmWPOptions again;
    auto *list2 = child<QTreeWidget>(&again, "lbWochenplan");
    pick(list2, 0);
    child<QPushButton>(&again, "cmdWPDel")->click();
    EXPECT_TRUE(child<QPushButton>(&again, "cmdOK")->isEnabled());
    child<QPushButton>(&again, "cmdCancel")->click();
    EXPECT_EQ(rows(QStringLiteral("SELECT WPName FROM T_WPLevel ORDER BY WPOrder")), shown);
    EXPECT_EQ(DefaultWPLevels().Name(1), QStringLiteral("Tagesdessert"));
}

TEST_P(WeeklyPlanWindows, LevelEditorOnTheDefaultsKeepsEachCategoryOnItsLevel)
{
    ASSERT_TRUE(DefaultWPLevels().Save());
    // Level bits: 1 Tagesdessert, 2 Tagessuppe, 4 Tagesteller 1, 8 Tagesteller 2,
    // 16 Vegetarisch; 1024 is no level of the set and stays.
    const QList<std::pair<const char *, qint32>> categories {{"Desserts", 1}, {"Suppen", 2},
        {"Braten", 4}, {"Nudeln", 8}, {"Gemüsesuppen", 2 | 16 | 1024}};
    // Rising ids let ORDER BY ID return the categories in the order of the list above, which the
    // comma-separated results depend on.
    qint32 id = 70;
    for (const auto &[name, mask] : categories)
        exec(QStringLiteral("INSERT INTO T_CAT (ID, CatNameD, ErfassungsFlag, LaenderCode, "
                            "CatType, CatParent, CatWPLevel, CatWPRepeat) VALUES "
                            "(%1,'%2',1,0,1,0,%3,2)")
                 .arg(id++)
                 .arg(QString::fromUtf8(name))
                 .arg(mask));

    // Tagesdessert moves below Tagessuppe and Tagesteller 1 goes.
    frmWPOptions editor;
    auto *list = child<QTreeWidget>(&editor, "lbWochenplan");
    pick(list, 0);
    child<QPushButton>(&editor, "cmdDown")->click();
    // Rows are picked by their current position. After the move the list starts with Tagessuppe
    // and Tagesdessert, so Tagesteller 1 is still at row 2; the check below stops the test if it
    // is not.
    pick(list, 2);
    ASSERT_EQ(list->currentItem()->text(1), QStringLiteral("Tagesteller 1"));
    child<QPushButton>(&editor, "cmdWPDel")->click();
    child<QPushButton>(&editor, "cmdOK")->click();
    ASSERT_EQ(editor.result(), QDialog::Accepted);
    EXPECT_EQ(rows(QStringLiteral("SELECT WPName FROM T_WPLevel ORDER BY WPOrder")),
        QStringLiteral("Tagessuppe,Tagesdessert,Tagesteller 2,Vegetarisch,Wochenteller"));

    // Each category still feeds the levels it fed, now under their new numbers.
    // Desserts, Suppen, Braten, Nudeln, Gemüsesuppen:
    EXPECT_EQ(rows(QStringLiteral("SELECT CatWPLevel FROM T_CAT WHERE ID>=70 ORDER BY ID")),
        QStringLiteral("2,1,0,4,1033"));

    // The program's own defaults name no database and use the work one; with none open the
    // editor says so and stays open.
    DefaultWPLevels().SetDB(nullptr);
    ScriptedAnswerer answers;
    frmWPOptions again;
    again.show();
    auto *list2 = child<QTreeWidget>(&again, "lbWochenplan");
    pick(list2, 0);
    child<QPushButton>(&again, "cmdDown")->click();
    answers.answer(vbOK);
    child<QPushButton>(&again, "cmdOK")->click();
    EXPECT_TRUE(answers.last().text.contains(QStringLiteral("nicht gespeichert")));
    EXPECT_TRUE(again.isVisible());
    // Levels and category masks have to change together. When the levels cannot be stored the
    // masks must keep their values, or they would point at the wrong levels.
    EXPECT_EQ(rows(QStringLiteral("SELECT CatWPLevel FROM T_CAT WHERE ID>=70 ORDER BY ID")),
        QStringLiteral("2,1,0,4,1033"));
}

TEST_P(WeeklyPlanWindows, LevelEditorReportsAFailedWriteAndStaysOpen)
{
    ASSERT_TRUE(DefaultWPLevels().Save());
    // The six stored levels go in unhindered; only the seventh row, the new Kinderteller, is
    // refused. The write therefore fails at its end, and the count of 6 below shows that the old
    // rows survive.
    refuseInserts("T_WPLevel", "ID", 7);
    ScriptedAnswerer answers;
    frmWPOptions editor;
    editor.show();
    child<QPushButton>(&editor, "cmdNeu")->click();
    child<QLineEdit>(&editor, "tbDescription")->setText(QStringLiteral("Kinderteller"));
    child<QPushButton>(&editor, "cmdSave")->click();
    answers.answer(vbOK);
    child<QPushButton>(&editor, "cmdOK")->click();
    EXPECT_TRUE(answers.last().text.contains(QStringLiteral("nicht gespeichert")));
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(editor.result(), 0);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM T_WPLevel")), QStringLiteral("6"));
}

TEST_P(WeeklyPlanWindows, LevelEditorOnAPlanMovesItsCoursesAndAsksBeforeDroppingThem)
{
    const qint32 id = storedPlan();
    auto window = openPlan(id);
    // This refers to the plan held by the window itself. The level editor changes that object
    // directly, so nothing has to be copied back after cmdOK.
    ClMenu &plan = *window->AktWP();
    ScriptedAnswerer answers;
    {
        frmWPOptions editor;
        editor.SetWPMode(plan);
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("Wochenplanebenen für 28.01.2019"));
        auto *list = child<QTreeWidget>(&editor, "lbWochenplan");
        // Tagessuppe (level 2) holds Kürbissuppe: No keeps it.
        pick(list, 1);
        answers.answer(vbNo);
        child<QPushButton>(&editor, "cmdWPDel")->click();
        EXPECT_TRUE(answers.last().text.contains(QStringLiteral("Tagessuppe")));
        EXPECT_EQ(list->topLevelItemCount(), 6);
        answers.answer(vbYes);
        child<QPushButton>(&editor, "cmdWPDel")->click();
        EXPECT_EQ(list->topLevelItemCount(), 5);
        // Tagesteller 1 (level 3, Gulasch and Salatbuffet) one place down.
        pick(list, 1);
        ASSERT_EQ(list->currentItem()->text(1), QStringLiteral("Tagesteller 1"));
        child<QPushButton>(&editor, "cmdDown")->click();
        child<QPushButton>(&editor, "cmdOK")->click();
    }
    // The level editor knows only the plan, not this window, so the columns and then the cells
    // have to be rebuilt by hand before they are read.
    window->BuildGrid();
    window->RefreshDays();
    EXPECT_EQ(window->Header(2)->text(), QStringLiteral("Tagesteller 2"));
    EXPECT_EQ(window->Header(3)->text(), QStringLiteral("Tagesteller 1"));
    EXPECT_EQ(window->CellText(2, 2), QString());
    EXPECT_EQ(window->CellText(2, 3), QStringLiteral("Gulasch\r\n[ Salatbuffet ]"));
    EXPECT_EQ(window->CellText(1, 2), QString());
    // The numbers in the widget names start at 0: lbHeader_5 is the sixth column, which is hidden
    // now that five levels remain.
    EXPECT_FALSE(child<QLabel>(window.get(), "lbHeader_5")->isVisible());
    child<QPushButton>(window.get(), "cmdok")->click();

    EXPECT_EQ(rows(QStringLiteral(
                  "SELECT TitelAlternativ FROM T_MENU_GANG WHERE MenuID=%1 ORDER BY GangNr")
                       .arg(id)),
        QStringLiteral("Gulasch,Salatbuffet"));
    EXPECT_EQ(rows(QStringLiteral("SELECT WPLevel FROM T_MENU_GANG WHERE MenuID=%1 ORDER BY GangNr")
                       .arg(id)),
        QStringLiteral("3,3"));
    auto reopened = openPlan(id);
    // The levels are stored with the plan. Reopening shows the changed order and five levels,
    // although the defaults still have six.
    EXPECT_EQ(reopened->Header(3)->text(), QStringLiteral("Tagesteller 1"));
    EXPECT_EQ(reopened->CellText(2, 3), QStringLiteral("Gulasch\r\n[ Salatbuffet ]"));
    EXPECT_EQ(child<QListWidget>(reopened.get(), "lbLevel")->count(), 5);
}

// ---- the plan editor ----

TEST_P(WeeklyPlanWindows, PlanEditorShowsTheGridOfAStoredPlan)
{
    const qint32 id = storedPlan();
    auto window = openPlan(id);
    EXPECT_EQ(
        window->windowTitle(), QStringLiteral("Wochenplan für Woche 05 - 28.01.2019, 5 Tage"));
    EXPECT_EQ(window->DayFrame(1)->title(), QStringLiteral("1 Montag - 28.01.2019"));
    EXPECT_EQ(window->DayFrame(3)->title(), QStringLiteral("3 Mittwoch - 30.01.2019"));
    EXPECT_EQ(window->CellText(2, 3), QStringLiteral("Gulasch\r\n[ Salatbuffet ]"));
    // The grid has seven level columns for each day and counts from 0, so day 2, level 3 is (2 -
    // 1) * 7 + (3 - 1) = 9.
    EXPECT_EQ(child<QLabel>(window.get(), "lbContent_9")->text(),
        QStringLiteral("Gulasch\r\n[ Salatbuffet ]"));
    EXPECT_EQ(window->Header(6)->text(), QStringLiteral("Wochenteller (w)"));
    EXPECT_TRUE(window->Header(6)->isVisible());
    EXPECT_FALSE(window->Header(7)->isVisible());
    EXPECT_TRUE(window->DayFrame(5)->isVisible());
    EXPECT_FALSE(window->DayFrame(6)->isVisible());
    EXPECT_FALSE(window->DayButton(7)->isVisible());
    EXPECT_EQ(window->CurrentDay(), 1);
    EXPECT_TRUE(window->DayFrame(1)->font().bold());
    EXPECT_EQ(
        child<QPushButton>(window.get(), "cmdAddRecipe")->text(), QStringLiteral(">> Montag"));
    EXPECT_FALSE(child<QPushButton>(window.get(), "cmdSave")->isEnabled());

    // A weekly level keeps its courses on day 1.
    auto *levels = child<QListWidget>(window.get(), "lbLevel");
    levels->setCurrentRow(5);
    window->DayButton(3)->click();
    EXPECT_EQ(window->CurrentDay(), 1);
    levels->setCurrentRow(1);
    window->DayButton(3)->click();
    EXPECT_EQ(window->CurrentDay(), 3);
    EXPECT_TRUE(window->DayFrame(3)->font().bold());
    EXPECT_FALSE(window->DayFrame(1)->font().bold());

    // Room for three rows: the scroll bar reaches the last day.
    window->resize(1200, 200);
    window->setMinimumHeight(0);
    auto *container = child<QWidget>(window.get(), "ScrollContainer");
    // A minimum height would override the resize below, so it is lifted first. The ten extra
    // pixels leave a margin over three full rows without making room for a fourth.
    container->setMinimumHeight(0);
    container->resize(container->width(), 3 * window->DayFrame(1)->height() + 10);
    ASSERT_EQ(window->VisibleRows(), 3);
    auto *scroll = child<QScrollBar>(window.get(), "VScroll1");
    EXPECT_FALSE(scroll->isHidden());
    // The value is the number of the day at the top. With five days and three visible rows the
    // last useful one is 5 - 3 + 1 = 3: days 3 to 5 are shown and day 2 lies above the upper edge.
    EXPECT_EQ(scroll->maximum(), 3);
    scroll->setValue(3);
    EXPECT_LT(window->DayFrame(3)->y(), window->DayFrame(4)->y());
    EXPECT_GE(window->DayFrame(3)->y(), 0);
    EXPECT_LT(window->DayFrame(2)->y(), 0);
}

TEST_P(WeeklyPlanWindows, SavedPlanReadsBackAndEditsOfANewPlanFromTheWizardValues)
{
    FrmWPEdit window(nullptr, db.get());
    window.SetNewMenu(QDate(2024, 12, 30), 3);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Wochenplan für Woche 53 - 30.12.2024, 3 Tage"));
    auto *save = child<QPushButton>(&window, "cmdSave");
    // A new plan is not stored yet, so saving is offered without any edit; a plan that was just
    // loaded starts with the button disabled.
    EXPECT_TRUE(save->isEnabled());
    auto *books = child<QListWidget>(&window, "lbBook");
    ASSERT_GE(books->count(), 1);
    save->click();
    EXPECT_FALSE(save->isEnabled());
    const qint32 id = window.AktWP()->id();
    ASSERT_GT(id, 0);
    EXPECT_EQ(rows(QStringLiteral("SELECT MenuTree FROM T_MENU_KOPF WHERE MenuID=%1").arg(id)),
        QStringLiteral("-3"));
    // MenuYield carries the number of days of a weekly plan, here the 3 passed to SetNewMenu.
    EXPECT_EQ(rows(QStringLiteral("SELECT MenuYield FROM T_MENU_KOPF WHERE MenuID=%1").arg(id)),
        QStringLiteral("3"));
    EXPECT_TRUE(rows(QStringLiteral("SELECT MenuQuelle FROM T_MENU_KOPF WHERE MenuID=%1").arg(id))
                    .startsWith(QStringLiteral("\"Tagesdessert;0;0;")));
    // The window was opened without an id. Once saved it must be found under the new one, or a
    // second editor could be opened for the same plan.
    EXPECT_EQ(FrmWPEdit::FindOpen(id), &window);
}

TEST_P(WeeklyPlanWindows, RightsMakeTheEditorReadOnlyAndAChangeNeverEnablesSave)
{
    const qint32 id = storedPlan();
    // Approval alone permits neither saving nor changing levels, and editing alone permits saving
    // only. Both together, or the supervisor right, permit both.
    const struct {
        qint32 flags;
        bool save;
        bool levels;
    } cases[] = {{rights::EditWeeklyPlans, true, false}, {rights::ApproveWeeklyPlans, false, false},
        {rights::Supervisor, true, true},
        {rights::EditWeeklyPlans | rights::ApproveWeeklyPlans, true, true}};
    for (const auto &c : cases) {
        programGlobals().User = CurrentUser {QStringLiteral("koch"), c.flags};
        auto window = openPlan(id);
        EXPECT_EQ(child<QPushButton>(window.get(), "cmdStamm")->isEnabled(), c.levels) << c.flags;
        EXPECT_EQ(child<QListWidget>(window.get(), "lbLevel")->isEnabled(), c.save) << c.flags;
        window->AktWP()->setCourseTitle(1, QStringLiteral("Geändert"));
        window->RefreshDays();
        EXPECT_EQ(child<QPushButton>(window.get(), "cmdSave")->isEnabled(), c.save) << c.flags;
        // Dropping the change first lets the window close without its question about unsaved
        // changes, for which no answer is prepared here.
        window->AktWP()->CancelChange();
        window->close();
    }
    programGlobals().User = CurrentUser {};
    // With no user set nothing is restricted by rights, so the disabled controls here come from
    // the approval itself.
    auto approved = openPlan(storedPlan(true));
    EXPECT_FALSE(child<QPushButton>(approved.get(), "cmdStamm")->isEnabled());
    EXPECT_FALSE(child<QListWidget>(approved.get(), "lbLevel")->isEnabled());
    EXPECT_EQ(
        rows(QStringLiteral("SELECT TitelAlternativ FROM T_MENU_GANG WHERE MenuID=%1 AND GangNr=1")
                 .arg(id)),
        QStringLiteral("Gulasch"));
}

TEST_P(WeeklyPlanWindows, ReminderBlinksAfterFiveMinutesAndSavingStopsIt)
{
    auto window = openPlan(storedPlan());
    window->AktWP()->setCourseTitle(1, QStringLiteral("Gulaschsuppe"));
    window->RefreshDays();
    // 299 seconds is one short of the limit, and the two added later make 301. The timer handler
    // is called directly and twice, because the reminder alternates and a single call could just
    // meet its hidden phase.
    nowMs += 299 * 1000;
    window->TimerSave_Timer();
    window->TimerSave_Timer();
    EXPECT_FALSE(window->ReminderShown());
    nowMs += 2 * 1000;
    window->TimerSave_Timer();
    const bool first = window->ReminderShown();
    window->TimerSave_Timer();
    EXPECT_NE(window->ReminderShown(), first); // one second shown, one hidden
    child<QPushButton>(window.get(), "cmdSave")->click();
    EXPECT_FALSE(window->ReminderShown());
    window->TimerSave_Timer();
    window->TimerSave_Timer();
    EXPECT_FALSE(window->ReminderShown());
}

TEST_P(WeeklyPlanWindows, ClosingAsksAboutUnsavedChangesAndSavingOverAnotherChangeIsRefused)
{
    const qint32 id = storedPlan();
    ScriptedAnswerer answers;
    auto window = openPlan(id);
    window->AktWP()->setCourseTitle(1, QStringLiteral("Meins"));
    window->RefreshDays();

    // Another program changes the plan meanwhile.
    ClMenu other;
    // A second plan object on the same database plays the other program. It changes course 3 while
    // the window has changed course 1, so saving must be refused even though the two edits do not
    // touch the same course.
    other.SetDB(*db);
    ASSERT_TRUE(other.Loadr(id));
    other.setCourseTitle(3, QStringLiteral("Von woanders"));
    ASSERT_TRUE(other.Save());

    answers.answer(vbOK);
    child<QPushButton>(window.get(), "cmdok")->click();
    EXPECT_TRUE(answers.last().text.contains(QStringLiteral("anderen Fenster")));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->CellText(2, 3), QStringLiteral("Meins\r\n[ Salatbuffet ]"));

    answers.answer(vbNo);
    child<QPushButton>(window.get(), "cmdAbbruch")->click();
    EXPECT_TRUE(answers.last().text.contains(QStringLiteral("ohne zu speichern")));
    EXPECT_TRUE(window->isVisible());
    answers.answer(vbYes);
    child<QPushButton>(window.get(), "cmdAbbruch")->click();
    EXPECT_FALSE(window->isVisible());
    // Only the other program's change is stored. "Meins" was neither written by the refused save
    // nor by closing without saving.
    EXPECT_EQ(rows(QStringLiteral(
                  "SELECT TitelAlternativ FROM T_MENU_GANG WHERE MenuID=%1 ORDER BY GangNr")
                       .arg(id)),
        QStringLiteral("Gulasch,Salatbuffet,Von woanders"));

    // Without changes "&Ok" closes at once.
    auto again = openPlan(id);
    child<QPushButton>(again.get(), "cmdok")->click();
    EXPECT_FALSE(again->isVisible());
    EXPECT_EQ(answers.pending(), 0);
}

TEST_P(WeeklyPlanWindows, OkClosesTheFrameInsideTheMainWindow)
{
    QMdiArea area;
    auto *editor = new FrmWPEdit(nullptr, db.get());
    ASSERT_TRUE(editor->SetMenu(storedPlan()));
    // The area takes ownership of the frame and the frame of the editor, so neither is deleted
    // here. The QPointer turns null when the frame is destroyed, which makes the check after
    // closing possible.
    QPointer<QMdiSubWindow> frame = area.addSubWindow(editor);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    area.show();
    frame->show();
    child<QPushButton>(editor, "cmdok")->click();
    // A window that deletes itself on closing does so through a deferred event. No event loop is
    // running here, so that event has to be delivered explicitly.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(!frame || !frame->isVisible());
    EXPECT_TRUE(area.subWindowList().isEmpty());
}

TEST_P(WeeklyPlanWindows, OneEditorPerPlanAndNoWindowForAMissingPlan)
{
    const qint32 id = storedPlan();
    ScriptedAnswerer answers;
    // This window is kept as it comes from OpenWeeklyPlan and deletes itself on closing. The
    // QPointer shows when that has happened, and FindOpen must then no longer return it.
    QPointer<FrmWPEdit> first = OpenWeeklyPlan(nullptr, id, db.get());
    ASSERT_TRUE(first);
    EXPECT_EQ(OpenWeeklyPlan(nullptr, id, db.get()), first.data());
    answers.answer(vbOK);
    EXPECT_EQ(OpenWeeklyPlan(nullptr, 999, db.get()), nullptr);
    EXPECT_TRUE(answers.last().text.contains(QStringLiteral("gibt es nicht")));
    first->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first);
    EXPECT_EQ(FrmWPEdit::FindOpen(id), nullptr);
}

TEST_P(WeeklyPlanWindows, ARecipeSavedElsewhereRenewsTheCourseTitleOfRefreshID)
{
    auto window = openPlan(storedPlan());
    exec(QStringLiteral("UPDATE T_REZ_KOPF SET RezMenuCard='Szegediner Gulasch' WHERE ID=2"));
    RecipeWindowOpener *opener = window.get();
    // RefreshID is not set yet, so a saved recipe leaves the course title alone, even though the
    // course uses this recipe and its title in the database has changed.
    opener->recipeSaved(2, QStringLiteral("Gulasch"), false);
    EXPECT_EQ(window->CellText(2, 3), QStringLiteral("Gulasch\r\n[ Salatbuffet ]"));
    window->RefreshID = 2;
    // The new title comes from the database and not from the name passed in. RefreshID works once:
    // it returns to 0, so a later save of the recipe does not overwrite the title again.
    opener->recipeSaved(2, QStringLiteral("Gulasch"), false);
    EXPECT_EQ(window->RefreshID, 0);
    EXPECT_EQ(window->CellText(2, 3), QStringLiteral("Szegediner Gulasch\r\n[ Salatbuffet ]"));
    window->AktWP()->CancelChange();
}

// Window grabs for the review (skipped without TELLARON_SCREENSHOT_DIR).
TEST_P(WeeklyPlanWindows, Screenshots)
{
    const QString folder = qEnvironmentVariable("TELLARON_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "TELLARON_SCREENSHOT_DIR not set";
    // The scale is used here only in the file name, as in "71-wizard-x1.png", so grabs made at
    // different scales can share a folder.
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"));
    const auto save = [&](QWidget *w, const char *name) {
        QApplication::processEvents();
        w->grab().save(
            QDir(folder).filePath(QStringLiteral("71-%1-x%2.png").arg(QLatin1String(name), scale)));
    };
    // From this Wednesday the wizard proposes Monday 28 January 2019. The plus key then makes it a
    // Tuesday, so the second grab shows the red label.
    FixedClock clock(QDateTime(QDate(2019, 1, 23), QTime(10, 0)));
    {
        frmWPNewWizard wizard(nullptr, db.get());
        wizard.show();
        save(&wizard, "wizard");
        key(child<QLineEdit>(&wizard, "tbStartDate"), Qt::Key_Plus, QStringLiteral("+"));
        save(&wizard, "wizard-not-monday");
    }
    const qint32 id = storedPlan();
    auto window = openPlan(id);
    window->resize(1500, 900);
    save(window.get(), "plan-editor");
    frmWPOptions levels;
    levels.SetWPMode(*window->AktWP());
    levels.show();
    pick(child<QTreeWidget>(&levels, "lbWochenplan"), 2);
    save(&levels, "level-editor-plan");
    // The right to approve alone makes the editor read-only. It is set before the window is
    // opened, while the first editor stays as it was.
    programGlobals().User = CurrentUser {QStringLiteral("chef"), rights::ApproveWeeklyPlans};
    auto readOnly = openPlan(id);
    readOnly->resize(1500, 900);
    save(readOnly.get(), "plan-editor-read-only");
}

// The TEST_P cases run only through this line. A single parameter value means each runs once, and
// backendName supplies the suffix of its name.
INSTANTIATE_TEST_SUITE_P(
    File, WeeklyPlanWindows, ::testing::Values("File"), testing_support::backendName);

} // namespace
