/*
 * Takes the text for a plan entry and, when the idea box is ticked, saves it as a new recipe.
 * Ticking the box fills the selection lists, and cmdOK_Click accepts an idea only after a
 * confirmation and a successful saveIdea. The caller tells the outcomes apart by the results: text
 * without RezID is a plain line, text with RezID a saved recipe, and empty text a cancelled
 * dialog. DefaultCat and DefaultWP have to be set before the box is ticked, because FillLists
 * reads them then.
 */
#include "weeklyplan/ui/FrmWPEditGeneric.h"

#include "categories/ClCategory.h"
#include "categories/clBook.h"
#include "common/ErrorHandler.h"
#include "common/UserRights.h"
#include "common/WriteOutcome.h"
#include "common/ui/FillSinkWidgets.h"
#include "database/WorkDatabase.h"
#include "platform/dao/DaoError.h"
#include "platform/interaction/Interaction.h"
#include "recipes/ClRecipe.h"
#include "recipes/clsRecipeUnit.h"
#include "ui_FrmWPEditGeneric.h"
#include "weeklyplan/PlanCandidates.h"

#include <QApplication>
#include <QCursor>

using namespace interaction;

namespace weeklyplan::ui {

FrmWPEditGeneric::FrmWPEditGeneric(QWidget *parent, dao::Database *db)
    : QDialog(parent)
    , ui(std::make_unique<Ui::FrmWPEditGeneric>())
    , m_db(db)
{
    ui->setupUi(this);
    connect(ui->cmdOK, &QPushButton::clicked, this, &FrmWPEditGeneric::cmdOK_Click);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &FrmWPEditGeneric::cmdCancel_Click);
    // The clicked signal follows the user's action; a setChecked from code would not fill the
    // lists.
    connect(ui->chkGeneric, &QCheckBox::clicked, this, &FrmWPEditGeneric::chkGeneric_Click);
    connect(ui->tbTitle, &QLineEdit::textChanged, this, &FrmWPEditGeneric::tbTitle_Change);
    // A recipe idea is a new recipe; only users who may change recipes create one.
    if (!hasRight(rights::ChangeRecipes)) {
        ui->chkGeneric->setEnabled(false);
        ui->chkGeneric->setToolTip(
            QStringLiteral("Rezeptideen darf nur anlegen, wer Rezepte verändern darf."));
    }
    ui->FrameRezept->setEnabled(false);
}

FrmWPEditGeneric::~FrmWPEditGeneric() = default;

QString FrmWPEditGeneric::Title() const
{
    return ui->tbTitle->text();
}

// Blanks at the ends do not count: " a " has one character and keeps OK disabled.
void FrmWPEditGeneric::tbTitle_Change()
{
    ui->cmdOK->setEnabled(ui->tbTitle->text().trimmed().size() >= 2);
}

// The lists are read when the box is ticked, so a plain line costs no database access. Ticking it
// again refills them and resets the category choices.
void FrmWPEditGeneric::chkGeneric_Click()
{
    const bool on = ui->chkGeneric->isChecked() && ui->chkGeneric->isEnabled();
    ui->FrameRezept->setEnabled(on);
    if (on)
        FillLists();
}

void FrmWPEditGeneric::FillLists()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Lets waiting paint events through before the database reads block the window.
    QApplication::processEvents();
    try {
        ClCategory categories;
        if (m_db)
            categories.SetDB(*m_db);
        // The three boxes use one category source with different filters: plan categories of the
        // preset levels, the default filter, and activated origins.
        ClCategory::ListFilter main;
        main.weeklyPlanOnly = true;
        main.levelMask = DefaultWP;
        fill::ComboBoxSink mainSink(ui->lbCategory_0);
        categories.FillListbox(mainSink, main);
        fill::ComboBoxSink extraSink(ui->lbCategory_1);
        categories.FillListbox(extraSink, ClCategory::ListFilter {});
        ClCategory::ListFilter origins;
        origins.country = -1;
        origins.type = 0;
        origins.activatedOnly = true;
        fill::ComboBoxSink originSink(ui->tbHerkunft);
        categories.FillListbox(originSink, origins);
        // Without this a box could stand on its first entry, and saveIdea would add a category
        // nobody chose.
        ui->lbCategory_0->setCurrentIndex(-1);
        ui->lbCategory_1->setCurrentIndex(-1);
        ui->tbHerkunft->setCurrentIndex(-1);

        clBook books;
        if (m_db)
            books.SetDB(*m_db);
        fill::ComboBoxSink bookSink(ui->lbKochbuch);
        books.GetBooklist2List(bookSink, false);

        clsRecipeUnit units;
        if (m_db)
            units.Init(*m_db, false);
        ui->lbEinheit->clear();
        // Presets the first unit whose name contains PERSON in any case, such as "Person" or
        // "Personen", with an amount of 1. If none matches, the box stays without a choice and
        // saveIdea sets no yield.
        int person = -1;
        for (qint32 i = 1; i <= units.Count(); ++i) {
            ui->lbEinheit->addItem(units.UnitNameD(i), units.id(i));
            if (person < 0 && units.UnitNameD(i).toUpper().contains(QStringLiteral("PERSON")))
                person = ui->lbEinheit->count() - 1;
        }
        ui->lbEinheit->setCurrentIndex(person);
        if (person >= 0)
            ui->tbMenge->setText(QStringLiteral("1"));
    } catch (const dao::Error &e) {
        HandleError(e, false, QStringLiteral("FrmWPEditGeneric.FillLists"));
    }
    // Undoes the lock of an earlier call, as the preset may not be in the list this time. It is
    // locked again only when found.
    ui->lbCategory_0->setEnabled(true);
    for (int i = 0; i < ui->lbCategory_0->count(); ++i)
        if (DefaultCat != 0 && ui->lbCategory_0->itemData(i).toInt() == DefaultCat) {
            ui->lbCategory_0->setCurrentIndex(i);
            ui->lbCategory_0->setEnabled(false);
            break;
        }
    QApplication::restoreOverrideCursor();
}

// Builds the recipe from the controls and saves it. RezID changes on success alone, so a true
// result and a usable id go together.
bool FrmWPEditGeneric::saveIdea()
{
    ClRecipe recipe;
    if (m_db)
        recipe.SetDB(*m_db);
    recipe.CancelChange();
    recipe.setTitle(ui->tbTitle->text());
    // No selection and an id of 0 both mean that nothing was chosen in that box.
    for (QComboBox *box : {ui->lbCategory_0, ui->lbCategory_1, ui->tbHerkunft})
        if (box->currentIndex() >= 0 && box->currentData().toInt() != 0)
            recipe.CatAddID(box->currentData().toInt());
    // The amount has no meaning without a unit, so the two are set together or not at all.
    if (ui->lbEinheit->currentIndex() >= 0) {
        recipe.setYieldUnitIndex(ui->lbEinheit->currentData().toInt());
        recipe.setYield(ReadIdeaYield(ui->tbMenge->text()));
    }
    // Trimming serves the emptiness test; the notes themselves keep their spacing.
    const QString notes = ui->tbNotizen->toPlainText();
    if (!notes.trimmed().isEmpty())
        recipe.setNotizen(notes);
    // Unlike in the category boxes, the first entry here also counts as no choice.
    if (ui->lbKochbuch->currentIndex() > 0 && ui->lbKochbuch->currentData().toInt() != 0)
        recipe.BookAdd(ui->lbKochbuch->currentData().toInt());
    bool saved = false;
    const QString notDone = QStringLiteral("Die Rezeptidee konnte nicht gespeichert werden.");
    const QString notKnown
        = QStringLiteral("Ob die Rezeptidee gespeichert wurde, ist nicht bekannt.");
    // Created ahead of the save and asked afterwards, when it words the failure from the two
    // texts.
    const WriteOutcome outcome(database::WorkDatabase());
    try {
        // A reported success without a positive id is treated as a failure, since the caller needs
        // the id to place the recipe.
        saved = recipe.Save() && recipe.id() > 0;
    } catch (const dao::Error &e) {
        recipe.CancelChange();
        MsgBox(outcome.text(e, notDone, notKnown), vbExclamation);
        return false;
    }
    if (!saved) {
        recipe.CancelChange(); // the released recipe must not try the same write again
        MsgBox(outcome.text(recipe.LastErrorText(), notDone, notKnown), vbExclamation);
        return false;
    }
    RezID = recipe.id();
    return true;
}

void FrmWPEditGeneric::cmdOK_Click()
{
    // Repeats the rule of tbTitle_Change, because this public slot can also run without the
    // button.
    if (ui->tbTitle->text().trimmed().size() < 2)
        return;
    // A plain line needs no question and no save; RezID is left untouched.
    if (!ui->chkGeneric->isChecked() || !ui->chkGeneric->isEnabled()) {
        hide();
        accept();
        return;
    }
    // Anything but Yes returns to the title with all entries kept.
    if (MsgBox(QStringLiteral("Sollen die Daten tatsächlich genutzt werden, um ein generisches "
                              "Rezept zu erzeugen?\r\n\r\nHinweis: Generische Rezepte sind "
                              "unvollständig und müssen vor der tatsächlichen Benutzung noch "
                              "komplettiert werden."),
            vbYesNo | vbQuestion)
        != vbYes) {
        ui->tbTitle->setFocus();
        return;
    }
    // A failed save is reported and the dialog stays open, so the entry is not lost or
    // placed as a mere comment line.
    if (!saveIdea()) {
        ui->tbTitle->setFocus();
        return;
    }
    accept();
}

// Clears both results, so a caller that reads them after a cancel finds no text and no recipe. It
// calls the base class directly, because this class's reject() leads back here.
void FrmWPEditGeneric::cmdCancel_Click()
{
    ui->tbTitle->clear();
    RezID = 0;
    QDialog::reject();
}

// Esc takes this way and so clears the results just as the button does.
void FrmWPEditGeneric::reject()
{
    cmdCancel_Click();
}

} // namespace weeklyplan::ui
