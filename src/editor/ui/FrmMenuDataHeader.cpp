// The recipe window's header fields: title, times, texts, source, origin and language.
#include "editor/ui/FrmMenuData.h"
#include "editor/ui/FrmMenuDataInternal.h"

#include "categories/CategoryAdmin.h"
#include "categories/clBook.h"
#include "common/ResText.h"
#include "common/Status.h"
#include "common/ui/FillSinkWidgets.h"
#include "common/ui/WindowHelpers.h"
#include "editor/RecipeEditing.h"
#include "editor/RecipeYield.h"
#include "literature/clLiteratur.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetSql.h"
#include "platform/interaction/Interaction.h"
#include "platform/richtext/Rtf.h"
#include "recipes/ClRecipe.h"
#include "recipes/IngredientGridModel.h"
#include "ui_FrmMenuData.h"

#include <QTimer>

using namespace interaction;
using namespace editor::ui::recipewindow;

namespace editor::ui {

namespace {

// An empty box gives an empty string. WriteRtf is skipped, since even an empty document would
// otherwise be stored as RTF markup.
QString rtfOf(QTextEdit *box)
{
    if (box->toPlainText().isEmpty())
        return QString();
    return richtext::WriteRtf(box->document());
}

} // namespace

// ---- header fields ----

void FrmMenuData::connectHeaderFields()
{
    for (QWidget *w : std::initializer_list<QWidget *> {ui->tbTitle, ui->tbMenucard,
             ui->tbVorbereitung, ui->tbZubereitungsZeit, ui->tbQuelleSeite, ui->tbMenge})
        w->installEventFilter(this);
    // The window filters its own events and those of all children existing at this moment; widgets
    // created later are not covered. Installing the same filter again does not double it but moves
    // it to the front, so a hook meant to run earlier has to be installed after this.
    installEventFilter(this);
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);

    // Double quotes typed into the titles become apostrophes.
    for (QLineEdit *box : {ui->tbTitle, ui->tbMenucard}) {
        // setText does not emit textEdited, so the correction cannot call itself. It does emit
        // textChanged, which carries the corrected title into the recipe.
        connect(box, &QLineEdit::textEdited, this, [box](const QString &text) {
            if (!text.contains(u'"'))
                return;
            // setText moves the cursor to the end, so its position is saved first. One character
            // replaces one, so the old position still fits.
            const int pos = box->cursorPosition();
            QString fixed = text;
            box->setText(fixed.replace(u'"', u'\''));
            box->setCursorPosition(pos);
        });
    }
    connect(ui->tbTitle, &QLineEdit::textChanged, this, [this] { tbTitle_Change(); });
    // textChanged also fires when the window fills its own fields. The m_loading test, repeated in
    // the handlers below, keeps that from being recorded as an edit.
    connect(ui->tbMenucard, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (m_loading)
            return;
        Recipe().setTitleMenuCard(text);
        SaveEnabled();
    });
    connect(ui->tbMenge, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (m_loading)
            return;
        // A refused yield (negative, too large) is explained when the box is left.
        if (const YieldReading reading = ReadYield(text); reading.problem == YieldProblem::None)
            Recipe().setYield(reading.value);
        // Reached for a refused yield too; the recipe then keeps the last value that was accepted.
        SaveEnabled();
    });
    connect(ui->chkUnitCompatibility, &QCheckBox::toggled, this, [this] { fillYieldUnits(); });
    // The order matters: box i is stored as storage time i + 1, so the uncooled box is 1, the
    // cooled one 2 and the frozen one 3.
    const std::array<QLineEdit *, 3> keeping {ui->tbungekuehlt, ui->tbgekuehlt, ui->tbtiefgekuehlt};
    for (int i = 0; i < 3; ++i) {
        connect(keeping[size_t(i)], &QLineEdit::textChanged, this, [this, i](const QString &text) {
            if (m_loading)
                return;
            Recipe().setStorageTime(i + 1, LeadingWholeNumber(text));
            SaveEnabled();
        });
    }
    for (QTextEdit *box : {ui->tbNotiz, ui->tbZubereitung, ui->WeinDegustation})
        connect(box, &QTextEdit::textChanged, this, [this, box] { richTextChanged(box); });
    connect(ui->tbQuelle, &QPlainTextEdit::textChanged, this, [this] {
        if (m_loading)
            return;
        Recipe().setSourceText(ui->tbQuelle->toPlainText());
        SaveEnabled();
    });
    connect(ui->tbQuelleSeite, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (m_loading)
            return;
        Recipe().setSourcePage(LeadingWholeNumber(text));
        SaveEnabled();
    });
    connect(
        ui->optQuellenMode_0, &QRadioButton::clicked, this, [this] { optQuellenMode_Click(0); });
    connect(
        ui->optQuellenMode_1, &QRadioButton::clicked, this, [this] { optQuellenMode_Click(1); });
    connect(ui->lbQuelle, &QComboBox::activated, this, [this] { lbQuelle_Click(); });
    connect(ui->cmdQuelleSelect, &QPushButton::clicked, this, [this] { cmdQuelleSelect_Click(); });
    connect(ui->tbHerkunft, &QComboBox::activated, this, [this] { tbHerkunft_Click(); });
    // activated reports a choice from the list, textEdited the typing in the editable box. The
    // typing needs its own handler to complete the text.
    connect(ui->tbHerkunft->lineEdit(), &QLineEdit::textEdited, this,
        [this](const QString &text) { tbHerkunft_Edited(text); });
    connect(ui->lbSprache, &QComboBox::activated, this, [this] { lbSprache_Click(); });
    connect(ui->chkGeneric, &QCheckBox::clicked, this, [this] { chkGeneric_Click(); });
    connect(ui->TabRez, &QTabWidget::currentChanged, this, [this] { TabRez_Click(); });
    connect(
        ui->cmdNotizEditor, &QPushButton::clicked, this, [this] { editText(ui->tbNotiz, 1439); });
    connect(ui->cmdZubereitungEditor, &QPushButton::clicked, this,
        [this] { editText(ui->tbZubereitung, 1446); });
    connect(ui->cmdApply_0, &QPushButton::clicked, this, [this] { cmdApply_Click(0); });
    connect(ui->cmdApply_1, &QPushButton::clicked, this, [this] { cmdApply_Click(1); });
    connect(ui->cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(ui->cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(ui->cmdDrucken, &QPushButton::clicked, this, [this] { cmdDrucken_Click(); });
    connect(ui->cmdExportRecipe, &QPushButton::clicked, this, [this] { cmdExportRecipe_Click(); });
    connect(ui->cmdCalc, &QPushButton::clicked, this, [this] { cmdCalc_Click(); });
}

void FrmMenuData::tbTitle_Change()
{
    if (m_loading)
        return;
    // Only the stored title is trimmed. The box keeps its blanks, so a space typed between two
    // words is not lost while typing.
    Recipe().setTitle(ui->tbTitle->text().trimmed());
    SaveEnabled();
}

// Entering an empty menu card title proposes the recipe's title; a text already present is not
// replaced.
void FrmMenuData::tbMenucard_GotFocus()
{
    if (!ui->tbTitle->text().isEmpty() && ui->tbMenucard->text().isEmpty()) {
        ui->tbMenucard->setText(ui->tbTitle->text());
        Recipe().setTitleMenuCard(ui->tbMenucard->text());
        SaveEnabled();
    }
}

// Each title can fill in for the other. After the first copy both are filled, so the second block
// does nothing; if both are empty, they stay empty.
void FrmMenuData::titlesLostFocus()
{
    if (ui->tbTitle->text().isEmpty() && !ui->tbMenucard->text().isEmpty()) {
        ui->tbTitle->setText(ui->tbMenucard->text());
        Recipe().setTitle(ui->tbTitle->text().trimmed());
    }
    if (ui->tbMenucard->text().isEmpty() && !ui->tbTitle->text().isEmpty()) {
        ui->tbMenucard->setText(ui->tbTitle->text());
        Recipe().setTitleMenuCard(ui->tbMenucard->text());
    }
    SaveEnabled();
}

void FrmMenuData::timeLostFocus(bool preparation)
{
    // Each time box has its own flag, 0 for preparation and 1 for cooking. It blocks a second
    // entry while the first is still at work, so every way out below must reset it.
    bool &busy = m_timeBusy[preparation ? 0 : 1];
    if (busy)
        return;
    busy = true;
    QLineEdit *box = preparation ? ui->tbVorbereitung : ui->tbZubereitungsZeit;
    ClRecipe &recipe = Recipe();
    // A box showing the stored time is left alone: the shown minutes would drop its seconds.
    const double stored = DaysOfTime(preparation ? recipe.PreparationTime() : recipe.CookingTime());
    // Two display forms count as unchanged, because the box may show either the stored form or the
    // one this method writes after an entry.
    const QString shown = box->text().trimmed();
    if (m_readOnly || shown == FormatStoredTime(stored) || shown == FormatTypedTime(stored)) {
        busy = false;
        return;
    }
    // An unreadable entry gives no value, and the recipe keeps its old time.
    const std::optional<double> typed = ParseRecipeTime(box->text());
    if (typed) {
        if (preparation)
            recipe.setPreparationTime(TimeOfDays(*typed));
        else
            recipe.setCookingTime(TimeOfDays(*typed));
    }
    // Read back from the recipe, so the box shows what is stored: the new time, or the old one
    // after an unreadable entry.
    const double days = DaysOfTime(preparation ? recipe.PreparationTime() : recipe.CookingTime());
    box->setText(FormatTypedTime(days));
    // The focus is just changing when this runs, so it is set back only after the event loop
    // resumes. With the box as context, the call is dropped if the box is destroyed first.
    if (!typed)
        QTimer::singleShot(0, box, [box] { box->setFocus(); });
    SaveEnabled();
    busy = false;
}

void FrmMenuData::richTextChanged(QTextEdit *box)
{
    if (m_loading)
        return;
    ClRecipe &recipe = Recipe();
    if (box == ui->WeinDegustation) {
        // The wine text is stored as plain text, the other two boxes as RTF.
        recipe.setWineDegustation(box->toPlainText());
    } else if (box == ui->tbNotiz) {
        recipe.setNotizen(rtfOf(box));
    } else {
        recipe.setZubereitung(rtfOf(box));
        // Only an edit of the preparation text by the user sets this mark; loading returns before
        // it.
        box->setProperty("tag", QStringLiteral("True"));
    }
    SaveEnabled();
}

void FrmMenuData::editText(QTextEdit *box, qint32 titleText)
{
    // Without the hook the button has no effect. The read-only state is handed on and does not
    // stop the call, so the text can still be opened there.
    if (recipeWindowHooks().editFullText)
        recipeWindowHooks().editFullText(box, LoadResText(titleText), !m_readOnly, 0);
}

void FrmMenuData::optQuellenMode_Click(int index)
{
    // Switching the mode is a change the user may want to store.
    if (!m_readOnly && !m_loading)
        ui->cmdApply_0->setEnabled(!Recipe().Title().isEmpty());
    // Index 1 is the structured source with list and page; index 0 leaves only the free text.
    const bool structured = index == 1;
    for (QWidget *w : std::initializer_list<QWidget *> {ui->lbQuelle, ui->cmdQuelleSelect,
             ui->tbQuelleSeite, ui->lblQuelleSeite, ui->lblQuelleNotiz})
        w->setVisible(structured);
    QRect r = ui->tbQuelle->geometry();
    if (structured) {
        // Recognition is tried only while no source is chosen, so an existing choice is not
        // replaced.
        if (ui->lbQuelle->currentIndex() < 0 && !ui->tbQuelle->toPlainText().isEmpty())
            recogniseMagazine();
        // QRect::bottom() is the last row inside the rectangle: a box at 100 with height 20 ends
        // at 119, so + 1 gives the first free row. moveTop keeps the height and shifts the bottom
        // edge, hence setBottom has to follow it.
        r.moveTop(ui->tbQuelleSeite->geometry().bottom() + 1 + tw(90));
    } else {
        r.moveTop(ui->optQuellenMode_1->geometry().top());
    }
    r.setBottom(ui->FrameQuelle->height() - tw(90));
    ui->tbQuelle->setGeometry(r);
}

// Splits the text at the last blank before the first slash. "Kochheft 5/1998" gives the title
// "Kochheft" and "5/1998". Without such a slash and blank the whole text is taken as the title.
void FrmMenuData::recogniseMagazine()
{
    const QString text = ui->tbQuelle->toPlainText();
    QString title = text;
    QString issueYear;
    const qsizetype slash = text.indexOf(u'/');
    if (slash >= 0) {
        const qsizetype blank = text.left(slash).lastIndexOf(u' ');
        if (blank >= 0) {
            title = text.left(blank);
            issueYear = text.mid(blank + 1);
        }
    }
    const qint32 a = LeadingWholeNumber(issueYear);
    const qsizetype rest = issueYear.indexOf(u'/');
    const qint32 b = rest >= 0 ? LeadingWholeNumber(issueYear.mid(rest + 1)) : 0;
    // Issue and year may stand in either order. A first number above 12 is taken as the year:
    // "5/1998" and "1998/5" both give issue 5 and year 1998.
    const qint32 year = a > 12 ? a : b;
    const qint32 issue = a > 12 ? b : a;
    // The issue is compared as text and the year as a number, hence the different quoting. An
    // issue of 0 or less is looked up as an empty text.
    auto rs
        = workDb()->OpenRecordset(QStringLiteral("SELECT QuelleID FROM T_LITERATUR WHERE Title=")
                + dao::SqlQuote(title) + QStringLiteral(" AND AusgabeNr=")
                + dao::SqlQuote(issue > 0 ? QString::number(issue) : QString())
                + QStringLiteral(" AND Jahrgang=%1").arg(year),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
    if (!rs->EOF()) {
        // Selecting by code does not emit activated, so the source is stored by the direct call
        // that follows.
        SelectComboByItemData(ui->lbQuelle, rs->Fields(0).Value().toInt());
        lbQuelle_Click();
    }
}

void FrmMenuData::cmdQuelleSelect_Click()
{
    const auto &select = recipeWindowHooks().selectSource;
    if (!select || m_readOnly)
        return;
    // -1 tells the selection window that no source is set yet.
    const qint32 current
        = ui->lbQuelle->currentIndex() >= 0 ? ui->lbQuelle->currentData().toInt() : -1;
    const qint32 chosen = select(this, current);
    // A negative result means no source was chosen, and the recipe stays as it is.
    if (chosen < 0)
        return;
    // A source entered meanwhile is not in the list yet.
    if (SelectComboByItemData(ui->lbQuelle, chosen) < 0
        || ui->lbQuelle->currentData().toInt() != chosen) {
        FillLists();
        SelectComboByItemData(ui->lbQuelle, chosen);
    }
    // Tested again after refilling: if the list still lacks the source, nothing is stored, so a
    // different entry cannot slip in.
    if (ui->lbQuelle->currentIndex() >= 0 && ui->lbQuelle->currentData().toInt() == chosen)
        lbQuelle_Click();
}

void FrmMenuData::lbQuelle_Click()
{
    if (ui->lbQuelle->currentIndex() < 0 || m_readOnly)
        return;
    Recipe().SourcebookSetID(ui->lbQuelle->currentData().toInt());
    SaveEnabled();
}

// Completes the typed text to the first country beginning with it, ignoring case. With "Italien"
// as the first match for "ita", the box shows the full name, "lien" is selected, and the next key
// overwrites that rest.
void FrmMenuData::tbHerkunft_Edited(const QString &text)
{
    if (m_loading || m_originBusy)
        return;
    // Changing index and text below alters the same box, so the flag keeps this method from being
    // entered again meanwhile.
    m_originBusy = true;
    const QString typed = text.toUpper();
    int match = -1;
    if (!typed.isEmpty()) {
        for (int i = 0; i < ui->tbHerkunft->count(); ++i) {
            if (ui->tbHerkunft->itemText(i).left(typed.size()).toUpper() == typed) {
                match = i;
                break;
            }
        }
    }
    QLineEdit *edit = ui->tbHerkunft->lineEdit();
    if (match >= 0) {
        ui->tbHerkunft->setCurrentIndex(match);
        // The length merely has to reach past the end of the text; Qt limits the selection to what
        // is there.
        edit->setSelection(int(typed.size()), 65535);
        tbHerkunft_Click();
    } else {
        // A text that names no country leaves the recipe's origin as it is.
        ui->tbHerkunft->setCurrentIndex(-1);
        // Index -1 empties the edit line, so the typed text must be put back afterwards.
        edit->setText(text);
    }
    m_originBusy = false;
}

void FrmMenuData::tbHerkunft_Click()
{
    // With no country selected there is no id to store, so the recipe's origin remains.
    if (ui->tbHerkunft->currentIndex() < 0 || m_readOnly)
        return;
    Recipe().SetOriginID(ui->tbHerkunft->currentData().toInt());
    SaveEnabled();
}

void FrmMenuData::lbSprache_Click()
{
    // Without a selected entry currentData would convert to 0, so the stored language is left
    // alone.
    if (ui->lbSprache->currentIndex() < 0 || m_readOnly)
        return;
    Recipe().setLanguageID(ui->lbSprache->currentData().toInt());
    SaveEnabled();
}

} // namespace editor::ui
