/*
 * Edits a numbered list of weekly-plan levels, each with a name, price, repeat flag and print
 * flag. The constructor or SetWPMode starts m_session on a target, and from then on the tree and
 * the edit fields show the session's copy. A row click loads one slot into the fields,
 * cmdSave_Click writes the fields back to the copy, and RefreshLevelList rebuilds the rows and
 * button states from it. The target receives the result when cmdOK_Click applies the session.
 * m_currentSlot says which level is being edited, with 0 for a new or no level, and m_loading
 * silences the change handlers while code fills the widgets.
 */
#include "weeklyplan/ui/frmWPOptions.h"

#include "common/TextHelpers.h"
#include "common/ui/WindowHelpers.h"
#include "menus/ClMenu.h"
#include "platform/interaction/Interaction.h"
#include "ui_frmWPOptions.h"

#include <QKeyEvent>
#include <QLocale>
#include <QTimer>

using namespace interaction;

namespace weeklyplan::ui {

namespace {

constexpr int kHelpTopic = 1300;

QString priceText(Currency price)
{
    // The box must show the decimal sign that readPrice expects back: with a German locale "2.5"
    // becomes "2,5".
    QString text = price.toString();
    return text.replace(u'.', QLocale().decimalPoint());
}

// A price typed in the user's form; a text that is no number counts as 0.
Currency readPrice(const QString &text)
{
    // The user's locale is tried first. What it cannot read gets a second chance in
    // Currency::parse, and after that an empty or unreadable text ends as a zero price.
    bool ok = false;
    const double value = QLocale().toDouble(text.trimmed(), &ok);
    if (ok)
        return Currency::fromDouble(value);
    Currency parsed;
    return Currency::parse(text.trimmed(), &parsed) ? parsed : Currency();
}

} // namespace

frmWPOptions::frmWPOptions(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::frmWPOptions>())
{
    ui->setupUi(this);
    // Column 0 carries the slot number for the code; the user sees the columns from 1 on.
    ui->lbWochenplan->setColumnHidden(0, true);
    connect(ui->lbWochenplan, &QTreeWidget::itemClicked, this,
        [this](QTreeWidgetItem *item) { lbWochenplan_ItemClick(item); });
    connect(
        ui->lbWochenplan, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
            // Covers selection by keyboard. A rebuild also moves the current item, so m_loading
            // keeps it from loading fields halfway through, and the comparison with m_currentRow
            // skips a row that is already loaded.
            if (item && !m_loading && item != m_currentRow)
                lbWochenplan_ItemClick(item);
        });
    connect(ui->lbWochenplan, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (ui->tbDescription->isEnabled())
            ui->tbDescription->setFocus();
    });
    connect(ui->tbDescription, &QLineEdit::textChanged, this, &frmWPOptions::CheckChanged);
    connect(ui->tbPrice, &QLineEdit::textChanged, this, &frmWPOptions::CheckChanged);
    // The check boxes report through clicked, which setChecked does not emit. The text boxes above
    // use textChanged, which setText does emit, so filling them depends on m_loading.
    connect(ui->chkRepeat, &QCheckBox::clicked, this, &frmWPOptions::CheckChanged);
    connect(ui->chkNoPrint, &QCheckBox::clicked, this, &frmWPOptions::CheckChanged);
    connect(ui->cmdSave, &QPushButton::clicked, this, &frmWPOptions::cmdSave_Click);
    connect(ui->cmdWPDel, &QPushButton::clicked, this, &frmWPOptions::cmdWPDel_Click);
    connect(ui->cmdNeu, &QPushButton::clicked, this, &frmWPOptions::cmdNeu_Click);
    connect(ui->cmdUp, &QPushButton::clicked, this, &frmWPOptions::cmdUp_Click);
    connect(ui->cmdDown, &QPushButton::clicked, this, &frmWPOptions::cmdDown_Click);
    connect(ui->cmdOK, &QPushButton::clicked, this, &frmWPOptions::cmdOK_Click);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &frmWPOptions::cmdCancel_Click);
    ui->tbDescription->installEventFilter(this);
    ui->tbPrice->installEventFilter(this);

    // Starts on the defaults with no plan attached; SetWPMode replaces both the target and the
    // session.
    m_target = &DefaultWPLevels();
    m_session.Begin(*m_target, nullptr);
    ui->cmdUp->setEnabled(false);
    ui->cmdDown->setEnabled(false);
    ui->cmdWPDel->setEnabled(false);
    ui->cmdSave->setEnabled(false);
    RefreshLevelList();
}

// Defined here because unique_ptr needs the complete Ui class to delete it, and the header merely
// declares that class.
frmWPOptions::~frmWPOptions() = default;

void frmWPOptions::SetWPMode(ClMenu &plan)
{
    // m_target points at the levels the plan hands out, so the plan has to outlive the dialog's
    // use of them up to Apply.
    m_target = &plan.WPLevelClass();
    m_session.Begin(*m_target, &plan);
    setWindowTitle(QStringLiteral("Wochenplanebenen für ") + ShortDateText(plan.MenuDate().date()));
    m_currentRow = nullptr;
    RefreshLevelList();
}

// Rebuilds the tree from the copy and finds the current level again by slot number, since the row
// objects do not survive. Call it after a change to the copy that adds, removes or moves levels.
void frmWPOptions::RefreshLevelList()
{
    const clsWPLevel &copy = m_session.Copy();
    m_loading = true;
    // Without a current row the slot counts as stale and is dropped. m_keepSlot suspends this for
    // a level that has a slot but no row yet.
    if (!m_currentRow && !m_keepSlot) {
        m_currentSlot = 0;
        ui->FrameEdit->setEnabled(false);
    }
    ui->lbWochenplan->clear();
    // clear() has deleted the rows, so the old pointer must go before anything can use it.
    m_currentRow = nullptr;
    for (qint32 i = 1; i <= copy.Max(); ++i) {
        // An empty name marks a free slot, which gets no row.
        if (copy.Name(i).isEmpty())
            continue;
        auto *row = new QTreeWidgetItem(ui->lbWochenplan);
        row->setText(0, QString::number(i));
        row->setData(0, Qt::UserRole, QStringLiteral("W%1").arg(i));
        ShowLevel(row, i);
        if (i == m_currentSlot) {
            ui->lbWochenplan->setCurrentItem(row);
            m_currentRow = row;
        }
    }
    // The wanted slot turned out to be empty, so nothing is left to edit.
    if (!m_currentRow && m_currentSlot != 0) {
        m_currentSlot = 0;
        ui->FrameEdit->setEnabled(false);
    }
    ui->cmdOK->setEnabled(copy.IsChanged());
    // A new level needs room, and a name in the last slot means the list is full.
    ui->cmdNeu->setEnabled(copy.Name(copy.Max()).isEmpty());
    // Moving needs a neighbour. With levels in slots 1 to 3 of a longer list, slot 1 can go down,
    // slot 2 both ways and slot 3 up, because slot 4 has no name.
    ui->cmdUp->setEnabled(m_currentRow && m_currentSlot >= 2);
    ui->cmdDown->setEnabled(
        m_currentRow && m_currentSlot < copy.Max() && !copy.Name(m_currentSlot + 1).isEmpty());
    ui->cmdWPDel->setEnabled(m_currentRow != nullptr);
    for (int c = 1; c < ui->lbWochenplan->columnCount(); ++c)
        ui->lbWochenplan->resizeColumnToContents(c);
    m_loading = false;
}

void frmWPOptions::ShowLevel(QTreeWidgetItem *row, qint32 slot)
{
    const clsWPLevel &copy = m_session.Copy();
    row->setText(1, copy.Name(slot));
    row->setText(2, copy.Repeat(slot) ? QStringLiteral("Ja") : QStringLiteral("Nein"));
    // The column shows the reverse of NoPrint: "Ja" stands for a level that is printed.
    row->setText(3, copy.NoPrint(slot) ? QStringLiteral("Nein") : QStringLiteral("Ja"));
    // The list rounds to two decimals, while the price box gets the digits of Currency's own text
    // from priceText.
    row->setText(4, QLocale().toString(copy.Cost(slot).toDouble(), 'f', 2));
    ui->cmdOK->setEnabled(copy.IsChanged());
}

void frmWPOptions::lbWochenplan_ItemClick(QTreeWidgetItem *item)
{
    if (!item)
        return;
    const clsWPLevel &copy = m_session.Copy();
    ui->FrameEdit->setEnabled(true);
    ui->cmdWPDel->setEnabled(true);
    m_currentRow = item;
    // The row data is "W" plus the slot, so "W3" gives 3. The row's position would not do, as
    // empty slots have no row.
    m_currentSlot = item->data(0, Qt::UserRole).toString().mid(1).toInt();
    ui->cmdUp->setEnabled(m_currentSlot >= 2);
    ui->cmdDown->setEnabled(!copy.Name(m_currentSlot + 1).isEmpty() && m_currentSlot < copy.Max());
    m_loading = true;
    ui->tbDescription->setText(copy.Name(m_currentSlot));
    ui->tbPrice->setText(priceText(copy.Cost(m_currentSlot)));
    // The box is ticked when the level is printed, the opposite of the stored flag.
    ui->chkNoPrint->setChecked(!copy.NoPrint(m_currentSlot));
    ui->chkRepeat->setChecked(copy.Repeat(m_currentSlot));
    m_loading = false;
    ui->cmdSave->setEnabled(false);
    ui->cmdSave->setDefault(false);
}

void frmWPOptions::CheckChanged()
{
    if (m_loading)
        return;
    const clsWPLevel &copy = m_session.Copy();
    bool changed = true;
    // Slot 0 is a level not yet in the copy, so it counts as changed. For a stored level the price
    // is compared as a value: "2,5" and "2,50" are the same. Equal NoPrint values mean a
    // difference, because the box is inverted.
    if (m_currentSlot != 0)
        changed = ui->tbDescription->text() != copy.Name(m_currentSlot)
            || readPrice(ui->tbPrice->text()) != copy.Cost(m_currentSlot)
            || ui->chkNoPrint->isChecked() == copy.NoPrint(m_currentSlot)
            || ui->chkRepeat->isChecked() != copy.Repeat(m_currentSlot);
    ui->cmdSave->setEnabled(changed);
    ui->cmdSave->setDefault(changed);
}

void frmWPOptions::cmdSave_Click()
{
    // Saving without a name means deleting: a stored level goes through the question in
    // cmdWPDel_Click, a new entry is simply dropped.
    if (ui->tbDescription->text().trimmed().isEmpty()) {
        cmdWPDel_Click();
        return;
    }
    const bool fresh = m_currentSlot == 0;
    if (fresh)
        m_currentSlot = m_session.NewLevel();
    // NewLevel gave no slot, so there is nowhere to write.
    if (m_currentSlot == 0)
        return;
    clsWPLevel &copy = m_session.Copy();
    copy.setName(m_currentSlot, ui->tbDescription->text().trimmed());
    copy.setCost(m_currentSlot, readPrice(ui->tbPrice->text()));
    copy.setNoPrint(m_currentSlot, !ui->chkNoPrint->isChecked());
    copy.setRepeat(m_currentSlot, ui->chkRepeat->isChecked());
    if (fresh || !m_currentRow) {
        // The new level has no row, and without m_keepSlot the rebuild would forget its slot
        // before creating one.
        m_keepSlot = true;
        RefreshLevelList();
        m_keepSlot = false;
        if (m_currentRow)
            lbWochenplan_ItemClick(m_currentRow);
    } else {
        ShowLevel(m_currentRow, m_currentSlot);
        // Reloads the fields from the copy, so a trimmed name shows as stored and cmdSave goes off
        // again.
        lbWochenplan_ItemClick(m_currentRow);
        RefreshLevelList();
    }
    ui->lbWochenplan->setFocus();
}

void frmWPOptions::cmdWPDel_Click()
{
    // A new entry is not in the copy yet; the rebuild with no row drops it and disables the edit
    // frame.
    if (m_currentSlot == 0) {
        m_currentRow = nullptr;
        RefreshLevelList();
        return;
    }
    const qint32 courses = m_session.CoursesOfSlot(m_currentSlot);
    // The question appears only when courses are planned on the level, and "No" is the preset
    // answer.
    if (courses > 0
        && MsgBox(QStringLiteral("Auf der Ebene \"%1\" sind %2 Gerichte eingeplant. Mit OK werden "
                                 "sie aus dem Wochenplan entfernt.\r\n\r\nEbene trotzdem löschen?")
                      .arg(m_session.Copy().Name(m_currentSlot))
                      .arg(courses),
               vbYesNo | vbQuestion | vbDefaultButton2)
            != vbYes)
        return;
    m_session.Remove(m_currentSlot);
    m_currentRow = nullptr;
    RefreshLevelList();
}

// Makes slot the current one after its level was shifted there, then rebuilds the rows and loads
// the fields again.
void frmWPOptions::moveTo(qint32 slot)
{
    m_currentSlot = slot;
    m_keepSlot = true;
    RefreshLevelList();
    m_keepSlot = false;
    if (m_currentRow)
        lbWochenplan_ItemClick(m_currentRow);
}

void frmWPOptions::cmdUp_Click()
{
    if (m_currentSlot < 2)
        return;
    // The selection travels with the level: from slot 3 it goes to slot 2.
    m_session.ShiftUp(m_currentSlot);
    moveTo(m_currentSlot - 1);
}

void frmWPOptions::cmdDown_Click()
{
    // Only the lower bound is tested here; cmdDown being enabled ensures that a named slot
    // follows.
    if (m_currentSlot < 1)
        return;
    m_session.shiftDown(m_currentSlot);
    moveTo(m_currentSlot + 1);
}

void frmWPOptions::cmdNeu_Click()
{
    // Nothing enters the copy yet. Slot 0 makes cmdSave_Click ask the session for a slot later.
    m_currentRow = nullptr;
    m_currentSlot = 0;
    ui->lbWochenplan->clearSelection();
    ui->FrameEdit->setEnabled(true);
    m_loading = true;
    ui->tbDescription->clear();
    ui->tbPrice->clear();
    ui->chkRepeat->setChecked(false);
    ui->chkNoPrint->setChecked(false);
    m_loading = false;
    ui->cmdWPDel->setEnabled(false);
    ui->cmdUp->setEnabled(false);
    ui->cmdDown->setEnabled(false);
    // The signals were silenced while the fields were emptied, so the check is made by hand; with
    // slot 0 it enables cmdSave.
    CheckChanged();
    ui->tbDescription->setFocus();
}

void frmWPOptions::cmdOK_Click()
{
    // On failure the dialog stays open with the copy, so the user can try again. Field text not
    // yet taken over by cmdSave is not part of the copy and is not applied.
    if (!m_session.Apply(*m_target)) {
        MsgBox(QStringLiteral("Die Wochenplanebenen konnten nicht gespeichert werden.\r\n\r\n")
                + m_session.LastError(),
            vbExclamation);
        return;
    }
    m_session.Copy().setROMode(true);
    accept();
}

void frmWPOptions::cmdCancel_Click()
{
    m_session.Copy().setROMode(true);
    reject();
}

bool frmWPOptions::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        // Deferred until the event loop runs again, because the mouse press that gives the focus
        // would otherwise set the cursor and undo the selection. Passing box as context drops the
        // call if the box is gone by then.
        if (auto *box = qobject_cast<QLineEdit *>(watched))
            QTimer::singleShot(0, box, &QLineEdit::selectAll);
    }
    return QDialog::eventFilter(watched, event);
}

void frmWPOptions::keyPressEvent(QKeyEvent *event)
{
    if (HelpKey(event, kHelpTopic))
        return;
    QDialog::keyPressEvent(event);
}

void ShowWeeklyPlanLevels(QWidget *owner)
{
    // cmdOK_Click applies the levels itself, so the result of exec needs no look.
    frmWPOptions editor(owner);
    editor.exec();
}

} // namespace weeklyplan::ui
