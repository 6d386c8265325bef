// The printouts of the address window: address blocks (name, postal address, contact and shop
// data, product order, supplier products, kinds) on portrait pages under the common page head,
// and a shop's product order. Both break pages wherever a line would pass the bottom margin,
// with the footer on the full page and the head on the next.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <memory>

class ClAddress;
class ClUnit;
namespace printing {
class PrintCanvas;
}

namespace addresses {

struct AddressPrintSetup {
    QString caption; // the address window's caption: the page head's heading
    // The kinds by bit (0..30): their names (empty: no box) and whether the tree shows them.
    std::array<QString, 31> typeNames {};
    std::array<bool, 31> typeShown {};
    QStringList foodTree; // the food-group list (key in the first 10 characters)
};

// The food-group letter of entry index (from 1) of the food-group list; "" for none.
QString FoodGroupLetter(const QStringList &foodTree, qint32 index);

// The page head's title: the kind's name, or (typeIndex below 0) the names of the shown kinds,
// ended by ", ..." where they would pass 80 characters.
QString ShopHeaderTitle(const AddressPrintSetup &setup, qint32 typeIndex);

class AddressPrint {
public:
    AddressPrint(printing::PrintCanvas &printer, AddressPrintSetup setup);
    ~AddressPrint();

    // One address block; the page head comes before the first. typeIndex names the run's kind
    // for the page head (-1: the shown kinds).
    void PrintAddress(const ClAddress &address, qint32 typeIndex);
    // The footer of the last page; call when at least one block was printed.
    void Finish();
    qint32 Printed() const { return m_printed; }

    void PrintShopHeader(qint32 typeIndex);

private:
    // Starts a new page (footer, head) when lines more lines would pass the bottom margin.
    bool keepTogether(int lines);
    void printProducts(const ClAddress &address);
    void printOrder(const QString &order);

    printing::PrintCanvas &m_printer;
    AddressPrintSetup m_setup;
    qint32 m_typeIndex = -1;
    qint32 m_printed = 0;
    std::unique_ptr<ClUnit> m_units; // read once per run, on the first product
};

// The product order printout: "name, city", an empty line and the order lines.
void PrintOrderList(printing::PrintCanvas &printer, const QString &caption, const QString &name,
    const QString &city, const QStringList &lines);

} // namespace addresses
