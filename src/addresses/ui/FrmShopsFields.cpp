// The address window: what the user types reaches the shown address; the type boxes, the
// display filter, the tabs, the save button, and the product-order and product lists.
#include "addresses/ClAddress.h"
#include "addresses/ui/FrmShops.h"
#include "common/ui/WindowHelpers.h"
#include "database/WorkDatabase.h"
#include "platform/dao/Dao.h"
#include "recipes/GlobalData.h"
#include "ui_FrmShops.h"

#include <QLocale>
#include <QSet>
#include <QTimer>

namespace addresses::ui {

namespace {

// Bits of the kinds whose addresses carry supplier data, and of those a recipe search is
// offered for.
constexpr qint32 kSupplierKinds = ClAddress::Shops | ClAddress::WineProducers;
constexpr qint32 kSearchKinds = ClAddress::Authors | ClAddress::Publishers;

// Stored lines end in CR LF; the boxes work with LF alone.
QString storedLines(const QPlainTextEdit *box)
{
    QString text = box->toPlainText();
    // The box returns its line breaks as bare LF, so this replacement cannot double an existing
    // CR.
    text.replace(u'\n', QStringLiteral("\r\n"));
    return text;
}

// The number at the start of the text in the user's form ("12,5 EUR" -> 12.5); false when
// the text does not begin with one.
bool leadingAmount(const QString &text, Currency &amount)
{
    // The separator is handled as a string of its own length, because the user's locale decides
    // what it is.
    const QString decimal = QLocale().decimalPoint();
    const QString trimmed = text.trimmed();
    qsizetype end = 0;
    if (end < trimmed.size() && (trimmed.at(end) == u'-' || trimmed.at(end) == u'+'))
        ++end;
    const qsizetype digitsFrom = end;
    while (end < trimmed.size() && trimmed.at(end).isDigit())
        ++end;
    bool digits = end > digitsFrom;
    // A text that ends after the digits gives an empty piece here, which does not match the
    // separator, so no bounds check is needed.
    if (trimmed.mid(end, decimal.size()) == decimal) {
        qsizetype after = end + decimal.size();
        while (after < trimmed.size() && trimmed.at(after).isDigit())
            ++after;
        // Digits on either side are enough: ",5" is an amount, a lone "," is not. The end moves
        // past the separator only when digits follow it, so "12, EUR" is cut to "12", while "12,5
        // EUR" moves the end from 2 to 4 and is cut to "12,5".
        digits = digits || after > end + decimal.size();
        if (after > end + decimal.size())
            end = after;
    }
    if (!digits)
        return false;
    QString number = trimmed.left(end);
    // From here on the text has a sign, digits and at most one separator; the separator becomes a
    // point before the text goes to the parser.
    number.replace(decimal, QStringLiteral("."));
    return Currency::parse(number, &amount);
}

} // namespace

void FrmShops::connectHandlers()
{
    connect(ui->lbShops, &QTreeWidget::currentItemChanged, this,
        [this](QTreeWidgetItem *current) { treeCurrentChanged(current); });
    connect(ui->cmdNeu, &QPushButton::clicked, this, &FrmShops::cmdNeu_Click);
    connect(ui->cmdSave, &QPushButton::clicked, this, &FrmShops::cmdSave_Click);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &FrmShops::cmdCancel_Click);
    connect(ui->cmdDel, &QPushButton::clicked, this, &FrmShops::cmdDel_Click);
    connect(ui->AliasTree, &QTreeWidget::itemClicked, this,
        [this](QTreeWidgetItem *node) { AliasTree_NodeClick(node); });
    connect(ui->cmdAliasAdd, &QPushButton::clicked, this, &FrmShops::cmdAliasAdd_Click);
    connect(ui->lbAlias, &QListWidget::itemSelectionChanged, this, &FrmShops::lbAlias_Click);
    connect(ui->cmdAliasRemove, &QPushButton::clicked, this, &FrmShops::cmdAliasRemove_Click);
    connect(ui->lbParentlist, &QComboBox::activated, this, [this] { lbParentlist_Click(); });
    connect(ui->cmd5LoadPic, &QPushButton::clicked, this, &FrmShops::cmd5LoadPic_Click);
    connect(ui->cmdSearch, &QPushButton::clicked, this, &FrmShops::cmdSearch_Click);
    connect(ui->cmdSendEMail, &QPushButton::clicked, this, &FrmShops::cmdSendEMail_Click);
    connect(ui->cmdstartbrowser, &QPushButton::clicked, this, &FrmShops::cmdstartbrowser_Click);
    connect(ui->cmdGastGeschichte, &QPushButton::clicked, this, &FrmShops::cmdGastGeschichte_Click);
    for (int bit = 0; bit <= kLastBit; ++bit) {
        if (!HasTypeBox(bit))
            continue;
        // clicked fires for the user's clicks but not for setChecked, so setTypeBoxes can fill the
        // boxes without writing a status back. The bit is captured by value because the loop
        // variable is gone when the click comes.
        connect(chkFilterAdr[size_t(bit)], &QCheckBox::clicked, this,
            [this, bit] { chkFilterAdr_Click(bit); });
        connect(chkFilter[size_t(bit)], &QCheckBox::clicked, this,
            [this, bit] { chkFilter_Click(bit); });
    }
    connect(
        ui->chkNamensdarstellung, &QCheckBox::clicked, this, &FrmShops::chkNamensdarstellung_Click);
    connect(ui->chkInactive, &QCheckBox::clicked, this, &FrmShops::chkInactive_Click);
    connect(ui->TabStrip, &QTabWidget::currentChanged, this, [this] { TabStrip_Click(); });
    connect(ui->lb2Order, &QListWidget::itemSelectionChanged, this, &FrmShops::lb2Order_Click);
}

void FrmShops::connectFields()
{
    // Ties a line edit to one text setter of the address. The address is looked up when the signal
    // fires, so the connection made once also serves an address put into m_address later.
    // textChanged fires for setText as well, so Loading must be set while code fills the boxes;
    // otherwise the filling would be written back as if the user had typed it.
    const auto field = [this](QLineEdit *box, void (ClAddress::*set)(const QString &)) {
        connect(box, &QLineEdit::textChanged, this, [this, set](const QString &text) {
            if (Loading)
                return;
            (m_address.get()->*set)(text);
            UpdateSaveButton();
        });
    };
    field(ui->tb1Name, &ClAddress::setNameClassic);
    field(ui->tb1Ort, &ClAddress::setCity);
    field(ui->tb1TelFax_0, &ClAddress::setTelefon);
    field(ui->tb1TelFax_1, &ClAddress::setTelefax);
    field(ui->tb1Kundnum, &ClAddress::setKundennummer);
    field(ui->tb1EMail, &ClAddress::setEmail);
    field(ui->tb1Web, &ClAddress::setWebSite);
    field(ui->tbAnsprechperson1, &ClAddress::setAnsprechpartner1);
    field(ui->tbAnsprechperson2, &ClAddress::setAnsprechpartner2);
    // Country and code are one stored text: country, "-", code.
    for (QLineEdit *box : {ui->tb1Land, ui->tb1PLZ})
        connect(box, &QLineEdit::textChanged, this, [this] {
            if (Loading)
                return;
            // Either box rewrites the whole stored text, so both are read again: "D" and "12345"
            // give "D-12345", and two empty boxes still give "-".
            m_address->setPlz(ui->tb1Land->text() + u'-' + ui->tb1PLZ->text());
            UpdateSaveButton();
        });
    connect(ui->tb1Adresse, &QPlainTextEdit::textChanged, this, [this] {
        if (Loading)
            return;
        m_address->setAddress(storedLines(ui->tb1Adresse));
        UpdateSaveButton();
    });
    connect(ui->tb4Notizen, &QPlainTextEdit::textChanged, this, [this] {
        if (Loading)
            return;
        m_address->setNotices(storedLines(ui->tb4Notizen));
        UpdateSaveButton();
    });
    connect(ui->tb1MinBestell, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (Loading)
            return;
        Currency amount;
        // A text that does not start with a number stores a default amount rather than keeping the
        // previous one, so the address follows the box at each keystroke.
        if (!leadingAmount(text, amount))
            amount = Currency();
        m_address->setMinBestellwert(amount);
        UpdateSaveButton();
    });
    // The currency is stored and shown in capitals as it is typed (the box's own change
    // signal may come after the capitals were set).
    connect(ui->tb1Currency, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (Loading)
            return;
        m_address->setWaehrung(text.toUpper());
        UpdateSaveButton();
    });
    connect(ui->tb1Currency, &QLineEdit::textEdited, this, [this](const QString &text) {
        const QString upper = text.toUpper();
        if (upper == text)
            return;
        const int at = ui->tb1Currency->cursorPosition();
        // setText raises textChanged but not textEdited, so this handler does not call itself. It
        // also moves the cursor to the end, which is why the position is taken before and put back
        // after; without that, typing in the middle of the text would jump.
        ui->tb1Currency->setText(upper);
        ui->tb1Currency->setCursorPosition(at);
    });
}

// Rewrites the minimum order amount when its box gains or loses focus, and selects the whole text
// of the listed boxes when they gain it. On entry the amount becomes a bare number for editing, on
// leaving it gets the AmountText form. A text without a leading number is left as typed.
void FrmShops::fieldFocus(QObject *watched, bool in)
{
    if (watched == ui->tb1MinBestell) {
        Currency amount;
        QString text = ui->tb1MinBestell->text();
        // A box left empty is shown as a formatted zero; an empty box that is entered stays empty.
        if (!in && text.trimmed().isEmpty())
            text = QStringLiteral("0");
        if (leadingAmount(text, amount) && text.trimmed().size() > 0) {
            QLocale locale;
            // leadingAmount stops at the first character that is neither digit nor decimal
            // separator, so a group separator in the number offered for editing would cut it short
            // when it is read again.
            locale.setNumberOptions(QLocale::OmitGroupSeparator);
            // This raises textChanged, so unless Loading is set the handler in connectFields
            // parses the new text and stores its amount again.
            ui->tb1MinBestell->setText(
                in ? locale.toString(amount.toDouble(), 'g', 15) : AmountText(amount));
        }
        if (in)
            QTimer::singleShot(0, ui->tb1MinBestell, &QLineEdit::selectAll);
        return;
    }
    if (!in)
        return;
    for (QLineEdit *box : {ui->tb1EMail, ui->tb1Kundnum, ui->tb1Land, ui->tb1Name, ui->tb1Ort,
             ui->tb1PLZ, ui->tb1TelFax_0, ui->tb1TelFax_1}) {
        if (box && watched == box) {
            QTimer::singleShot(0, box, &QLineEdit::selectAll);
            return;
        }
    }
    if (watched == ui->tb1Adresse)
        QTimer::singleShot(0, ui->tb1Adresse, &QPlainTextEdit::selectAll);
}

bool FrmShops::CanSave()
{
    try {
        // The database is asked only when the address has changed. A standard exception from
        // either call counts as not savable, so the save button goes off instead of the error
        // leaving a signal handler.
        return m_address->IsChanged() && writableDatabase();
    } catch (const std::exception &) {
        return false;
    }
}

void FrmShops::UpdateSaveButton()
{
    ui->cmdSave->setEnabled(CanSave());
}

void FrmShops::setTypeBoxes(qint32 mask)
{
    // A kind the parent has is part of the address's mask for good: its box shows it checked
    // and cannot be unchecked.
    m_parentBits = 0;
    if (m_address->ParentID() != 0)
        if (ClAddress *parent = m_address->Parent(); parent && parent->id() != 0)
            m_parentBits = parent->Status();
    for (int bit = 0; bit <= kLastBit; ++bit) {
        QCheckBox *box = chkFilterAdr[size_t(bit)];
        if (!box)
            continue;
        // Bits without a box are skipped and stay untouched in the address, since this loop only
        // changes the display.
        box->setChecked((mask & (qint32(1) << bit)) != 0);
    }
    applyParentLocks();
    // This reads the status of the address, not the mask passed in.
    updateKindControls();
}

// Enables a type box only if the address frame is enabled and the parent lacks that kind. With
// parent bits 5 (binary 101), the boxes of bits 0 and 2 stay locked. It relies on m_parentBits,
// which setTypeBoxes works out.
void FrmShops::applyParentLocks()
{
    const bool frameOn = ui->FrameAdresse->isEnabled();
    for (int bit = 0; bit <= kLastBit; ++bit) {
        if (QCheckBox *box = chkFilterAdr[size_t(bit)])
            box->setEnabled(frameOn && (m_parentBits & (qint32(1) << bit)) == 0);
    }
}

void FrmShops::updateKindControls()
{
    const qint32 mask = m_address->Status();
    // Besides a matching kind, the search needs an address with an id above zero.
    ui->cmdSearch->setEnabled((mask & kSearchKinds) != 0 && m_address->id() > 0);
    const bool supplier = (mask & kSupplierKinds) != 0;
    for (QWidget *w :
        std::initializer_list<QWidget *> {ui->Label5, ui->tb1Kundnum, ui->Label9, ui->tb1MinBestell,
            ui->Label10, ui->tb1Currency, ui->Label7, ui->tbAnsprechperson1, ui->tbAnsprechperson2})
        w->setEnabled(supplier);
}

void FrmShops::setAddressFrameEnabled(bool enabled)
{
    // The whole frame is switched first and the exceptions follow: cmdDefault stays off, the
    // history button also needs its hook, and the parent locks are put back. In another order the
    // general switch could override them.
    EnableFrameControls(this, ui->FrameAdresse, enabled, false);
    ui->cmdDefault->setEnabled(false);
    enableExtraCommands();
    const bool history = static_cast<bool>(addressWindowHooks().showGuestHistory);
    ui->cmdGastGeschichte->setEnabled(enabled && history);
    applyParentLocks();
    UpdateSaveButton();
}

void FrmShops::chkFilterAdr_Click(int bit)
{
    if (!Loading) {
        ClAddress &a = *m_address;
        const qint32 value = qint32(1) << bit;
        // The bit is set first and then flipped, which clears it for certain. With status 5,
        // unchecking bit 2 gives 5 | 4 = 5, then 5 ^ 4 = 1. Starting from the stored status keeps
        // the bits that have no box.
        qint32 mask = a.Status() | value;
        if (!chkFilterAdr[size_t(bit)]->isChecked())
            mask ^= value;
        // An address keeps at least one kind. Unchecking the last one falls back to ContactPersons
        // and checks the box of the last bit, even if that was the box just unchecked.
        if (mask == 0) {
            mask = ClAddress::ContactPersons;
            chkFilterAdr[size_t(kLastBit)]->setChecked(true);
        }
        a.setStatus(mask);
        UpdateSaveButton();
    }
    updateKindControls();
}

void FrmShops::chkFilter_Click(int bit)
{
    Q_UNUSED(bit)
    if (!Loading)
        RefreshAddressTree();
}

void FrmShops::chkNamensdarstellung_Click()
{
    if (Loading)
        return;
    // The alias tree is only marked here; TabStrip_Click refills it when its page is next opened,
    // while the address tree is rebuilt at once.
    m_aliasTreeStale = true;
    RefreshAddressTree();
}

void FrmShops::chkInactive_Click()
{
    // No Loading check is needed, because clicked does not fire when code sets the box.
    m_address->setIsInactive(ui->chkInactive->isChecked());
    UpdateSaveButton();
}

void FrmShops::TabStrip_Click()
{
    const int page = ui->TabStrip->currentIndex();
    // The shop pages belong to suppliers only.
    if (page == 1 || page == 2) {
        // The boxes are asked, not the address, so the pages follow what the window shows.
        const bool supplier = chkFilterAdr[0]->isChecked() || chkFilterAdr[1]->isChecked();
        if (!supplier) {
            // Changing the page raises currentChanged, so this method runs again inside the call
            // with page 0, where it has nothing to do.
            ui->TabStrip->setCurrentIndex(0);
            return;
        }
        if (page == 2)
            AutoSizeListViewColumns(this, ui->ListProdukte, false, false);
    }
    if (page == 5 && m_aliasTreeStale) {
        try {
            fillAliasTree();
        } catch (const dao::Error &) {
            // An unreadable table leaves the tree empty.
        }
    }
}

// Returns the group letter of a food tree entry, counted from 1, or an empty string when the index
// is out of range or the key has no letter. The first ten characters of an entry hold the key, the
// rest its title. A key from "A" to "Z9" gives its first character, as "B12" gives "B"; other keys
// give their second, as "1C" gives "C".
QString FrmShops::SplitOrderEntry(qint32 index)
{
    const QStringList &tree = recipes::FoodTreeList();
    if (index < 1 || index > tree.size())
        return QString();
    const QString key = tree.at(index - 1).left(10).trimmed();
    if (key >= QStringLiteral("A") && key <= QStringLiteral("Z9"))
        return key.left(1);
    return key.mid(1, 1).trimmed();
}

void FrmShops::lb2OrderInit()
{
    ui->lb2Order->clear();
    const QStringList &tree = recipes::FoodTreeList();
    QSet<QString> letters;
    for (qint32 i = 1; i <= tree.size(); ++i) {
        const QString letter = SplitOrderEntry(i);
        // The first entry with a letter supplies the title, and later ones with the same letter
        // are passed over. The list is only shown here; the caller must store it with
        // lb2OrderStore.
        if (letter.isEmpty() || letters.contains(letter))
            continue;
        letters.insert(letter);
        ui->lb2Order->addItem(letter + u' ' + tree.at(i - 1).mid(10));
    }
    lb2Order_Click();
}

void FrmShops::fillOrderList()
{
    ui->lb2Order->clear();
    const QStringList &tree = recipes::FoodTreeList();
    const QString order = m_address->StoreLocations();
    // The stored text has one character per line in shop order, so "BAC" gives three lines. Each
    // takes its title from the first tree entry with that letter, as lb2OrderInit does.
    for (const QChar c : order) {
        bool found = false;
        for (qint32 i = 1; i <= tree.size() && !found; ++i) {
            if (SplitOrderEntry(i) == QString(c)) {
                ui->lb2Order->addItem(QString(c) + u' ' + tree.at(i - 1).mid(10));
                found = true;
            }
        }
        // A letter no food group has (yet) keeps its place, so writing the list back does not
        // drop it; the user sees it and may delete it.
        if (!found)
            ui->lb2Order->addItem(QString(c) + QStringLiteral(" (unbekannte Warengruppe)"));
    }
    lb2Order_Click();
}

void FrmShops::RefreshProductList()
{
    ui->ListProdukte->clear();
    // Clearing the list drops the selection, so both buttons stay off until ListProdukte_ItemClick
    // runs for a line.
    ui->cmdProductEdit->setEnabled(false);
    ui->cmdProductDel->setEnabled(false);
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    const ClAddress &a = *m_address;
    for (qint32 i = 1; i <= a.GetSpezCount(); ++i) {
        const SpezRecord p = a.GetSpez(i);
        auto *item = new QTreeWidgetItem(ui->ListProdukte);
        // The key is "I" and the product's position counted from 1, which productNumber turns back
        // into a number. It holds only until products are removed, so the list must be rebuilt
        // after that.
        item->setData(0, Qt::UserRole, QStringLiteral("I%1").arg(i));
        item->setText(0, p.Name);
        item->setText(1, locale.toString(p.Menge.toDouble(), 'g', 15) + u' ' + p.Unit.UnitNameD);
        item->setText(2, p.Bemerkung);
        item->setText(3, locale.toString(p.Preis.toDouble(), 'g', 15) + u' ' + p.Waehrung);
        QString area;
        // Type 3 shows its own code; for other types the name comes from the hook, and the column
        // stays empty when no hook is set.
        if (p.Type == 3)
            area = p.BLSCode;
        else if (addressWindowHooks().lexiconAreaName)
            area = addressWindowHooks().lexiconAreaName(p.Type);
        item->setText(4, area);
    }
}

} // namespace addresses::ui
