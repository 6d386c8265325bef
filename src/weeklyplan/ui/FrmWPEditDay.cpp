/*
 * Edits the courses of one day-and-level cell directly on the caller's ClMenu. The two combo boxes
 * choose the cell, RefreshLines lists its courses, and selecting a line loads its title into the
 * text box. Typing marks that title as changed, and StoreText writes it to the plan before the
 * list is rebuilt, a line is moved or the dialog closes. m_rebuilding mutes the handlers while
 * code fills the controls. SetMenu has to come before SetDay and SetWPLevel, because those search
 * the entries it creates.
 */
#include "weeklyplan/ui/FrmWPEditDay.h"

#include "common/ErrorHandler.h"
#include "common/ResText.h"
#include "common/Status.h"
#include "common/TextHelpers.h"
#include "common/UserRights.h"
#include "common/ui/RecipeWindows.h"
#include "menus/ClMenu.h"
#include "platform/dao/DaoError.h"
#include "platform/interaction/Interaction.h"
#include "recipes/ClRecipe.h"
#include "ui_FrmWPEditDay.h"

#include <QLocale>

using namespace interaction;

namespace weeklyplan::ui {

namespace {

// Base of the remaining-characters counter: a text of 100 characters shows 28.
constexpr int kMaxText = 128;
// The length warning appears above this value, so 64 characters pass quietly and 65 show it.
constexpr int kRecipeTitleLength = 64;

// A valid approval date whose day number is 0 still counts as not approved.
bool approved(ClMenu &plan)
{
    return plan.WPApproveDate().isValid() && ClMenu::DayNumber(plan.WPApproveDate()) != 0;
}

} // namespace

FrmWPEditDay::FrmWPEditDay(QWidget *opener, dao::Database *db)
    : QDialog(opener)
    , ui(std::make_unique<Ui::FrmWPEditDay>())
    , m_opener(opener)
    , m_db(db)
{
    ui->setupUi(this);
    ui->lblLaengenwarnung->hide();
    // Stays off until a line with a recipe behind it is selected.
    ui->chkWriteBack->setEnabled(false);
    connect(ui->lbEditTag, &QComboBox::currentIndexChanged, this, [this] { RefreshLines(); });
    // A level change takes its own handler, not plain RefreshLines, because it can also lock the
    // day box.
    connect(
        ui->lbEditTeller, &QComboBox::currentIndexChanged, this, [this] { lbEditTeller_Click(); });
    // Clearing and refilling the list changes the current row too; without the guard the handler
    // would run on a half-built list.
    connect(ui->lbRezeptList, &QListWidget::currentRowChanged, this, [this] {
        if (!m_rebuilding)
            lbRezeptList_Click();
    });
    connect(ui->tbText, &QLineEdit::textChanged, this, &FrmWPEditDay::tbText_Change);
    connect(ui->cmdSave, &QPushButton::clicked, this, &FrmWPEditDay::cmdSave_Click);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &FrmWPEditDay::cmdCancel_Click);
    connect(ui->cmdAuf, &QPushButton::clicked, this, &FrmWPEditDay::cmdAuf_Click);
    connect(ui->cmdAb, &QPushButton::clicked, this, &FrmWPEditDay::cmdAb_Click);
    connect(ui->cmdRemove, &QPushButton::clicked, this, &FrmWPEditDay::cmdRemove_Click);
    connect(ui->cmdRezept, &QPushButton::clicked, this, &FrmWPEditDay::cmdRezept_Click);
    connect(ui->cmdOK, &QPushButton::clicked, this, &FrmWPEditDay::cmdOK_Click);
}

// The ui member is destroyed before the QDialog base deletes the child controls, so a handler
// called that late would reach through a freed ui.
FrmWPEditDay::~FrmWPEditDay()
{
    // Signals of the controls must not reach a half-destroyed window.
    disconnect(ui->lbEditTag, nullptr, this, nullptr);
    disconnect(ui->lbEditTeller, nullptr, this, nullptr);
    disconnect(ui->lbRezeptList, nullptr, this, nullptr);
    disconnect(ui->tbText, nullptr, this, nullptr);
}

void FrmWPEditDay::SetMenu(ClMenu &plan)
{
    ShowStatus(100, 25, LoadResText(4046));
    // Keeps just the address: the plan has to outlive this dialog's use of it, and edits reach it
    // at once.
    m_plan = &plan;
    // Adding the first entry to an empty combo box already changes its index, which would refresh
    // the list before both boxes are filled.
    m_rebuilding = true;
    ui->lbEditTag->clear();
    const QDate start = plan.MenuDate().date();
    // Day 1 is the start date itself, so with a start on the 4th day 3 is the 6th. The day number
    // travels as item data, which SetDay and RefreshLines read.
    for (qint32 d = 1; d <= plan.WPDayCount(); ++d) {
        const QDate date = start.addDays(d - 1);
        ui->lbEditTag->addItem(
            QStringLiteral("%1 - %2 (%3)")
                .arg(d)
                .arg(ShortDateText(date), QLocale().toString(date, QStringLiteral("dddd"))),
            d);
    }
    ui->lbEditTeller->clear();
    // The first empty level name ends the list; nine is the upper limit.
    for (qint32 l = 1; l <= 9; ++l) {
        const QString name = plan.WPLevelText(l);
        if (name.isEmpty())
            break;
        ui->lbEditTeller->addItem(name, l);
    }
    m_rebuilding = false;
    ui->lbEditTag->setCurrentIndex(ui->lbEditTag->count() > 0 ? 0 : -1);
    ui->lbEditTeller->setCurrentIndex(ui->lbEditTeller->count() > 0 ? 0 : -1);
    // The boxes may already stand on their first entry, and then the calls above emit no signal.
    // This call fills the list and sets the state of the day box in that case too.
    lbEditTeller_Click();
    if (plan.ROMode() || approved(plan))
        setWindowTitle(windowTitle() + QStringLiteral(" (bereits genehmigt)"));
    ShowStatus(-1, -1, QString());
}

// Has no effect for a day outside the plan, or while a weekly level keeps the day box locked on
// its first entry.
void FrmWPEditDay::SetDay(qint32 day)
{
    const int i = ui->lbEditTag->findData(day);
    if (i >= 0 && ui->lbEditTag->isEnabled())
        ui->lbEditTag->setCurrentIndex(i);
}

// The index change runs lbEditTeller_Click, which decides whether the day box is free. An unknown
// level leaves the choice as it is.
void FrmWPEditDay::SetWPLevel(qint32 level)
{
    const int i = ui->lbEditTeller->findData(level);
    if (i >= 0)
        ui->lbEditTeller->setCurrentIndex(i);
}

void FrmWPEditDay::lbEditTeller_Click()
{
    if (!m_plan || m_rebuilding)
        return;
    const int level = ui->lbEditTeller->currentData().toInt();
    if (level > 0 && m_plan->WPLevelRepeat(level)) {
        // A weekly level keeps its one dish on day 1.
        ui->lbEditTag->setCurrentIndex(0);
        ui->lbEditTag->setEnabled(false);
    } else {
        ui->lbEditTag->setEnabled(true);
    }
    // Needed even after the index change above: if the box already stood on day 1, no signal came
    // and the list still shows the old level.
    RefreshLines();
}

// The shared lock for changes: no plan, read-only mode or an approval forbids them. The move and
// remove slots ask again themselves, since they are public and can be called without their
// buttons.
bool FrmWPEditDay::editable() const
{
    return m_plan && !m_plan->ROMode() && !approved(*m_plan);
}

// Translates a list row into the plan's 1-based course number, with 0 for no such row. The two
// differ: a cell holding courses 4, 9 and 12 shows them as rows 0, 1 and 2.
qint32 FrmWPEditDay::courseOf(int row) const
{
    if (row < 0 || row >= ui->lbRezeptList->count())
        return 0;
    return ui->lbRezeptList->item(row)->data(Qt::UserRole).toInt();
}

void FrmWPEditDay::RefreshLines()
{
    if (!m_plan || m_rebuilding)
        return;
    // Comes before the clear, because the old rows tell which course the pending text belongs to.
    // StoreText calls back into this method, but by then it has reset m_textChanged, so the inner
    // call just rebuilds.
    StoreText();
    m_rebuilding = true;
    ui->lbRezeptList->clear();
    const qint32 day = ui->lbEditTag->currentData().toInt();
    const qint32 level = ui->lbEditTeller->currentData().toInt();
    // An empty combo box yields 0 here, and the list then stays empty.
    if (day > 0 && level > 0) {
        for (qint32 i = 1; i <= m_plan->CoursesCount(); ++i) {
            if (m_plan->WPDay(i) != day || m_plan->wplevel(i) != level)
                continue;
            QString text = m_plan->CourseTitle(i);
            // A recipe shows its title, with a marker if generic; a course without a recipe is
            // bracketed, so Pause reads "[ Pause ]". The decoration exists in the list alone, as
            // the text box is loaded from the plan.
            if (m_plan->CourseRezID(i) >= 1) {
                if (m_plan->CourseGeneric(i))
                    text += QStringLiteral(" [Generisch]");
            } else {
                text = QStringLiteral("[ ") + text + QStringLiteral(" ]");
            }
            auto *item = new QListWidgetItem(text, ui->lbRezeptList);
            item->setData(Qt::UserRole, i);
        }
    }
    ui->lbRezeptList->setCurrentRow(-1);
    m_rebuilding = false;
    // Row numbers from before the rebuild no longer name the same courses, so both remembered rows
    // are dropped.
    m_currentLine = -1;
    m_editedLine = -1;
    // With no line selected there is nothing to act on; lbRezeptList_Click switches the controls
    // on again.
    for (QWidget *w : {static_cast<QWidget *>(ui->cmdAuf), static_cast<QWidget *>(ui->cmdAb),
             static_cast<QWidget *>(ui->cmdRemove), static_cast<QWidget *>(ui->FrameEdit),
             static_cast<QWidget *>(ui->cmdRezept)})
        w->setEnabled(false);
    ui->chkWriteBack->setEnabled(false);
}

QStringList FrmWPEditDay::Lines() const
{
    QStringList out;
    for (int i = 0; i < ui->lbRezeptList->count(); ++i)
        out << ui->lbRezeptList->item(i)->text();
    return out;
}

// Loads the selected line into the text box and sets the buttons to what this course allows.
void FrmWPEditDay::lbRezeptList_Click()
{
    const int row = ui->lbRezeptList->currentRow();
    if (m_textChanged && m_editedLine >= 0 && row != m_editedLine) {
        // Storing rebuilds the lines and selects this row again, which comes back here.
        StoreText();
        return;
    }
    if (row < 0 || !m_plan)
        return;
    // Has to precede the loading of the text, since tbText_Change finds the course to compare with
    // through this row.
    m_currentLine = row;
    const qint32 course = courseOf(row);
    // The -1 makes the id tests below fail for an approved plan. Otherwise an id of 0 allows text
    // changes and removal but no moving, which needs a recipe.
    const qint32 id = approved(*m_plan) ? -1 : m_plan->CourseRezID(course);
    const bool edit = editable();
    const int last = ui->lbRezeptList->count() - 1;
    ui->cmdAuf->setEnabled(edit && row > 0 && id > 0);
    ui->cmdAb->setEnabled(edit && row < last && id > 0);
    ui->cmdRemove->setEnabled(edit);
    ui->FrameEdit->setEnabled(edit && id >= 0);
    // Does not depend on edit, so a plan that is read-only but not approved still leads to its
    // recipes.
    ui->cmdRezept->setEnabled(id > 0);
    // Writing the text into the recipe changes the recipe.
    ui->chkWriteBack->setEnabled(id > 0 && hasRight(rights::ChangeRecipes));
    // Drops a tick left over from another line, so that it does not come back to life with the
    // next recipe.
    if (!ui->chkWriteBack->isEnabled())
        ui->chkWriteBack->setChecked(false);
    // Under the guard the change signal updates just the counter and the warning. The direct call
    // afterwards sets the buttons, and also covers a title equal to the old text, for which no
    // signal comes.
    m_rebuilding = true;
    ui->tbText->setText(m_plan->CourseTitle(course));
    m_rebuilding = false;
    tbText_Change();
    // Loading a line is not an edit, whatever the comparison gave.
    m_textChanged = false;
    m_editedLine = row;
}

// Compares with the title in the plan instead of noting keystrokes, so typing the old text again
// withdraws the change. A text of 70 characters shows 58 left and the length warning.
void FrmWPEditDay::tbText_Change()
{
    const QString text = ui->tbText->text();
    ui->lblLeft->setText(QString::number(kMaxText - text.size()));
    ui->lblLaengenwarnung->setVisible(text.size() > kRecipeTitleLength);
    if (m_rebuilding || !m_plan)
        return;
    const qint32 course = courseOf(m_currentLine);
    m_textChanged = course > 0 && text != m_plan->CourseTitle(course);
    ui->cmdSave->setEnabled(m_textChanged);
    ui->cmdCancel->setEnabled(m_textChanged);
    // While a change is pending, Enter in the text box stores it.
    ui->cmdSave->setDefault(m_textChanged);
}

// Writes the pending text into the plan first and then, if ticked, into the recipe. A failure in
// the recipe is reported but leaves the plan's new text in place.
void FrmWPEditDay::StoreText()
{
    if (m_textChanged && m_editedLine >= 0 && m_plan) {
        // Reset before anything else: RefreshLines below calls this method again and would
        // otherwise recurse.
        m_textChanged = false;
        const qint32 course = courseOf(m_editedLine);
        const QString text = ui->tbText->text();
        if (course > 0) {
            m_plan->setCourseTitle(course, text);
            const qint32 recipeId = m_plan->CourseRezID(course);
            if (ui->chkWriteBack->isChecked() && ui->chkWriteBack->isEnabled() && recipeId > 0) {
                ClRecipe recipe;
                if (m_db)
                    recipe.SetDB(*m_db);
                // Gathers the outcomes of a refused save, a missing recipe and a database error,
                // so that one message serves them all.
                QString failure;
                try {
                    if (recipe.LoadByID(recipeId, 1)) {
                        recipe.setTitleMenuCard(text);
                        if (!recipe.Save()) {
                            failure = recipe.LastErrorText().isEmpty()
                                ? QStringLiteral("Das Speichern wurde abgelehnt.")
                                : recipe.LastErrorText();
                            // The released recipe must not try the same write again.
                            recipe.CancelChange();
                        }
                    } else {
                        failure = QStringLiteral("Das Rezept gibt es nicht (mehr).");
                    }
                } catch (const dao::Error &e) {
                    failure = e.description();
                }
                if (!failure.isEmpty())
                    MsgBox(QStringLiteral("Der Text steht im Wochenplan, konnte aber nicht in das "
                                          "Rezept zurückgespeichert werden.\r\n\r\n")
                            + failure,
                        vbExclamation);
            }
        }
        // This can differ from the edited row: after typing in row 0 and clicking row 2 it is 2,
        // and selecting it again after the rebuild loads row 2.
        const int selected = ui->lbRezeptList->currentRow();
        m_editedLine = -1;
        RefreshLines();
        // When a change of day or level led here, the rebuilt list belongs to the new cell and may
        // be shorter, hence the upper bound.
        if (selected >= 0 && selected < ui->lbRezeptList->count())
            ui->lbRezeptList->setCurrentRow(selected);
    }
    m_textChanged = false;
    ui->cmdSave->setEnabled(false);
    ui->cmdCancel->setEnabled(false);
}

void FrmWPEditDay::cmdSave_Click()
{
    StoreText();
    ui->tbText->setFocus();
}

// Puts the plan's title back into the text box, which drops the typing since the last store.
void FrmWPEditDay::cmdCancel_Click()
{
    const qint32 course = courseOf(m_currentLine);
    if (course > 0 && m_plan) {
        m_rebuilding = true;
        ui->tbText->setText(m_plan->CourseTitle(course));
        m_rebuilding = false;
        tbText_Change();
    }
    m_textChanged = false;
    ui->cmdSave->setEnabled(false);
    ui->cmdCancel->setEnabled(false);
}

void FrmWPEditDay::cmdAuf_Click()
{
    const int row = ui->lbRezeptList->currentRow();
    if (row < 1 || !editable())
        return;
    // Stored while the course numbers still match the rows; after the swap the pending text could
    // land on the other course. Storing rebuilds the same cell, so row stays valid.
    StoreText();
    // Swaps with the neighbour in this cell, which need not be adjacent in the plan: rows holding
    // courses 3 and 7 lead to CourseSwap(7, 3).
    m_plan->CourseSwap(courseOf(row), courseOf(row - 1));
    RefreshLines();
    // The selection follows the moved line and re-enables the buttons, so a second press moves it
    // on.
    ui->lbRezeptList->setCurrentRow(row - 1);
}

// Counterpart of cmdAuf_Click; the last row has nothing below it and is left alone.
void FrmWPEditDay::cmdAb_Click()
{
    const int row = ui->lbRezeptList->currentRow();
    if (row < 0 || row >= ui->lbRezeptList->count() - 1 || !editable())
        return;
    StoreText();
    m_plan->CourseSwap(courseOf(row), courseOf(row + 1));
    RefreshLines();
    ui->lbRezeptList->setCurrentRow(row + 1);
}

void FrmWPEditDay::cmdRemove_Click()
{
    const qint32 course = courseOf(ui->lbRezeptList->currentRow());
    if (course < 1 || !editable())
        return;
    // Discards the pending text before the delete. Otherwise RefreshLines would store it under a
    // course number that may by then belong to another line.
    m_textChanged = false;
    m_editedLine = -1;
    m_plan->CourseDelete(course);
    RefreshLines();
}

void FrmWPEditDay::cmdRezept_Click()
{
    const qint32 course = courseOf(ui->lbRezeptList->currentRow());
    // Stored before the recipe window opens, so a text to be written back is already in the
    // recipe.
    StoreText();
    const qint32 id = m_plan && course > 0 ? m_plan->CourseRezID(course) : 0;
    if (id < 1)
        return;
    hide();
    RecipeWindowFactories &factories = recipeWindowFactories();
    QWidget *window = factories.createRecipeWindow ? factories.createRecipeWindow() : nullptr;
    if (auto *editor = dynamic_cast<RecipeEditorWindow *>(window)) {
        // The window reports to the plan editor and not to this dialog, which closes right below.
        editor->setOpener(m_opener);
        if (factories.showWindow)
            factories.showWindow(window);
        else
            window->show();
        editor->setRezNummer(id);
    } else {
        delete window;
    }
    accept();
}

void FrmWPEditDay::cmdOK_Click()
{
    StoreText();
    accept();
}

// Leaving with Esc keeps the typed text as OK does; cmdCancel_Click is what undoes typing.
void FrmWPEditDay::reject()
{
    StoreText();
    QDialog::reject();
}

} // namespace weeklyplan::ui
