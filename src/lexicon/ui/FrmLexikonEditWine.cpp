// The wine page of the lexicon window (its fields, "Mehr >>", grapes and address buttons) and
// the printout of entries through the main window's lexicon print menu.
#include "addresses/ClAddress.h"
#include "common/AppContext.h"
#include "common/DataChanges.h"
#include "common/ErrorHandler.h"
#include "common/Pictures.h"
#include "common/ResText.h"
#include "common/Status.h"
#include "common/ui/FillSinkWidgets.h"
#include "common/ui/PrintJob.h"
#include "common/ui/RichTextHelpers.h"
#include "common/ui/WindowHelpers.h"
#include "database/WorkDatabase.h"
#include "lexicon/LexNodeKey.h"
#include "lexicon/LexPlainText.h"
#include "lexicon/LexPrint.h"
#include "lexicon/WineFields.h"
#include "lexicon/ui/FrmLexSelect.h"
#include "lexicon/ui/FrmLexikonEdit.h"
#include "platform/clock/Clock.h"
#include "platform/interaction/Interaction.h"
#include "platform/printing/PrintCanvas.h"
#include "platform/richtext/Rtf.h"
#include "ui_FrmLexikonEdit.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTableWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

namespace lexicon::ui {

using namespace interaction;

namespace {

// Selects a line edit's whole text when it gets the focus.
class SelectOnFocus : public QObject {
public:
    using QObject::QObject;

protected:
    // Defers the selection to the next turn of the event loop: a mouse click gives the focus first
    // and places the cursor afterwards, which would undo a selection made at once. With the box as
    // context, the call is dropped if the box is destroyed before then. Returning false lets the
    // box handle the event as usual.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn)
            if (auto *box = qobject_cast<QLineEdit *>(watched))
                QTimer::singleShot(0, box, [box] { box->selectAll(); });
        return false;
    }
};

bool holdsText(const QTextEdit *box)
{
    return !box->toPlainText().trimmed().isEmpty();
}

QString rtfOrEmpty(const QTextEdit *box)
{
    return holdsText(box) ? richtext::WriteRtf(box->document()) : QString();
}

// Loads stored text into a box. The null recordset and empty field name go with passing the text
// itself as the last argument; empty text just clears the box.
void setBoxText(QTextEdit *box, const QString &text)
{
    if (text.isEmpty())
        box->clear();
    else
        LoadTextFromRecordset(nullptr, QString(), box, false, text);
}

int currentYear()
{
    return Clock::Today().year();
}

} // namespace

// Sets up the wine page and the print job. It has to run before printJob() or Lex_Print, since
// both dereference m_print without a check.
void FrmLexikonEdit::installWine()
{
    m_print = std::make_unique<LexPrintJob>();
    // Every wine field marks the entry changed, the rating too (it is saved with the rest).
    for (QLineEdit *box :
        {ui->tbWeinName, ui->tbWeinJahrgang, ui->tbWeinPreis, ui->tbWeinCurrency, ui->tbWeinReife_0,
            ui->tbWeinReife_1, ui->tbWeinReife_2, ui->tbAlkohol, ui->tbWeinRating})
        connect(box, &QLineEdit::textChanged, this, [this] { fieldEdited(); });
    // activated fires only on a choice by the user, so fillWineAddresses can select entries
    // without marking an edit. The buttons are updated too, because they depend on the chosen
    // address.
    for (QComboBox *list :
        {ui->tb1Name, ui->lbWeinProduzent, ui->lbWeinKellermeister, ui->lbWeinViticulturist})
        connect(list, qOverload<int>(&QComboBox::activated), this, [this] {
            fieldEdited();
            wineButtons();
        });
    // The entry's name follows the vintage.
    connect(ui->tbWeinJahrgang, &QLineEdit::textChanged, this, [this] {
        // Only a vintage typed in the editor renames the entry. While the window is drawing, the
        // stored name must stay, and without a label there is nothing to build a name from.
        if (m_drawing || m_logic.ROMode || ui->tbWeinName->text().isEmpty())
            return;
        ui->tbFachbegriff->setText(
            WineNameForVintage(ui->tbWeinName->text(), ui->tbWeinJahrgang->text()));
    });
    // Leaving a field writes its text back normalised; a maturity box selects its text when
    // entered.
    auto *filter = new SelectOnFocus(this);
    // The box is captured by value, so one handler serves all these fields and wineFieldLeft tells
    // them apart by pointer.
    for (QLineEdit *box : {ui->tbWeinName, ui->tbWeinJahrgang, ui->tbWeinPreis, ui->tbWeinCurrency,
             ui->tbWeinReife_0, ui->tbWeinReife_1, ui->tbWeinReife_2, ui->tbAlkohol})
        connect(box, &QLineEdit::editingFinished, this, [this, box] { wineFieldLeft(box); });
    for (QLineEdit *box : {ui->tbWeinReife_0, ui->tbWeinReife_1, ui->tbWeinReife_2})
        box->installEventFilter(filter);

    connect(ui->cmdLexAdd, &QPushButton::clicked, this, [this] { cmdLexAdd_Click(); });
    connect(ui->cmdLexDel, &QPushButton::clicked, this, [this] { cmdLexDel_Click(); });
    const QPushButton *details[] = {ui->cmdweinadrdetails_0, ui->cmdweinadrdetails_1,
        ui->cmdweinadrdetails_2, ui->cmdweinadrdetails_3};
    // e is captured by value and gives each button its fixed element, in the same order as the
    // address lists.
    for (int e = 0; e < 4; ++e)
        connect(details[e], &QPushButton::clicked, this, [this, e] { cmdweinadrdetails_Click(e); });
    connect(ui->GdLink, &QTableWidget::itemSelectionChanged, this, [this] { wineButtons(); });
    // The grape names take the width, the shares what they need.
    ui->GdLink->horizontalHeader()->setStretchLastSection(false);
    ui->GdLink->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    ui->GdLink->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);

    // Addresses made, renamed or removed elsewhere (a producer made in the address window)
    // are offered at once.
    connect(&DataChanges::instance(), &DataChanges::changed, this, [this](ListedData what) {
        if (what == ListedData::Addresses)
            refillWineAddresses();
    });

    m_logic.steps.wineDetail = [this] { cmdWeinDetail_Click(); };
    // CurrentNode is read when the step runs, so the print menu gets the node shown at that
    // moment.
    m_logic.steps.print = [this] { Lex_PrintPrepare(m_logic.CurrentNode); };
}

// Normalises the text of the wine field just left and writes it back only when it differs, since
// setText counts as an edit. Read-only boxes and changes made while drawing are left alone.
void FrmLexikonEdit::wineFieldLeft(QLineEdit *box)
{
    if (!box || m_drawing || box->isReadOnly())
        return;
    const QString text = box->text();
    QString now = text;
    if (box == ui->tbWeinName) {
        now.replace(u'"', u'\'');
        if (now != text)
            box->setText(now);
        // The entry's name follows the label only once the entry has been changed; merely tabbing
        // through the field leaves the name as it is.
        if (!now.isEmpty() && m_logic.IsChanged())
            ui->tbFachbegriff->setText(WineNameForLabel(now, ui->tbWeinJahrgang->text()));
        return;
    }
    // A blank price or alcohol value bypasses its normaliser and stays as typed, so an empty field
    // is not turned into a number.
    if (box == ui->tbWeinJahrgang)
        now = NormalizeVintage(text, currentYear());
    else if (box == ui->tbAlkohol)
        now = text.trimmed().isEmpty() ? text : NormalizeAlcohol(text);
    else if (box == ui->tbWeinPreis)
        now = text.trimmed().isEmpty() ? text : NormalizePrice(text);
    else if (box == ui->tbWeinCurrency)
        now = text.toUpper();
    else {
        // Whatever is not one of the boxes above counts as a maturity box, and any that is neither
        // of the first two becomes element 2. A further field connected to this method needs its
        // own branch before this one.
        const int element = box == ui->tbWeinReife_0 ? 0 : box == ui->tbWeinReife_1 ? 1 : 2;
        // A maturity value is judged together with the vintage, the first two maturity boxes and
        // the current year, so the same input can give another result once one of these changes.
        const MaturityResult r = NormalizeMaturity(element, text, ui->tbWeinJahrgang->text(),
            ui->tbWeinReife_0->text(), ui->tbWeinReife_1->text(), currentYear());
        now = r.text;
        if (now != text)
            box->setText(now);
        // The message is a resource number, zero when there is nothing to say. The corrected text
        // is already in the box when the message appears, and the focus then returns there.
        if (r.message) {
            MsgBox(LoadResText(r.message), vbOKOnly);
            box->setFocus();
        }
        return;
    }
    if (now != text)
        box->setText(now);
}

// Enables the grape and address buttons from the current state. It has to be called after each
// change to the address lists, the grape table or the controller's state.
void FrmLexikonEdit::wineButtons()
{
    const LexiconController &l = m_logic;
    const bool wine = l.CurrentArea == areaWines && l.Enabled(LexButton::cmdWeinDetail);
    // The grape buttons change data: only in the editor, on a wine.
    ui->cmdLexAdd->setEnabled(wine && !l.ROMode);
    // Deleting needs a current row. drawGrapes leaves none, so the button stays off after a redraw
    // until the user picks a grape.
    ui->cmdLexDel->setEnabled(wine && !l.ROMode && ui->GdLink->currentRow() >= 0);
    QComboBox *lists[]
        = {ui->tb1Name, ui->lbWeinProduzent, ui->lbWeinKellermeister, ui->lbWeinViticulturist};
    QPushButton *details[] = {ui->cmdweinadrdetails_0, ui->cmdweinadrdetails_1,
        ui->cmdweinadrdetails_2, ui->cmdweinadrdetails_3};
    // Looking up an address changes nothing in the entry, so these buttons work in the viewer as
    // well. They need a real address id and a shell that has set the showAddress hook.
    for (int e = 0; e < 4; ++e)
        details[e]->setEnabled(lists[e]->currentIndex() >= 0 && lists[e]->currentData().toInt() > 0
            && bool(lexiconWindowHooks().showAddress));
}

// Refills the four lists and selects the given ids, in the order shop, producer, cellar master,
// viticulturist. The other methods that index these lists use the same order.
void FrmLexikonEdit::fillWineAddresses(const std::array<qint32, 4> &chosen)
{
    ClAddress addresses;
    QComboBox *lists[]
        = {ui->tb1Name, ui->lbWeinProduzent, ui->lbWeinKellermeister, ui->lbWeinViticulturist};
    for (int e = 0; e < 4; ++e) {
        fill::ComboBoxSink sink(lists[e]);
        // Each list is read on its own: if one read fails, that list is left empty and the others
        // are still filled.
        try {
            addresses.FillAdresslist(0x7fffffff, sink, 0, false, true, true);
        } catch (const std::exception &) {
            lists[e]->clear();
        }
        // findData gives -1 for an address that is not in the list, which leaves the list without
        // a selection. An id of 0 does the same, even if the list should hold an item with that
        // value.
        const int index = lists[e]->findData(chosen[size_t(e)]);
        lists[e]->setCurrentIndex(chosen[size_t(e)] > 0 ? index : -1);
    }
}

// Runs when addresses change elsewhere in the program. With no wine shown there is nothing to do,
// because showWine fills the lists when one is displayed.
void FrmLexikonEdit::refillWineAddresses()
{
    if (m_logic.CurrentArea != areaWines || m_logic.CurrentNode.isEmpty())
        return;
    // What the user chose, saved or not, stays chosen.
    std::array<qint32, 4> chosen {};
    const QComboBox *lists[]
        = {ui->tb1Name, ui->lbWeinProduzent, ui->lbWeinKellermeister, ui->lbWeinViticulturist};
    // The ids are collected before any list is refilled. They are kept rather than the positions,
    // since a new or renamed address can shift the order; an address removed meanwhile ends up
    // unselected.
    for (size_t e = 0; e < chosen.size(); ++e)
        chosen[e] = lists[e]->currentIndex() >= 0 ? lists[e]->currentData().toInt() : 0;
    fillWineAddresses(chosen);
    wineButtons();
}

// Writes the controller's wine data into the fields. It relies on m_drawing being set by the
// caller: each setText fires textChanged, which would otherwise mark the entry edited and let the
// vintage rewrite its name.
void FrmLexikonEdit::showWine()
{
    const ShownWine &w = m_logic.Shown.wine;
    // For other areas the lists keep their contents, which spares four address reads on each
    // display.
    if (m_logic.CurrentArea == areaWines && !m_logic.CurrentNode.isEmpty())
        fillWineAddresses({w.shopId, w.producerId, w.cellarMasterId, w.viticulturistId});
    ui->tbWeinName->setText(w.label);
    ui->tbWeinJahrgang->setText(w.vintage);
    ui->tbWeinRating->setText(w.rating);
    ui->tbWeinPreis->setText(w.price);
    ui->tbWeinCurrency->setText(w.currency);
    ui->tbAlkohol->setText(w.alcohol);
    ui->tbWeinReife_0->setText(w.maturity[0]);
    ui->tbWeinReife_1->setText(w.maturity[1]);
    ui->tbWeinReife_2->setText(w.maturity[2]);
    setBoxText(ui->WeinMemo, w.description);
    setBoxText(ui->WeinDegustation, w.tasting);
    drawGrapes();
}

// Rebuilds the grape table from GrapeShares. Row r always shows element r of the list, and
// cmdLexDel_Click deletes by that index, so the table must not be sorted on its own.
void FrmLexikonEdit::drawGrapes()
{
    // The earlier value is restored at the end, so that a call from within a running display does
    // not switch the guard off too early.
    const bool wasDrawing = m_drawing;
    m_drawing = true;
    ui->GdLink->clearSelection();
    ui->GdLink->setRowCount(int(m_logic.GrapeShares.size()));
    for (int r = 0; r < int(m_logic.GrapeShares.size()); ++r) {
        // A share of 12.5 is shown as 13 and 12.4 as 12. Only the table is rounded; the list keeps
        // the exact value for saving and printing.
        const GrapeShare &g = m_logic.GrapeShares[r];
        // Whole percent, a half away from zero.
        const qint64 whole = (g.Share.raw() + Currency::Scale / 2) / Currency::Scale;
        // The table takes ownership of the items and deletes those they replace.
        ui->GdLink->setItem(r, 0, new QTableWidgetItem(g.GrapeName));
        ui->GdLink->setItem(r, 1, new QTableWidgetItem(QString::number(whole)));
    }
    ui->GdLink->setCurrentCell(-1, -1);
    m_drawing = wasDrawing;
    wineButtons();
}

// One button with a meaning for each area: on a food it opens the food record, on a wine it
// switches between the term page and the wine page, elsewhere it does nothing.
void FrmLexikonEdit::cmdWeinDetail_Click()
{
    if (m_logic.CurrentArea == areaFoods) {
        if (lexiconWindowHooks().showFoodRecord)
            lexiconWindowHooks().showFoodRecord(
                m_logic.CurrentNode.mid(10).trimmed(), m_logic.ROMode, this);
        return;
    }
    if (m_logic.CurrentArea != areaWines)
        return;
    if (m_logic.Page == DetailPage::Wine) {
        // Page and the index of FrameDetails have to change together: this method decides by Page,
        // while GatherForm looks at FrameDetails to see whether to save the wine data.
        m_logic.Page = DetailPage::Term;
        ui->FrameDetails->setCurrentIndex(int(DetailPage::Term));
        ui->tbErklaerung->setFocus();
        return;
    }
    // Opening the wine data: an empty label name and description start from the entry.
    if (ui->tbWeinName->text().isEmpty())
        ui->tbWeinName->setText(ui->tbFachbegriff->text());
    // The explanation is copied as RTF so that its formatting comes along. A description that
    // already has text is not overwritten.
    if (!holdsText(ui->WeinMemo) && holdsText(ui->tbErklaerung))
        setBoxText(ui->WeinMemo, richtext::WriteRtf(ui->tbErklaerung->document()));
    m_logic.Page = DetailPage::Wine;
    ui->FrameDetails->setCurrentIndex(int(DetailPage::Wine));
    ui->TabWein->setCurrentIndex(0);
}

// Lets the user pick a food as a grape, asks for its share and appends both to the controller's
// list. Nothing is stored until the entry is saved.
void FrmLexikonEdit::cmdLexAdd_Click()
{
    if (m_logic.ROMode || m_logic.CurrentArea != areaWines)
        return;
    QString key;
    QString name;
    {
        // The block destroys the picker before the next dialog opens; only the key and the text
        // are kept.
        FrmLexSelect picker(this);
        // Grapes are foods.
        picker.SearchFilter = areaFoods;
        picker.exec();
        if (!picker.ResultChosen)
            return;
        key = picker.ResultKey;
        name = picker.ResultText.trimmed();
    }
    // The food code starts at position 10 of the key. A picked level or group has no code of seven
    // characters there and is refused.
    const QString code = key.mid(10).trimmed();
    if (LexKeyArea(key) != areaFoods || code.size() != 7) {
        MsgBox(QStringLiteral("Als Rebsorte kann nur ein Lebensmittel gewählt werden."),
            vbInformation);
        return;
    }
    const QString answer
        = InputBox(LoadResText(1727) + name + LoadResText(1728), LoadResText(1729));
    // The leading zero turns an empty or cancelled answer into 0, which is below 1 and ends the
    // method without a message. An answer of 25 is read as 025 and gives a share of 25.0000.
    Currency share;
    if (!Currency::parse(QString::number(ParseLexNumber(u'0' + answer), 'f', 4), &share)
        || share < Currency(1))
        return;
    GrapeShare grape {code, share};
    grape.GrapeName = name;
    m_logic.GrapeShares.append(grape);
    // The grapes are no input field with a change signal, so the change has to be reported to the
    // controller by hand.
    m_logic.SetSaveButtons(true);
    drawGrapes();
    refreshButtons();
}

void FrmLexikonEdit::cmdLexDel_Click()
{
    if (m_logic.ROMode)
        return;
    // The row is also the index in GrapeShares; the range check keeps removeAt within the list.
    const int row = ui->GdLink->currentRow();
    if (row < 0 || row >= m_logic.GrapeShares.size())
        return;
    m_logic.GrapeShares.removeAt(row);
    m_logic.SetSaveButtons(true);
    drawGrapes();
    refreshButtons();
}

// Shows the address chosen in the list of that element, 0 to 3. Without a chosen address or
// without the hook it does nothing.
void FrmLexikonEdit::cmdweinadrdetails_Click(int element)
{
    const QComboBox *lists[]
        = {ui->tb1Name, ui->lbWeinProduzent, ui->lbWeinKellermeister, ui->lbWeinViticulturist};
    if (element < 0 || element > 3)
        return;
    const QComboBox *list = lists[element];
    const qint32 id = list->currentIndex() >= 0 ? list->currentData().toInt() : 0;
    if (id > 0 && lexiconWindowHooks().showAddress)
        lexiconWindowHooks().showAddress(id);
}

// Copies the wine fields into the form as they stand. The form's maturity names follow the
// database fields, not the captions of the boxes.
void FrmLexikonEdit::gatherWine(WineForm &wine) const
{
    wine.label = ui->tbWeinName->text();
    wine.vintage = ui->tbWeinJahrgang->text();
    wine.price = ui->tbWeinPreis->text();
    wine.currency = ui->tbWeinCurrency->text();
    wine.rating = ui->tbWeinRating->text();
    // The "bis" box is stored in ReifeIdeal and the "Ideal" box in ReifeBis.
    wine.maturityFrom = ui->tbWeinReife_0->text();
    wine.maturityIdeal = ui->tbWeinReife_1->text();
    wine.maturityUntil = ui->tbWeinReife_2->text();
    wine.alcohol = ui->tbAlkohol->text();
    wine.description = rtfOrEmpty(ui->WeinMemo);
    wine.tasting = rtfOrEmpty(ui->WeinDegustation);
    // 0 stands for no address. fillWineAddresses reads it the same way, so an empty choice
    // survives saving and showing again.
    const auto idOf = [](const QComboBox *list) {
        return list->currentIndex() >= 0 ? list->currentData().toInt() : 0;
    };
    wine.shopId = idOf(ui->tb1Name);
    wine.producerId = idOf(ui->lbWeinProduzent);
    wine.cellarMasterId = idOf(ui->lbWeinKellermeister);
    wine.viticulturistId = idOf(ui->lbWeinViticulturist);
    // Taken from the controller, not from the table, which holds only rounded shares.
    wine.grapes = m_logic.GrapeShares;
}

// Remembers the node because Lex_Print gets only a mode and runs later, from the menu.
void FrmLexikonEdit::Lex_SetFormDataForPrint(const QString &key)
{
    m_printNode = key;
}

// The node is set before the menu opens, so that a command chosen there already finds it.
void FrmLexikonEdit::Lex_PrintPrepare(const QString &key)
{
    Lex_SetFormDataForPrint(key);
    if (lexiconWindowHooks().popupPrintMenu)
        lexiconWindowHooks().popupPrintMenu(ui->cmdPrintLexika);
}

// Builds the print data for one entry. The key supplies the area, node text, levels and food code;
// everything else comes from the fields and the controller's shown state, so the key has to be
// that of the entry on display.
LexPrintEntry FrmLexikonEdit::printEntry(const QString &key)
{
    const fill::MemoryTreeSink &tree = m_logic.Tree;
    LexPrintEntry e;
    e.area = LexKeyArea(key);
    e.entryId = m_logic.CurrentEntryID;
    e.nodeText = tree.text(key);
    // The levels from the area root down to the node. The window's tree starts at the levels:
    // the area's name stands for its root.
    QStringList path;
    QString top;
    // Climbs from the node to the topmost parent the tree knows; prepending puts the root first in
    // path.
    for (QString k = key; !k.isEmpty() && tree.hasNode(k);) {
        const fill::MemoryTreeSink::Node *n = tree.node(k);
        path.prepend(n->text);
        top = k;
        k = n->parentKey;
    }
    // A topmost key longer than two characters is a level and not the area itself, so the area's
    // name is put in front.
    if (top.size() > 2)
        path.prepend(GetLexAreaName(e.area));
    e.title = LexPrintTitle(e.area, path);
    // Only the levels between area and entry are joined: a path of Area, A, B, Entry gives "A -
    // B", and a path of two parts leaves levelPath empty.
    if (path.size() > 2)
        e.levelPath = path.mid(1, path.size() - 2).join(QStringLiteral(" - "));
    e.explanation = holdsText(ui->tbErklaerung) ? richtext::WriteRtf(ui->tbErklaerung->document())
                                                : QString();
    e.rating = ui->tbWeinRating->text();
    e.alcohol = ui->tbAlkohol->text();
    e.price = ui->tbWeinPreis->text();
    e.currency = ui->tbWeinCurrency->text();
    e.maturity = {ui->tbWeinReife_0->text(), ui->tbWeinReife_1->text(), ui->tbWeinReife_2->text()};
    e.grapes = m_logic.GrapeShares;
    e.tasting = rtfOrEmpty(ui->WeinDegustation);
    e.producer = ui->lbWeinProduzent->currentText();
    e.supplier = ui->tb1Name->currentText();
    e.cellarMaster = ui->lbWeinKellermeister->currentText();
    e.viticulturist = ui->lbWeinViticulturist->currentText();
    e.occurrence = ui->tbGiftVorkommen->text();
    e.colour = ui->tbGiftFarbe->text();
    e.danger = ui->chkGefahr->isChecked();
    if (e.area == areaFoods) {
        e.foodCode = key.mid(10).trimmed();
        e.productInfo = rtfOrEmpty(ui->tbMemo);
    }
    // The user is asked only when a picture is visible and its data is there; any answer but yes
    // prints the entry without it.
    const QByteArray &picture = m_logic.Shown.picture;
    if (m_logic.ImgBildVisible && !picture.isEmpty()
        && MsgBox(LoadResText(1780), vbYesNo | vbQuestion) == vbYes)
        e.picture = DecodePicture(picture);
    return e;
}

// Ends the job and tells the menu in one place, so the menu never offers adding to a collection
// that is gone.
void FrmLexikonEdit::endPrintJob()
{
    m_print->End();
    if (lexiconWindowHooks().printMenuState)
        lexiconWindowHooks().printMenuState(false);
}

// Adds the remembered node's entry to the print job, then keeps the collection open (2), copies it
// to the clipboard (4) or prints it (any other mode).
void FrmLexikonEdit::Lex_Print(int mode)
{
    const QString key = m_printNode;
    if (key.isEmpty() || !m_logic.Tree.hasNode(key))
        return;
    if (LexKeyArea(key) == areaRecipes) {
        // A recipe goes to the recipe print dialog; a collection stays as it is.
        const qint32 id = key.mid(20).trimmed().toInt();
        // The recipe's id starts at position 20 of the key. A key without a number there gives 0
        // and opens nothing.
        if (id > 0 && lexiconWindowHooks().printRecipe)
            lexiconWindowHooks().printRecipe(id, this);
        return;
    }
    dao::Database *db = database::WorkDatabase();
    if (!db)
        return;
    try {
        {
            // The block ends the wait cursor before the messages and the print dialog that may
            // follow.
            WaitCursor wait(true);
            ShowStatus(100, 0, LoadResText(1757));
            m_print->Compose(*db, printEntry(key), appContext().LanguageLetter, mode == 2);
            ShowStatus(-1, -1, QString());
        }
        // The job stays open, so the next call adds its entry to the same collection.
        if (mode == 2) {
            if (lexiconWindowHooks().printMenuState)
                lexiconWindowHooks().printMenuState(true);
            return;
        }
        if (mode == 4) {
            const QString rtf = m_print->Rtf();
            // The clipboard takes ownership of the mime object, so it is not deleted here.
            auto *mime = new QMimeData;
            // The RTF is offered under both common type names, since programs differ in which one
            // they look for. toLatin1 cannot carry characters beyond Latin-1, so Rtf() has to
            // deliver those escaped.
            mime->setData(QStringLiteral("text/rtf"), rtf.toLatin1());
            mime->setData(QStringLiteral("application/rtf"), rtf.toLatin1());
            // Plain text for programs that do not take RTF.
            mime->setText(m_print->Buffer().toPlainText());
            QGuiApplication::clipboard()->setMimeData(mime);
            endPrintJob();
            MsgBox(LoadResText(1756), vbInformation | vbOKOnly);
            return;
        }
        // The collection is printed on the program's printer; "PDF-Datei" asks for its file.
        common::ui::PrintTexts texts;
        texts.pdfName = m_logic.Tree.text(key);
        texts.pdfFallback = LoadResText(1781);
        texts.failed = QStringLiteral("Die Lexikon-Einträge konnten nicht gedruckt werden.");
        // PrintPages supplies the canvas and calls back to draw on it; the job reports failure
        // through the return value and the error text.
        common::ui::PrintPages(texts, [this](printing::PrintCanvas &canvas, QString &error) {
            WaitCursor wait(true);
            ShowStatus(100, 0, LoadResText(1755));
            return m_print->Print(canvas, &error);
        });
        ShowStatus(-1, -1, QString());
        // Reached whatever PrintPages reports, so the collection is closed after a print attempt
        // and the next entry starts a new one.
        endPrintJob();
    } catch (const std::exception &e) {
        // A failed entry ends the job: nothing half-composed waits for the next output.
        ShowStatus(-1, -1, QString());
        endPrintJob();
        HandleError(e, false, QStringLiteral("FrmLexikonEdit::Lex_Print"));
    }
}

} // namespace lexicon::ui
