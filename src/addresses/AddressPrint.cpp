/*
 * Prints address blocks and product order lists onto a canvas, breaking pages as the text grows.
 * PrintAddress writes the page head before the first block, then sends its lines through
 * keepTogether, which closes a full page and opens the next one. Finish has to follow the last
 * block, since the footer of the last page comes from there. The canvas carries font and position
 * from one step to the next, so a method that changes the font size sets it back to 10 at its end.
 * PrintOrderList stands apart and uses none of the class's state.
 */
#include "addresses/AddressPrint.h"

#include "addresses/ClAddress.h"
#include "common/PrintHelpers.h"
#include "common/ResText.h"
#include "platform/printing/PrintCanvas.h"
#include "recipes/ClUnit.h"

#include <QLocale>

namespace addresses {

namespace {

// The footer of the address printouts carries no label.
constexpr qint32 kFooterKind = -4;
constexpr double kLeft = 512;
// Height kept free at the bottom of each page; roomFor counts it as used.
constexpr double kBottomReserve = 1024;

// The street's lines, then post code and town, one after the other: a part left empty leaves
// no stray comma ("Markt 1, " for an address without a town).
QString postalLine(const ClAddress &a)
{
    QStringList parts;
    QString streets = a.Address();
    // Both kinds of line end become "\n", so one split handles them all.
    streets.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const QString &street : streets.split(u'\n'))
        if (!street.trimmed().isEmpty())
            parts << street.trimmed();
    // The outer trim drops the joining blank when either the post code or the town is missing.
    if (const QString town = (a.Plz().trimmed() + u' ' + a.City().trimmed()).trimmed();
        !town.isEmpty())
        parts << town;
    return parts.join(QStringLiteral(", "));
}

QLocale numberLocale()
{
    QLocale locale;
    // With the separator left out, 1234.5 prints as "1234,5" in a German locale and not as
    // "1.234,5".
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

// An amount in the user's form, decimals only as far as needed.
QString amountText(Currency amount)
{
    // The 'g' format writes no trailing zeros: 2.50 gives 2.5 and 3.00 gives 3.
    return numberLocale().toString(amount.toDouble(), 'g', 15);
}

// A number printed as a number: a blank for the sign of 0 or more, the value, a blank.
QString printedNumber(Currency amount)
{
    // 2.5 becomes " 2.5 " and -2.5 becomes "-2.5 ", so the digits of both start after one sign
    // position.
    const QString sign = amount.raw() < 0 ? QStringLiteral("-") : QStringLiteral(" ");
    const Currency absolute = amount.raw() < 0 ? -amount : amount;
    return sign + amountText(absolute) + u' ';
}

// Measures with the font set at the moment of the call, so set the font size first. Lines that end
// exactly on the limit still fit.
bool roomFor(const printing::PrintCanvas &printer, int lines)
{
    return printer.CurrentY() + lines * printer.TextHeight(QStringLiteral("A"))
        <= printer.ScaleHeight() - kBottomReserve;
}

} // namespace

// Compares the key as text. "B100" lies between "A" and "Z9" and gives "B"; "1C" sorts before "A"
// and gives its second character, "C". A key of one character outside that range gives an empty
// string, as does an index outside the list.
QString FoodGroupLetter(const QStringList &foodTree, qint32 index)
{
    if (index < 1 || index > foodTree.size())
        return QString();
    const QString key = foodTree.at(index - 1).left(10).trimmed();
    if (key >= QStringLiteral("A") && key <= QStringLiteral("Z9"))
        return key.left(1);
    return key.mid(1, 1).trimmed();
}

QString ShopHeaderTitle(const AddressPrintSetup &setup, qint32 typeIndex)
{
    // The bounds match the 31 entries of typeNames. A number outside them, above as well as below,
    // leads to the list of names.
    if (typeIndex >= 0 && typeIndex <= 30)
        return setup.typeNames[size_t(typeIndex)];
    QString text;
    for (int i = 0; i <= 30; ++i) {
        const QString &name = setup.typeNames[size_t(i)];
        if (name.isEmpty())
            continue;
        if (text.size() + name.size() > 80) {
            text += QStringLiteral(", ...");
            break;
        }
        if (setup.typeShown[size_t(i)])
            text += QStringLiteral(", ") + name;
    }
    // Each name was added with ", " in front, so the first two characters go. An empty text stays
    // empty.
    return text.mid(2);
}

AddressPrint::AddressPrint(printing::PrintCanvas &printer, AddressPrintSetup setup)
    : m_printer(printer)
    , m_setup(std::move(setup))
{
}

// Defined here because the header only declares ClUnit, and the unique_ptr needs the complete type
// to delete it.
AddressPrint::~AddressPrint() = default;

// Leaves the font at size 10, whatever it was before the head.
void AddressPrint::PrintShopHeader(qint32 typeIndex)
{
    PrintPageHeader(
        m_printer, m_setup.caption, printing::vbPRORPortrait, ShopHeaderTitle(m_setup, typeIndex));
    m_printer.SetFontSize(10);
}

// Returns true when it changed the page, so that a caller in the middle of a line can set its
// column again. The new head uses the typeIndex of the address being printed.
bool AddressPrint::keepTogether(int lines)
{
    if (roomFor(m_printer, lines))
        return false;
    // The head changes the font, so the caller's font is kept and set again. The height is read
    // below the new head and restored after the font, so that the text goes on right under the
    // head.
    const QFont font = m_printer.Font();
    PrintPageFrame(m_printer, kFooterKind, true);
    PrintShopHeader(m_typeIndex);
    const double y = m_printer.CurrentY();
    m_printer.SetFont(font);
    m_printer.SetCurrentY(y);
    return true;
}

void AddressPrint::PrintAddress(const ClAddress &a, qint32 typeIndex)
{
    // Stored before anything is printed, because keepTogether needs it for the head of each
    // further page.
    m_typeIndex = typeIndex;
    if (m_printed == 0)
        PrintShopHeader(typeIndex);
    ++m_printed;
    m_printer.SetFontSize(10);
    // Asks for seven lines at once, so a block does not begin with just a line or two at the foot
    // of a page.
    keepTogether(7);

    // Every line of the block may start a new page, not only its first one.
    const auto line = [this](const QString &text) {
        keepTogether(1);
        m_printer.SetCurrentX(kLeft);
        m_printer.Print(text);
    };

    m_printer.SetFontBold(true);
    m_printer.SetFontUnderline(true);
    line(a.NameClassic());
    m_printer.SetFontBold(false);
    m_printer.SetFontUnderline(false);

    line(postalLine(a));

    QString contact;
    const std::pair<QString, qint32> contacts[]
        = {{a.Telefon(), 3273}, {a.Telefax(), 3274}, {a.email(), 3275}};
    for (const auto &[value, label] : contacts)
        if (!value.isEmpty())
            contact += LoadResText(label) + value + QStringLiteral("  ");
    if (!contact.isEmpty())
        line(contact);

    const QString first = a.Ansprechpartner1();
    const QString second = a.Ansprechpartner2();
    // Either person may be missing; the comma appears only between two names.
    QString persons = first;
    if (!first.isEmpty() && !second.isEmpty())
        persons = first + QStringLiteral(", ") + second;
    else if (!second.isEmpty())
        persons = second;
    if (!persons.isEmpty())
        line(LoadResText(3278) + persons);

    if (!a.WebSite().isEmpty())
        line(LoadResText(3279) + a.WebSite());
    // An address without a currency would leave a blank in front of the amount, which the trim
    // removes.
    if (a.MinBestellwert() != Currency())
        line(LoadResText(3280) + (a.Waehrung() + u' ' + amountText(a.MinBestellwert())).trimmed());
    if (!a.Kundennummer().isEmpty())
        line(LoadResText(3281) + a.Kundennummer());

    // The order is printed only while the address has the Shops kind, even if a stored order is
    // still there.
    if (!a.StoreLocations().isEmpty() && (a.Status() & ClAddress::Shops)) {
        line(LoadResText(3282));
        printOrder(a.StoreLocations());
    }
    if (a.GetSpezCount() > 0) {
        line(LoadResText(3283));
        printProducts(a);
    }

    QString kinds;
    const qint32 mask = a.Status();
    for (int i = 0; i <= 30; ++i)
        if ((mask & (qint32(1) << i)) && !m_setup.typeNames[size_t(i)].isEmpty())
            kinds += QStringLiteral(", ") + m_setup.typeNames[size_t(i)];
    // mid(2) drops the leading ", ". Kinds without a name were passed over above.
    line(QStringLiteral("{ ") + kinds.mid(2) + QStringLiteral(" }"));
    keepTogether(1);
    m_printer.Print(QString());
}

// Follows the sequence of the letters in order, not that of the food-group list. A letter prints
// every group that carries it; a letter without a group prints nothing.
void AddressPrint::printOrder(const QString &order)
{
    m_printer.SetFontSize(9);
    constexpr double kIndent = 700;
    keepTogether(1);
    m_printer.SetCurrentX(kIndent);
    const QStringList &tree = m_setup.foodTree;
    for (const QChar c : order) {
        for (qint32 i = 1; i <= tree.size(); ++i) {
            const QString letter = FoodGroupLetter(tree, i);
            if (letter.isEmpty() || letter.at(0) != c)
                continue;
            const QString name = tree.at(i - 1).mid(10);
            // The name is measured before it is printed, so it moves to the next line whole.
            if (m_printer.CurrentX() + m_printer.TextWidth(name) > m_printer.ScaleWidth() - 300) {
                m_printer.Print(QString());
                keepTogether(1);
                m_printer.SetCurrentX(kIndent);
            }
            // At the indent the line is still empty, so no separator opens a line, neither the
            // first nor one after a wrap.
            if (m_printer.CurrentX() > kIndent)
                m_printer.Print(QStringLiteral("; "), false);
            m_printer.Print(name, false);
        }
    }
    m_printer.Print(QString());
    m_printer.SetFontSize(10);
}

void AddressPrint::printProducts(const ClAddress &a)
{
    // The unit list is made for the first address with products and then serves the whole run.
    if (!m_units) {
        m_units = std::make_unique<ClUnit>();
        m_units->SetDB(a.DB());
    }
    ClUnit &units = *m_units;
    m_printer.SetFontSize(9);
    // A long product name or unit would run over the next column and garble its figures: that
    // column then starts on the next line.
    const auto toColumn = [this](double x) {
        // One blank must remain before the column. If the text already reaches further, the column
        // starts on a new line.
        if (m_printer.CurrentX() + m_printer.TextWidth(QStringLiteral(" ")) > x) {
            m_printer.Print(QString());
            keepTogether(1);
        }
        m_printer.SetCurrentX(x);
    };
    for (qint32 n = 1; n <= a.GetSpezCount(); ++n) {
        const SpezRecord p = a.GetSpez(n);
        keepTogether(1);
        m_printer.SetCurrentX(700);
        m_printer.Print(p.Name, false);
        toColumn(2500);
        m_printer.Print(printedNumber(p.Menge) + u' ', false);
        // An index of 0 or below means that the unit is unknown, and then the amount stands
        // without one.
        const qint32 unit = units.GetIndexforID(p.Unit.ID);
        if (unit > 0)
            m_printer.Print(units.UnitLongD(unit), false);
        toColumn(4000);
        m_printer.Print(amountText(p.Preis) + u' ' + p.Waehrung, false);
        toColumn(5000);
        QString remark = p.Bemerkung;
        // The remark goes out character by character, so it can wrap at the right margin and at
        // its own line ends.
        while (!remark.isEmpty()) {
            // A page change puts the position under the new head, so the size and the remark
            // column are set again before the text goes on.
            if (keepTogether(1)) {
                m_printer.SetFontSize(9);
                m_printer.SetCurrentX(5000);
            }
            if (remark.startsWith(QStringLiteral("\r\n"))) {
                m_printer.Print(QString());
                m_printer.SetCurrentX(5000);
                remark.remove(0, 2);
                continue;
            }
            if (m_printer.CurrentX() > m_printer.ScaleWidth() - 250) {
                m_printer.Print(QString());
                m_printer.SetCurrentX(5000);
            }
            m_printer.Print(remark.left(1), false);
            remark.remove(0, 1);
        }
        m_printer.Print(QString());
    }
    m_printer.SetFontSize(10);
}

// Does nothing when no block was printed, so an empty run gets no footer.
void AddressPrint::Finish()
{
    if (m_printed > 0)
        PrintPageFrame(m_printer, kFooterKind, false);
}

// The first page has no page head, only the title; caption is used from the second page on.
void PrintOrderList(printing::PrintCanvas &printer, const QString &caption, const QString &name,
    const QString &city, const QStringList &lines)
{
    const auto title = [&] {
        printer.SetFontName(QStringLiteral("Arial"));
        printer.SetFontSize(14);
        printer.SetCurrentX(512);
        printer.Print(city.trimmed().isEmpty() ? name : name + QStringLiteral(", ") + city);
        printer.Print(QString());
        printer.SetFontSize(11);
    };
    printer.SetOrientation(printing::vbPRORPortrait);
    printer.SetCurrentY(512);
    title();
    bool broken = false;
    for (const QString &text : lines) {
        // A long list goes on over further pages, each with the footer and the page head.
        if (!roomFor(printer, 1)) {
            PrintPageFrame(printer, kFooterKind, true);
            PrintPageHeader(printer, caption, printing::vbPRORPortrait, name);
            title();
            broken = true;
        }
        printer.SetCurrentX(600);
        printer.Print(text);
    }
    // The closing footer belongs to lists that ran over several pages. A list on one page ends
    // without it.
    if (broken)
        PrintPageFrame(printer, kFooterKind, false);
}

} // namespace addresses
