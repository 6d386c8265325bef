// The lexicon printout: entries composed one after the other into a rich-text buffer, then
// printed page by page with the lexicon page head and foot or handed out as RTF. A single
// entry goes out alone; "more follow" keeps a collection open until the next output.
#pragma once

#include "lexicon/GrapeShares.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>

class QTextDocument;
namespace dao {
class Database;
}
namespace printing {
class PrintCanvas;
}

namespace lexicon {

// One entry as the lexicon window shows it.
struct LexPrintEntry {
    qint32 area = 0;
    qint32 entryId = 0;
    QString nodeText; // the tree node's text
    QString title; // "area - node" ("area - level - node" for additives)
    QString explanation; // tbErklaerung, RTF or plain
    // Wines.
    QString levelPath; // the levels between the area root and the node, joined by " - "
    QString rating;
    QString alcohol;
    QString price;
    QString currency;
    std::array<QString, 3> maturity; // "von", "bis", "Ideal"
    QList<GrapeShare> grapes;
    QString tasting; // RTF or plain
    QString producer;
    QString supplier;
    QString cellarMaster;
    QString viticulturist;
    // Additives.
    QString occurrence;
    QString colour;
    bool danger = false;
    // The picture to print with it (null: none).
    QImage picture;
    // Foods: the food code and the product information (tbMemo).
    QString foodCode;
    QString productInfo;
};

// The title of an entry block from the node texts of the path, area root first, the node last:
// the root and the node; an additive also names its level, unless the level is the root.
QString LexPrintTitle(qint32 area, const QStringList &path);

// The food product sheet of a food (by id when code is a number, else by food code),
// appended to the end of doc. Nothing is appended for an unknown food. languageLetter
// chooses the group names and month names ("D" German).
void AppendFoodSheet(dao::Database &db, QTextDocument &doc, const QString &code,
    const QString &productInfo, const QString &languageLetter);

class LexPrintJob {
public:
    LexPrintJob();
    ~LexPrintJob();
    LexPrintJob(const LexPrintJob &) = delete;
    LexPrintJob &operator=(const LexPrintJob &) = delete;

    // A collection is open (entries wait for the output).
    bool CollectionOpen() const { return m_open; }
    // Appends the entry; opens a collection when none is open and keepOpen is true (the
    // "more follow" command).
    void Compose(dao::Database &db, const LexPrintEntry &entry, const QString &languageLetter,
        bool keepOpen);
    QTextDocument &Buffer() { return *m_buffer; }
    // The buffer as RTF.
    QString Rtf() const;
    // The buffer on pages with the lexicon head and foot; false with error when the printer
    // refused.
    bool Print(printing::PrintCanvas &printer, QString *error = nullptr);
    // Ends the job: no collection, empty buffer.
    void End();

private:
    std::unique_ptr<QTextDocument> m_buffer;
    bool m_open = false;
};

} // namespace lexicon
